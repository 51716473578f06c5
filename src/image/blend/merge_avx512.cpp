// The sixteen-pixel paths of the merge kernels and of a merge over an empty
// row, chosen at run time on processors with AVX-512 (foundation and
// byte/word instructions). Every lane computes the SSE2 path's
// single-precision formulas in the same order, with no fused multiply-add
// (merge_sse2.cpp explains why they give the scalar kernels' bytes
// exactly); the last one to fifteen pixels of a row go through the AVX2
// path, and so do rows whose alpha tables must be looked up, so pixels never
// depend on the processor.
#include <immintrin.h>

#include "image/blend/alpha_tables.h"
#include "image/blend/composite_kernels.h"
#include "image/blend/merge_kernels.h"

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx512f,avx512bw"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx512f,avx512bw")
// GCC 12's AVX-512 headers fill the unused merge source of the unmasked
// shifts and conversions with a self-initialised "undefined" vector, which
// its own uninitialised-use check then reports once they are inlined.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace paint {

namespace {

// Blue, green, red and alpha of sixteen pixels as single-precision lanes.
struct planes16 {
    __m512 c[4];
};

inline planes16 load_planes16(__m512i v)
{
    const __m512i byte = _mm512_set1_epi32(0xFF);
    return {{_mm512_cvtepi32_ps(_mm512_and_si512(v, byte)),
        _mm512_cvtepi32_ps(_mm512_and_si512(_mm512_srli_epi32(v, 8), byte)),
        _mm512_cvtepi32_ps(_mm512_and_si512(_mm512_srli_epi32(v, 16), byte)),
        _mm512_cvtepi32_ps(_mm512_srli_epi32(v, 24))}};
}

inline __m512 f(float v) { return _mm512_set1_ps(v); }
inline __m512 add(__m512 x, __m512 y) { return _mm512_add_ps(x, y); }
inline __m512 sub(__m512 x, __m512 y) { return _mm512_sub_ps(x, y); }
inline __m512 mul(__m512 x, __m512 y) { return _mm512_mul_ps(x, y); }
inline __m512i truncate16(__m512 x) { return _mm512_cvttps_epi32(x); }
inline __m512 whole16(__m512 x) { return _mm512_cvtepi32_ps(_mm512_cvttps_epi32(x)); }
// floor(x / 2^16) and floor(x / 2^8) for exact non-negative integers x.
inline __m512 shift16(__m512 x) { return whole16(mul(x, f(1.0f / 65536.0f))); }
inline __m512 shift8(__m512 x) { return whole16(mul(x, f(1.0f / 256.0f))); }

// The operations of merge_sse2.cpp, sixteen lanes wide: the cover c, one
// colour channel as the truncated quotient, and the alpha, from a and b
// (alpha after the tables), d (lower) and s (upper).
struct normal16 {
    static __m512 cover(__m512 a, __m512 b) { return sub(mul(add(a, b), f(255.0f)), mul(a, b)); }
    static __m512i colour(__m512 a, __m512 b, __m512 c, __m512 d, __m512 s)
    {
        const __m512 num = add(mul(mul(b, s), f(255.0f)), mul(mul(a, d), sub(f(255.0f), b)));
        return truncate16(_mm512_div_ps(num, c));
    }
    static __m512i alpha(__m512 c) { return truncate16(shift16(add(mul(c, f(257.0f)), f(255.0f)))); }
};

struct multiply16 : normal16 {
    static __m512i colour(__m512 a, __m512 b, __m512 c, __m512 d, __m512 s)
    {
        const __m512 m = shift16(add(mul(mul(a, s), f(257.0f)), f(255.0f)));
        const __m512 num =
            add(add(mul(mul(b, sub(f(255.0f), a)), s), mul(mul(b, m), d)), mul(mul(d, a), sub(f(255.0f), b)));
        return truncate16(_mm512_div_ps(num, c));
    }
};

struct screen16 : normal16 {
    static __m512i colour(__m512 a, __m512 b, __m512 c, __m512 d, __m512 s)
    {
        const __m512 k =
            sub(f(255.0f), shift16(add(mul(mul(sub(f(255.0f), s), sub(f(255.0f), d)), f(257.0f)), f(255.0f))));
        const __m512 num =
            add(add(mul(mul(b, a), k), mul(mul(b, sub(f(255.0f), a)), s)), mul(mul(d, a), sub(f(255.0f), b)));
        return truncate16(_mm512_div_ps(num, c));
    }
};

struct add16 {
    static __m512 cover(__m512 a, __m512 b) { return sub(mul(add(a, b), f(256.0f)), mul(a, b)); }
    static __m512i colour(__m512 a, __m512 b, __m512 c, __m512 d, __m512 s)
    {
        const __m512 num = mul(add(mul(b, s), mul(a, d)), f(256.0f));
        return _mm512_min_epi32(truncate16(_mm512_div_ps(num, c)), _mm512_set1_epi32(255));
    }
    static __m512i alpha(__m512 c) { return truncate16(shift8(c)); }
};

// How a row's alpha goes through a table: as it is (the identity table),
// computed (an opacity table), or looked up (any other table).
enum class alpha_table { identity, opacity, lookup };

alpha_table kind_of(const unsigned char* table)
{
    if (table == identity_alpha_table())
        return alpha_table::identity;
    return is_opacity_table(table, table[255]) ? alpha_table::opacity : alpha_table::lookup;
}

// The alpha of sixteen pixels through an identity or opacity table, as
// 32-bit lanes: alpha * opacity / 255, exact as in alpha_tables.cpp.
template <alpha_table Kind>
inline __m512i tabled_alpha16(__m512i pixels, __m512i opacity)
{
    const __m512i alpha = _mm512_srli_epi32(pixels, 24);
    if constexpr (Kind == alpha_table::identity)
        return alpha;
    // Both factors fit in the low sixteen bits of their lanes, and so does
    // the product.
    const __m512i x = _mm512_mullo_epi16(alpha, opacity);
    return _mm512_srli_epi32(_mm512_add_epi32(_mm512_add_epi32(x, _mm512_set1_epi32(1)), _mm512_srli_epi32(x, 8)), 8);
}

// Gives how many pixels the groups of sixteen covered.
template <class Op, alpha_table Lower, alpha_table Upper>
int merge_sixteens(unsigned char* out, const unsigned char* lower, const unsigned char* upper, int count,
    const unsigned char* lt, const unsigned char* ut)
{
    const __m512i lower_opacity = _mm512_set1_epi32(lt[255]);
    const __m512i upper_opacity = _mm512_set1_epi32(ut[255]);
    const __m512i byte_mask = _mm512_set1_epi32(0xFF);
    const __m512i colour_mask = _mm512_set1_epi32(0x00FFFFFF);
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m512i lv = _mm512_loadu_si512(lower + 4 * i);
        const __m512i uv = _mm512_loadu_si512(upper + 4 * i);
        const __m512i ai = tabled_alpha16<Lower>(lv, lower_opacity);
        const __m512i bi = tabled_alpha16<Upper>(uv, upper_opacity);
        const __m512 a = _mm512_cvtepi32_ps(ai), b = _mm512_cvtepi32_ps(bi);
        const planes16 d = load_planes16(lv), s = load_planes16(uv);
        // Lanes with b = 0 may divide by zero; they keep the lower pixel.
        const __m512 c = Op::cover(a, b);
        const __m512i blue = _mm512_and_si512(Op::colour(a, b, c, d.c[0], s.c[0]), byte_mask);
        const __m512i green = _mm512_and_si512(Op::colour(a, b, c, d.c[1], s.c[1]), byte_mask);
        const __m512i red = _mm512_and_si512(Op::colour(a, b, c, d.c[2], s.c[2]), byte_mask);
        const __m512i alpha = _mm512_and_si512(Op::alpha(c), byte_mask);
        const __m512i merged = _mm512_or_si512(_mm512_or_si512(blue, _mm512_slli_epi32(green, 8)),
            _mm512_or_si512(_mm512_slli_epi32(red, 16), _mm512_slli_epi32(alpha, 24)));
        const __m512i kept = _mm512_or_si512(_mm512_and_si512(lv, colour_mask), _mm512_slli_epi32(ai, 24));
        const __mmask16 empty = _mm512_cmpeq_epi32_mask(bi, _mm512_setzero_si512());
        _mm512_storeu_si512(out + 4 * i, _mm512_mask_blend_epi32(empty, merged, kept));
    }
    return i;
}

