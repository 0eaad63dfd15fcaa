// The help menu with the results an update check can bring, and the About panel with a highlighted
// link, drawn by the real Win32 window and GDI+ backend into screenshots. The editor is built here
// around a fake model so that each result can be shown without an update host.
#include <gtest/gtest.h>

#include <string>

#include "editor/editor.h"
#include "editor/fakes.h"
#include "editor/pixel_colour.h"
#include "editor/win32/win32_platform.h"
#include "host/win32/window_capture.h"

namespace lumeokit {
namespace {

using namespace Steinberg;
using lumeokit::testing::closeTo;
using lumeokit::host::Screenshot;

constexpr int kWidth = 360, kHeight = 510;

// No link is followed in these screens.
struct NoLinks final : HelpLauncher {
    void openAddress(void*, const char*) override {}
    void showGuide(void*) override {}
};

class OverlayScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"LumeoOverlayHost";
        RegisterClassW(&wc);
        host = CreateWindowExW(0, wc.lpszClassName, L"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 500, 700, nullptr,
                               nullptr, wc.hInstance, nullptr);
        ASSERT_NE(host, nullptr) << "no window could be created: is an X display running (xvfb-run)?";
        editor = owned(new Editor(model, nullptr, std::make_unique<win32::Win32Platform>(links)));
        ASSERT_EQ(editor->attached(host, kPlatformTypeHWND), kResultOk) << "artwork resources linked into the test";
        window = FindWindowExW(host, nullptr, win32::kWindowClassName, nullptr);
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override {
        if (editor) editor->removed();
        editor = nullptr;
        DestroyWindow(host);
    }

    testing::FakeModel model;
    NoLinks links;
    IPtr<Editor> editor;
    HWND host = nullptr;
    HWND window = nullptr;
};

// A spot inside the status row near its right edge, clear of its text.
constexpr int kStatusX = 340, kStatusY = 240;

TEST_F(OverlayScreensTest, MenuInEachUpdateStatus) {
    const struct {
        UpdateStatus status;
        ControlIndex focus;
        const char* file;
        uint32_t statusRow;  // what the status row's spot shows
    } cases[] = {
        {UpdateStatus::UpToDate, kControlCheckUpdates, "menu-up-to-date.png", 0x1D3627},
        {UpdateStatus::UpdateAvailable, kControlDownload, "menu-update-available.png", 0x393022},
        {UpdateStatus::Failed, kControlCheckUpdates, "menu-failed-plain.png", 0x24292A},
    };
    for (const auto& c : cases) {
        editor->ui().menuOpen = true;
        editor->ui().updateStatus = c.status;
        editor->ui().focusIndex = c.focus;
        const Screenshot frame(window, kWidth, kHeight);
        EXPECT_TRUE(frame.save(LUMEO_SCREENSHOT_DIR, c.file));
        EXPECT_TRUE(closeTo(frame.rgb(kStatusX, kStatusY), c.statusRow, 3))
            << c.file << " " << std::hex << frame.rgb(kStatusX, kStatusY);
    }
    editor->ui().updateStatus = UpdateStatus::UpdateAvailable;
    editor->ui().focusIndex = kControlDownload;
    const Screenshot available(window, kWidth, kHeight);
    EXPECT_TRUE(closeTo(available.rgb(340, 270), 0x344041, 3)) << "the focused Download row is highlighted";
}

TEST_F(OverlayScreensTest, AboutPanelWithAHoveredLink) {
    editor->ui().aboutOpen = true;
    editor->ui().focusIndex = kControlCloseAbout;
    editor->ui().hoverIndex = kControlPluginPage;
    const Screenshot frame(window, kWidth, kHeight);
    EXPECT_TRUE(frame.save(LUMEO_SCREENSHOT_DIR, "about-hover.png"));
    EXPECT_TRUE(closeTo(frame.rgb(191, 312), 0x85DAE0, 40)) << "the hovered link's outline " << std::hex
                                                            << frame.rgb(191, 312);
    EXPECT_FALSE(closeTo(frame.rgb(39, 312), 0x85DAE0, 40)) << "the other link keeps its plain outline";
}

}  // namespace
}  // namespace lumeokit
