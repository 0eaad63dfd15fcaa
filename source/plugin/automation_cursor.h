// Walks the host's parameter-change queues of one process call in step with the samples, so that
// each point takes effect at the first sample whose index reaches its offset.
#pragma once

#include <cstdint>

#include "parameter_store.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"

namespace lumeokit {

class AutomationCursor {
public:
    // Takes the queue of each known id; a later queue for the same id replaces an earlier one.
    explicit AutomationCursor(Steinberg::Vst::IParameterChanges* changes);

    // Applies every point due at or before the offset limit; returns whether any was applied.
    bool applyUpTo(int32_t limit, ParameterStore& store, ProcessorParams& params);

private:
    Steinberg::Vst::IParamValueQueue* queues_[kParamCount] = {};
    int32_t next_[kParamCount] = {};
    // First limit at which each queue can have a point due: samples before it cost no calls into
    // the host's queues.
    int32_t nextDue_[kParamCount] = {};
};

}  // namespace lumeokit
