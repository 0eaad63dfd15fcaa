// The plug-in's editor view on Windows.
#pragma once

#include "plugin/editor_model.h"
#include "pluginterfaces/gui/iplugview.h"

namespace lumeokit::win32 {

// A new editor with one reference, for the model of owner (which it keeps alive).
Steinberg::IPlugView* createEditorView(EditorModel& model, Steinberg::FUnknown* owner);

}  // namespace lumeokit::win32
