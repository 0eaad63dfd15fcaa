// What views (the editor and its accessible object) may do with the plug-in: read values, perform
// user gestures that become host edit gestures, undo and redo them, and open help.
#pragma once

#include <cstdint>

#include "product/parameter_ids.h"

namespace lumeokit {

enum HelpTopic : int32_t { kUserGuide = 0, kReportIssue = 1 };

class EditorModel {
public:
    virtual ~EditorModel() = default;
    virtual double getNormalized(ParamId id) = 0;
    virtual void beginChange(ParamId id) = 0;
    virtual void changeValue(ParamId id, double normalized) = 0;
    virtual void endChange(ParamId id) = 0;
    virtual bool canUndo() = 0;
    virtual bool canRedo() = 0;
    virtual void undo() = 0;
    virtual void redo() = 0;
    // owner is the platform window handle that owns any modal dialog (HWND on Windows); may be null.
    virtual void showHelp(void* owner, int32_t topic) = 0;
};

}  // namespace lumeokit
