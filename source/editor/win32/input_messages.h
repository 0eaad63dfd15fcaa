// The editor window's pointer, wheel, keyboard and private messages, decoded into the editor's
// input operations.
#pragma once

#include <windows.h>

namespace lumeokit {
class Editor;
}

namespace lumeokit::win32 {

// True, with the message's result, when the message is one of the input messages; false sends the
// message on to the default window procedure.
bool handleInputMessage(Editor& editor, HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

}  // namespace lumeokit::win32
