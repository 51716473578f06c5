// The SSE2 path of the normal composite kernel.
//
// Per colour channel: d := ((d * (255 - w) + s * w) * 257 + 256) >> 16. With
// x = d * (255 - w) + s * w (at most 65025, so it fits a 16-bit lane),
// (x * 257 + 256) >> 16 equals ((x + 1) * 257) >> 16 for every x below
// 65535: the two differ only when (x + 1) * 257 is a multiple of 65536,
// which needs x + 1 = 65536. So the high half of an unsigned 16-bit multiply
// gives the 32-bit formula bit for bit, eight channels per instruction.
#include <emmintrin.h>

#include <cstring>

#include "image/blend/composite_kernels.h"
#include "image/blend/normal_vector.h"

namespace paint {

namespace {

// How the weights of a group of four pixels are fetched: a contiguous
// stream (loaded at once), the source's own alpha bytes (taken from the
// loaded source pixels), or any other stride (gathered one by one). All
// three give the same four weights; they differ only in speed.
enum class weight_fetch { contiguous, source_alpha, strided };

// The four weights as 32-bit lanes, each spread over blue, green and red
// with the alpha byte 0.
template <weight_fetch Fetch>
inline __m128i group_weights(const unsigned char* wp, int stride, __m128i sv)
{
    if constexpr (Fetch == weight_fetch::contiguous) {
        int four;
        std::memcpy(&four, wp, 4);
        __m128i w = _mm_cvtsi32_si128(four);
        w = _mm_unpacklo_epi8(w, w);
        w = _mm_unpacklo_epi16(w, w);
        return _mm_and_si128(w, _mm_set1_epi32(0x00FFFFFF));
    } else if constexpr (Fetch == weight_fetch::source_alpha) {
        const __m128i w = _mm_srli_epi32(sv, 24);
        return _mm_or_si128(_mm_or_si128(w, _mm_slli_epi32(w, 8)), _mm_slli_epi32(w, 16));
    } else {
        return _mm_set_epi32(static_cast<int>(detail::spread_weight(wp[3 * stride])),
            static_cast<int>(detail::spread_weight(wp[2 * stride])), static_cast<int>(detail::spread_weight(wp[stride])),
            static_cast<int>(detail::spread_weight(wp[0])));
    }
}

template <bool Aligned, weight_fetch Fetch>
void normal_sse2(unsigned char* d, const unsigned char* s, const unsigned char* w, int stride, int count)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i c255 = _mm_set1_epi16(255);
    const __m128i one = _mm_set1_epi16(1);
    const __m128i c257 = _mm_set1_epi16(257);
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        __m128i* dp = reinterpret_cast<__m128i*>(d + 4 * i);
        const __m128i* sp = reinterpret_cast<const __m128i*>(s + 4 * i);
        const __m128i dv = Aligned ? _mm_load_si128(dp) : _mm_loadu_si128(dp);
        const __m128i sv = Aligned ? _mm_load_si128(sp) : _mm_loadu_si128(sp);
        const __m128i wv = group_weights<Fetch>(w + i * stride, stride, sv);

        const __m128i wl = _mm_unpacklo_epi8(wv, zero), wh = _mm_unpackhi_epi8(wv, zero);
        const __m128i xl = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(dv, zero), _mm_sub_epi16(c255, wl)),
            _mm_mullo_epi16(_mm_unpacklo_epi8(sv, zero), wl));
        const __m128i xh = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(dv, zero), _mm_sub_epi16(c255, wh)),
            _mm_mullo_epi16(_mm_unpackhi_epi8(sv, zero), wh));
        const __m128i rl = _mm_mulhi_epu16(_mm_add_epi16(xl, one), c257);
        const __m128i rh = _mm_mulhi_epu16(_mm_add_epi16(xh, one), c257);
        const __m128i out = _mm_packus_epi16(rl, rh);
        if (Aligned)
            _mm_store_si128(dp, out);
        else
            _mm_storeu_si128(dp, out);
    }
    blend_row_normal_scalar(d + 4 * i, s + 4 * i, w + i * stride, stride, count - i);
}

template <bool Aligned>
void normal_sse2_by_stream(unsigned char* d, const unsigned char* s, const unsigned char* w, int stride, int count)
{
    if (stride == 1)
        normal_sse2<Aligned, weight_fetch::contiguous>(d, s, w, stride, count);
    else if (stride == 4 && w == s + 3)
        normal_sse2<Aligned, weight_fetch::source_alpha>(d, s, w, stride, count);
    else
        normal_sse2<Aligned, weight_fetch::strided>(d, s, w, stride, count);
}

}  // namespace

void blend_row_normal_sse2(unsigned char* d, const unsigned char* s, const unsigned char* w, int stride, int count)
{
    if (((reinterpret_cast<std::uintptr_t>(d) | reinterpret_cast<std::uintptr_t>(s)) & 15) == 0)
        normal_sse2_by_stream<true>(d, s, w, stride, count);
    else
        normal_sse2_by_stream<false>(d, s, w, stride, count);
}


// The other composite kernels four pixels at a time. Their formulas divide
// by 255 exactly (integer division), so the vector code must too:
// floor(t / 255) = (t + 1 + (t >> 8)) >> 8 for every t up to 65280, and a
// triple product is split as t * c = 255 * (t / 255) * c + (t % 255) * c so
// every step stays within 16 bits. Each computes its scalar kernel's bytes
// exactly; the tests hold both to the formulas on every input.
namespace {

inline __m128i div255(__m128i t)
{
    const __m128i one = _mm_set1_epi16(1);
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(t, one), _mm_srli_epi16(t, 8)), 8);
}

