// Compiled with AVX-512 F and FMA enabled; only called where the processor reports both.
#include <immintrin.h>
#include <limits>
#include <utility>

#include "dsp/network_kernels.h"
#include "dsp/run_prefetch.h"

namespace lumeokit {
namespace avx512 {

namespace {

struct Lanes {
    using V = __m512d;
    static constexpr int kWidth = 8;
    static V zero() { return _mm512_setzero_pd(); }
    static V set1(double x) { return _mm512_set1_pd(x); }
    static V load(const double* p) { return _mm512_loadu_pd(p); }
    static void store(double* p, V v) { _mm512_storeu_pd(p, v); }
    static V add(V a, V b) { return _mm512_add_pd(a, b); }
    static V sub(V a, V b) { return _mm512_sub_pd(a, b); }
    static V mul(V a, V b) { return _mm512_mul_pd(a, b); }
    static V mulAdd(V a, V b, V c) { return _mm512_fmadd_pd(a, b, c); }
    static V negMulAdd(V a, V b, V c) { return _mm512_fnmadd_pd(a, b, c); }
    // Not-less-than keeps NaN, as the narrower sets do.
    static __mmask8 notTiny(V v) { return _mm512_cmp_pd_mask(_mm512_abs_pd(v), _mm512_set1_pd(1e-27), _CMP_NLT_UQ); }
    static V flush(V v) { return _mm512_maskz_mov_pd(notTiny(v), v); }
    // Clamped to [low, high], then flushed, with the flush folded into the last step: a value is
    // tiny after clamping when it was before.
    static V bounded(V v, V low, V high) {
        return _mm512_maskz_min_pd(notTiny(v), _mm512_max_pd(v, low), high);
    }
    static V orBits(V a, V b) {
        return _mm512_castsi512_pd(_mm512_or_si512(_mm512_castpd_si512(a), _mm512_castpd_si512(b)));
    }
    static bool anyNonZero(V v) { return _mm512_cmp_pd_mask(v, _mm512_setzero_pd(), _CMP_NEQ_UQ) != 0; }
    // The pairs of values at k of rows[0], rows[2], rows[4] and rows[6], in that order.
    static V pieces(const double* const* rows, int k) {
        const __m256d low =
            _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(rows[0] + k)), _mm_loadu_pd(rows[2] + k), 1);
        const __m256d high =
            _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(rows[4] + k)), _mm_loadu_pd(rows[6] + k), 1);
        return _mm512_insertf64x4(_mm512_castpd256_pd512(low), high, 1);
    }
    static void storePieces(double* const* rows, int k, V v) {
        const __m256d low = _mm512_castpd512_pd256(v);
        const __m256d high = _mm512_extractf64x4_pd(v, 1);
        _mm_storeu_pd(rows[0] + k, _mm256_castpd256_pd128(low));
        _mm_storeu_pd(rows[2] + k, _mm256_extractf128_pd(low, 1));
        _mm_storeu_pd(rows[4] + k, _mm256_castpd256_pd128(high));
        _mm_storeu_pd(rows[6] + k, _mm256_extractf128_pd(high, 1));
    }
    static V unpackLo(V a, V b) { return _mm512_unpacklo_pd(a, b); }
    static V unpackHi(V a, V b) { return _mm512_unpackhi_pd(a, b); }
    // The values from lo[offset] on (offset 1 to 7), then hi's first ones.
    static V joined(V lo, V hi, int offset) {
        const __m512i from = _mm512_add_epi64(_mm512_set_epi64(7, 6, 5, 4, 3, 2, 1, 0), _mm512_set1_epi64(offset));
        return _mm512_permutex2var_pd(lo, from, hi);
    }
};

#include "dsp/add_taps.inc"
#include "dsp/allpass_chunk.inc"
#include "dsp/loop_block.inc"
#include "dsp/short_allpass.inc"
#include "dsp/stream_loops.inc"

}  // namespace

extern const NetworkKernels kKernels = {addTaps, loopBlock, allpassChunk, shortAllpass,
                                        takeInput, mixOutput, weighWet};

}  // namespace avx512
}  // namespace lumeokit
