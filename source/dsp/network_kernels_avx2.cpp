// Compiled with AVX2 enabled; only called where the processor reports AVX2.
#include <immintrin.h>

#include "dsp/network_kernels.h"

namespace lumeokit {
namespace avx2 {

#include "dsp/add_taps.inc"

namespace {

__m256d flush(__m256d v) {
    const __m256d magnitude = _mm256_andnot_pd(_mm256_set1_pd(-0.0), v);
    return _mm256_andnot_pd(_mm256_cmp_pd(magnitude, _mm256_set1_pd(1e-27), _CMP_LT_OQ), v);
}

inline bool loopStep(LoopFilterBank& bank, const std::array<double, kLineCount>& inject, double input,
              std::array<double, kLineCount>& z) {
    constexpr int kVectors = kLineCount / 4;
    __m256d lanes[kVectors];
    for (int v = 0; v < kVectors; ++v) lanes[v] = _mm256_load_pd(&z[4 * v]);
    for (int s = 0; s < kShelfCount; ++s) {
        for (int v = 0; v < kVectors; ++v) {
            const __m256d in = lanes[v];
            const __m256d out = _mm256_add_pd(_mm256_mul_pd(_mm256_load_pd(&bank.b0[s][4 * v]), in),
                                              _mm256_load_pd(&bank.state[s][4 * v]));
            const __m256d next = _mm256_sub_pd(_mm256_mul_pd(_mm256_load_pd(&bank.b1[s][4 * v]), in),
                                               _mm256_mul_pd(_mm256_load_pd(&bank.a1[s][4 * v]), out));
            _mm256_store_pd(&bank.state[s][4 * v], flush(next));
            lanes[v] = out;
        }
    }
    for (int v = 0; v < kVectors; ++v) lanes[v] = _mm256_mul_pd(_mm256_load_pd(&bank.gains[4 * v]), lanes[v]);
    // Walsh-Hadamard butterflies in the order of walshHadamard16: neighbours, then 2, 4 and 8 apart.
    for (int v = 0; v < kVectors; ++v) {
        const __m256d swapped = _mm256_permute_pd(lanes[v], 0b0101);
        lanes[v] = _mm256_blend_pd(_mm256_add_pd(lanes[v], swapped), _mm256_sub_pd(swapped, lanes[v]), 0b1010);
    }
    for (int v = 0; v < kVectors; ++v) {
        const __m256d swapped = _mm256_permute2f128_pd(lanes[v], lanes[v], 1);
        lanes[v] = _mm256_blend_pd(_mm256_add_pd(lanes[v], swapped), _mm256_sub_pd(swapped, lanes[v]), 0b1100);
    }
    for (int half = 1; half < kVectors; half *= 2) {
        for (int block = 0; block < kVectors; block += 2 * half) {
            for (int v = block; v < block + half; ++v) {
                const __m256d a = lanes[v];
                const __m256d b = lanes[v + half];
                lanes[v] = _mm256_add_pd(a, b);
                lanes[v + half] = _mm256_sub_pd(a, b);
            }
        }
    }
    const __m256d quarter = _mm256_set1_pd(0.25);
    const __m256d injected = _mm256_set1_pd(input);
    const __m256d low = _mm256_set1_pd(-1000000.0);
    const __m256d high = _mm256_set1_pd(1000000.0);
    __m256d any = _mm256_setzero_pd();
    for (int v = 0; v < kVectors; ++v) {
        const __m256d value = _mm256_add_pd(_mm256_mul_pd(quarter, lanes[v]),
                                            _mm256_mul_pd(_mm256_loadu_pd(&inject[4 * v]), injected));
        const __m256d stored = flush(_mm256_min_pd(_mm256_max_pd(value, low), high));
        any = _mm256_or_pd(any, stored);
        _mm256_store_pd(&z[4 * v], stored);
    }
    return _mm256_movemask_pd(_mm256_cmp_pd(any, _mm256_setzero_pd(), _CMP_NEQ_UQ)) != 0;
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

}  // namespace avx2
}  // namespace lumeokit
