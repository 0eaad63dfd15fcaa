// The editor's Win32 child window: class, window procedure, poll timer, GDI+ and the artwork.
#pragma once

#include <windows.h>

#include "editor/editor_platform.h"
#include "plugin/help_launcher.h"
#include "pluginterfaces/gui/iplugview.h"

namespace lumeokit::win32 {

inline constexpr const wchar_t* kWindowClassName = L"OrvexLumeoEditor014";

class Win32Platform : public EditorPlatform {
public:
    // Starts GDI+ (a failure only shows when attaching). Web addresses open through the launcher,
    // which outlives the platform.
    explicit Win32Platform(HelpLauncher& links);
    ~Win32Platform() override;

    const char* platformType() const override { return Steinberg::kPlatformTypeHWND; }
    // Windows shows the guide in a message box of its own.
    bool guideInEditor() const override { return false; }
    bool graphicsAvailable() const override { return gdiplusToken_ != 0; }
    std::unique_ptr<Artwork> loadArtwork() override;
    bool createWindow(Editor& editor, void* parent, int width, int height) override;
    void destroyWindow() override;
    bool hasWindow() const override { return hwnd_ != nullptr; }
    void resizeWindow(int width, int height) override;
    void repaint() override;
    void notify(AccessEvent event, int32_t child) override;
    void takeFocus() override;
    bool hasKeyboardFocus() const override;
    void releaseCaptureIfHeld() override;
    // Pointer and Shift (input_messages.cpp).
    void captureMouse() override;
    bool shiftHeld() const override;
    void openAddress(const char* address) override { links_.openAddress(windowHandle(), address); }
    void* windowHandle() const override { return hwnd_; }

    HWND window() const { return hwnd_; }

private:
    static LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);

    HelpLauncher& links_;
    ULONG_PTR gdiplusToken_ = 0;
    HINSTANCE moduleInstance_ = nullptr;
    HWND hwnd_ = nullptr;
    Editor* editor_ = nullptr;
};

}  // namespace lumeokit::win32
