// The input vocabulary the editor's rules are written in: drag and step sizes, the keys it knows
// (with their Win32 virtual-key codes, so the window passes wParam on unchanged), the host's key
// codes mapped onto them, and the two private messages of the accessible object.
#pragma once

#include <cstdint>

namespace lumeokit {

// Vertical design units for the whole normalized range; horizontal travel counts a quarter.
inline constexpr double kDragRange = 160.0;
inline constexpr double kDragHorizontalWeight = 0.25;
inline constexpr double kDragFineFactor = 0.1;
// Per wheel notch (120 wheel units) and per arrow key; the fine steps hold while Shift is down.
inline constexpr double kStep = 0.01;
inline constexpr double kFineStep = 0.001;
inline constexpr double kWheelUnitsPerNotch = 120.0;

namespace keys {
inline constexpr int kTab = 0x09;
inline constexpr int kReturn = 0x0D;
inline constexpr int kEscape = 0x1B;
inline constexpr int kSpace = 0x20;
inline constexpr int kEnd = 0x23;
inline constexpr int kHome = 0x24;
inline constexpr int kLeft = 0x25;
inline constexpr int kUp = 0x26;
inline constexpr int kRight = 0x27;
inline constexpr int kDown = 0x28;
}  // namespace keys

// A VST 3 virtual key code as the virtual key the editor handles; 0 for keys it never uses.
int virtualKeyFromHostKeyCode(int16_t keyCode);
// Control, Alt or Command among the host's modifier flags.
bool hostModifiersHaveCtrlOrAlt(int16_t modifiers);
bool hostModifiersHaveShift(int16_t modifiers);

// Private window messages, sent by the accessible object.
// wParam: control index. lParam: unused. Result 0.
inline constexpr uint32_t kMsgActivateControl = 0x8051;
// wParam: knob index 0 to 2. lParam: the address Editor::armControlValue returned. Result 1 when the
// knob was set, 0 when the message was refused.
inline constexpr uint32_t kMsgSetControlValue = 0x8052;

}  // namespace lumeokit
