#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <type_traits>
#include <vector>

#include "dsp/engine_layout.h"
#include "dsp/flush_tiny.h"
#include "dsp/low_cut_filter.h"
#include "dsp/voicing.h"

namespace lumeokit {

// The 16 lines' loop filters side by side, one row per shelf stage, for SIMD across the lines.
// Each shelf y = b0 x + s, s' = b1 x - a1 y runs on its input divided by the b0 of the shelves
// before it (the b0 of the shelves up to its own is `scale`), and keeps its state as
// s / (scale c) with c = b1 / b0 - a1; then
//     u = x + c state,   state' = x - a1 state,   next input u,
// two multiply-adds a shelf, and the line's gain puts the b0 back at the end. A shelf's next state
// depends on its input and its state alone, so the recursion is one multiply-add long. c is kept
// away from zero (a shelf at unity gain): a c of 1e-30 instead of 0 changes nothing audible, and
// the state stays defined when the coefficients change.
struct LoopFilterBank {
    alignas(64) std::array<std::array<double, kLineCount>, kShelfCount> a1{};
    alignas(64) std::array<std::array<double, kLineCount>, kShelfCount> c{};
    alignas(64) std::array<std::array<double, kLineCount>, kShelfCount> scale{};
    alignas(64) std::array<std::array<double, kLineCount>, kShelfCount> state{};
    // The broadband gains times the shelves' b0 and the feedback matrix's scale 1/4 (a power of two:
    // exact, and one multiplication less per value).
    alignas(64) std::array<double, kLineCount> gains{};
};

// One line's taps over a block, each tap run contiguous in memory: y0/e0 the nominal-delay runs of
// the line and of the input line, y1/e1 and y2/e2 the slots the short and long taps interpolate
// between (count + 1 values) with their weights.
struct TapRuns {
    const double* y0;
    const double* y1;
    const double* y2;
    const double* e0;
    const double* e1;
    const double* e2;
    double shortFraction;
    double longFraction;
};

// The network runs in blocks of at most one control interval.
inline constexpr int kNetworkBlock = kControlInterval;
// Samples in the widest kernel's vector.
inline constexpr int kNetworkVector = 8;
// Per line (row), one block of samples (column).
using LineBlock = std::array<std::array<double, kNetworkBlock>, kLineCount>;

// One chunk of an allpass: from `read` (the delayed values) and `in`, `count` outputs into `out` and
// as many values stored at `write`; returns whether any output is not 0. The read and the write run
// neither overlap nor meet `in` or `out`; `in` and `out` may be the same array.
using AllpassChunk = bool (*)(const double* read, double* write, const double* in, double* out, double gain,
                              int count);

// A whole network block of an allpass whose delay is at least kNetworkVector and less than
// kNetworkBlock: from the kNetworkBlock values stored before it (`history`) and `in`, the block's
// outputs into `out` and its values stored at `write`; returns whether any output is not 0. It
// computes what chunks no longer than the delay would, bit for bit. `in` and `out` may be the same
// array; nothing else overlaps.
using ShortAllpass = bool (*)(const double* history, double* write, const double* in, double* out, double gain,
                              int delay);

struct TapSums {
    double* lateA;
    double* lateB;
    double* firstA;
    double* firstB;
};

// A run of outputs: the delayed dry and wet samples from the engine's alignment rings, the gains
// that mix them, and bypass.
struct OutputMix {
    const double* dryLeft;
    const double* dryRight;
    const double* wetLeft;
    const double* wetRight;
    double wet;
    double dry;
    double bypass;
};

// One side's output: the wet and dry samples mixed with their gains, moved towards the dry sample
// by bypass.
[[gnu::always_inline]] inline double mixedOutput(double wet, double dry, double wetSample, double drySample,
                                                 double bypass) {
    const double mixed = wet * wetSample + dry * drySample;
    return mixed + bypass * (drySample - mixed);
}

// The per-block arithmetic of the network, in one implementation per instruction set. They compute
// the same operations; the fused multiply-adds of the wider sets round differently in the last bits.
struct NetworkKernels {
    // Sums the taps of all lines, in line order, into the four output sums for `count` samples, and
    // runs `lowCut` over as many samples, in place, on the way: its recursion is a chain of
    // dependent steps that would hold up the block on its own, and the taps' arithmetic, which
    // does not wait on it, hides it.
    void (*addTaps)(const std::array<TapRuns, kLineCount>& runs, const TapSums& sums, int count,
                    LowCutFilter& lowCut, double* lowCutSamples);
    // The loop for `count` samples, one after the other: the lines' outputs (the y0 runs, count + 1
    // readable values each) through shelves, gains and the feedback matrix, plus inject x input,
    // become the values to store, clamped and flushed, at stored[line]. Whole vectors are stored:
    // count rounded up to a multiple of the kernel's width (at most kNetworkVector), zeros past
    // count. Returns whether any stored value is not 0. Along the way, where askNext, it asks for
    // the next block's runs (see run_prefetch.h): the loop waits on its own arithmetic, so their
    // misses overlap it.
    bool (*loopBlock)(LoopFilterBank& bank, const std::array<double, kLineCount>& inject, const double* input,
                      int count, const std::array<TapRuns, kLineCount>& runs,
                      const std::array<double*, kLineCount>& stored, bool askNext);
    // The diffusers' and output allpasses' arithmetic.
    AllpassChunk allpassChunk;
    ShortAllpass shortAllpass;

    // The engine's loops over the samples entering and leaving the network: per sample and cheap,
    // but run on every sample, so they are worth the wider vectors too.
    //
    // `count` host samples made finite (NaN and infinities become 0) and limited to ±limit: their
    // sums into `sums`, each side flushed into dryLeft and dryRight. Returns the number of samples
    // up to and including the last one whose limited input is not zero on either side (0 when all
    // are zero). The host's arrays are only read; the others meet neither them nor each other.
    int (*takeInput)(const double* inLeft, const double* inRight, double* sums, double* dryLeft, double* dryRight,
                     double limit, int count);
    // The outputs of `count` samples with a bypass that has settled.
    void (*mixOutput)(const OutputMix& mix, double* outLeft, double* outRight, int count);
    // The wet pair of `count` samples before the wet low-pass, from the output allpasses and the
    // tap sums: the recirculated part (late minus first pass) weighed by tailWeight.
    void (*weighWet)(const double* allpassLeft, const double* allpassRight, const TapSums& sums, double tailWeight,
                     double rateGain, double* left, double* right, int count);
};

enum class InstructionSet { Sse2, Avx2, Avx512 };
inline constexpr InstructionSet kInstructionSets[] = {InstructionSet::Sse2, InstructionSet::Avx2,
                                                      InstructionSet::Avx512};

const NetworkKernels& networkKernels(InstructionSet set);
// "sse2", "avx2" (with FMA), "avx512" (AVX-512 F with FMA).
std::string_view nameOf(InstructionSet set);
std::optional<InstructionSet> instructionSetNamed(std::string_view name);
// Whether this processor (and the system) can run the set; SSE2 always.
bool isOffered(InstructionSet set);
std::vector<InstructionSet> offeredInstructionSets();
// The widest offered set.
InstructionSet bestInstructionSet();
// The set an engine uses when none is given: the one the environment variable
// LUMEO_INSTRUCTION_SET names, for tests and benchmarks, if this processor offers it; else the best.
InstructionSet chosenInstructionSet();

}  // namespace lumeokit
