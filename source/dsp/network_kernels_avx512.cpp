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
    // Rows become columns: x[j][i] becomes x[i][j].
    static void transpose(V (&x)[kWidth]) {
        V t[kWidth], u[kWidth];
        // t[j] holds the even samples of rows j and j + 1, a 128-bit piece each, t[j + 1] the odd ones.
        for (int j = 0; j < kWidth; j += 2) {
            t[j] = _mm512_unpacklo_pd(x[j], x[j + 1]);
            t[j + 1] = _mm512_unpackhi_pd(x[j], x[j + 1]);
        }
        // Per four rows, in u[j] to u[j + 3]: their samples 0 and 4, 2 and 6, 1 and 5, 3 and 7.
        for (int j = 0; j < kWidth; j += 4) {
            u[j] = _mm512_shuffle_f64x2(t[j], t[j + 2], 0b10001000);
            u[j + 1] = _mm512_shuffle_f64x2(t[j], t[j + 2], 0b11011101);
            u[j + 2] = _mm512_shuffle_f64x2(t[j + 1], t[j + 3], 0b10001000);
            u[j + 3] = _mm512_shuffle_f64x2(t[j + 1], t[j + 3], 0b11011101);
        }
        // Each sample from its pieces of rows 0 to 3 and of rows 4 to 7.
        constexpr int kFirst[4] = {0, 2, 1, 3};
        for (int q = 0; q < 4; ++q) {
            x[kFirst[q]] = _mm512_shuffle_f64x2(u[q], u[q + 4], 0b10001000);
            x[kFirst[q] + 4] = _mm512_shuffle_f64x2(u[q], u[q + 4], 0b11011101);
        }
    }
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