// (a * b * c) / 255 for a, b, c from 0 to 255.
inline __m128i div255_of_product(__m128i a, __m128i b, __m128i c)
{
    const __m128i t = _mm_mullo_epi16(a, b);
    const __m128i qt = div255(t);
    const __m128i rt = _mm_sub_epi16(t, _mm_mullo_epi16(qt, _mm_set1_epi16(255)));
    return _mm_add_epi16(_mm_mullo_epi16(qt, c), div255(_mm_mullo_epi16(rt, c)));
}

// (y * 257 + 255) >> 16 for y up to 65025 (see the top of this file).
inline __m128i scale_257(__m128i y)
{
    return _mm_mulhi_epu16(_mm_add_epi16(y, _mm_set1_epi16(1)), _mm_set1_epi16(257));
}

struct multiply_op {
    static __m128i apply(__m128i d, __m128i s, __m128i w)
    {
        const __m128i q = div255_of_product(d, w, s);
        return scale_257(_mm_add_epi16(q, _mm_mullo_epi16(_mm_sub_epi16(_mm_set1_epi16(255), w), d)));
    }
};

struct screen_op {
    static __m128i apply(__m128i d, __m128i s, __m128i w)
    {
        const __m128i c255 = _mm_set1_epi16(255);
        const __m128i dd = _mm_sub_epi16(c255, d), ss = _mm_sub_epi16(c255, s);
        const __m128i q = div255_of_product(w, dd, ss);
        return _mm_sub_epi16(c255, scale_257(_mm_add_epi16(q, _mm_mullo_epi16(_mm_sub_epi16(c255, w), dd))));
    }
};

struct overlay_op {
    static __m128i apply(__m128i d, __m128i s, __m128i w)
    {
        const __m128i c255 = _mm_set1_epi16(255);
        // Each branch is exact on its own lanes (2 * 127 * 255 fits 16 bits);
        // the other branch's lanes may wrap and are dropped by the select.
        const __m128i low = div255(_mm_slli_epi16(_mm_mullo_epi16(d, s), 1));
        const __m128i high = _mm_sub_epi16(
            c255, div255(_mm_slli_epi16(_mm_mullo_epi16(_mm_sub_epi16(c255, d), _mm_sub_epi16(c255, s)), 1)));
        const __m128i below = _mm_cmplt_epi16(d, _mm_set1_epi16(128));
        const __m128i b = _mm_or_si128(_mm_and_si128(below, low), _mm_andnot_si128(below, high));
        return scale_257(_mm_add_epi16(_mm_mullo_epi16(_mm_sub_epi16(c255, w), d), _mm_mullo_epi16(b, w)));
    }
};

struct add_op {
    // The pack saturates at 255: min(255, d + ...).
    static __m128i apply(__m128i d, __m128i s, __m128i w) { return _mm_add_epi16(d, scale_257(_mm_mullo_epi16(s, w))); }
};

template <class Op, weight_fetch Fetch>
void kernel_sse2(unsigned char* d, const unsigned char* s, const unsigned char* w, int stride, int count,
    composite_kernel scalar)
{
    const __m128i zero = _mm_setzero_si128();
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        __m128i* dp = reinterpret_cast<__m128i*>(d + 4 * i);
        const __m128i dv = _mm_loadu_si128(dp);
        const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * i));
        const __m128i wv = group_weights<Fetch>(w + i * stride, stride, sv);
        // The alpha lanes get weight 0, which every formula maps to d.
        const __m128i lo = Op::apply(_mm_unpacklo_epi8(dv, zero), _mm_unpacklo_epi8(sv, zero), _mm_unpacklo_epi8(wv, zero));
        const __m128i hi = Op::apply(_mm_unpackhi_epi8(dv, zero), _mm_unpackhi_epi8(sv, zero), _mm_unpackhi_epi8(wv, zero));
        _mm_storeu_si128(dp, _mm_packus_epi16(lo, hi));
    }
    scalar(d + 4 * i, s + 4 * i, w + i * stride, stride, count - i);
}

template <class Op>
void run_sse2(unsigned char* d, const unsigned char* s, const unsigned char* w, int stride, int count,
    composite_kernel scalar)
{
    if (stride == 1)
        kernel_sse2<Op, weight_fetch::contiguous>(d, s, w, stride, count, scalar);
    else if (stride == 4 && w == s + 3)
        kernel_sse2<Op, weight_fetch::source_alpha>(d, s, w, stride, count, scalar);
    else
        kernel_sse2<Op, weight_fetch::strided>(d, s, w, stride, count, scalar);
}

}  // namespace

void blend_row_multiply_sse2(unsigned char* d, const unsigned char* s, const unsigned char* w, int stride, int count)
{
    run_sse2<multiply_op>(d, s, w, stride, count, blend_row_multiply_scalar);
}

void blend_row_screen_sse2(unsigned char* d, const unsigned char* s, const unsigned char* w, int stride, int count)
{
    run_sse2<screen_op>(d, s, w, stride, count, blend_row_screen_scalar);
}

void blend_row_overlay_sse2(unsigned char* d, const unsigned char* s, const unsigned char* w, int stride, int count)
{
    run_sse2<overlay_op>(d, s, w, stride, count, blend_row_overlay_scalar);
}

void blend_row_add_sse2(unsigned char* d, const unsigned char* s, const unsigned char* w, int stride, int count)
{
    run_sse2<add_op>(d, s, w, stride, count, blend_row_add_scalar);
}

}  // namespace paint
