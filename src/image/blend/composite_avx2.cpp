// The eight-pixel path of the normal composite kernel, chosen at run time on
// processors with AVX2. It computes the SSE2 path's formula bit for bit (see
// composite_sse2.cpp for why the 16-bit multiply is exact): groups of eight,
// then one group of four through the SSE2 path and the same scalar tail, so
// pixels never depend on the processor.
#include <immintrin.h>

#include "image/blend/composite_kernels.h"
#include "image/blend/normal_vector.h"

namespace paint {

namespace {

// Chosen once per row by the dispatchers below and passed as a template argument, so the loops
// hold no test of the weight layout.
enum class weight_fetch { contiguous, source_alpha, strided };

// Eight weights as 32-bit lanes, each spread over blue, green and red with
// the alpha byte 0 (see composite_sse2.cpp).
template <weight_fetch Fetch>
__attribute__((target("avx2"))) inline __m256i group_weights(const unsigned char* wp, int stride, __m256i sv)
{
    // Doubling the bytes twice repeats each weight four times, the first four weights in the low
    // half and the rest in the high half; the mask then clears the alpha byte. Weights 10, 20
    // become 10 10 10 0, 20 20 20 0. The load reads exactly eight bytes, so it stays inside a
    // buffer that ends with the group.
    if constexpr (Fetch == weight_fetch::contiguous) {
        const __m128i eight = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(wp));
        const __m128i pairs = _mm_unpacklo_epi8(eight, eight);
        const __m256i w = _mm256_inserti128_si256(
            _mm256_castsi128_si256(_mm_unpacklo_epi16(pairs, pairs)), _mm_unpackhi_epi16(pairs, pairs), 1);
        return _mm256_and_si256(w, _mm256_set1_epi32(0x00FFFFFF));
    } else if constexpr (Fetch == weight_fetch::source_alpha) {
        // The shift leaves the alpha in the low byte and zeros above it, so the two ors fill green
        // and red and the top byte stays 0: alpha 0x80 gives 0x00808080.
        const __m256i w = _mm256_srli_epi32(sv, 24);
        return _mm256_or_si256(_mm256_or_si256(w, _mm256_slli_epi32(w, 8)), _mm256_slli_epi32(w, 16));
    } else {
        // _mm256_set_epi32 takes the highest lane first, so the eighth weight is named first and
        // wp[0] lands in the lane of the first pixel.
        return _mm256_set_epi32(static_cast<int>(detail::spread_weight(wp[7 * stride])),
            static_cast<int>(detail::spread_weight(wp[6 * stride])), static_cast<int>(detail::spread_weight(wp[5 * stride])),
            static_cast<int>(detail::spread_weight(wp[4 * stride])), static_cast<int>(detail::spread_weight(wp[3 * stride])),
            static_cast<int>(detail::spread_weight(wp[2 * stride])), static_cast<int>(detail::spread_weight(wp[stride])),
            static_cast<int>(detail::spread_weight(wp[0])));
    }
}

// Blends whole groups in place and hands what is left to the SSE2 path. The alpha byte needs no
// masking on the way out: its weight is 0, so x is 255 * d, which the scaling below turns back
// into d.
template <weight_fetch Fetch>
__attribute__((target("avx2"))) void normal_avx2(
    unsigned char* d, const unsigned char* s, const unsigned char* w, int stride, int count)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i c255 = _mm256_set1_epi16(255);
    const __m256i one = _mm256_set1_epi16(1);
    const __m256i c257 = _mm256_set1_epi16(257);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        __m256i* dp = reinterpret_cast<__m256i*>(d + 4 * i);
        const __m256i dv = _mm256_loadu_si256(dp);
        const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 4 * i));
        const __m256i wv = group_weights<Fetch>(w + i * stride, stride, sv);
        // Unpack and pack work within each 128-bit half, so the order of the
        // pixels comes back as it went in.
        const __m256i wl = _mm256_unpacklo_epi8(wv, zero), wh = _mm256_unpackhi_epi8(wv, zero);
        // The two weights add up to 255, so x = d * (255 - w) + s * w is at most 65025 and neither
        // the low-half multiplies nor the sum lose bits, though the lanes must be read as
        // unsigned. For d = 100, s = 200, w = 128, x is 12700 + 25600 = 38300.
        const __m256i xl = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(dv, zero), _mm256_sub_epi16(c255, wl)),
            _mm256_mullo_epi16(_mm256_unpacklo_epi8(sv, zero), wl));
        const __m256i xh = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(dv, zero), _mm256_sub_epi16(c255, wh)),
            _mm256_mullo_epi16(_mm256_unpackhi_epi8(sv, zero), wh));
        // The high half of (x + 1) * 257 divides by 255: 38301 * 257 = 9843357, whose high half is
        // 150. The multiply must be the unsigned one, as x + 1 can pass 32767.
        const __m256i rl = _mm256_mulhi_epu16(_mm256_add_epi16(xl, one), c257);
        const __m256i rh = _mm256_mulhi_epu16(_mm256_add_epi16(xh, one), c257);
        _mm256_storeu_si256(dp, _mm256_packus_epi16(rl, rh));
    }
    // Zero to seven pixels are left. Source and destination advance four bytes a pixel but the
    // weights advance by their stride, so weights that were the source's own alpha still are.
    blend_row_normal_sse2(d + 4 * i, s + 4 * i, w + i * stride, stride, count - i);
}

}  // namespace

