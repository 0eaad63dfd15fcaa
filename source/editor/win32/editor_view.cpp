/*
 * Builds the editor view with a Win32Platform whose ownership passes to the new Editor.
 */
#include "editor_view.h"

#include "editor/editor.h"
#include "win32_platform.h"

namespace lumeokit::win32 {

Steinberg::IPlugView* createEditorView(EditorModel& model, Steinberg::FUnknown* owner) {
    return new Editor(model, owner, std::make_unique<Win32Platform>());
}

}  // namespace lumeokit::win32
