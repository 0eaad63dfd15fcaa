// The update check of the built module, started from its editor through the X server, while the
// update host is a silent one set as https_proxy: the editor shows the failure once the budget is
// spent, and a host that closes the editor and unloads the module under the running worker gets it
// unloaded, without a crash, once the worker has ended.
#include <dirent.h>
#include <dlfcn.h>

#include <chrono>
#include <thread>
#include <utility>

#include "updates/linux/silent_host.h"
#include "x11_editor_fixture.h"

namespace lumeokit::testing {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using orvex::updates::testing::SilentHost;
using orvex::updates::testing::SilentProxy;
using orvex::updates::testing::kBudget;
using orvex::updates::testing::kMargin;

// Inside the status row that a finished check adds below About; artwork while the check runs.
constexpr int kStatusRowX = 200, kStatusRowY = 250;
constexpr uint32_t kMenuPanel = 0x24292A;

bool moduleLoaded() {
    void* handle = dlopen(builtModulePath().c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle != nullptr) dlclose(handle);
    return handle != nullptr;
}

int threadsOfThisProcess() {
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr) return -1;
    int count = 0;
    while (const dirent* entry = readdir(tasks))
        if (entry->d_name[0] != '.') ++count;
    closedir(tasks);
    return count;
}

class EditorUpdateCheckWindowTest : public X11EditorTest {
protected:
    void SetUp() override {
        ASSERT_NE(silent.port(), 0) << "no local port to listen on";
        X11EditorTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(attach(), kResultOk);
        pump(100);
        threadsBefore = threadsOfThisProcess();
    }

    // Help, then Check for updates; returns once the worker waits for the silent host's answer.
    void startCheckAgainstSilentHost() {
        click(338, 16);
        click(200, 177);
        started = Clock::now();
        const auto request = silent.receive(3s);
        ASSERT_TRUE(request.has_value()) << "the check never reached the silent host";
        EXPECT_TRUE(SilentHost::isConnectToUpdateHost(*request)) << *request;
        EXPECT_GT(threadsOfThisProcess(), threadsBefore) << "the worker runs";
    }

    // What a host does when it closes the editor: removed, then every reference released.
    void closeEditor() {
        EXPECT_EQ(view->removed(), kResultOk);
        view->setFrame(nullptr);
        EXPECT_EQ(std::exchange(view, nullptr)->release(), 0u);
        instance.reset();
        std::exchange(factory, nullptr)->release();
    }
    // ModuleExit and the unload.
    Clock::duration unloadModule() {
        const auto before = Clock::now();
        EXPECT_TRUE(module->exit());
        module.reset();
        return Clock::now() - before;
    }

    SilentHost silent;
    SilentProxy proxy{silent};
    int threadsBefore = 0;
    Clock::time_point started;
};

TEST_F(EditorUpdateCheckWindowTest, ClosingTheEditorAndUnloadingUnderTheRunningWorkerUnloadsTheModule) {
    constexpr int kAttempts = 3;
    Clock::time_point closing;
    for (int attempt = 1;; ++attempt) {
        ASSERT_NO_FATAL_FAILURE(startCheckAgainstSilentHost());
        closing = Clock::now();
        closeEditor();
        // The abandoned worker notices within about a second, inside the request; the host does not wait.
        if (threadsOfThisProcess() > threadsBefore) break;
        // A loaded machine held this thread until the worker had noticed: nothing ran under the
        // unload this time, so the host starts over with a freshly loaded module.
        ASSERT_LT(attempt, kAttempts) << "the worker had always ended before the host could unload";
        unloadModule();
        module = std::make_unique<Module>(builtModulePath());
        ASSERT_NO_FATAL_FAILURE(SetUp());
    }
    unloadModule();
    EXPECT_LT(Clock::now() - closing, kBudget + kMargin);
    EXPECT_FALSE(moduleLoaded());
    EXPECT_EQ(threadsOfThisProcess(), threadsBefore) << "the worker has ended";
    // A worker left running in unmapped code would end this process about now.
    std::this_thread::sleep_for(kMargin);
    EXPECT_EQ(threadsOfThisProcess(), threadsBefore);
}

TEST_F(EditorUpdateCheckWindowTest, ACheckHeldUpPastItsBudgetShowsTheFailureAndTheModuleStillUnloads) {
    ASSERT_NO_FATAL_FAILURE(startCheckAgainstSilentHost());
    const WindowImage checking = shot();
    EXPECT_TRUE(checking.save(LUMEO_SCREENSHOT_DIR, "menu-checking.png"));
    EXPECT_FALSE(closeTo(checking.rgb(kStatusRowX, kStatusRowY), kMenuPanel, 4)) << "no status row yet";

    while (!closeTo(shot().rgb(kStatusRowX, kStatusRowY), kMenuPanel, 4) && Clock::now() - started < kBudget + kMargin)
        pump(50);
    EXPECT_LT(Clock::now() - started, kBudget + kMargin);
    const WindowImage failed = shot();
    EXPECT_TRUE(failed.save(LUMEO_SCREENSHOT_DIR, "menu-failed.png"));
    EXPECT_TRUE(closeTo(failed.rgb(kStatusRowX, kStatusRowY), kMenuPanel, 4)) << "the plain status row of a failure";

    closeEditor();
    EXPECT_LT(unloadModule(), kMargin) << "the worker gave up with its budget";
    EXPECT_FALSE(moduleLoaded());
    EXPECT_EQ(threadsOfThisProcess(), threadsBefore);
}

}  // namespace
}  // namespace lumeokit::testing