template <class Op>
void merge_avx512(unsigned char* out, const unsigned char* lower, const unsigned char* upper, int count,
    const unsigned char* lt, const unsigned char* ut, merge_kernel avx2)
{
    using enum alpha_table;
    int done = 0;
    if (count >= 16) {
        const alpha_table lk = kind_of(lt), uk = kind_of(ut);
        if (lk == identity && uk == identity)
            done = merge_sixteens<Op, identity, identity>(out, lower, upper, count, lt, ut);
        else if (lk == identity && uk == opacity)
            done = merge_sixteens<Op, identity, opacity>(out, lower, upper, count, lt, ut);
        else if (lk == opacity && uk == identity)
            done = merge_sixteens<Op, opacity, identity>(out, lower, upper, count, lt, ut);
        else if (lk == opacity && uk == opacity)
            done = merge_sixteens<Op, opacity, opacity>(out, lower, upper, count, lt, ut);
    }
    avx2(out + 4 * done, lower + 4 * done, upper + 4 * done, count - done, lt, ut);
}

// Over an empty row: the upper pixel with its alpha through the table where
// that alpha is not 0, else 0 (merge_over_empty.cpp).
template <alpha_table Upper>
int over_empty_sixteens(unsigned char* out, const unsigned char* upper, int count, const unsigned char* ut)
{
    const __m512i opacity = _mm512_set1_epi32(ut[255]);
    const __m512i colour_mask = _mm512_set1_epi32(0x00FFFFFF);
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m512i uv = _mm512_loadu_si512(upper + 4 * i);
        const __m512i b = tabled_alpha16<Upper>(uv, opacity);
        const __m512i pixel = _mm512_or_si512(_mm512_and_si512(uv, colour_mask), _mm512_slli_epi32(b, 24));
        _mm512_storeu_si512(out + 4 * i, _mm512_maskz_mov_epi32(_mm512_test_epi32_mask(b, b), pixel));
    }
    return i;
}

}  // namespace

