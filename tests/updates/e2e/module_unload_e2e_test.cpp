// A host unloading the module while its update check waits for a name that run_e2e.sh's resolver
// never answers (it says nothing about the maker's web host): the unload is not held up past the
// check's budget, the module really goes, and glibc ending the abandoned lookup later, into memory
// the module handed it, harms nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "e2e/loopback_platform.h"
#include "probe_host.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using orvex::updates::testing::isProbeLoaded;
using orvex::updates::testing::ProbeHost;

constexpr auto kBudget = 5s;
constexpr auto kMargin = 1s;
// glibc's own patience with the namespace's resolver (options timeout:4 attempts:2).
constexpr auto kResolverGivesUp = 8s;

TEST(ModuleUnloadDuringLookup, IsNotHeldPastTheBudgetAndLetsTheModuleGo) {
    ASSERT_FALSE(orvex::updates::e2e::e2eDir().empty()) << "run this test through run_e2e.sh";
    ASSERT_FALSE(isProbeLoaded());
    ProbeHost probe;
    ASSERT_NO_FATAL_FAILURE(probe.load());
    const auto started = Clock::now();
    ASSERT_NO_FATAL_FAILURE(probe.startCheck());
    std::this_thread::sleep_for(500ms);  // the worker waits for the lookup now

    probe.unload();
    const auto unloaded = Clock::now() - started;
    EXPECT_GE(unloaded, kBudget - 100ms) << "the check ended early: its lookup did not wait for the resolver";
    EXPECT_LT(unloaded, kBudget + kMargin);
    EXPECT_FALSE(isProbeLoaded());

    // Had glibc's helper thread been left memory that was freed or unmapped, this process would die here.
    std::this_thread::sleep_until(started + kResolverGivesUp + kMargin);
}

}  // namespace
