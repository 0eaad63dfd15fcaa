// The model views work through: values, user gestures recorded by the edit history, and help.
#include "product/product.h"
#include "plugin.h"

namespace lumeokit {

double Plugin::getNormalized(ParamId id) { return id < kParamCount ? store_.shown(id) : 0.0; }
void Plugin::beginChange(ParamId id) { history_.beginChange(id); }
void Plugin::changeValue(ParamId id, double normalized) { history_.changeValue(id, normalized); }
void Plugin::endChange(ParamId) { history_.endChange(); }
bool Plugin::canUndo() { return history_.canUndo(); }
bool Plugin::canRedo() { return history_.canRedo(); }
void Plugin::undo() { history_.undo(); }
void Plugin::redo() { history_.redo(); }

void Plugin::showHelp(void* owner, int32_t topic) {
    if (topic == kReportIssue)
        helpLauncher_->openAddress(owner, product::kReportUrl);
    else
        helpLauncher_->showGuide(owner);
}

}  // namespace lumeokit