void merge_row_normal_avx512(unsigned char* out, const unsigned char* lower, const unsigned char* upper, int count,
    const unsigned char* lower_table, const unsigned char* upper_table)
{
    merge_avx512<normal16>(out, lower, upper, count, lower_table, upper_table, merge_row_normal_avx2);
}

void merge_row_multiply_avx512(unsigned char* out, const unsigned char* lower, const unsigned char* upper, int count,
    const unsigned char* lower_table, const unsigned char* upper_table)
{
    merge_avx512<multiply16>(out, lower, upper, count, lower_table, upper_table, merge_row_multiply_avx2);
}

void merge_row_screen_avx512(unsigned char* out, const unsigned char* lower, const unsigned char* upper, int count,
    const unsigned char* lower_table, const unsigned char* upper_table)
{
    merge_avx512<screen16>(out, lower, upper, count, lower_table, upper_table, merge_row_screen_avx2);
}

void merge_row_add_avx512(unsigned char* out, const unsigned char* lower, const unsigned char* upper, int count,
    const unsigned char* lower_table, const unsigned char* upper_table)
{
    merge_avx512<add16>(out, lower, upper, count, lower_table, upper_table, merge_row_add_avx2);
}

void merge_row_over_empty_avx512(unsigned char* out, const unsigned char* upper, int count,
    const unsigned char* upper_table)
{
    int done = 0;
    if (count >= 16) {
        const alpha_table kind = kind_of(upper_table);
        if (kind == alpha_table::identity)
            done = over_empty_sixteens<alpha_table::identity>(out, upper, count, upper_table);
        else if (kind == alpha_table::opacity)
            done = over_empty_sixteens<alpha_table::opacity>(out, upper, count, upper_table);
    }
    merge_row_over_empty_avx2(out + 4 * done, upper + 4 * done, count - done, upper_table);
}

}  // namespace paint

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC diagnostic pop
#pragma GCC pop_options
#endif
