/*
 * Files the host's queues by parameter id, then consumes their points as the limit passed in
 * rises. Each queue keeps its own read position, and the earliest offset still waiting decides
 * when the queues are next visited. Values go into params at once; showApplied later mirrors only
 * the last one per parameter to the store.
 */
#include "automation_cursor.h"

#include <cmath>

namespace lumeokit {

using namespace Steinberg;

AutomationCursor::AutomationCursor(Vst::IParameterChanges* changes) {
    if (!changes) return;
    // The count is asked again on every step, as a host may report it lazily.
    for (int32 i = 0; i < changes->getParameterCount(); ++i) {
        Vst::IParamValueQueue* queue = changes->getParameterData(i);
        if (!queue) continue;
        const Vst::ParamID id = queue->getParameterId();
        if (id < kParamCount) {
            queues_[id] = queue;
            // No offset has been read yet, so 0 forces a first look.
            earliestDue_ = 0;
        }
    }
}

bool AutomationCursor::applyQueue(ParamId id, Vst::IParamValueQueue& queue, int32_t limit, ProcessorParams& params) {
    bool applied = false;
    // Stays so once the queue runs out, which keeps applyDue from asking it again.
    nextDue_[id] = INT32_MAX;
    while (next_[id] < queue.getPointCount()) {
        int32 offset = 0;
        Vst::ParamValue value = 0.0;
        if (queue.getPoint(next_[id], offset, value) != kResultOk) {
            ++next_[id];
            continue;
        }
        // With limit 64 and points at 0, 64 and 100, the first two apply in turn; 100 stays
        // unconsumed and becomes nextDue_.
        if (offset > limit) {
            nextDue_[id] = offset;
            break;
        }
        ++next_[id];
        // A NaN or infinite point is consumed, but the previous value stands.
        if (!std::isfinite(value)) continue;
        params.current[id] = clampNormalized(id, value);
        applied = unshown_[id] = true;
    }
    return applied;
}

void AutomationCursor::showApplied(ParameterStore& store, ProcessorParams& params) {
    for (ParamId id = 0; id < kParamCount; ++id) {
        if (unshown_[id]) store.mirrorAutomation(id, params.current[id], params);
        unshown_[id] = false;
    }
}

bool AutomationCursor::applyDue(int32_t limit, ProcessorParams& params) {
    bool applied = false;
    earliestDue_ = INT32_MAX;
    for (ParamId id = 0; id < kParamCount; ++id) {
        Vst::IParamValueQueue* queue = queues_[id];
        if (!queue) continue;
        if (nextDue_[id] <= limit) applied |= applyQueue(id, *queue, limit, params);
        if (nextDue_[id] < earliestDue_) earliestDue_ = nextDue_[id];
    }
    return applied;
}

}  // namespace lumeokit
