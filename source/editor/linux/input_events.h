// The editor window's pointer, wheel, keyboard, focus and crossing events, decoded into the editor's
// input operations.
#pragma once

#include <xcb/xcb.h>

namespace lumeokit::x11 {

class X11Platform;

class InputEvents {
public:
    // True when the event was one of the input events.
    static bool handle(X11Platform& platform, const xcb_generic_event_t& event);

private:
    static void buttonPressed(X11Platform& platform, const xcb_button_press_event_t& e);
    static void keyPressed(X11Platform& platform, const xcb_key_press_event_t& e);
    static void keyReleased(X11Platform& platform, const xcb_key_release_event_t& e);
    static xcb_keysym_t keysymOf(const X11Platform& platform, xcb_keycode_t code);
    static void passOn(X11Platform& platform, const xcb_key_press_event_t& e);
};

}  // namespace lumeokit::x11
