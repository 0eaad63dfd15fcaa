/*
 * Plays the X11 host for a plug-in editor: a poll-based run loop, a frame that hands the loop out,
 * a parent window, window images saved as PNG, faked input and the embedder's half of XEMBED.
 * Registered handlers are called on the thread that calls RunLoop::run, and only while it runs.
 * Requests that change a window or send input end in XSync, so the server has handled them before
 * the caller goes on. X errors do not end the process; they add to one counter shared by the whole
 * process.
 */
#include "host/linux/x11_host.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <png.h>
#include <poll.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace lumeokit::host {

namespace {

int errorsSeen = 0;

// Takes the place of Xlib's default handler, which prints the error and exits. Xlib ignores the
// returned value.
int countError(Display*, XErrorEvent*) {
    ++errorsSeen;
    return 0;
}

int64_t nowMs() {
    using namespace std::chrono;
    // The steady clock keeps timers and deadlines unaffected when the system time is changed.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// The count is never reset, so the errors of one step are the difference between a reading before
// it and one after.
int x11ErrorsSeen() { return errorsSeen; }

// Gives back the reference taken at registration for each handler that is still registered.
RunLoop::~RunLoop() {
    for (Watch& w : fds_) w.handler->release();
    for (Timer& t : timers_) t.handler->release();
}

tresult PLUGIN_API RunLoop::registerEventHandler(Linux::IEventHandler* handler, Linux::FileDescriptor fd) {
    if (!handler || fd < 0) return kInvalidArgument;
    // A handler can watch one descriptor at a time; a second registration is refused, even for
    // another descriptor.
    for (const Watch& w : fds_)
        if (w.handler == handler) return kResultFalse;
    handler->addRef();
    fds_.push_back({handler, fd});
    return kResultOk;
}

tresult PLUGIN_API RunLoop::unregisterEventHandler(Linux::IEventHandler* handler) {
    auto it = std::find_if(fds_.begin(), fds_.end(), [&](const Watch& w) { return w.handler == handler; });
    if (it == fds_.end()) return kInvalidArgument;
    // The pointer is copied out because erase invalidates the iterator. The release comes last,
    // when the list is already consistent, since it may destroy the handler.
    Linux::IEventHandler* h = it->handler;
    fds_.erase(it);
    h->release();
    return kResultOk;
}

tresult PLUGIN_API RunLoop::registerTimer(Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds) {
    // A zero interval is refused: such a timer would always be due and run would spin without
    // waiting.
    if (!handler || milliseconds == 0) return kInvalidArgument;
    for (const Timer& t : timers_)
        if (t.handler == handler) return kResultFalse;
    handler->addRef();
    // The first tick comes one full interval after registration: registered at 1000 with 16 ms, it
    // is due at 1016.
    timers_.push_back({handler, milliseconds, nowMs() + static_cast<int64_t>(milliseconds)});
    return kResultOk;
}

tresult PLUGIN_API RunLoop::unregisterTimer(Linux::ITimerHandler* handler) {
    auto it = std::find_if(timers_.begin(), timers_.end(), [&](const Timer& t) { return t.handler == handler; });
    if (it == timers_.end()) return kInvalidArgument;
    Linux::ITimerHandler* h = it->handler;
    timers_.erase(it);
    h->release();
    return kResultOk;
}

tresult PLUGIN_API RunLoop::queryInterface(const TUID iid, void** obj) {
    QUERY_INTERFACE(iid, obj, FUnknown::iid, Linux::IRunLoop)
    QUERY_INTERFACE(iid, obj, Linux::IRunLoop::iid, Linux::IRunLoop)
    *obj = nullptr;
    return kNoInterface;
}

std::vector<Linux::TimerInterval> RunLoop::timerIntervals() const {
    std::vector<Linux::TimerInterval> out;
    for (const Timer& t : timers_) out.push_back(t.interval);
    return out;
}

// Handlers may unregister themselves or others from inside a callback, so each round works on a copy
// and calls only what is still registered.
void RunLoop::run(int milliseconds) {
    // The deadline is checked only between rounds, so a slow handler can make run return later
    // than asked.
    const int64_t until = nowMs() + milliseconds;
    for (;;) {
        const int64_t now = nowMs();
        if (now >= until) return;
        int64_t wait = until - now;
        // Waits for the nearest timer or the deadline, whichever is sooner. An overdue timer
        // counts as 0, because a negative timeout would make poll block indefinitely: with 100 ms
        // left and timers due in 16 and -3, the wait is 0.
        for (const Timer& t : timers_) wait = std::min(wait, std::max<int64_t>(0, t.due - now));
        std::vector<pollfd> polled;
        for (const Watch& w : fds_) polled.push_back({w.fd, POLLIN, 0});
        poll(polled.data(), polled.size(), static_cast<int>(wait));
        // Copied before the first callback, so watches[i] still belongs to polled[i] however the
        // handlers change fds_.
        const std::vector<Watch> watches = fds_;
        for (size_t i = 0; i < polled.size(); ++i) {
            // poll reports a hang-up or an error without being asked, and these are passed on too,
            // so the handler can notice a closed connection.
            if (!(polled[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const bool still = std::any_of(fds_.begin(), fds_.end(),
                                           [&](const Watch& w) { return w.handler == watches[i].handler; });
            if (still) watches[i].handler->onFDIsSet(watches[i].fd);
        }
        // Copied after the descriptor callbacks, so timers they added or removed are already taken
        // into account.
        const std::vector<Timer> timers = timers_;
        for (const Timer& t : timers) {
            // The due time is read from the live entry, since an earlier callback in this round
            // may have removed or re-registered the timer.
            auto it = std::find_if(timers_.begin(), timers_.end(), [&](const Timer& x) { return x.handler == t.handler; });
            if (it == timers_.end() || it->due > nowMs()) continue;
            // Set before the call, because onTimer may unregister the timer and invalidate the
            // iterator. Counting from the present drops missed ticks: a 16 ms timer due at 1016
            // but served at 1050 is next due at 1066.
            it->due = nowMs() + static_cast<int64_t>(it->interval);
            t.handler->onTimer();
        }
    }
}

tresult PLUGIN_API Frame::resizeView(IPlugView* view, ViewRect* newSize) {
    if (!view || !newSize) return kInvalidArgument;
    resizes.push_back(*newSize);
    // When this is off, the request is only recorded and still answered with success, and the
    // view's size is left to the caller.
    if (answersWithOnSize) view->onSize(newSize);
    return kResultOk;
}

// This is how a view reaches the run loop: it asks its frame for IRunLoop. A frame without a loop
// answers kNoInterface.
tresult PLUGIN_API Frame::queryInterface(const TUID iid, void** obj) {
    QUERY_INTERFACE(iid, obj, FUnknown::iid, IPlugFrame)
    QUERY_INTERFACE(iid, obj, IPlugFrame::iid, IPlugFrame)
    if (loop_ && FUnknownPrivate::iidEqual(iid, Linux::IRunLoop::iid)) {
        *obj = static_cast<Linux::IRunLoop*>(loop_);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

WindowImage::WindowImage(Display* display, Window window, int width, int height) {
    // The window must be viewable and the rectangle on the screen; otherwise the server reports an
    // error, XGetImage gives null and the image holds no pixels.
    XImage* image = XGetImage(display, window, 0, 0, width, height, AllPlanes, ZPixmap);
    if (!image) return;
    width_ = width;
    height_ = height;
    pixels_.resize(static_cast<size_t>(width) * height);
    // Pixels are stored row by row, at y * width + x. The mask drops what lies above the 24 colour
    // bits, so 0xFF202020 is kept as 0x202020.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) pixels_[static_cast<size_t>(y) * width + x] = XGetPixel(image, x, y) & 0xFFFFFF;
    XDestroyImage(image);
}

bool WindowImage::save(const std::string& folder, const std::string& name) const {
    // The result is ignored because the folder may already exist; if it could not be made, fopen
    // fails next. Only the last folder of the path is created.
    mkdir(folder.c_str(), 0755);
    FILE* file = std::fopen((folder + "/" + name).c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports a failure by jumping back to this setjmp, which then yields non-zero, so ok
    // turns false and the cleanup below still runs.
    bool ok = png && info && !setjmp(png_jmpbuf(png));
    if (ok) {
        png_init_io(png, file);
        png_set_IHDR(png, info, width_, height_, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        std::vector<png_byte> row(static_cast<size_t>(width_) * 3);
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x) {
                // Split into red, green and blue bytes, the casts dropping the higher bits:
                // 0x204060 gives 20, 40, 60.
                const uint32_t p = rgb(x, y);
                row[3 * x] = static_cast<png_byte>(p >> 16);
                row[3 * x + 1] = static_cast<png_byte>(p >> 8);
                row[3 * x + 2] = static_cast<png_byte>(p);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
    }
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return ok;
}

// With no X server, display stays null and no window is made; the methods that talk to the server
// need an open display. The final XSync makes the window exist on the server before its id is
// given to a client with a connection of its own.
X11Parent::X11Parent(int width, int height) {
    XSetErrorHandler(countError);
    display = XOpenDisplay(nullptr);
    if (!display) return;
    window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, width, height, 0, 0, 0x202020);
    XMapWindow(display, window);
    XSync(display, False);
}

X11Parent::~X11Parent() {
    if (!display) return;
    destroy();
    XCloseDisplay(display);
}

// The server destroys child windows along with their parent, so an embedded editor window goes
// too. Clearing the id lets the destructor call this again without destroying twice.
void X11Parent::destroy() {
    if (window) XDestroyWindow(display, window);
    window = 0;
    XSync(display, False);
}

std::vector<Window> X11Parent::children() const {
    std::vector<Window> out;
    if (!window) return out;
    XSync(display, False);
    Window root = 0, parent = 0, *kids = nullptr;
    unsigned int count = 0;
    // The server lists children from the bottom of the stacking order to the top. Xlib allocates
    // the list, so it is copied and then freed.
    if (XQueryTree(display, window, &root, &parent, &kids, &count)) out.assign(kids, kids + count);
    if (kids) XFree(kids);
    return out;
}

bool X11Parent::hasXembedInfo(Window child) const {
    const Atom info = XInternAtom(display, "_XEMBED_INFO", False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    // Success alone proves little, as a missing property also returns it, with no type. The type,
    // the format and both 32-bit items, version and flags, must match as well.
    const bool found = XGetWindowProperty(display, child, info, 0, 2, False, info, &type, &format, &items, &after,
                                          &data) == Success &&
                       type == info && format == 32 && items == 2;
    if (data) XFree(data);
    return found;
}

// The position is in root window coordinates. XTEST input passes through the server like that of a
// real device, so it reaches whatever window is there.
void X11Parent::movePointer(int x, int y) const {
    XTestFakeMotionEvent(display, DefaultScreen(display), x, y, CurrentTime);
    XSync(display, False);
}

// Press and release are separate calls, so a drag is a press, some movePointer calls and a
// release.
void X11Parent::button(unsigned int b, bool down) const {
    XTestFakeButtonEvent(display, b, down, CurrentTime);
    XSync(display, False);
}

// A keycode stands for a physical key, the same for a and A, so Shift has to be pressed around it
// to get the upper-case letter.
void X11Parent::key(unsigned long keysym, bool shift) const {
    const KeyCode shiftKey = XKeysymToKeycode(display, XK_Shift_L);
    const KeyCode code = XKeysymToKeycode(display, keysym);
    if (shift) XTestFakeKeyEvent(display, shiftKey, True, CurrentTime);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    if (shift) XTestFakeKeyEvent(display, shiftKey, False, CurrentTime);
    XSync(display, False);
}

// The modifier goes down first and up last, so it is held for both the press and the release of
// the key.
void X11Parent::chord(unsigned long modifier, unsigned long keysym) const {
    const KeyCode held = XKeysymToKeycode(display, modifier);
    const KeyCode code = XKeysymToKeycode(display, keysym);
    XTestFakeKeyEvent(display, held, True, CurrentTime);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XTestFakeKeyEvent(display, held, False, CurrentTime);
    XSync(display, False);
}

namespace {

// Numbers fixed by the XEMBED protocol. The last is not a message but the detail of a focus-in,
// telling the client to keep its current focus.
constexpr long kXembedEmbeddedNotify = 0;
constexpr long kXembedFocusIn = 4;
constexpr long kXembedFocusOut = 5;
constexpr long kXembedRequestFocus = 3;
constexpr long kXembedFocusCurrent = 0;

}  // namespace

XembedHost::XembedHost(X11Parent& parent) : parent_(parent) {
    xembed_ = XInternAtom(parent.display, "_XEMBED", False);
    // Without this selection, key events that the client sends to the parent window would not
    // reach serve().
    XSelectInput(parent.display, parent.window, KeyPressMask | KeyReleaseMask);
    XSync(parent.display, False);
}

// Must come before the focus and key methods, which send to the window remembered here. The
// message carries the parent's window id and protocol version 0.
void XembedHost::embed(Window client) {
    client_ = client;
    sendXembed(kXembedEmbeddedNotify, 0, static_cast<long>(parent_.window), 0);
}

void XembedHost::focusIn() const { sendXembed(kXembedFocusIn, kXembedFocusCurrent); }
void XembedHost::focusOut() const { sendXembed(kXembedFocusOut); }

void XembedHost::sendXembed(long message, long detail, long data1, long data2) const {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = client_;
    event.xclient.message_type = xembed_;
    event.xclient.format = 32;
    // The message number sits at index 1, where serve() also looks for it in replies.
    const long data[] = {CurrentTime, message, detail, data1, data2};
    std::copy(std::begin(data), std::end(data), event.xclient.data.l);
    // With an empty event mask the event goes to the client that created the window, whatever
    // events it selected.
    XSendEvent(parent_.display, client_, False, NoEventMask, &event);
    XSync(parent_.display, False);
}

// Sends the events straight to the client window, whatever has the focus, unlike key(). No
// modifier is really held, so state has to carry them.
void XembedHost::sendKey(unsigned long keysym, unsigned int state) const {
    Display* d = parent_.display;
    for (const int type : {KeyPress, KeyRelease}) {
        XEvent event{};
        event.xkey.type = type;
        event.xkey.display = d;
        event.xkey.window = client_;
        event.xkey.root = DefaultRootWindow(d);
        event.xkey.time = CurrentTime;
        event.xkey.state = state;
        event.xkey.keycode = XKeysymToKeycode(d, keysym);
        event.xkey.same_screen = True;
        XSendEvent(d, client_, False, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
    }
    XSync(d, False);
}

void XembedHost::serve() {
    Display* d = parent_.display;
    // Brings events that have already arrived into the queue, so the loop empties it without
    // blocking.
    XSync(d, False);
    while (XPending(d)) {
        XEvent event;
        XNextEvent(d, &event);
        if (event.type == ClientMessage && event.xclient.message_type == xembed_ &&
            event.xclient.data.l[1] == kXembedRequestFocus)
            ++focusRequests;
        // Only events made with XSendEvent are noted, which leaves out real or XTEST key presses
        // landing on the parent.
        if ((event.type == KeyPress || event.type == KeyRelease) && event.xkey.send_event) {
            // Index 0 is the unshifted keysym, so Shift does not show: Ctrl with a is noted as
            // +Control+a when pressed and -Control+a when released, and a key without a name as ?.
            const char* name = XKeysymToString(XLookupKeysym(&event.xkey, 0));
            std::string text = event.type == KeyPress ? "+" : "-";
            if (event.xkey.state & ControlMask) text += "Control+";
            keys.push_back(text + (name ? name : "?"));
        }
    }
}

}  // namespace lumeokit::host
