/*
 * Gives a plug-in view a Win32 window to attach to. Parts enters the COM apartment before it
 * creates the window and, destroyed in reverse, leaves it after the window is gone.
 */
#include "host/win32/editor_parent_parts.h"

namespace lumeokit::host {

using namespace Steinberg;

EditorParent::EditorParent() : parts_(std::make_unique<Parts>()) {}
// Defaulted where Parts is complete, as unique_ptr's deleter requires.
EditorParent::~EditorParent() = default;

const char* EditorParent::unavailable() const {
    return parts_->window.hwnd ? nullptr : "no window could be created: is an X display running (xvfb-run)?";
}

// Wine's loader takes a Linux path through its Z: drive.
std::string EditorParent::modulePath(const std::string& path) { return path[0] == '/' ? "Z:" + path : path; }

tresult EditorParent::attach(IPlugView& view) { return view.attached(parts_->window.hwnd, kPlatformTypeHWND); }

void EditorParent::detach(IPlugView& view) { view.removed(); }

}  // namespace lumeokit::host
