// Compiled with AVX2 and FMA enabled; only called where the processor reports both.
#include <immintrin.h>
#include <limits>
#include <utility>

#include "dsp/network_kernels.h"
#include "dsp/run_prefetch.h"

namespace lumeokit {
namespace avx2 {

namespace {

// Four doubles per vector. The .inc files below are pasted into this namespace, so they need this
// struct declared first.
struct Lanes {
    using V = __m256d;
    static constexpr int kWidth = 4;
    static V zero() { return _mm256_setzero_pd(); }
    static V set1(double x) { return _mm256_set1_pd(x); }
    static V load(const double* p) { return _mm256_loadu_pd(p); }
    static void store(double* p, V v) { _mm256_storeu_pd(p, v); }
    static V add(V a, V b) { return _mm256_add_pd(a, b); }
    static V sub(V a, V b) { return _mm256_sub_pd(a, b); }
    static V mul(V a, V b) { return _mm256_mul_pd(a, b); }
    static V min(V a, V b) { return _mm256_min_pd(a, b); }
    // If either operand is NaN the result is b; bounded() passes v first, so a NaN there becomes
    // low.
    static V max(V a, V b) { return _mm256_max_pd(a, b); }
    static V mulAdd(V a, V b, V c) { return _mm256_fmadd_pd(a, b, c); }
    static V negMulAdd(V a, V b, V c) { return _mm256_fnmadd_pd(a, b, c); }
    static V flush(V v) {
        const V magnitude = _mm256_andnot_pd(_mm256_set1_pd(-0.0), v);
        // The ordered compare is false for NaN, so flush() alone lets NaN through.
        return _mm256_andnot_pd(_mm256_cmp_pd(magnitude, _mm256_set1_pd(1e-27), _CMP_LT_OQ), v);
    }
    // Clamped to [low, high], then flushed.
    static V bounded(V v, V low, V high) { return flush(min(max(v, low), high)); }
    static V orBits(V a, V b) { return _mm256_or_pd(a, b); }
    // The unordered compare counts NaN as non-zero, while -0.0 counts as zero.
    static bool anyNonZero(V v) {
        return _mm256_movemask_pd(_mm256_cmp_pd(v, _mm256_setzero_pd(), _CMP_NEQ_UQ)) != 0;
    }
    // Rows become columns: x[j][i] becomes x[i][j].
    static void transpose(V (&x)[kWidth]) {
        // Unpacking works within 128-bit halves: t0 gets samples 0 and 2 of rows 0 and 1, t1 gets
        // samples 1 and 3.
        const V t0 = _mm256_unpacklo_pd(x[0], x[1]), t1 = _mm256_unpackhi_pd(x[0], x[1]);
        const V t2 = _mm256_unpacklo_pd(x[2], x[3]), t3 = _mm256_unpackhi_pd(x[2], x[3]);
        // 0x20 pairs the low halves (samples 0 and 1), 0x31 the high halves (samples 2 and 3).
        x[0] = _mm256_permute2f128_pd(t0, t2, 0x20);
        x[1] = _mm256_permute2f128_pd(t1, t3, 0x20);
        x[2] = _mm256_permute2f128_pd(t0, t2, 0x31);
        x[3] = _mm256_permute2f128_pd(t1, t3, 0x31);
    }
    // The values from lo[offset] on (offset 1 to 3), then hi's first ones.
    static V joined(V lo, V hi, int offset) {
        // Holds lo[2], lo[3], hi[0], hi[1], which is already the answer for offset 2.
        const V middle = _mm256_permute2f128_pd(lo, hi, 0x21);
        if (offset == 2) return middle;
        // Offset 1 gives lo[1], lo[2], lo[3], hi[0]; offset 3 gives lo[3], hi[0], hi[1], hi[2].
        return offset == 1 ? _mm256_shuffle_pd(lo, middle, 0b0101) : _mm256_shuffle_pd(middle, hi, 0b0101);
    }
};

#include "dsp/add_taps.inc"
#include "dsp/allpass_chunk.inc"
#include "dsp/loop_block.inc"
#include "dsp/short_allpass.inc"
#include "dsp/stream_loops.inc"

}  // namespace

// A namespace-scope const is local to its source file without extern. The entries are positional
// and must follow the member order of NetworkKernels.
extern const NetworkKernels kKernels = {addTaps, loopBlock, allpassChunk, shortAllpass,
                                        takeInput, mixOutput, weighWet};

}  // namespace avx2
}  // namespace lumeokit
