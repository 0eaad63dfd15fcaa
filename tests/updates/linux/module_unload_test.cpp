// Unloading the module while an update check runs, as hosts do and as careless hosts do. The check
// runs against a silent host, set as the environment's https_proxy, which the shipped transport
// honours: its worker is blocked in the request when the host lets the module go.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "host/host.h"
#include "silent_host.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using orvex::updates::testing::SilentHost;
using orvex::updates::testing::SilentProxy;
using orvex::updates::testing::kBudget;
using orvex::updates::testing::kMargin;

bool isLoaded() {
  void* handle = dlopen(LUMEO_PROBE_MODULE, RTLD_NOW | RTLD_NOLOAD);
  if (handle != nullptr) dlclose(handle);
  return handle != nullptr;
}

class ModuleUnload : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(silent.port(), 0) << "no local port to listen on";
    ASSERT_FALSE(isLoaded());
    module = std::make_unique<lumeohost::Module>(LUMEO_PROBE_MODULE);
    ASSERT_TRUE(module->loaded()) << module->error();
    ASSERT_TRUE(module->enter());
  }
  // Returns once the worker waits for the silent host's answer.
  void startCheckAgainstSilentHost() {
    auto* start = reinterpret_cast<bool (*)()>(module->symbol("lumeoProbeStartCheck"));
    ASSERT_NE(start, nullptr);
    ASSERT_TRUE(start());
    const auto request = silent.receive(3s);
    ASSERT_TRUE(request.has_value()) << "the check never reached the silent host";
    EXPECT_TRUE(SilentHost::isConnectToUpdateHost(*request)) << *request;
  }
  // What the editor does when its window closes.
  void abandonCheck() {
    auto* cancel = reinterpret_cast<void (*)()>(module->symbol("lumeoProbeCancelCheck"));
    ASSERT_NE(cancel, nullptr);
    cancel();
  }
  // ModuleExit, then the unload.
  Clock::duration unload() {
    const auto before = Clock::now();
    EXPECT_TRUE(module->exit());
    module.reset();
    return Clock::now() - before;
  }

  SilentHost silent;
  SilentProxy proxy{silent};
  std::unique_ptr<lumeohost::Module> module;
};

TEST_F(ModuleUnload, EditorClosedFirstLetsTheModuleGoAtOnce) {
  ASSERT_NO_FATAL_FAILURE(startCheckAgainstSilentHost());
  abandonCheck();
  EXPECT_LT(unload(), 2s);
  EXPECT_FALSE(isLoaded());
}

TEST_F(ModuleUnload, CheckStillRunningIsAwaitedWithinItsBudget) {
  ASSERT_NO_FATAL_FAILURE(startCheckAgainstSilentHost());
  EXPECT_LT(unload(), kBudget + kMargin);
  EXPECT_FALSE(isLoaded());
}

TEST_F(ModuleUnload, WithoutModuleExitTheWorkerKeepsTheModuleUntilTheHostExitsItProperly) {
  ASSERT_NO_FATAL_FAILURE(startCheckAgainstSilentHost());
  abandonCheck();
  module.reset();  // no ModuleExit
  EXPECT_TRUE(isLoaded());
  // The worker gives up meanwhile, inside the module; had it been unmapped, this process would die.
  std::this_thread::sleep_for(kBudget + kMargin);
  ASSERT_TRUE(isLoaded());

  // A later load and a proper unload let it go at last.
  module = std::make_unique<lumeohost::Module>(LUMEO_PROBE_MODULE);
  ASSERT_TRUE(module->loaded()) << module->error();
  ASSERT_TRUE(module->enter());
  EXPECT_LT(unload(), 1s);
  EXPECT_FALSE(isLoaded());
}

}  // namespace
