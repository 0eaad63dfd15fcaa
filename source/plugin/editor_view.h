// The editor view the plug-in hands to hosts. The plug-in declares it; each platform's editor backend
// defines it, and the build takes the target's.
#pragma once

#include "plugin/editor_model.h"
#include "plugin/help_launcher.h"
#include "pluginterfaces/gui/iplugview.h"

namespace lumeokit {

// A new editor with one reference, for the model of owner (which it keeps alive); its links open
// through the launcher.
Steinberg::IPlugView* createEditorView(EditorModel& model, Steinberg::FUnknown* owner, HelpLauncher& links);

}  // namespace lumeokit
