#include "x11_platform.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "artwork_loader.h"
#include "cairo_canvas.h"
#include "editor/editor.h"
#include "input_events.h"

namespace lumeokit::x11 {

using namespace Steinberg;

// What the host's run loop calls: one object for both handlers, counted, so that a host that keeps a
// reference a little longer never reaches a platform that is gone.
class RunLoopClient final : public Linux::IEventHandler, public Linux::ITimerHandler {
public:
    explicit RunLoopClient(X11Platform& platform) : platform_(&platform) {}
    void detach() { platform_ = nullptr; }

    void PLUGIN_API onFDIsSet(Linux::FileDescriptor) override {
        if (platform_) platform_->connectionReadable();
    }
    void PLUGIN_API onTimer() override {
        if (platform_) platform_->timerFired();
    }

    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override {
        // Both bases derive from FUnknown, so the cast has to name one of them. Using the same one
        // each time gives the object a single FUnknown address, which callers may compare for
        // identity.
        QUERY_INTERFACE(iid, obj, FUnknown::iid, Linux::IEventHandler)
        QUERY_INTERFACE(iid, obj, Linux::IEventHandler::iid, Linux::IEventHandler)
        QUERY_INTERFACE(iid, obj, Linux::ITimerHandler::iid, Linux::ITimerHandler)
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return ++refs_; }
    uint32 PLUGIN_API release() override {
        // The count is kept in a local because the object's members are gone after the delete.
        const uint32 left = --refs_;
        if (left == 0) delete this;
        return left;
    }

private:
    // Starts at one for the platform, which gives that reference up in destroyWindow; the host
    // adds its own.
    std::atomic<uint32> refs_{1};
    X11Platform* platform_;
};

namespace {

// What the painter clears the view to, for the part of a larger window outside the view.
constexpr uint32_t kPanelColour = 0x162228;

constexpr uint32_t kXembedMapped = 1;
constexpr uint32_t kWindowEvents = XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_BUTTON_PRESS |
                                   XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION |
                                   XCB_EVENT_MASK_ENTER_WINDOW | XCB_EVENT_MASK_LEAVE_WINDOW |
                                   XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE | XCB_EVENT_MASK_FOCUS_CHANGE |
                                   XCB_EVENT_MASK_STRUCTURE_NOTIFY;

// Holds a reply that XCB allocated with malloc and left to the caller, so it is freed with free.
// It is null when the request failed. It must not be copied, since both copies would free the same
// reply.
template <typename Reply>
struct Owned {
    Reply* reply;
    ~Owned() { std::free(reply); }
    Reply* operator->() const { return reply; }
    explicit operator bool() const { return reply != nullptr; }
};

// The zero argument lets the server create a missing atom, so XCB_ATOM_NONE comes back only when
// the request itself failed.
xcb_atom_t internAtom(xcb_connection_t* c, const char* name) {
    Owned<xcb_intern_atom_reply_t> reply{
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr)};
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The result points into the connection's setup data and is valid only until the connection
// closes.
xcb_screen_t* screenOfRoot(xcb_connection_t* c, xcb_window_t root) {
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(c)); it.rem; xcb_screen_next(&it))
        if (it.data->root == root) return it.data;
    return nullptr;
}

// Frames are 32-bit pixels with red, green and blue in the usual places, which such a visual takes as
// they are.
bool takesFramesAsTheyAre(xcb_screen_t* screen, xcb_visualid_t id) {
    for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem; xcb_depth_next(&d))
        for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
            if (v.data->visual_id == id)
                return (d.data->depth == 24 || d.data->depth == 32) && v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR &&
                       v.data->red_mask == 0xFF0000 && v.data->green_mask == 0xFF00 && v.data->blue_mask == 0xFF;
    return false;
}

// A depth of 24 does not settle how pixels are stored: a server may pack them in 24 bits, while
// the frames use 32 bits for each pixel.
bool hasPixmapFormat32(xcb_connection_t* c, uint8_t depth) {
    for (auto f = xcb_setup_pixmap_formats_iterator(xcb_get_setup(c)); f.rem; xcb_format_next(&f))
        if (f.data->depth == depth && f.data->bits_per_pixel == 32) return true;
    return false;
}

}  // namespace

