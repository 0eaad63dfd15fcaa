// Compiled with AVX2 enabled; only called where the processor reports AVX2.
#include <immintrin.h>

#include "dsp/network_kernels.h"

namespace lumeokit {
namespace avx2 {

constexpr int kTapWidth = 4;
#include "dsp/block_kernels.inc"

namespace {

// The four shelves of one sample of all lines, in place in z. The states are flushed once per block.
inline void shelves(LoopFilterBank& bank, double* z) {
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
            _mm256_store_pd(&bank.state[s][4 * v], next);
            lanes[v] = out;
        }
    }
    for (int v = 0; v < kVectors; ++v) _mm256_store_pd(&z[4 * v], lanes[v]);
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

__m256d flush(__m256d v) {
    const __m256d magnitude = _mm256_andnot_pd(_mm256_set1_pd(-0.0), v);
    return _mm256_andnot_pd(_mm256_cmp_pd(magnitude, _mm256_set1_pd(1e-27), _CMP_LT_OQ), v);
}

// The shelves run sample after sample across the lines; gains, matrix and input then run across
// four samples of each line, as the lines' runs lie in memory.
bool loopBlock(LoopFilterBank& bank, const std::array<double, kLineCount>& inject, const double* input, int count,
               const std::array<const double*, kLineCount>& lineOutputs, LineBlock& stored) {
    TapBits any = {};
    int k = 0;
    for (; k + kTapWidth <= count; k += kTapWidth) {
        alignas(32) double z[kTapWidth][kLineCount];
        for (int g = 0; g < kLineCount; g += 4) {
            __m256d r0 = _mm256_loadu_pd(lineOutputs[g] + k), r1 = _mm256_loadu_pd(lineOutputs[g + 1] + k);
            __m256d r2 = _mm256_loadu_pd(lineOutputs[g + 2] + k), r3 = _mm256_loadu_pd(lineOutputs[g + 3] + k);
            transpose4(r0, r1, r2, r3);
            _mm256_store_pd(&z[0][g], r0);
            _mm256_store_pd(&z[1][g], r1);
            _mm256_store_pd(&z[2][g], r2);
            _mm256_store_pd(&z[3][g], r3);
        }
        for (int t = 0; t < kTapWidth; ++t) shelves(bank, z[t]);
        alignas(32) double rows[kLineCount][kTapWidth];
        for (int g = 0; g < kLineCount; g += 4) {
            __m256d r0 = _mm256_load_pd(&z[0][g]), r1 = _mm256_load_pd(&z[1][g]);
            __m256d r2 = _mm256_load_pd(&z[2][g]), r3 = _mm256_load_pd(&z[3][g]);
            transpose4(r0, r1, r2, r3);
            _mm256_store_pd(rows[g], r0);
            _mm256_store_pd(rows[g + 1], r1);
            _mm256_store_pd(rows[g + 2], r2);
            _mm256_store_pd(rows[g + 3], r3);
        }
        any |= feedBack(bank.gains, inject, input, rows, stored, k);
    }
    if (k < count) {
        // The last few samples, padded with zeros that store nothing.
        alignas(32) double rows[kLineCount][kTapWidth] = {};
        double padded[kTapWidth] = {};
        for (int t = 0; k + t < count; ++t) {
            alignas(32) double z[kLineCount];
            for (int i = 0; i < kLineCount; ++i) z[i] = lineOutputs[i][k + t];
            shelves(bank, z);
            for (int j = 0; j < kLineCount; ++j) rows[j][t] = z[j];
            padded[t] = input[k + t];
        }
        alignas(32) LineBlock tail;
        any |= feedBack(bank.gains, inject, padded, rows, tail, 0);
        for (int j = 0; j < kLineCount; ++j) {
            for (int t = 0; k + t < count; ++t) stored[j][k + t] = tail[j][t];
        }
    }
    for (auto& stage : bank.state) {
        for (int v = 0; v < kLineCount; v += 4) _mm256_store_pd(&stage[v], flush(_mm256_load_pd(&stage[v])));
    }
    for (int i = 1; i < kTapWidth; ++i) any[0] |= any[i];
    return any[0] != 0;
}

}  // namespace

extern const NetworkKernels kKernels = {sumTaps, loopBlock};

}  // namespace avx2
}  // namespace lumeokit
