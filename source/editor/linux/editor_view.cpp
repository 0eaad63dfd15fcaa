/*
 * Builds an Editor that owns its X11 platform, through which its links reach the launcher.
 */
#include "editor_view.h"

#include "editor/editor.h"
#include "x11_platform.h"

namespace lumeokit::x11 {

Steinberg::IPlugView* createEditorView(EditorModel& model, Steinberg::FUnknown* owner, HelpLauncher& links) {
    return new Editor(model, owner, std::make_unique<X11Platform>(links));
}

}  // namespace lumeokit::x11
