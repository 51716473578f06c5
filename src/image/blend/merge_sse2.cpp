// Vector paths of the merge kernels and of over-compositing, four pixels at
// a time in single-precision lanes, computing the scalar kernels' bytes
// exactly.
//
// Why floats are exact here: every product and sum the formulas build is an
// integer below 2^24 (the largest numerator is 255 x 65535), so each one is
// held exactly. Integer division by the cover c then becomes one correctly
// rounded float division and a truncation: when num / c is not a whole
// number it lies at least 1 / c >= 1 / 65535 below the next one, while the
// rounding error of a quotient below 512 is at most 2^-16 < 1 / 65535, so
// truncation never crosses a whole number. Shifts by 8 or 16 are exact
// power-of-two scalings followed by truncation.
#include <emmintrin.h>
#include <xmmintrin.h>

#include "image/blend/alpha_tables.h"
#include "image/blend/merge_kernels.h"
#include "image/blend/over_rows.h"

namespace paint {

namespace {

struct planes {
    __m128 c[4]; // blue, green, red, alpha of four pixels
};

inline planes load_planes(__m128i v)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i lo = _mm_unpacklo_epi8(v, zero), hi = _mm_unpackhi_epi8(v, zero);
    planes p{{_mm_cvtepi32_ps(_mm_unpacklo_epi16(lo, zero)), _mm_cvtepi32_ps(_mm_unpackhi_epi16(lo, zero)),
        _mm_cvtepi32_ps(_mm_unpacklo_epi16(hi, zero)), _mm_cvtepi32_ps(_mm_unpackhi_epi16(hi, zero))}};
    _MM_TRANSPOSE4_PS(p.c[0], p.c[1], p.c[2], p.c[3]);
    return p;
}

inline __m128i truncate(__m128 x) { return _mm_cvttps_epi32(x); }
inline __m128 whole(__m128 x) { return _mm_cvtepi32_ps(_mm_cvttps_epi32(x)); }
// floor(x / 2^16) and floor(x / 2^8) for exact non-negative integers x.
inline __m128 shift16(__m128 x) { return whole(_mm_mul_ps(x, _mm_set1_ps(1.0f / 65536.0f))); }
inline __m128 shift8(__m128 x) { return whole(_mm_mul_ps(x, _mm_set1_ps(1.0f / 256.0f))); }

const __m128 f255 = _mm_set1_ps(255.0f);
const __m128 f256 = _mm_set1_ps(256.0f);
const __m128 f257 = _mm_set1_ps(257.0f);

// Each operation gives the cover c, one colour channel (as the truncated
// quotient) and the alpha, from a and b (alpha after the tables), d (lower)
// and s (upper).
struct normal_op {
    static __m128 cover(__m128 a, __m128 b) { return _mm_sub_ps(_mm_mul_ps(_mm_add_ps(a, b), f255), _mm_mul_ps(a, b)); }
    static __m128i colour(__m128 a, __m128 b, __m128 c, __m128 d, __m128 s)
    {
        const __m128 num = _mm_add_ps(_mm_mul_ps(_mm_mul_ps(b, s), f255), _mm_mul_ps(_mm_mul_ps(a, d), _mm_sub_ps(f255, b)));
        return truncate(_mm_div_ps(num, c));
    }
    static __m128i alpha(__m128, __m128, __m128 c)
    {
        return truncate(shift16(_mm_add_ps(_mm_mul_ps(c, f257), f255)));
    }
};

struct multiply_op : normal_op {
    static __m128i colour(__m128 a, __m128 b, __m128 c, __m128 d, __m128 s)
    {
        const __m128 m = shift16(_mm_add_ps(_mm_mul_ps(_mm_mul_ps(a, s), f257), f255));
        const __m128 num = _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_mul_ps(b, _mm_sub_ps(f255, a)), s), _mm_mul_ps(_mm_mul_ps(b, m), d)),
            _mm_mul_ps(_mm_mul_ps(d, a), _mm_sub_ps(f255, b)));
        return truncate(_mm_div_ps(num, c));
    }
};