// With a window still open this calls the editor's windowDestroyed, so the editor must still be
// able to take that call.
X11Platform::~X11Platform() { destroyWindow(); }

std::unique_ptr<Artwork> X11Platform::loadArtwork() { return x11::loadArtwork(); }

bool X11Platform::createWindow(Editor& editor, void* parent, int width, int height) {
    destroyWindow();
    IPlugFrame* frame = editor.frame();
    Linux::IRunLoop* loop = nullptr;
    if (!frame || frame->queryInterface(Linux::IRunLoop::iid, reinterpret_cast<void**>(&loop)) != kResultOk || !loop)
        return false;
    runLoop_ = owned(loop);
    const auto parentWindow = static_cast<xcb_window_t>(reinterpret_cast<uintptr_t>(parent));
    editor_ = &editor;
    if (!openConnection(parentWindow) || !createChild(parentWindow, width, height)) {
        destroyWindow();
        return false;
    }
    loadKeyboardMapping();
    client_ = new RunLoopClient(*this);
    if (runLoop_->registerEventHandler(client_, xcb_get_file_descriptor(connection_)) != kResultOk ||
        runLoop_->registerTimer(client_, kEditorTimerMs) != kResultOk) {
        destroyWindow();
        return false;
    }
    sizeToConfirm_ = true;
    // The server's first Expose usually came in with the replies above and waits in the connection's
    // queue, unseen by the host's loop until the first tick: the first frame goes out now instead.
    connectionReadable();
    return true;
}

bool X11Platform::openConnection(xcb_window_t parent) {
    connection_ = xcb_connect(nullptr, nullptr);
    // xcb_connect returns an object even when it fails, and that object still has to be
    // disconnected; createWindow does so through destroyWindow.
    if (xcb_connection_has_error(connection_)) return false;
    Owned<xcb_get_geometry_reply_t> geometry{
        xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, parent), nullptr)};
    Owned<xcb_get_window_attributes_reply_t> attributes{
        xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, parent), nullptr)};
    if (!geometry || !attributes) return false;
    xcb_screen_t* screen = screenOfRoot(connection_, geometry->root);
    depth_ = geometry->depth;
    // Frames are sent without conversion, so the visual, the pixel size and the byte order must
    // all match. Least significant byte first means a pixel 0xFFRRGGBB lies in memory as blue,
    // green, red, then the top byte.
    return screen && takesFramesAsTheyAre(screen, attributes->visual) && hasPixmapFormat32(connection_, depth_) &&
           xcb_get_setup(connection_)->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
}

