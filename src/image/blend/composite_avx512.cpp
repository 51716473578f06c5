// The sixteen-pixel paths of the composite kernels, chosen at run time on
// processors with AVX-512 (foundation and byte/word instructions). Every
// lane computes the AVX2 path's arithmetic (composite_sse2.cpp explains why
// it is exact); the last one to fifteen pixels of a run go through the AVX2
// path, whose own tail keeps the normal kernel's last one to three pixels on
// the scalar formula, so pixels never depend on the processor.
#include <immintrin.h>

#include "image/blend/composite_kernels.h"

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx512f,avx512bw"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx512f,avx512bw")
#endif

namespace paint {

namespace {

// The byte shuffle that spreads one byte of each pixel's source over blue,
// green and red and puts 0 in alpha (index bit 7 set): for contiguous
// weights (broadcast to every 128-bit lane) pixel p takes byte p, for the
// source's own alpha pixel p takes byte 3 of its own 32-bit lane.
struct spread_table {
    alignas(64) unsigned lanes[16];
};

constexpr spread_table spread_pattern(bool own_alpha)
{
    spread_table t{};
    for (unsigned p = 0; p < 16; ++p)
        t.lanes[p] = (own_alpha ? 4 * (p % 4) + 3 : p) * 0x010101u | 0x80000000u;
    return t;
}

constexpr spread_table contiguous_pattern = spread_pattern(false);
constexpr spread_table own_alpha_pattern = spread_pattern(true);

// Sixteen weights as 32-bit lanes, each spread over blue, green and red
// with the alpha byte 0: from sixteen contiguous bytes (broadcast to every
// 128-bit lane, each lane taking its four), or from the source pixels' own
// alpha bytes.
struct contiguous_weights {
    __m512i pattern = _mm512_load_si512(contiguous_pattern.lanes);
    __m512i operator()(const unsigned char* wp, __m512i) const
    {
        return _mm512_shuffle_epi8(
            _mm512_maskz_broadcast_i32x4(0xFFFF, _mm_loadu_si128(reinterpret_cast<const __m128i*>(wp))), pattern);
    }
};

struct source_alpha_weights {
    __m512i pattern = _mm512_load_si512(own_alpha_pattern.lanes);
    __m512i operator()(const unsigned char*, __m512i sv) const { return _mm512_shuffle_epi8(sv, pattern); }
};

inline __m512i c16(short v) { return _mm512_set1_epi16(v); }
inline __m512i plus(__m512i x, __m512i y) { return _mm512_add_epi16(x, y); }
inline __m512i minus(__m512i x, __m512i y) { return _mm512_sub_epi16(x, y); }
inline __m512i times(__m512i x, __m512i y) { return _mm512_mullo_epi16(x, y); }
inline __m512i inverse(__m512i x) { return minus(c16(255), x); }

inline __m512i div255(__m512i t) { return _mm512_srli_epi16(plus(plus(t, c16(1)), _mm512_srli_epi16(t, 8)), 8); }

inline __m512i div255_of_product(__m512i a, __m512i b, __m512i c)
{
    const __m512i t = times(a, b);
    const __m512i qt = div255(t);
    const __m512i rt = minus(t, times(qt, c16(255)));
    return plus(times(qt, c), div255(times(rt, c)));
}

inline __m512i scale_257(__m512i y) { return _mm512_mulhi_epu16(plus(y, c16(1)), c16(257)); }

// Each operation takes sixteen-bit lanes of destination, source and weight.
struct normal16 {
    static __m512i apply(__m512i d, __m512i s, __m512i w) { return scale_257(plus(times(d, inverse(w)), times(s, w))); }
};

struct multiply16 {
    static __m512i apply(__m512i d, __m512i s, __m512i w)
    {
        return scale_257(plus(div255_of_product(d, w, s), times(inverse(w), d)));
    }
};

struct screen16 {
    static __m512i apply(__m512i d, __m512i s, __m512i w)
    {
        const __m512i dd = inverse(d);
        return inverse(scale_257(plus(div255_of_product(w, dd, inverse(s)), times(inverse(w), dd))));
    }
};

struct overlay16 {
    static __m512i apply(__m512i d, __m512i s, __m512i w)
    {
        const __m512i low = div255(_mm512_slli_epi16(times(d, s), 1));
        const __m512i high = inverse(div255(_mm512_slli_epi16(times(inverse(d), inverse(s)), 1)));
        const __m512i b = _mm512_mask_blend_epi16(_mm512_cmplt_epu16_mask(d, c16(128)), high, low);
        return scale_257(plus(times(inverse(w), d), times(b, w)));
    }
};

struct add16 {
    static __m512i apply(__m512i d, __m512i s, __m512i w) { return plus(d, scale_257(times(s, w))); }
};

// Runs the groups of sixteen and gives how many pixels they covered.
template <class Op, class Weights>
int groups_of_16(unsigned char* d, const unsigned char* s, const unsigned char* w, int stride, int count,
    const Weights& weights)
{
    const __m512i zero = _mm512_setzero_si512();
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        void* dp = d + 4 * i;
        const __m512i dv = _mm512_loadu_si512(dp);
        const __m512i sv = _mm512_loadu_si512(s + 4 * i);
        const __m512i wv = weights(w + i * stride, sv);
        // Unpack and pack work within each 128-bit lane, so the pixels come
        // back in the order they went in.
        const __m512i lo = Op::apply(
            _mm512_unpacklo_epi8(dv, zero), _mm512_unpacklo_epi8(sv, zero), _mm512_unpacklo_epi8(wv, zero));
        const __m512i hi = Op::apply(
            _mm512_unpackhi_epi8(dv, zero), _mm512_unpackhi_epi8(sv, zero), _mm512_unpackhi_epi8(wv, zero));
        _mm512_storeu_si512(dp, _mm512_packus_epi16(lo, hi));
    }
    return i;
}

// The weight streams other than contiguous bytes and the source's own
// alpha are rare (no caller on the compositing path has them) and go to
// the AVX2 path whole.
template <class Op>
void run_avx512(unsigned char* d, const unsigned char* s, const unsigned char* w, int stride, int count,
    composite_kernel avx2)
{
    int done = 0;
    if (stride == 1)
        done = groups_of_16<Op>(d, s, w, stride, count, contiguous_weights{});
    else if (stride == 4 && w == s + 3)
        done = groups_of_16<Op>(d, s, w, stride, count, source_alpha_weights{});
    avx2(d + 4 * done, s + 4 * done, w + done * stride, stride, count - done);
}

}  // namespace

void blend_row_normal_avx512(unsigned char* d, const unsigned char* s, const unsigned char* w, int stride, int count)
{
    run_avx512<normal16>(d, s, w, stride, count, blend_row_normal_avx2);
}

void blend_row_multiply_avx512(unsigned char* d, const unsigned char* s, const unsigned char* w, int stride, int count)
{
    run_avx512<multiply16>(d, s, w, stride, count, blend_row_multiply_avx2);
}

void blend_row_screen_avx512(unsigned char* d, const unsigned char* s, const unsigned char* w, int stride, int count)
{
    run_avx512<screen16>(d, s, w, stride, count, blend_row_screen_avx2);
}

void blend_row_overlay_avx512(unsigned char* d, const unsigned char* s, const unsigned char* w, int stride, int count)
{
    run_avx512<overlay16>(d, s, w, stride, count, blend_row_overlay_avx2);
}

void blend_row_add_avx512(unsigned char* d, const unsigned char* s, const unsigned char* w, int stride, int count)
{
    run_avx512<add16>(d, s, w, stride, count, blend_row_add_avx2);
}

}  // namespace paint

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
