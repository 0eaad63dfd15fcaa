// What a Linux host gives an editor: a top-level X11 window as the parent, the run loop that serves
// the plug-in's file descriptors and timers, and the frame that hands the run loop out and resizes.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "pluginterfaces/gui/iplugview.h"

namespace lumeokit::host {

using namespace Steinberg;

// Watches the registered descriptors with poll and calls the timers when they are due; only while
// run() runs, on the calling thread, as a host's UI loop does.
class RunLoop : public Linux::IRunLoop {
public:
    ~RunLoop();
    tresult PLUGIN_API registerEventHandler(Linux::IEventHandler* handler, Linux::FileDescriptor fd) override;
    tresult PLUGIN_API unregisterEventHandler(Linux::IEventHandler* handler) override;
    tresult PLUGIN_API registerTimer(Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds) override;
    tresult PLUGIN_API unregisterTimer(Linux::ITimerHandler* handler) override;
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override;
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    void run(int milliseconds);
    size_t eventHandlers() const { return fds_.size(); }
    std::vector<Linux::TimerInterval> timerIntervals() const;

private:
    struct Watch {
        Linux::IEventHandler* handler;
        int fd;
    };
    struct Timer {
        Linux::ITimerHandler* handler;
        Linux::TimerInterval interval;
        int64_t due;
    };
    std::vector<Watch> fds_;
    std::vector<Timer> timers_;
};

// The host's frame: offers the run loop (unless it has none) and resizes by asking the view.
class Frame : public IPlugFrame {
public:
    explicit Frame(RunLoop* loop) : loop_(loop) {}
    tresult PLUGIN_API resizeView(IPlugView* view, ViewRect* newSize) override;
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override;
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    std::vector<ViewRect> resizes;
    // Whether resizeView goes on to the view's onSize with the same size, as hosts do once they have
    // sized their window.
    bool answersWithOnSize = false;

private:
    RunLoop* loop_;
};

// 0xRRGGBB pixels of a window's contents as the server has them.
class WindowImage {
public:
    WindowImage(Display* display, Window window, int width, int height);
    bool ok() const { return !pixels_.empty(); }
    uint32_t rgb(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }
    int width() const { return width_; }
    int height() const { return height_; }
    // Writes folder/name as PNG, making the folder.
    bool save(const std::string& folder, const std::string& name) const;

private:
    int width_ = 0, height_ = 0;
    std::vector<uint32_t> pixels_;
};

// A host's editor frame: a mapped top-level window at the screen origin on its own connection.
class X11Parent {
public:
    X11Parent(int width, int height);
    ~X11Parent();
    X11Parent(const X11Parent&) = delete;
    X11Parent& operator=(const X11Parent&) = delete;

    bool ok() const { return display && window; }
    void* handle() const { return reinterpret_cast<void*>(static_cast<uintptr_t>(window)); }
    std::vector<Window> children() const;
    // Destroys the window as a host closing its frame does; children() is empty afterwards.
    void destroy();
    // Whether a window has the _XEMBED_INFO property at this moment.
    bool hasXembedInfo(Window child) const;

    // Input through the X server (XTest), in screen coordinates; the server has sent the resulting
    // events on when these return.
    void movePointer(int x, int y) const;
    void button(unsigned int button, bool down) const;
    // keysym pressed and released, with Shift held around it when asked.
    void key(unsigned long keysym, bool shift = false) const;
    // keysym pressed and released while the modifier key (XK_Control_L...) is held.
    void chord(unsigned long modifier, unsigned long keysym) const;

    Display* display = nullptr;
    Window window = 0;
};

// The host's side of XEmbed on a parent window, and what the editor sends to that window: its focus
// requests and the key events it passes on. Reads what has arrived only when serve() is called.
class XembedHost {
public:
    // Listens to the parent's key events from now on.
    explicit XembedHost(X11Parent& parent);

    // XEMBED_EMBEDDED_NOTIFY to the client, which the later messages go to.
    void embed(Window client);
    void focusIn() const;
    void focusOut() const;
    // A press and release passed on to the client with XSendEvent, as an embedder with the focus does.
    void sendKey(unsigned long keysym, unsigned int state = 0) const;
    void serve();

    int focusRequests = 0;
    // What reached the parent, "+name" for a press and "-name" for a release ("+s" with Control
    // held reads "+Control+s"); keys sent to it by another client only.
    std::vector<std::string> keys;

private:
    void sendXembed(long message, long detail = 0, long data1 = 0, long data2 = 0) const;

    X11Parent& parent_;
    Window client_ = 0;
    Atom xembed_ = 0;
};

// The X server's errors, counted rather than ending the test (a destroyed window may be asked about).
int x11ErrorsSeen();

}  // namespace lumeokit::host
