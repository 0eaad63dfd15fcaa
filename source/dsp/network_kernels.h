#pragma once

#include <array>

#include "dsp/engine_layout.h"

namespace lumeokit {

// The 16 lines' loop filters side by side, one row per shelf stage, for SIMD across the lines.
struct LoopFilterBank {
    alignas(32) std::array<std::array<double, kLineCount>, kShelfCount> a1{};
    alignas(32) std::array<std::array<double, kLineCount>, kShelfCount> b0{};
    alignas(32) std::array<std::array<double, kLineCount>, kShelfCount> b1{};
    alignas(32) std::array<std::array<double, kLineCount>, kShelfCount> state{};
    alignas(32) std::array<double, kLineCount> gains{};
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
    double weightA;       // 0.25 x sign A
    double weightB;       // 0.25 x sign B
    double weightFirstA;  // 0.0625 x sign A x sign B
};

// The network runs in blocks of at most one control interval.
inline constexpr int kNetworkBlock = 32;
// Per line (row), one block of samples (column).
using LineBlock = std::array<std::array<double, kNetworkBlock>, kLineCount>;

struct TapSums {
    double* lateA;
    double* lateB;
    double* firstA;
    double* firstB;
};

// The per-block arithmetic of the network, in one implementation per instruction set. All compute
// the same operations in the same order, so every set gives the same bits.
struct NetworkKernels {
    // Adds one line's taps into the four output sums for `count` samples.
    void (*addTaps)(const TapRuns& runs, const TapSums& sums, int count);
    // The loop for `count` samples, one after the other: the lines' outputs through shelves, gains
    // and the feedback matrix, plus inject x input, become the values to store, clamped and
    // flushed. Returns whether any of them is not 0.
    bool (*loopBlock)(LoopFilterBank& bank, const std::array<double, kLineCount>& inject, const double* input,
                      int count, const std::array<const double*, kLineCount>& lineOutputs, LineBlock& stored);
};

enum class InstructionSet { Sse2, Avx2 };

const NetworkKernels& networkKernels(InstructionSet set);
// AVX2 where the processor has it, else the SSE2 baseline every x86-64 processor has.
InstructionSet bestInstructionSet();

}  // namespace lumeokit
