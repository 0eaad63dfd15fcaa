// Compiled with AVX2 enabled; only called where the processor reports AVX2.
#include <immintrin.h>

#include "dsp/network_kernels.h"

namespace lumeokit {
namespace avx2 {

constexpr int kTapWidth = 4;
#include "dsp/add_taps.inc"

namespace {

__m256d flush(__m256d v) {
    const __m256d magnitude = _mm256_andnot_pd(_mm256_set1_pd(-0.0), v);
    return _mm256_andnot_pd(_mm256_cmp_pd(magnitude, _mm256_set1_pd(1e-27), _CMP_LT_OQ), v);
}

// One sample of all lines in place in z; returns the stored values or-ed together.
inline __m256d loopStep(LoopFilterBank& bank, const std::array<double, kLineCount>& inject, double input, double* z) {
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
    return any;
}

// Rows r0..r3 become columns: element j of result q is element q of row j.
inline void transpose4(__m256d& r0, __m256d& r1, __m256d& r2, __m256d& r3) {
    const __m256d t0 = _mm256_unpacklo_pd(r0, r1);
    const __m256d t1 = _mm256_unpackhi_pd(r0, r1);
    const __m256d t2 = _mm256_unpacklo_pd(r2, r3);
    const __m256d t3 = _mm256_unpackhi_pd(r2, r3);
    r0 = _mm256_permute2f128_pd(t0, t2, 0x20);
    r1 = _mm256_permute2f128_pd(t1, t3, 0x20);
    r2 = _mm256_permute2f128_pd(t0, t2, 0x31);
    r3 = _mm256_permute2f128_pd(t1, t3, 0x31);
}


bool loopBlock(LoopFilterBank& bank, const std::array<double, kLineCount>& inject, const double* input, int count,
               const std::array<const double*, kLineCount>& lineOutputs, LineBlock& stored) {
    // Four samples at a time, turned from runs per line into vectors of lines and back.
    constexpr int kSamples = 4;
    __m256d any = _mm256_setzero_pd();
    int k = 0;
    for (; k + kSamples <= count; k += kSamples) {
        alignas(32) double z[kSamples][kLineCount];
        for (int g = 0; g < kLineCount; g += 4) {
            __m256d r0 = _mm256_loadu_pd(lineOutputs[g] + k), r1 = _mm256_loadu_pd(lineOutputs[g + 1] + k);
            __m256d r2 = _mm256_loadu_pd(lineOutputs[g + 2] + k), r3 = _mm256_loadu_pd(lineOutputs[g + 3] + k);
            transpose4(r0, r1, r2, r3);
            _mm256_store_pd(&z[0][g], r0);
            _mm256_store_pd(&z[1][g], r1);
            _mm256_store_pd(&z[2][g], r2);
            _mm256_store_pd(&z[3][g], r3);
        }
        for (int t = 0; t < kSamples; ++t) any = _mm256_or_pd(any, loopStep(bank, inject, input[k + t], z[t]));
        for (int g = 0; g < kLineCount; g += 4) {
            __m256d r0 = _mm256_load_pd(&z[0][g]), r1 = _mm256_load_pd(&z[1][g]);
            __m256d r2 = _mm256_load_pd(&z[2][g]), r3 = _mm256_load_pd(&z[3][g]);
            transpose4(r0, r1, r2, r3);
            _mm256_storeu_pd(&stored[g][k], r0);
            _mm256_storeu_pd(&stored[g + 1][k], r1);
            _mm256_storeu_pd(&stored[g + 2][k], r2);
            _mm256_storeu_pd(&stored[g + 3][k], r3);
        }
    }
    for (; k < count; ++k) {
        alignas(32) double z[kLineCount];
        for (int i = 0; i < kLineCount; ++i) z[i] = lineOutputs[i][k];
        any = _mm256_or_pd(any, loopStep(bank, inject, input[k], z));
        for (int j = 0; j < kLineCount; ++j) stored[j][k] = z[j];
    }
    return _mm256_movemask_pd(_mm256_cmp_pd(any, _mm256_setzero_pd(), _CMP_NEQ_UQ)) != 0;
}

}  // namespace

extern const NetworkKernels kKernels = {sumTaps, loopBlock};

}  // namespace avx2
}  // namespace lumeokit
