// The editor window's keyboard focus. A host that embeds by XEmbed announces itself with
// XEMBED_EMBEDDED_NOTIFY; the editor then asks it for the focus and follows its focus messages,
// while the X input focus stays with the host, which passes the keys on. Other hosts only give a
// parent window: the editor takes the X input focus itself. A window manager that focuses the host's
// window on every click moves that focus to an ancestor just before the click arrives; such a move
// is only a loss once no click has followed it.
#include <cstring>

#include "editor/editor.h"
#include "x11_platform.h"

namespace lumeokit::x11 {

namespace {

constexpr uint32_t kXembedEmbeddedNotify = 0;
constexpr uint32_t kXembedRequestFocus = 3;
constexpr uint32_t kXembedFocusIn = 4;
constexpr uint32_t kXembedFocusOut = 5;

// The manager's focus change and the click it lets through come from one flush; a move with no
// click this soon after it is the focus going for good. The margin is for a busy machine, where the
// host's loop may read the two apart; a menu closing this late is still too soon to notice.
constexpr auto kClickAfterFocusMove = std::chrono::milliseconds(150);

}  // namespace

void X11Platform::takeFocus() {
    if (!window_) return;
    if (embedder_) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = embedder_;
        message.type = xembedAtom_;
        message.data.data32[0] = XCB_CURRENT_TIME;
        message.data.data32[1] = kXembedRequestFocus;
        char bytes[32];
        std::memcpy(bytes, &message, sizeof bytes);
        xcb_send_event(connection_, 0, embedder_, XCB_EVENT_MASK_NO_EVENT, bytes);
    } else {
        xcb_set_input_focus(connection_, XCB_INPUT_FOCUS_PARENT, window_, XCB_CURRENT_TIME);
    }
    xcb_flush(connection_);
}

void X11Platform::xembedMessage(const xcb_client_message_event_t& message) {
    if (message.type != xembedAtom_ || message.format != 32) return;
    switch (message.data.data32[1]) {
        case kXembedEmbeddedNotify: embedder_ = message.data.data32[3] ? message.data.data32[3] : parent_; break;
        case kXembedFocusIn: focusChanged(true); break;
        case kXembedFocusOut: focusChanged(false); break;
        default: break;
    }
}

void X11Platform::xFocusChanged(const xcb_focus_in_event_t& e, bool in) {
    // With an embedder its messages decide. Grabs move no focus; the pointer detail is a window below
    // the pointer, not ours.
    if (embedder_ || e.mode == XCB_NOTIFY_MODE_GRAB || e.mode == XCB_NOTIFY_MODE_UNGRAB ||
        e.detail == XCB_NOTIFY_DETAIL_POINTER)
        return;
    focusLossPending_ = false;
    if (!in && e.detail == XCB_NOTIFY_DETAIL_ANCESTOR && pointerInside_) {
        focusLossPending_ = true;
        focusLossDue_ = std::chrono::steady_clock::now() + kClickAfterFocusMove;
        return;
    }
    focusChanged(in);
}

void X11Platform::pressArrived() {
    if (!focusLossPending_) return;
    focusLossPending_ = false;
    takeFocus();
}

void X11Platform::confirmFocusLoss() {
    if (!focusLossPending_ || std::chrono::steady_clock::now() < focusLossDue_) return;
    focusLossPending_ = false;
    focusChanged(false);
}

void X11Platform::focusChanged(bool in) {
    if (!window_ || focused_ == in) return;
    focused_ = in;
    if (in)
        editor_->focusGained();
    else
        editor_->focusLost();
}

}  // namespace lumeokit::x11
