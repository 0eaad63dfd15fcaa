// Walks the host's parameter-change queues of one process call in step with the samples, so that
// each point takes effect at the first sample whose index reaches its offset.
#pragma once

#include <climits>
#include <cstdint>

#include "parameter_store.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"

namespace lumeokit {

class AutomationCursor {
public:
    // Takes the queue of each known id; a later queue for the same id replaces an earlier one.
    explicit AutomationCursor(Steinberg::Vst::IParameterChanges* changes);

    // Applies every point due at or before the offset limit; returns whether any was applied.
    // Called at the start of every run of samples, so the common case of nothing due stays inline.
    bool applyUpTo(int32_t limit, ProcessorParams& params) {
        return limit >= earliestDue_ && applyDue(limit, params);
    }

    // Shows each parameter's last applied value, once a process call has applied its points. Hosts
    // pass the controller's own edits on to the processor as points: the earlier ones of a drag are
    // overtaken by the value shown already.
    void showApplied(ParameterStore& store, ProcessorParams& params);

    // The first offset at which a point can be due: no automation applies to the samples before it.
    int32_t nextDue() const { return earliestDue_; }

private:
    bool applyDue(int32_t limit, ProcessorParams& params);
    bool applyQueue(ParamId id, Steinberg::Vst::IParamValueQueue& queue, int32_t limit, ProcessorParams& params);

    Steinberg::Vst::IParamValueQueue* queues_[kParamCount] = {};
    int32_t next_[kParamCount] = {};
    // First limit at which each queue can have a point due: samples before it cost no calls into
    // the host's queues.
    int32_t nextDue_[kParamCount] = {};
    bool unshown_[kParamCount] = {};  // a point applied, its value not yet shown
    int32_t earliestDue_ = INT32_MAX;
};

}  // namespace lumeokit
