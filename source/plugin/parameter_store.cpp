/*
 * Passes parameter values from the UI thread to the audio thread without either waiting for the
 * other. publish brackets its stores with two increments of sequence, so an odd count marks a
 * write under way, and pull accepts a value only when the count was even and the same before and
 * after the read. value holds the last controller write, while shown also follows host automation.
 */
#include "parameter_store.h"

namespace lumeokit {

ProcessorParams::ProcessorParams() {
    for (int i = 0; i < kParamCount; ++i) current[i] = kDefaultNormalized[i];
}

ParameterStore::ParameterStore() {
    for (int i = 0; i < kParamCount; ++i) {
        entries_[i].value.store(kDefaultNormalized[i], std::memory_order_relaxed);
        entries_[i].shown.store(kDefaultNormalized[i], std::memory_order_relaxed);
    }
}

void ParameterStore::publish(ParamId id, double v) {
    StoreEntry& e = entries_[id];
    e.sequence.fetch_add(1, std::memory_order_seq_cst);
    e.value.store(v, std::memory_order_relaxed);
    e.shown.store(v, std::memory_order_relaxed);
    e.sequence.fetch_add(1, std::memory_order_seq_cst);
}

bool ParameterStore::pull(ProcessorParams& params) const {
    bool took = false;
    for (int i = 0; i < kParamCount; ++i) {
        const StoreEntry& e = entries_[i];
        const uint64_t s = e.sequence.load(std::memory_order_acquire);
        // Both counts start at 0 beside equal defaults, so nothing is taken over before the first
        // publish.
        if (s == params.seenSequence[i] || (s & 1u) != 0) continue;
        const double v = e.value.load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        // There is no retry loop: a disturbed read leaves current and seenSequence alone, and the
        // next pull tries again.
        if (e.sequence.load(std::memory_order_relaxed) != s) continue;
        params.current[i] = v;
        params.seenSequence[i] = s;
        took = true;
    }
    return took;
}

void ParameterStore::mirrorAutomation(ParamId id, double v, ProcessorParams& params) {
    params.current[id] = v;
    // Hosts hand the controller's own edits to the processor at float precision: the value shown,
    // at that precision, stays as it is, exact.
    StoreEntry& entry = entries_[id];
    if (static_cast<float>(v) == static_cast<float>(entry.shown.load(std::memory_order_relaxed))) return;
    // If a controller write has not been pulled yet, shown keeps that write instead of the
    // automation value.
    if (entry.sequence.load(std::memory_order_acquire) == params.seenSequence[id])
        entry.shown.store(v, std::memory_order_relaxed);
}

}  // namespace lumeokit