void blend_row_normal_avx2(unsigned char* d, const unsigned char* s, const unsigned char* w, int stride, int count)
{
    // Stride 4 alone does not prove that the weights are the source's alpha, as they could lie in
    // another four-byte buffer; the pointer has to match too before the loop may take them from
    // the loaded pixels.
    if (stride == 1)
        normal_avx2<weight_fetch::contiguous>(d, s, w, stride, count);
    else if (stride == 4 && w == s + 3)
        normal_avx2<weight_fetch::source_alpha>(d, s, w, stride, count);
    else
        normal_avx2<weight_fetch::strided>(d, s, w, stride, count);
}

// The other kernels eight pixels at a time, the same arithmetic as their
// SSE2 paths (composite_sse2.cpp explains the exact division by 255); the
// last one to seven pixels go through the SSE2 path, which computes the
// same bytes.
namespace {

// Lets one function use AVX2 instructions whatever the rest of the build targets. The helpers
// carry it as well as the loops so that they can be inlined into them, and none of them may run
// before the processor has been checked.
#define FP_AVX2 __attribute__((target("avx2")))

// floor(t / 255) as (t + 1 + (t >> 8)) >> 8: 254 gives 255 >> 8 = 0 and 255 gives 256 >> 8 = 1.
// The sum must stay below 65536, which holds for the largest product of two bytes: 65025 + 1 + 254
// = 65280.
FP_AVX2 inline __m256i div255(__m256i t)
{
    const __m256i one = _mm256_set1_epi16(1);
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(t, one), _mm256_srli_epi16(t, 8)), 8);
}

// floor(a * b * c / 255) for three bytes, whose full product does not fit a 16-bit lane. Splitting
// a * b into 255 * qt + rt makes the result qt * c + floor(rt * c / 255), where each part fits.
// For 200, 128 and 100, t is 25600, qt and rt are both 100, and the result is 10000 + 39 = 10039.
FP_AVX2 inline __m256i div255_of_product(__m256i a, __m256i b, __m256i c)
{
    const __m256i t = _mm256_mullo_epi16(a, b);
    const __m256i qt = div255(t);
    const __m256i rt = _mm256_sub_epi16(t, _mm256_mullo_epi16(qt, _mm256_set1_epi16(255)));
    return _mm256_add_epi16(_mm256_mullo_epi16(qt, c), div255(_mm256_mullo_epi16(rt, c)));
}

// Gives floor(y / 255) for y up to 65025, the same as the scalar kernels' (y * 257 + 255) >> 16:
// 254 gives 0 and 255 gives 1.
FP_AVX2 inline __m256i scale_257(__m256i y)
{
    return _mm256_mulhi_epu16(_mm256_add_epi16(y, _mm256_set1_epi16(1)), _mm256_set1_epi16(257));
}

// The quotient q is at most d * w, so adding (255 - w) * d cannot pass 255 * d and the sum stays
// within the range scale_257 needs.
struct multiply_op {
    FP_AVX2 static __m256i apply(__m256i d, __m256i s, __m256i w)
    {
        const __m256i q = div255_of_product(d, w, s);
        return scale_257(_mm256_add_epi16(q, _mm256_mullo_epi16(_mm256_sub_epi16(_mm256_set1_epi16(255), w), d)));
    }
};

// Multiply on inverted values, inverted back at the end. With weight 0 the alpha lane reduces to
// 255 - (255 - d), so it keeps its value.
struct screen_op {
    FP_AVX2 static __m256i apply(__m256i d, __m256i s, __m256i w)
    {
        const __m256i c255 = _mm256_set1_epi16(255);
        const __m256i dd = _mm256_sub_epi16(c255, d), ss = _mm256_sub_epi16(c255, s);
        const __m256i q = div255_of_product(w, dd, ss);
        return _mm256_sub_epi16(c255, scale_257(_mm256_add_epi16(q, _mm256_mullo_epi16(_mm256_sub_epi16(c255, w), dd))));
    }
};

