// The editor's X11 child window: its own XCB connection, the window inside the host's parent with
// XEmbed information, the host's run loop for the connection's events and the poll timer, and Cairo
// for the drawing and the artwork, with frames sent to the window as images. Nothing here waits on
// the server once the window is attached.
#pragma once

#include <xcb/xcb.h>

#include <bitset>
#include <chrono>
#include <vector>

#include "editor/editor_platform.h"
#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/gui/iplugview.h"
#include "plugin/help_launcher.h"

namespace lumeokit::x11 {

class RunLoopClient;

class X11Platform : public EditorPlatform {
public:
    // Web addresses open through the launcher, which outlives the platform.
    explicit X11Platform(HelpLauncher& links) : links_(links) {}
    ~X11Platform() override;

    const char* platformType() const override { return Steinberg::kPlatformTypeX11EmbedWindowID; }
    // No message box of the system's own: the editor draws the guide.
    bool guideInEditor() const override { return true; }
    bool graphicsAvailable() const override { return true; }
    std::unique_ptr<Artwork> loadArtwork() override;
    // Fails when the editor's frame offers no run loop or the parent is no window of a reachable server.
    bool createWindow(Editor& editor, void* parent, int width, int height) override;
    void destroyWindow() override;
    bool hasWindow() const override { return window_ != 0; }
    void resizeWindow(int width, int height) override;
    void repaint() override { paintPending_ = window_ != 0; }
    // Linux has no accessibility events for windows outside the host toolkit's tree.
    void notify(AccessEvent, int32_t) override {}
    void takeFocus() override;
    bool hasKeyboardFocus() const override { return window_ && focused_; }
    void releaseCaptureIfHeld() override;
    // Pointer and Shift (input_events.cpp).
    void captureMouse() override;
    bool shiftHeld() const override { return shift_; }
    void openAddress(const char* address) override { links_.openAddress(windowHandle(), address); }
    void* windowHandle() const override;

    // From the host's run loop.
    void connectionReadable();
    void timerFired();

private:
    friend class InputEvents;
    bool openConnection(xcb_window_t parent);
    bool createChild(xcb_window_t parent, int width, int height);
    void loadKeyboardMapping();
    void dispatch(const xcb_generic_event_t& event);
    // XEmbed and the X focus (keyboard_focus.cpp).
    void xembedMessage(const xcb_client_message_event_t& message);
    void xFocusChanged(const xcb_focus_in_event_t& event, bool in);
    void pressArrived();
    void confirmFocusLoss();
    void focusChanged(bool in);
    void askHostToKeepSize();
    void paintIfPending();
    void fillOutsideView();
    void showFrame(const uint8_t* pixels, int stride, int width, int height);
    void windowGone();
    void closeConnection();

    HelpLauncher& links_;
    Editor* editor_ = nullptr;
    Steinberg::IPtr<Steinberg::Linux::IRunLoop> runLoop_;
    RunLoopClient* client_ = nullptr;  // one reference while registered
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t window_ = 0;
    xcb_window_t parent_ = 0;
    xcb_window_t embedder_ = 0;  // once a host embedding by XEmbed has announced itself
    xcb_atom_t xembedAtom_ = 0;
    xcb_gcontext_t gc_ = 0;
    uint8_t depth_ = 0;
    int width_ = 0, height_ = 0;  // of the window, which the host may make larger than the view
    bool paintPending_ = false;
    bool sizeToConfirm_ = false;  // until the first tick after attaching
    bool exposed_ = false;
    bool focused_ = false;
    bool pointerInside_ = false;
    // The X focus moved to an ancestor while the pointer was inside: lost unless a click follows.
    bool focusLossPending_ = false;
    std::chrono::steady_clock::time_point focusLossDue_;
    // Keys whose press the editor used: their releases are its own too. By keycode.
    std::bitset<256> keysUsed_;
    bool shift_ = false;
    bool grabbed_ = false;
    // The keyboard mapping as the server had it when the window opened: keysyms per keycode.
    xcb_keycode_t minKeycode_ = 0;
    int keysymsPerKeycode_ = 0;
    std::vector<xcb_keysym_t> keysyms_;
    // The last press of the first button that can begin a double-click.
    xcb_timestamp_t lastPressTime_ = 0;
    int lastPressX_ = 0, lastPressY_ = 0;
    bool lastPressCounts_ = false;
};

}  // namespace lumeokit::x11
