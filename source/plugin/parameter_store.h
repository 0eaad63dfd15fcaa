// Lock-free hand-over of parameter values between the controller (UI) thread and the audio thread:
// a sequence lock per parameter whose only writer of value and sequence is the UI thread.
#pragma once

#include <atomic>
#include <cstdint>

#include "product/parameters.h"

namespace lumeokit {

struct StoreEntry {
    std::atomic<double> value;
    std::atomic<double> shown;
    std::atomic<uint64_t> sequence{0};
};

// Audio-side copy of the values the processing uses.
struct ProcessorParams {
    double current[kParamCount];
    uint64_t seenSequence[kParamCount] = {};

    ProcessorParams();
};

class ParameterStore {
public:
    ParameterStore();

    // UI thread only; v already clamped and finite.
    void publish(ParamId id, double v);

    // Audio thread: takes over finished controller writes; returns whether any id was taken over.
    bool pull(ProcessorParams& params) const;
    // Audio thread: applies a host automation value (already clamped and finite).
    void mirrorAutomation(ParamId id, double v, ProcessorParams& params);

    double shown(ParamId id) const { return entries_[id].shown.load(std::memory_order_relaxed); }
    uint64_t sequence(ParamId id) const { return entries_[id].sequence.load(std::memory_order_relaxed); }
    double value(ParamId id) const { return entries_[id].value.load(std::memory_order_relaxed); }

private:
    StoreEntry entries_[kParamCount];
};

}  // namespace lumeokit
