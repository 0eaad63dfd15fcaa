// Placeholder until the edit history lands: values pass straight through, nothing is recorded.
#include <cmath>

#include "plugin.h"

namespace lumeokit {

double Plugin::getNormalized(ParamId id) { return id < kParamCount ? store_.shown(id) : 0.0; }
void Plugin::beginChange(ParamId id) { if (id < kParamCount) beginEdit(id); }
void Plugin::changeValue(ParamId id, double v) {
    if (id >= kParamCount || !std::isfinite(v)) return;
    v = clampNormalized(id, v);
    store_.publish(id, v);
    SingleComponentEffect::setParamNormalized(id, v);
    performEdit(id, v);
}
void Plugin::endChange(ParamId id) { if (id < kParamCount) endEdit(id); }
bool Plugin::canUndo() { return false; }
bool Plugin::canRedo() { return false; }
void Plugin::undo() {}
void Plugin::redo() {}
void Plugin::showHelp(void*, int32_t) {}

}  // namespace lumeokit
