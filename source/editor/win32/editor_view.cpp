/*
 * Makes the plug-in's view by handing a new Editor its own Win32Platform, built around links.
 */
#include "plugin/editor_view.h"

#include "editor/editor.h"
#include "win32_platform.h"

namespace lumeokit {

Steinberg::IPlugView* createEditorView(EditorModel& model, Steinberg::FUnknown* owner, HelpLauncher& links) {
    return new Editor(model, owner, std::make_unique<win32::Win32Platform>(links));
}

}  // namespace lumeokit