// Computes both branches for every lane and picks one by the destination value, since lanes cannot
// branch separately.
struct overlay_op {
    FP_AVX2 static __m256i apply(__m256i d, __m256i s, __m256i w)
    {
        const __m256i c255 = _mm256_set1_epi16(255);
        // From d = 129 up the doubled product can wrap, as 2 * 129 * 255 = 65790, but those lanes
        // take the other branch. Where this one is kept, d is at most 127 and the product at most
        // 64770. The high branch mirrors this, with 255 - d in place of d.
        const __m256i low = div255(_mm256_slli_epi16(_mm256_mullo_epi16(d, s), 1));
        const __m256i high = _mm256_sub_epi16(c255,
            div255(_mm256_slli_epi16(_mm256_mullo_epi16(_mm256_sub_epi16(c255, d), _mm256_sub_epi16(c255, s)), 1)));
        // The compare is signed, which is fine for lanes holding 0 to 255; it sets all bits where
        // d is below 128, and the blend takes low there.
        const __m256i below = _mm256_cmpgt_epi16(_mm256_set1_epi16(128), d);
        const __m256i b = _mm256_blendv_epi8(high, low, below);
        return scale_257(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_sub_epi16(c255, w), d), _mm256_mullo_epi16(b, w)));
    }
};

// Sums can reach 510 here; the saturating pack in kernel_avx2 clamps them to 255, so apply must
// not be used without it.
struct add_op {
    FP_AVX2 static __m256i apply(__m256i d, __m256i s, __m256i w)
    {
        return _mm256_add_epi16(d, scale_257(_mm256_mullo_epi16(s, w)));
    }
};

// Unpacks each group to 16-bit lanes, runs Op on both halves and packs the result. Pixels after
// the last whole group are left untouched for the caller.
template <class Op, weight_fetch Fetch>
FP_AVX2 void kernel_avx2(unsigned char* d, const unsigned char* s, const unsigned char* w, int stride, int count)
{
    const __m256i zero = _mm256_setzero_si256();
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        __m256i* dp = reinterpret_cast<__m256i*>(d + 4 * i);
        const __m256i dv = _mm256_loadu_si256(dp);
        const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 4 * i));
        const __m256i wv = group_weights<Fetch>(w + i * stride, stride, sv);
        const __m256i lo = Op::apply(
            _mm256_unpacklo_epi8(dv, zero), _mm256_unpacklo_epi8(sv, zero), _mm256_unpacklo_epi8(wv, zero));
        const __m256i hi = Op::apply(
            _mm256_unpackhi_epi8(dv, zero), _mm256_unpackhi_epi8(sv, zero), _mm256_unpackhi_epi8(wv, zero));
        _mm256_storeu_si256(dp, _mm256_packus_epi16(lo, hi));
    }
}

// Runs the eight-pixel groups and returns how many pixels they covered.
template <class Op>
int run_avx2(unsigned char* d, const unsigned char* s, const unsigned char* w, int stride, int count)
{
    if (stride == 1)
        kernel_avx2<Op, weight_fetch::contiguous>(d, s, w, stride, count);
    else if (stride == 4 && w == s + 3)
        kernel_avx2<Op, weight_fetch::source_alpha>(d, s, w, stride, count);
    else
        kernel_avx2<Op, weight_fetch::strided>(d, s, w, stride, count);
    // Must agree with the loop in kernel_avx2, or pixels would be skipped or blended twice: 21
    // gives 16, and 5 gives 0.
    return count / 8 * 8;
}

#undef FP_AVX2

}  // namespace

void blend_row_multiply_avx2(unsigned char* d, const unsigned char* s, const unsigned char* w, int stride, int count)
{
    // For 21 pixels the SSE2 call gets the last 5, starting 64 bytes into both rows and 16 strides
    // into the weights.
    const int done = run_avx2<multiply_op>(d, s, w, stride, count);
    blend_row_multiply_sse2(d + 4 * done, s + 4 * done, w + done * stride, stride, count - done);
}

void blend_row_screen_avx2(unsigned char* d, const unsigned char* s, const unsigned char* w, int stride, int count)
{
    const int done = run_avx2<screen_op>(d, s, w, stride, count);
    blend_row_screen_sse2(d + 4 * done, s + 4 * done, w + done * stride, stride, count - done);
}

void blend_row_overlay_avx2(unsigned char* d, const unsigned char* s, const unsigned char* w, int stride, int count)
{
    const int done = run_avx2<overlay_op>(d, s, w, stride, count);
    blend_row_overlay_sse2(d + 4 * done, s + 4 * done, w + done * stride, stride, count - done);
}

void blend_row_add_avx2(unsigned char* d, const unsigned char* s, const unsigned char* w, int stride, int count)
{
    const int done = run_avx2<add_op>(d, s, w, stride, count);
    blend_row_add_sse2(d + 4 * done, s + 4 * done, w + done * stride, stride, count - done);
}

}  // namespace paint