struct screen_op : normal_op {
    static __m128i colour(__m128 a, __m128 b, __m128 c, __m128 d, __m128 s)
    {
        const __m128 k = _mm_sub_ps(
            f255, shift16(_mm_add_ps(_mm_mul_ps(_mm_mul_ps(_mm_sub_ps(f255, s), _mm_sub_ps(f255, d)), f257), f255)));
        const __m128 num = _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_mul_ps(b, a), k), _mm_mul_ps(_mm_mul_ps(b, _mm_sub_ps(f255, a)), s)),
            _mm_mul_ps(_mm_mul_ps(d, a), _mm_sub_ps(f255, b)));
        return truncate(_mm_div_ps(num, c));
    }
};

struct add_op {
    static __m128 cover(__m128 a, __m128 b) { return _mm_sub_ps(_mm_mul_ps(_mm_add_ps(a, b), f256), _mm_mul_ps(a, b)); }
    static __m128i colour(__m128 a, __m128 b, __m128 c, __m128 d, __m128 s)
    {
        const __m128 num = _mm_mul_ps(_mm_add_ps(_mm_mul_ps(b, s), _mm_mul_ps(a, d)), f256);
        const __m128i q = truncate(_mm_div_ps(num, c));
        // min(255, q), q below 512
        const __m128i over = _mm_cmpgt_epi32(q, _mm_set1_epi32(255));
        return _mm_or_si128(_mm_andnot_si128(over, q), _mm_and_si128(over, _mm_set1_epi32(255)));
    }
    static __m128i alpha(__m128, __m128, __m128 c) { return truncate(shift8(c)); }
};

// Over-compositing: b the top alpha, a the bottom alpha (no tables).
struct over_op {
    static __m128 cover(__m128 a, __m128 b) { return _mm_sub_ps(_mm_mul_ps(_mm_add_ps(a, b), f256), _mm_mul_ps(a, b)); }
    static __m128i colour(__m128 a, __m128 b, __m128 c, __m128 d, __m128 s)
    {
        const __m128 num = _mm_add_ps(_mm_mul_ps(_mm_mul_ps(s, b), f256), _mm_mul_ps(_mm_mul_ps(d, a), _mm_sub_ps(f256, b)));
        return truncate(_mm_div_ps(num, c));
    }
    static __m128i alpha(__m128, __m128, __m128 c) { return truncate(shift8(c)); }
};

// How a side's alpha goes through its table: the identity table (the lower
// tile of the composition tree, over-compositing) needs nothing, an opacity
// table (a layer's) is computed, any other table is looked up.
enum class alpha_table { identity, opacity, lookup };

template <alpha_table Kind>
inline __m128i tabled_alpha(__m128i pixels, const unsigned char* p, const unsigned char* table, __m128i opacity)
{
    if constexpr (Kind == alpha_table::identity) {
        return _mm_srli_epi32(pixels, 24);
    } else if constexpr (Kind == alpha_table::opacity) {
        // alpha * opacity / 255 as (x + 1 + (x >> 8)) >> 8, exact for
        // x = alpha * opacity <= 65025 (the product fits the low 16 bits of
        // each lane, whose high 16 bits stay 0).
        const __m128i x = _mm_mullo_epi16(_mm_srli_epi32(pixels, 24), opacity);
        return _mm_srli_epi32(_mm_add_epi32(_mm_add_epi32(x, _mm_set1_epi32(1)), _mm_srli_epi32(x, 8)), 8);
    } else {
        return _mm_set_epi32(table[p[15]], table[p[11]], table[p[7]], table[p[3]]);
    }
}

alpha_table kind_of(const unsigned char* table)
{
    if (table == identity_alpha_table())
        return alpha_table::identity;
    return is_opacity_table(table, table[255]) ? alpha_table::opacity : alpha_table::lookup;
}

