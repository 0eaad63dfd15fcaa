// Unloading the module while an update check runs, as hosts do and as careless hosts do. The check
// runs against a silent host, set as the environment's https_proxy, which the shipped transport
// honours: its worker is blocked in the request when the host lets the module go.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "probe_host.h"
#include "silent_host.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using orvex::updates::testing::isProbeLoaded;
using orvex::updates::testing::kBudget;
using orvex::updates::testing::kMargin;
using orvex::updates::testing::ProbeHost;
using orvex::updates::testing::SilentHost;
using orvex::updates::testing::SilentProxy;

class ModuleUnload : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(silent.port(), 0) << "no local port to listen on";
        ASSERT_FALSE(isProbeLoaded());
        ASSERT_NO_FATAL_FAILURE(probe.load());
    }
    // Returns once the worker waits for the silent host's answer.
    void startCheckAgainstSilentHost() {
        ASSERT_NO_FATAL_FAILURE(probe.startCheck());
        const auto request = silent.receive(3s);
        ASSERT_TRUE(request.has_value()) << "the check never reached the silent host";
        EXPECT_TRUE(SilentHost::isConnectToUpdateHost(*request)) << *request;
    }

    SilentHost silent;
    SilentProxy proxy{silent};
    ProbeHost probe;
};

TEST_F(ModuleUnload, EditorClosedFirstLetsTheModuleGoAtOnce) {
    ASSERT_NO_FATAL_FAILURE(startCheckAgainstSilentHost());
    probe.abandonCheck();
    EXPECT_LT(probe.unload(), 2s);
    EXPECT_FALSE(isProbeLoaded());
}

TEST_F(ModuleUnload, CheckStillRunningIsAwaitedWithinItsBudget) {
    ASSERT_NO_FATAL_FAILURE(startCheckAgainstSilentHost());
    EXPECT_LT(probe.unload(), kBudget + kMargin);
    EXPECT_FALSE(isProbeLoaded());
}

TEST_F(ModuleUnload, WithoutModuleExitTheWorkerKeepsTheModuleUntilTheHostExitsItProperly) {
    ASSERT_NO_FATAL_FAILURE(startCheckAgainstSilentHost());
    probe.abandonCheck();
    probe.unloadWithoutExit();
    EXPECT_TRUE(isProbeLoaded());
    // The worker gives up meanwhile, inside the module; had it been unmapped, this process would die.
    std::this_thread::sleep_for(kBudget + kMargin);
    ASSERT_TRUE(isProbeLoaded());

    // A later load and a proper unload let it go at last.
    ASSERT_NO_FATAL_FAILURE(probe.load());
    EXPECT_LT(probe.unload(), 1s);
    EXPECT_FALSE(isProbeLoaded());
}

}  // namespace
