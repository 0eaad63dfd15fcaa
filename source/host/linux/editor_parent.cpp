#include "host/linux/editor_parent_parts.h"

namespace lumeokit::host {

using namespace Steinberg;

EditorParent::EditorParent() : parts_(std::make_unique<Parts>()) {}
EditorParent::~EditorParent() = default;

const char* EditorParent::unavailable() const {
    return parts_->window.ok() ? nullptr : "no X display could be opened: is an X server running (xvfb-run)?";
}

std::string EditorParent::modulePath(const std::string& path) { return path; }

// The editor takes the host's run loop from the frame when it is attached.
tresult EditorParent::attach(IPlugView& view) {
    if (view.setFrame(&parts_->frame) != kResultTrue) return kResultFalse;
    return view.attached(parts_->window.handle(), kPlatformTypeX11EmbedWindowID);
}

void EditorParent::detach(IPlugView& view) {
    view.removed();
    view.setFrame(nullptr);
}

}  // namespace lumeokit::host
