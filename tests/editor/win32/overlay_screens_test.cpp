// The help menu with the results an update check can bring, and the About panel with a highlighted
// link, drawn by the real Win32 window and GDI+ backend into screenshots. The editor is built here
// around a fake model so that each result can be shown without an update host.
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <gtest/gtest.h>

#include <string>

#include "editor/editor.h"
#include "editor/win32/win32_platform.h"
#include "editor/fakes.h"

namespace lumeokit {
namespace {

using namespace Steinberg;

// Wine shows the Unix root as drive Z:, so "/tmp/a.png" becomes "Z:\tmp\a.png".
std::wstring windowsPath(const std::string& unixPath) {
    std::wstring path = L"Z:";
    for (char c : unixPath) path += c == '/' ? L'\\' : static_cast<wchar_t>(c);
    return path;
}

// A picture of the window's client area, taken once in the constructor. The window is asked to
// draw into a bitmap in memory, so the result does not depend on what is visible on the screen.
class Frame {
public:
    explicit Frame(HWND window) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = kWidth;
        info.bmiHeader.biHeight = -kHeight;  // top-down
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        dc_ = CreateCompatibleDC(nullptr);
        void* bits = nullptr;
        // A DIB section exposes its pixels through a pointer. The memory belongs to the bitmap, so
        // pixels_ is valid until the destructor deletes it.
        bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        pixels_ = static_cast<uint32_t*>(bits);
        previous_ = SelectObject(dc_, bitmap_);
        SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc_), PRF_CLIENT);
        // GDI may hold back drawing calls in a batch; they have to be finished before the pixels
        // are read directly.
        GdiFlush();
    }
    ~Frame() {
        // A bitmap cannot be deleted properly while it is selected into a device context, so the
        // previous one is put back first.
        SelectObject(dc_, previous_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    // Rows are 360 pixels long with no padding, so (340, 240) is element 86740. The mask drops the
    // unused top byte.
    uint32_t rgb(int x, int y) const { return pixels_[y * kWidth + x] & 0xFFFFFF; }
    bool save(const std::string& name) const {
        using namespace Gdiplus;
        CreateDirectoryW(windowsPath(LUMEO_SCREENSHOT_DIR).c_str(), nullptr);
        const CLSID png{0x557CF406, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
        GpBitmap* image = nullptr;
        // The GDI+ image is laid over the existing pixels, 4 bytes each, without a copy, so it
        // must be disposed of while this frame still exists.
        if (DllExports::GdipCreateBitmapFromScan0(kWidth, kHeight, kWidth * 4, PixelFormat32bppRGB,
                                                  reinterpret_cast<BYTE*>(pixels_), &image) != Ok)
            return false;
        const bool saved =
            DllExports::GdipSaveImageToFile(image, windowsPath(std::string(LUMEO_SCREENSHOT_DIR) + "/" + name).c_str(),
                                            &png, nullptr) == Ok;
        DllExports::GdipDisposeImage(image);
        return saved;
    }

    static constexpr int kWidth = 360, kHeight = 510;

private:
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ previous_;
    uint32_t* pixels_ = nullptr;
};

// Compares red, green and blue separately, so a large error in one channel is not averaged away:
// 0x26292A matches 0x24292A with a tolerance of 2 but not 1.
bool closeTo(uint32_t rgb, uint32_t expected, int tolerance) {
    for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>((rgb >> shift) & 0xFF) - static_cast<int>((expected >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

// Attaches an Editor built in this process to a plain host window. The tests write its UI state
// directly and then have the window draw itself, so no input or update check is involved.
class OverlayScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"LumeoOverlayHost";
        // The class stays registered for the life of the process, so later tests fail to register
        // it again and simply use the existing one; hence the result is not checked.
        RegisterClassW(&wc);
        host = CreateWindowExW(0, wc.lpszClassName, L"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 500, 700, nullptr,
                               nullptr, wc.hInstance, nullptr);
        ASSERT_NE(host, nullptr) << "no window could be created: is an X display running (xvfb-run)?";
        // owned() takes over the reference that comes with new, so the IPtr holds the only one
        // made here.
        editor = owned(new Editor(model, nullptr, std::make_unique<win32::Win32Platform>()));
        ASSERT_EQ(editor->attached(host, kPlatformTypeHWND), kResultOk) << "artwork resources linked into the test";
        window = FindWindowExW(host, nullptr, win32::kWindowClassName, nullptr);
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override {
        // The editor must give up its child window before its reference is dropped and before the
        // parent is destroyed.
        if (editor) editor->removed();
        editor = nullptr;
        DestroyWindow(host);
    }

    // Declared before the editor, so it is also destroyed after it.
    testing::FakeModel model;
    IPtr<Editor> editor;
    HWND host = nullptr;
    HWND window = nullptr;
};

// A spot inside the status row near its right edge, clear of its text.
constexpr int kStatusX = 340, kStatusY = 240;

TEST_F(OverlayScreensTest, MenuInEachUpdateStatus) {
    // Each case names the status, the control that has the focus, the picture to save and the
    // expected colour, so a new status needs just one more line.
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
        // Nothing is invalidated after these writes; building the Frame makes the window draw, and
        // the drawing picks up the new state.
        editor->ui().menuOpen = true;
        editor->ui().updateStatus = c.status;
        editor->ui().focusIndex = c.focus;
        const Frame frame(window);
        EXPECT_TRUE(frame.save(c.file));
        EXPECT_TRUE(closeTo(frame.rgb(kStatusX, kStatusY), c.statusRow, 3))
            << c.file << " " << std::hex << frame.rgb(kStatusX, kStatusY);
    }
    // The loop ended with the Failed status, so the update must be announced again for the
    // Download row to appear.
    editor->ui().updateStatus = UpdateStatus::UpdateAvailable;
    editor->ui().focusIndex = kControlDownload;
    const Frame available(window);
    EXPECT_TRUE(closeTo(available.rgb(340, 270), 0x344041, 3)) << "the focused Download row is highlighted";
}

// Focus and hover are put on different controls, so the link's bright outline can come from the
// hover alone.
TEST_F(OverlayScreensTest, AboutPanelWithAHoveredLink) {
    editor->ui().aboutOpen = true;
    editor->ui().focusIndex = kControlCloseAbout;
    editor->ui().hoverIndex = kControlPluginPage;
    const Frame frame(window);
    EXPECT_TRUE(frame.save("about-hover.png"));
    // The tolerance of 40 is wide, but the check below uses the same one on the other link, so the
    // two outlines still have to differ clearly.
    EXPECT_TRUE(closeTo(frame.rgb(191, 312), 0x85DAE0, 40)) << "the hovered link's outline " << std::hex
                                                            << frame.rgb(191, 312);
    EXPECT_FALSE(closeTo(frame.rgb(39, 312), 0x85DAE0, 40)) << "the other link keeps its plain outline";
}

}  // namespace
}  // namespace lumeokit