// The window takes the parent's visual, has no background (every paint covers it) and carries its
// XEmbed information; it maps itself, as hosts that only hand over a window id expect.
bool X11Platform::createChild(xcb_window_t parent, int width, int height) {
    const xcb_atom_t info = internAtom(connection_, "_XEMBED_INFO");
    xembedAtom_ = internAtom(connection_, "_XEMBED");
    const xcb_window_t window = xcb_generate_id(connection_);
    const uint32_t values[] = {XCB_BACK_PIXMAP_NONE, kWindowEvents};
    const xcb_void_cookie_t created = xcb_create_window_checked(
        connection_, XCB_COPY_FROM_PARENT, window, parent, 0, 0, static_cast<uint16_t>(width),
        static_cast<uint16_t>(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
        XCB_CW_BACK_PIXMAP | XCB_CW_EVENT_MASK, values);
    const uint32_t xembedInfo[] = {0, kXembedMapped};
    const xcb_void_cookie_t described = xcb_change_property_checked(connection_, XCB_PROP_MODE_REPLACE, window, info,
                                                                    info, 32, 2, xembedInfo);
    xcb_map_window(connection_, window);
    // Each check is a round trip: once both return, the server has the window and its XEmbed information.
    xcb_generic_error_t* createError = xcb_request_check(connection_, created);
    xcb_generic_error_t* describeError = xcb_request_check(connection_, described);
    const bool ok = !createError && !describeError && info != XCB_ATOM_NONE;
    std::free(createError);
    std::free(describeError);
    if (!ok) return false;
    window_ = window;
    parent_ = parent;
    width_ = width;
    height_ = height;
    // Frames ignore the foreground; it fills the window outside the view. A 32-bit visual's top byte
    // is alpha.
    const uint32_t outside[] = {depth_ == 32 ? 0xFF000000 | kPanelColour : kPanelColour};
    gc_ = xcb_generate_id(connection_);
    xcb_create_gc(connection_, gc_, window_, XCB_GC_FOREGROUND, outside);
    return true;
}

// Fills a flat table with keysymsPerKeycode_ entries for each keycode, starting at minKeycode_.
// With a minimum of 8 and 7 entries per keycode, keycode 50 starts at (50 - 8) * 7 = 294.
void X11Platform::loadKeyboardMapping() {
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    minKeycode_ = setup->min_keycode;
    // X keycodes lie between 8 and 255, so the count is at most 248 and fits the byte.
    const auto count = static_cast<uint8_t>(setup->max_keycode - setup->min_keycode + 1);
    Owned<xcb_get_keyboard_mapping_reply_t> mapping{xcb_get_keyboard_mapping_reply(
        connection_, xcb_get_keyboard_mapping(connection_, minKeycode_, count), nullptr)};
    keysyms_.clear();
    keysymsPerKeycode_ = 0;
    // Without a reply the table stays empty, and the key handlers then ignore each key because its
    // slot is past the end.
    if (!mapping) return;
    keysymsPerKeycode_ = mapping->keysyms_per_keycode;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(mapping.reply);
    keysyms_.assign(syms, syms + xcb_get_keyboard_mapping_keysyms_length(mapping.reply));
}

// May be called at any stage and repeatedly, since each step tests what exists. The handlers are
// unregistered first, while the descriptor the host watches is still open.
void X11Platform::destroyWindow() {
    if (runLoop_ && client_) {
        runLoop_->unregisterEventHandler(client_);
        runLoop_->unregisterTimer(client_);
    }
    if (client_) {
        // Detached before the release, because the host may hold its own reference and call once
        // more.
        client_->detach();
        client_->release();
    }
    client_ = nullptr;
    runLoop_ = nullptr;
    if (window_) {
        // windowGone clears window_, so the id is kept for the destroy request.
        const xcb_window_t window = window_;
        windowGone();
        // A window the server already destroyed with its parent only yields an error event, unread.
        xcb_destroy_window(connection_, window);
    }
    closeConnection();
}

void X11Platform::windowGone() {
    if (gc_) xcb_free_gc(connection_, gc_);
    gc_ = 0;
    window_ = 0;
    exposed_ = focused_ = grabbed_ = paintPending_ = sizeToConfirm_ = false;
    pointerInside_ = focusLossPending_ = false;
    embedder_ = 0;
    keysUsed_.reset();
    lastPressCounts_ = false;
    if (editor_) editor_->windowDestroyed();
}

void X11Platform::closeConnection() {
    if (connection_) {
        // Disconnecting does not send buffered requests, so the destroy request is flushed first.
        xcb_flush(connection_);
        xcb_disconnect(connection_);
    }
    connection_ = nullptr;
}

void X11Platform::resizeWindow(int width, int height) {
    if (!window_) return;
    const uint32_t size[] = {static_cast<uint32_t>(width), static_cast<uint32_t>(height)};
    xcb_configure_window(connection_, window_, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
    width_ = width;
    height_ = height;
    // Requests stay in the client's buffer until flushed, and an idle editor might not send
    // another for a while.
    xcb_flush(connection_);
}

void X11Platform::releaseCaptureIfHeld() {
    // grabbed_ records that a grab was requested, not that it was granted. Ungrabbing after a
    // refused grab has no effect.
    if (!window_ || !grabbed_) return;
    grabbed_ = false;
    xcb_ungrab_pointer(connection_, XCB_CURRENT_TIME);
    xcb_flush(connection_);
}

void* X11Platform::windowHandle() const { return window_ ? reinterpret_cast<void*>(uintptr_t{window_}) : nullptr; }

// Reads only what has arrived; a connection the server closed stops being watched.
void X11Platform::connectionReadable() {
    if (!connection_) return;
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        dispatch(*event);
        std::free(event);
        // An event can lead the editor to close its own window, which ends the connection inside
        // dispatch; polling it again would use freed memory.
        if (!connection_) return;
    }
    if (xcb_connection_has_error(connection_)) {
        if (window_) windowGone();
        // A closed descriptor stays readable, so the host would otherwise call without end. The
        // timer remains registered until destroyWindow, and its ticks stop at the window test in
        // timerFired.
        if (runLoop_ && client_) runLoop_->unregisterEventHandler(client_);
        return;
    }
    paintIfPending();
}

// Events that arrived with the replies of a round trip wait in the connection's queue without the
// descriptor becoming readable again, so each tick reads them too.
void X11Platform::timerFired() {
    connectionReadable();
    if (!window_) return;
    if (sizeToConfirm_) askHostToKeepSize();
    if (!window_) return;
    confirmFocusLoss();
    editor_->pollTick();
    paintIfPending();
}

void X11Platform::dispatch(const xcb_generic_event_t& event) {
    switch (event.response_type & 0x7F) {
        case 0: break;  // errors of requests that raced a host destroying our parent
        case XCB_EXPOSE:
            exposed_ = true;
            paintPending_ = window_ != 0;
            break;
        case XCB_CONFIGURE_NOTIFY: {
            // Hosts also size the window themselves, without onSize.
            const auto& e = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
            if (e.window != window_ || (e.width == width_ && e.height == height_)) break;
            width_ = e.width;
            height_ = e.height;
            paintPending_ = true;
            break;
        }
        case XCB_DESTROY_NOTIFY:
            if (reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window == window_ && window_) windowGone();
            break;
        case XCB_CLIENT_MESSAGE: xembedMessage(reinterpret_cast<const xcb_client_message_event_t&>(event)); break;
        default: InputEvents::handle(*this, event); break;
    }
}

// Some hosts let the user enlarge the window around a view that cannot be resized until the view
// has asked for a size once. Asked after attached has returned; the host's onSize with this same
// size changes nothing and asks nothing more.
void X11Platform::askHostToKeepSize() {
    sizeToConfirm_ = false;
    IPlugFrame* frame = editor_->frame();
    ViewRect size(0, 0, editor_->viewWidth(), editor_->viewHeight());
    if (frame) frame->resizeView(editor_, &size);
}

void X11Platform::paintIfPending() {
    if (!paintPending_ || !window_ || !exposed_) return;
    paintPending_ = false;
    CairoDevice device([this](const uint8_t* pixels, int stride, int width, int height) {
        showFrame(pixels, stride, width, height);
    });
    editor_->paint(device);
    fillOutsideView();
    xcb_flush(connection_);
}

// The window has no background, so every paint covers what the view leaves: a strip to its right
// and one below it.
void X11Platform::fillOutsideView() {
    const int viewWidth = std::min(editor_->viewWidth(), width_), viewHeight = std::min(editor_->viewHeight(), height_);
    const xcb_rectangle_t strips[] = {
        {static_cast<int16_t>(viewWidth), 0, static_cast<uint16_t>(width_ - viewWidth), static_cast<uint16_t>(height_)},
        {0, static_cast<int16_t>(viewHeight), static_cast<uint16_t>(viewWidth),
         static_cast<uint16_t>(height_ - viewHeight)},
    };
    for (const xcb_rectangle_t& strip : strips)
        if (strip.width > 0 && strip.height > 0) xcb_poly_fill_rectangle(connection_, window_, gc_, 1, &strip);
}

// In bands of rows that each fit one request.
void X11Platform::showFrame(const uint8_t* pixels, int stride, int width, int height) {
    // The limit counts units of four bytes; the 64 bytes taken off leave room for the request's
    // header. With a limit of 65535 units and a stride of 1440, 262076 bytes remain, which hold
    // 181 rows. A frame 480 rows high then goes out as 181, 181 and 118.
    const uint32_t maxBytes = xcb_get_maximum_request_length(connection_) * 4 - 64;
    const int rowsPerBand = std::max(1, static_cast<int>(maxBytes / static_cast<uint32_t>(stride)));
    for (int top = 0; top < height; top += rowsPerBand) {
        const int rows = std::min(rowsPerBand, height - top);
        // The request has no field for a stride: the server derives the row length from the width,
        // so rows must be exactly width * 4 bytes apart.
        xcb_put_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window_, gc_, static_cast<uint16_t>(width),
                      static_cast<uint16_t>(rows), 0, static_cast<int16_t>(top), 0, depth_,
                      static_cast<uint32_t>(stride) * rows, pixels + static_cast<size_t>(top) * stride);
    }
}

}  // namespace lumeokit::x11