template <class Op, alpha_table Lower, alpha_table Upper>
void merge_groups(unsigned char* out, const unsigned char* lower, const unsigned char* upper, int groups,
    const unsigned char* lt, const unsigned char* ut)
{
    const __m128i lower_opacity = _mm_set1_epi32(lt[255]);
    const __m128i upper_opacity = _mm_set1_epi32(ut[255]);
    const __m128i byte_mask = _mm_set1_epi32(0xFF);
    const __m128i colour_mask = _mm_set1_epi32(0x00FFFFFF);
    for (int g = 0; g < groups; ++g) {
        const int i = 4 * g;
        const unsigned char* lp = lower + 4 * i;
        const unsigned char* up = upper + 4 * i;
        const __m128i lv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lp));
        const __m128i uv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(up));
        const __m128i ai = tabled_alpha<Lower>(lv, lp, lt, lower_opacity);
        const __m128i bi = tabled_alpha<Upper>(uv, up, ut, upper_opacity);
        const __m128 a = _mm_cvtepi32_ps(ai), b = _mm_cvtepi32_ps(bi);
        const planes d = load_planes(lv), s = load_planes(uv);
        // Lanes with b = 0 may divide by zero; they are replaced below.
        const __m128 c = Op::cover(a, b);
        // The scalar kernels store the low byte of each result.
        const __m128i blue = _mm_and_si128(Op::colour(a, b, c, d.c[0], s.c[0]), byte_mask);
        const __m128i green = _mm_and_si128(Op::colour(a, b, c, d.c[1], s.c[1]), byte_mask);
        const __m128i red = _mm_and_si128(Op::colour(a, b, c, d.c[2], s.c[2]), byte_mask);
        const __m128i alpha = _mm_and_si128(Op::alpha(a, b, c), byte_mask);
        const __m128i merged = _mm_or_si128(_mm_or_si128(blue, _mm_slli_epi32(green, 8)),
            _mm_or_si128(_mm_slli_epi32(red, 16), _mm_slli_epi32(alpha, 24)));
        // Upper weight 0: the lower colour with its tabled alpha.
        const __m128i kept = _mm_or_si128(_mm_and_si128(lv, colour_mask), _mm_slli_epi32(ai, 24));
        const __m128i empty = _mm_cmpeq_epi32(bi, _mm_setzero_si128());
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * i),
            _mm_or_si128(_mm_and_si128(empty, kept), _mm_andnot_si128(empty, merged)));
    }
}

template <class Op>
void merge_sse2(unsigned char* out, const unsigned char* lower, const unsigned char* upper, int count,
    const unsigned char* lt, const unsigned char* ut, merge_kernel scalar)
{
    using enum alpha_table;
    const int groups = count / 4;
    const alpha_table lk = kind_of(lt), uk = kind_of(ut);
    if (lk == identity && uk == identity)
        merge_groups<Op, identity, identity>(out, lower, upper, groups, lt, ut);
    else if (lk == identity && uk == opacity)
        merge_groups<Op, identity, opacity>(out, lower, upper, groups, lt, ut);
    else if (lk == identity)
        merge_groups<Op, identity, lookup>(out, lower, upper, groups, lt, ut);
    else if (lk == opacity && uk == opacity)
        merge_groups<Op, opacity, opacity>(out, lower, upper, groups, lt, ut);
    else
        merge_groups<Op, lookup, lookup>(out, lower, upper, groups, lt, ut);
    const int i = groups * 4;
    scalar(out + 4 * i, lower + 4 * i, upper + 4 * i, count - i, lt, ut);
}

void over_scalar_tail(unsigned char* out, const unsigned char* bottom, const unsigned char* top, int count,
    const unsigned char*, const unsigned char*)
{
    over_rows_scalar(out, bottom, top, count);
}

}  // namespace

void merge_row_normal_sse2(unsigned char* out, const unsigned char* lower, const unsigned char* upper, int count,
    const unsigned char* lower_table, const unsigned char* upper_table)
{
    merge_sse2<normal_op>(out, lower, upper, count, lower_table, upper_table, merge_row_normal_scalar);
}

void merge_row_multiply_sse2(unsigned char* out, const unsigned char* lower, const unsigned char* upper, int count,
    const unsigned char* lower_table, const unsigned char* upper_table)
{
    merge_sse2<multiply_op>(out, lower, upper, count, lower_table, upper_table, merge_row_multiply_scalar);
}

void merge_row_screen_sse2(unsigned char* out, const unsigned char* lower, const unsigned char* upper, int count,
    const unsigned char* lower_table, const unsigned char* upper_table)
{
    merge_sse2<screen_op>(out, lower, upper, count, lower_table, upper_table, merge_row_screen_scalar);
}

void merge_row_add_sse2(unsigned char* out, const unsigned char* lower, const unsigned char* upper, int count,
    const unsigned char* lower_table, const unsigned char* upper_table)
{
    merge_sse2<add_op>(out, lower, upper, count, lower_table, upper_table, merge_row_add_scalar);
}

void over_rows_sse2(unsigned char* out, const unsigned char* bottom, const unsigned char* top, int count)
{
    merge_sse2<over_op>(out, bottom, top, count, identity_alpha_table(), identity_alpha_table(), over_scalar_tail);
}

}  // namespace paint
