/*
 * Creates the editor view with X11 as its window platform.
 */
#include "plugin/editor_view.h"

#include "editor/editor.h"
#include "x11_platform.h"

namespace lumeokit {

Steinberg::IPlugView* createEditorView(EditorModel& model, Steinberg::FUnknown* owner, HelpLauncher& links) {
    // The unique_ptr hands the platform over, so nothing here frees it.
    return new Editor(model, owner, std::make_unique<x11::X11Platform>(links));
}

}  // namespace lumeokit
