#include "input_events.h"

#include <cstdlib>
#include <cstring>

#include "editor/editor.h"
#include "x11_platform.h"

namespace lumeokit::x11 {

namespace {

// Two presses of the first button this close in time and place make a double-click.
constexpr xcb_timestamp_t kDoubleClickMs = 400;
constexpr int kDoubleClickPixels = 4;

constexpr xcb_button_t kWheelUp = 4;
constexpr xcb_button_t kWheelDown = 5;

// The X keysyms the editor has rules for; the others go on to the host.
constexpr KeyCode kKeys[] = {
    {0xFF09, Key::kTab},    {0xFE20, Key::kTab},   {0xFF0D, Key::kReturn}, {0xFF8D, Key::kReturn},
    {0xFF1B, Key::kEscape}, {0x0020, Key::kSpace}, {0xFF50, Key::kHome},   {0xFF57, Key::kEnd},
    {0xFF51, Key::kLeft},   {0xFF52, Key::kUp},    {0xFF53, Key::kRight},  {0xFF54, Key::kDown},
};
constexpr xcb_keysym_t kShiftLeft = 0xFFE1;
constexpr xcb_keysym_t kShiftRight = 0xFFE2;

bool shiftIn(uint16_t state) { return state & XCB_MOD_MASK_SHIFT; }
bool ctrlOrAltIn(uint16_t state) { return state & (XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1); }

}  // namespace

bool InputEvents::handle(X11Platform& p, const xcb_generic_event_t& event) {
    Editor& editor = *p.editor_;
    // Through the rectangle the painter draws into, whatever size the host gave the window.
    auto point = [&editor](int x, int y) {
        return editor.designPointAt(static_cast<float>(x), static_cast<float>(y));
    };
    switch (event.response_type & 0x7F) {
        case XCB_MOTION_NOTIFY: {
            const auto& e = reinterpret_cast<const xcb_motion_notify_event_t&>(event);
            p.shift_ = shiftIn(e.state);
            editor.pointerMoved(point(e.event_x, e.event_y));
            return true;
        }
        case XCB_BUTTON_PRESS: buttonPressed(p, reinterpret_cast<const xcb_button_press_event_t&>(event)); return true;
        case XCB_BUTTON_RELEASE:
            if (reinterpret_cast<const xcb_button_release_event_t&>(event).detail == XCB_BUTTON_INDEX_1)
                editor.endDrag();
            return true;
        case XCB_ENTER_NOTIFY:
            if (reinterpret_cast<const xcb_enter_notify_event_t&>(event).mode == XCB_NOTIFY_MODE_NORMAL)
                p.pointerInside_ = true;
            return true;
        case XCB_LEAVE_NOTIFY:
            // Crossings that a grab causes (ours or a window manager's) are not the pointer leaving.
            if (reinterpret_cast<const xcb_leave_notify_event_t&>(event).mode == XCB_NOTIFY_MODE_NORMAL) {
                p.pointerInside_ = false;
                editor.pointerLeft();
            }
            return true;
        case XCB_KEY_PRESS: keyPressed(p, reinterpret_cast<const xcb_key_press_event_t&>(event)); return true;
        case XCB_KEY_RELEASE: keyReleased(p, reinterpret_cast<const xcb_key_release_event_t&>(event)); return true;
        case XCB_FOCUS_IN:
        case XCB_FOCUS_OUT:
            p.xFocusChanged(reinterpret_cast<const xcb_focus_in_event_t&>(event),
                            (event.response_type & 0x7F) == XCB_FOCUS_IN);
            return true;
        default: return false;
    }
}

// The second of two close presses is the double-click instead of a press, and a third starts anew.
void InputEvents::buttonPressed(X11Platform& p, const xcb_button_press_event_t& e) {
    p.pressArrived();
    Editor& editor = *p.editor_;
    p.shift_ = shiftIn(e.state);
    const PointF at = editor.designPointAt(static_cast<float>(e.event_x), static_cast<float>(e.event_y));
    switch (e.detail) {
        case XCB_BUTTON_INDEX_1: {
            const bool close = p.lastPressCounts_ && e.time - p.lastPressTime_ <= kDoubleClickMs &&
                               std::abs(e.event_x - p.lastPressX_) <= kDoubleClickPixels &&
                               std::abs(e.event_y - p.lastPressY_) <= kDoubleClickPixels;
            p.lastPressCounts_ = !close;
            p.lastPressTime_ = e.time;
            p.lastPressX_ = e.event_x;
            p.lastPressY_ = e.event_y;
            if (close)
                editor.pointerDoubleClicked(at);
            else
                editor.pointerPressed(at);
            break;
        }
        // One notch each; buttons 6 and 7 (sideways) are not a knob's direction.
        case kWheelUp: editor.applyWheel(1.0, at); break;
        case kWheelDown: editor.applyWheel(-1.0, at); break;
        default: break;
    }
}

xcb_keysym_t InputEvents::keysymOf(const X11Platform& p, xcb_keycode_t code) {
    const size_t slot = static_cast<size_t>(code - p.minKeycode_) * p.keysymsPerKeycode_;
    return code < p.minKeycode_ || slot >= p.keysyms_.size() ? xcb_keysym_t{0} : p.keysyms_[slot];
}

void InputEvents::keyPressed(X11Platform& p, const xcb_key_press_event_t& e) {
    const xcb_keysym_t keysym = keysymOf(p, e.detail);
    bool used = false;
    if (keysym == kShiftLeft || keysym == kShiftRight) {
        p.shift_ = true;
    } else {
        p.shift_ = shiftIn(e.state);
        if (const std::optional<Key> key = keyFor(kKeys, keysym))
            used = p.editor_->handleKey(*key, ctrlOrAltIn(e.state), p.shift_);
    }
    p.keysUsed_[e.detail] = used;
    if (!used) passOn(p, e);
}

void InputEvents::keyReleased(X11Platform& p, const xcb_key_release_event_t& e) {
    const xcb_keysym_t keysym = keysymOf(p, e.detail);
    if (keysym == kShiftLeft || keysym == kShiftRight) p.shift_ = false;
    if (p.keysUsed_[e.detail])
        p.keysUsed_[e.detail] = false;
    else
        passOn(p, e);
}

// Keys the editor has no use for go on to the host's window, as XEmbed clients send them to their
// embedder, so that the host's shortcuts keep working while the editor has the focus. Keys that the
// host itself sent (synthetic ones) have been through the host already and are not sent back.
void InputEvents::passOn(X11Platform& p, const xcb_key_press_event_t& e) {
    if (!p.window_ || (e.response_type & 0x80)) return;
    const xcb_window_t host = p.embedder_ ? p.embedder_ : p.parent_;
    xcb_key_press_event_t onward = e;
    onward.event = host;
    onward.child = p.window_;
    const bool press = e.response_type == XCB_KEY_PRESS;
    char bytes[32];
    static_assert(sizeof onward == sizeof bytes);
    std::memcpy(bytes, &onward, sizeof bytes);
    // Up to the nearest ancestor that listens to keys when the parent itself does not.
    xcb_send_event(p.connection_, 1, host, press ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE, bytes);
    xcb_flush(p.connection_);
}

void X11Platform::captureMouse() {
    if (!window_) return;
    const uint16_t events = XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION;
    // The answer is not awaited: the host's loop must not wait on the server.
    const xcb_grab_pointer_cookie_t cookie = xcb_grab_pointer(connection_, 0, window_, events, XCB_GRAB_MODE_ASYNC,
                                                              XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME);
    xcb_discard_reply(connection_, cookie.sequence);
    grabbed_ = true;
    xcb_flush(connection_);
}

}  // namespace lumeokit::x11
