#include <emmintrin.h>

#include "dsp/network_kernels.h"

namespace lumeokit {
namespace sse2 {

constexpr int kTapWidth = 2;
#include "dsp/block_kernels.inc"

namespace {

// The four shelves of one sample of all lines, in place in z. The states are flushed once per block.
inline void shelves(LoopFilterBank& bank, double* z) {
    constexpr int kVectors = kLineCount / 2;
    __m128d lanes[kVectors];
    for (int v = 0; v < kVectors; ++v) lanes[v] = _mm_load_pd(&z[2 * v]);
    for (int s = 0; s < kShelfCount; ++s) {
        for (int v = 0; v < kVectors; ++v) {
            const __m128d in = lanes[v];
            const __m128d out = _mm_add_pd(_mm_mul_pd(_mm_load_pd(&bank.b0[s][2 * v]), in),
                                           _mm_load_pd(&bank.state[s][2 * v]));
            const __m128d next = _mm_sub_pd(_mm_mul_pd(_mm_load_pd(&bank.b1[s][2 * v]), in),
                                            _mm_mul_pd(_mm_load_pd(&bank.a1[s][2 * v]), out));
            _mm_store_pd(&bank.state[s][2 * v], next);
            lanes[v] = out;
        }
    }
    for (int v = 0; v < kVectors; ++v) _mm_store_pd(&z[2 * v], lanes[v]);
}

__m128d flush(__m128d v) {
    const __m128d magnitude = _mm_andnot_pd(_mm_set1_pd(-0.0), v);
    return _mm_andnot_pd(_mm_cmplt_pd(magnitude, _mm_set1_pd(1e-27)), v);
}

// The shelves run sample after sample across the lines; gains, matrix and input then run across
// two samples of each line, as the lines' runs lie in memory.
bool loopBlock(LoopFilterBank& bank, const std::array<double, kLineCount>& inject, const double* input, int count,
               const std::array<const double*, kLineCount>& lineOutputs, LineBlock& stored) {
    TapBits any = {};
    int k = 0;
    for (; k + kTapWidth <= count; k += kTapWidth) {
        alignas(16) double z[kTapWidth][kLineCount];
        for (int g = 0; g < kLineCount; g += 2) {
            const __m128d r0 = _mm_loadu_pd(lineOutputs[g] + k), r1 = _mm_loadu_pd(lineOutputs[g + 1] + k);
            _mm_store_pd(&z[0][g], _mm_unpacklo_pd(r0, r1));
            _mm_store_pd(&z[1][g], _mm_unpackhi_pd(r0, r1));
        }
        for (int t = 0; t < kTapWidth; ++t) shelves(bank, z[t]);
        alignas(16) double rows[kLineCount][kTapWidth];
        for (int g = 0; g < kLineCount; g += 2) {
            const __m128d c0 = _mm_load_pd(&z[0][g]), c1 = _mm_load_pd(&z[1][g]);
            _mm_store_pd(rows[g], _mm_unpacklo_pd(c0, c1));
            _mm_store_pd(rows[g + 1], _mm_unpackhi_pd(c0, c1));
        }
        any |= feedBack(bank.gains, inject, input, rows, stored, k);
    }
    if (k < count) {
        // The last sample, padded with a zero that stores nothing.
        alignas(16) double rows[kLineCount][kTapWidth] = {};
        double padded[kTapWidth] = {};
        alignas(16) double z[kLineCount];
        for (int i = 0; i < kLineCount; ++i) z[i] = lineOutputs[i][k];
        shelves(bank, z);
        for (int j = 0; j < kLineCount; ++j) rows[j][0] = z[j];
        padded[0] = input[k];
        alignas(16) LineBlock tail;
        any |= feedBack(bank.gains, inject, padded, rows, tail, 0);
        for (int j = 0; j < kLineCount; ++j) stored[j][k] = tail[j][0];
    }
    for (auto& stage : bank.state) {
        for (int v = 0; v < kLineCount; v += 2) _mm_store_pd(&stage[v], flush(_mm_load_pd(&stage[v])));
    }
    return (any[0] | any[1]) != 0;
}

}  // namespace

extern const NetworkKernels kKernels = {sumTaps, loopBlock};

}  // namespace sse2
}  // namespace lumeokit
