// What screen readers are told when the editor changes its focus or its set of controls by itself.
#include "editor.h"

namespace lumeokit {

Editor::Announced Editor::announced() const { return {ui_.focusIndex, controlCount(ui_)}; }

void Editor::announceChanges(Announced before) {
    // A focus event while another window has the keyboard focus would send the reader there.
    if (ui_.focusIndex != before.focus && platform_->hasKeyboardFocus())
        platform_->notify(AccessEvent::kFocus, ui_.focusIndex + 1);
    // Each mode has its own number of controls, so a new count is a new set of children.
    if (controlCount(ui_) != before.childCount) platform_->notify(AccessEvent::kReorder, 0);
}

}  // namespace lumeokit
