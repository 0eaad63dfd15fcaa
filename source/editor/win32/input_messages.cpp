/*
 * Turns the window messages that Win32Platform::handle does not treat itself into calls on the
 * editor. Pointer positions are converted from client pixels to design coordinates on the way, and
 * keys are mapped through a table. The return value tells the caller whether the message is
 * finished or still needs the default procedure. The two platform methods at the end supply mouse
 * capture and the Shift state.
 */
#include "input_messages.h"

#include <windowsx.h>

#include "editor/editor.h"
#include "win32_platform.h"

namespace lumeokit::win32 {

namespace {

// lParam carries two signed 16-bit client coordinates.
PointF clientDesignPoint(const Editor& editor, LPARAM lParam) {
    // The sign matters while the mouse is captured: a low word of 0xFFF6 is x = -10, left of the
    // window, not 65526.
    return editor.designPointAt(static_cast<float>(GET_X_LPARAM(lParam)), static_cast<float>(GET_Y_LPARAM(lParam)));
}

// The high bit of the returned SHORT means down, which makes the value negative.
bool keyDown(int virtualKey) { return GetKeyState(virtualKey) < 0; }

// The virtual keys the editor has rules for; every other key is Key::kOther.
constexpr KeyCode kKeys[] = {
    {VK_TAB, Key::kTab},   {VK_RETURN, Key::kReturn}, {VK_ESCAPE, Key::kEscape}, {VK_SPACE, Key::kSpace},
    {VK_END, Key::kEnd},   {VK_HOME, Key::kHome},     {VK_LEFT, Key::kLeft},     {VK_UP, Key::kUp},
    {VK_RIGHT, Key::kRight}, {VK_DOWN, Key::kDown},
};

// A request is used up by one WM_MOUSELEAVE, so it is renewed as the pointer moves.
void askForLeaveNotification(HWND window) {
    TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, window, 0};
    TrackMouseEvent(&track);
}

// Larger values name no key and no control; they must not wrap onto one.
constexpr WPARAM kHighestVirtualKey = 0xFE;
constexpr WPARAM kHighestControlIndex = 0x7FFFFFFF;

}  // namespace

bool handleInputMessage(Editor& editor, HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    result = 0;
    switch (message) {
        case WM_MOUSEMOVE: {
            // Read before the move is handled. While a drag holds the capture the pointer may be
            // outside the window, where a leave request would be answered at once.
            const bool dragging = editor.ui().dragIndex >= 0;
            editor.pointerMoved(clientDesignPoint(editor, lParam));
            if (!dragging) askForLeaveNotification(window);
            return true;
        }
        case WM_LBUTTONDOWN: editor.pointerPressed(clientDesignPoint(editor, lParam)); return true;
        case WM_LBUTTONUP:
        case WM_CAPTURECHANGED: editor.endDrag(); return true;
        case WM_LBUTTONDBLCLK: editor.pointerDoubleClicked(clientDesignPoint(editor, lParam)); return true;
        case WM_MOUSELEAVE: editor.pointerLeft(); return true;
        case WM_MOUSEWHEEL: {
            // The wheel reports the pointer in screen coordinates.
            POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            ScreenToClient(window, &p);
            const double steps = GET_WHEEL_DELTA_WPARAM(wParam) / kWheelUnitsPerNotch;
            editor.applyWheel(steps, editor.designPointAt(static_cast<float>(p.x), static_cast<float>(p.y)));
            return true;
        }
        case WM_KEYDOWN:
            // Checked before the narrowing below: on 64-bit Windows 0x100000009 would otherwise
            // become 9, the Tab key.
            if (wParam > kHighestVirtualKey) return false;
            return editor.handleKey(keyFor(kKeys, static_cast<uint32_t>(wParam)).value_or(Key::kOther),
                                    keyDown(VK_CONTROL) || keyDown(VK_MENU), keyDown(VK_SHIFT));
        case WM_CHAR:
            // Their key-down already acted; the characters must not reach the host as typing.
            return wParam == '\t' || wParam == '\r' || wParam == ' ';
        case kMsgActivateControl:
            // An index out of range is dropped, yet the message still counts as handled.
            if (wParam <= kHighestControlIndex) editor.activateControl(static_cast<ControlIndex>(wParam));
            return true;
        case kMsgSetControlValue:
            result = editor.receiveControlValue(wParam, lParam) ? 1 : 0;
            return true;
        default: return false;
    }
}

void Win32Platform::captureMouse() {
    if (hwnd_) SetCapture(hwnd_);
}

bool Win32Platform::shiftHeld() const { return keyDown(VK_SHIFT); }

}  // namespace lumeokit::win32
