#include <emmintrin.h>

#include "dsp/network_kernels.h"

namespace lumeokit {
namespace sse2 {

#include "dsp/add_taps.inc"

namespace {

__m128d flush(__m128d v) {
    const __m128d magnitude = _mm_andnot_pd(_mm_set1_pd(-0.0), v);
    return _mm_andnot_pd(_mm_cmplt_pd(magnitude, _mm_set1_pd(1e-27)), v);
}

inline bool loopStep(LoopFilterBank& bank, const std::array<double, kLineCount>& inject, double input,
              std::array<double, kLineCount>& z) {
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
            _mm_store_pd(&bank.state[s][2 * v], flush(next));
            lanes[v] = out;
        }
    }
    for (int v = 0; v < kVectors; ++v) lanes[v] = _mm_mul_pd(_mm_load_pd(&bank.gains[2 * v]), lanes[v]);
    // Walsh-Hadamard butterflies in the order of walshHadamard16: neighbours, then 2, 4 and 8 apart.
    for (int v = 0; v < kVectors; ++v) {
        const __m128d swapped = _mm_shuffle_pd(lanes[v], lanes[v], 1);
        lanes[v] = _mm_move_sd(_mm_sub_pd(swapped, lanes[v]), _mm_add_pd(lanes[v], swapped));
    }
    for (int half = 1; half < kVectors; half *= 2) {
        for (int block = 0; block < kVectors; block += 2 * half) {
            for (int v = block; v < block + half; ++v) {
                const __m128d a = lanes[v];
                const __m128d b = lanes[v + half];
                lanes[v] = _mm_add_pd(a, b);
                lanes[v + half] = _mm_sub_pd(a, b);
            }
        }
    }
    const __m128d quarter = _mm_set1_pd(0.25);
    const __m128d injected = _mm_set1_pd(input);
    const __m128d low = _mm_set1_pd(-1000000.0);
    const __m128d high = _mm_set1_pd(1000000.0);
    __m128d any = _mm_setzero_pd();
    for (int v = 0; v < kVectors; ++v) {
        const __m128d value =
            _mm_add_pd(_mm_mul_pd(quarter, lanes[v]), _mm_mul_pd(_mm_loadu_pd(&inject[2 * v]), injected));
        const __m128d stored = flush(_mm_min_pd(_mm_max_pd(value, low), high));
        any = _mm_or_pd(any, stored);
        _mm_store_pd(&z[2 * v], stored);
    }
    return _mm_movemask_pd(_mm_cmpneq_pd(any, _mm_setzero_pd())) != 0;
}


bool loopBlock(LoopFilterBank& bank, const std::array<double, kLineCount>& inject, const double* input, int count,
               const std::array<const double*, kLineCount>& lineOutputs, LineBlock& stored) {
    bool any = false;
    for (int k = 0; k < count; ++k) {
        alignas(32) std::array<double, kLineCount> z;
        for (int i = 0; i < kLineCount; ++i) z[i] = lineOutputs[i][k];
        any |= loopStep(bank, inject, input[k], z);
        for (int j = 0; j < kLineCount; ++j) stored[j][k] = z[j];
    }
    return any;
}

}  // namespace

extern const NetworkKernels kKernels = {addTapsLoop, loopBlock};

}  // namespace sse2
}  // namespace lumeokit
