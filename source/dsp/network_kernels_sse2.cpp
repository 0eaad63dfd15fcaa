#include <emmintrin.h>
#include <limits>
#include <utility>

#include "dsp/network_kernels.h"
#include "dsp/run_prefetch.h"

namespace lumeokit {
namespace sse2 {

namespace {

struct Lanes {
    using V = __m128d;
    static constexpr int kWidth = 2;
    static V zero() { return _mm_setzero_pd(); }
    static V set1(double x) { return _mm_set1_pd(x); }
    static V load(const double* p) { return _mm_loadu_pd(p); }
    static void store(double* p, V v) { _mm_storeu_pd(p, v); }
    static V add(V a, V b) { return _mm_add_pd(a, b); }
    static V sub(V a, V b) { return _mm_sub_pd(a, b); }
    static V mul(V a, V b) { return _mm_mul_pd(a, b); }
    static V min(V a, V b) { return _mm_min_pd(a, b); }
    static V max(V a, V b) { return _mm_max_pd(a, b); }
    // No fused form here: a x b + c and c - a x b, each rounded twice.
    static V mulAdd(V a, V b, V c) { return _mm_add_pd(_mm_mul_pd(a, b), c); }
    static V negMulAdd(V a, V b, V c) { return _mm_sub_pd(c, _mm_mul_pd(a, b)); }
    static V flush(V v) {
        const V magnitude = _mm_andnot_pd(_mm_set1_pd(-0.0), v);
        return _mm_andnot_pd(_mm_cmplt_pd(magnitude, _mm_set1_pd(1e-27)), v);
    }
    // Clamped to [low, high], then flushed.
    static V bounded(V v, V low, V high) { return flush(min(max(v, low), high)); }
    static V orBits(V a, V b) { return _mm_or_pd(a, b); }
    static bool anyNonZero(V v) { return _mm_movemask_pd(_mm_cmpneq_pd(v, _mm_setzero_pd())) != 0; }
    // Rows become columns: x[j][i] becomes x[i][j].
    static void transpose(V (&x)[kWidth]) {
        const V first = _mm_unpacklo_pd(x[0], x[1]);
        x[1] = _mm_unpackhi_pd(x[0], x[1]);
        x[0] = first;
    }
    // The values from lo[offset] on, then hi's first ones (offset 1).
    static V joined(V lo, V hi, int) { return _mm_shuffle_pd(lo, hi, 1); }
};

#include "dsp/add_taps.inc"
#include "dsp/allpass_chunk.inc"
#include "dsp/loop_block.inc"
#include "dsp/short_allpass.inc"
#include "dsp/stream_loops.inc"

}  // namespace

extern const NetworkKernels kKernels = {addTaps, loopBlock, allpassChunk, shortAllpass,
                                        takeInput, mixOutput, weighWet};

}  // namespace sse2
}  // namespace lumeokit
