// The built module on a system without libcurl (run by without_libcurl.sh): it loads, its editor
// opens, and its update check shows the failure at once instead of trying the network.
#include <dlfcn.h>

#include <chrono>

#include "x11_editor_fixture.h"

namespace lumeokit::testing {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Inside the status row that a finished check adds below About; artwork while the check runs.
constexpr int kStatusRowX = 200, kStatusRowY = 250;
constexpr uint32_t kMenuPanel = 0x24292A;

bool libcurlLoadable() {
    void* handle = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (handle != nullptr) dlclose(handle);
    return handle != nullptr;
}

TEST(WithoutLibcurl, TheLibraryIsHidden) {
    EXPECT_FALSE(libcurlLoadable()) << "libcurl.so.4 loads here: this test runs under without_libcurl.sh";
}

using WithoutLibcurlEditorTest = X11EditorTest;

TEST_F(WithoutLibcurlEditorTest, TheUpdateCheckFailsAtOnceAndTheModuleUnloads) {
    ASSERT_EQ(attach(), kResultOk);
    pump(100);
    click(338, 16);   // Help
    click(200, 177);  // Check for updates
    const auto started = Clock::now();
    while (!closeTo(shot().rgb(kStatusRowX, kStatusRowY), kMenuPanel, 4) && Clock::now() - started < 5s) pump(50);
    const WindowImage failed = shot();
    EXPECT_TRUE(failed.save(LUMEO_SCREENSHOT_DIR, "menu-failed-without-libcurl.png"));
    EXPECT_TRUE(closeTo(failed.rgb(kStatusRowX, kStatusRowY), kMenuPanel, 4)) << "the plain status row of a failure";
    EXPECT_LT(Clock::now() - started, 2s) << "nothing to wait for without libcurl";
}

}  // namespace
}  // namespace lumeokit::testing
