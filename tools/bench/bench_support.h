#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "dsp/network_kernels.h"

namespace lumeokit::bench {

struct StereoBlock {
    std::vector<double> left;
    std::vector<double> right;
    explicit StereoBlock(std::size_t frames) : left(frames, 0.0), right(frames, 0.0) {}
};

// Deterministic noise at -6 dBFS, independent on both channels, so every run times the same signal.
inline StereoBlock noiseBlock(std::size_t frames, uint64_t seed) {
    StereoBlock block(frames);
    uint64_t state = seed;
    auto next = [&state] {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(state >> 11) * (1.0 / 9007199254740992.0) - 0.5;
    };
    for (std::size_t n = 0; n < frames; ++n) {
        block.left[n] = next();
        block.right[n] = next();
    }
    return block;
}

inline bool isSilent(const StereoBlock& block) {
    for (std::size_t n = 0; n < block.left.size(); ++n) {
        if (block.left[n] != 0.0 || block.right[n] != 0.0) return false;
    }
    return true;
}

// Counters: ns per stereo frame, and the realtime factor (seconds of audio per second of computing).
inline void reportFrames(benchmark::State& state, std::size_t framesPerIteration, double rate) {
    const double frames = static_cast<double>(state.iterations()) * static_cast<double>(framesPerIteration);
    state.SetItemsProcessed(static_cast<int64_t>(frames));
    state.counters["ns/frame"] = benchmark::Counter(frames * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["realtime"] = benchmark::Counter(frames / rate, benchmark::Counter::kIsRate);
}

// Registers `run` once for each instruction set the processor offers, named "<name>/<set>", with
// the set passed to it. Timed by the wall clock, as lv2bench.sh times the peers we compare with:
// the processor time the library counts by default leaves out what the thread waited while others
// ran, so on a busy machine it would flatter ours and not theirs.
template <class Run, class Configure>
bool registerPerInstructionSet(const std::string& name, Run run, Configure configure) {
    for (InstructionSet set : offeredInstructionSets()) {
        configure(benchmark::RegisterBenchmark((name + "/" + std::string(nameOf(set))).c_str(),
                                               [run, set](benchmark::State& state) { run(state, set); })
                      ->UseRealTime());
    }
    return true;
}

}  // namespace lumeokit::bench
