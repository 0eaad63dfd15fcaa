// The editor window's pointer, wheel, keyboard and private messages, decoded into the editor's
// input operations.
#pragma once

#include <windows.h>

namespace lumeokit {
class Editor;
}

namespace lumeokit::win32 {

// Private window messages, sent by the accessible object.
// wParam: control index. lParam: unused. Result 0.
inline constexpr UINT kMsgActivateControl = 0x8051;
// wParam: knob index 0 to 2. lParam: the address Editor::armControlValue returned, sent at once:
//   SendMessageW(window, kMsgSetControlValue, index, reinterpret_cast<LPARAM>(editor.armControlValue(v)));
// Result 1 when the knob was set, 0 when the message was refused.
inline constexpr UINT kMsgSetControlValue = 0x8052;

// True, with the message's result, when the message is one of the input messages; false sends the
// message on to the default window procedure.
bool handleInputMessage(Editor& editor, HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

}  // namespace lumeokit::win32
