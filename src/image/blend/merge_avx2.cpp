// The eight-pixel paths of the merge kernels and of over-compositing, chosen
// at run time on processors with AVX2. Every lane computes the SSE2 path's
// single-precision formulas in the same order (see merge_sse2.cpp for why
// they give the scalar kernels' bytes exactly); the last one to seven pixels
// of a row go through the SSE2 path, so pixels never depend on the
// processor.
#include <immintrin.h>

#include "image/blend/alpha_tables.h"
#include "image/blend/merge_kernels.h"
#include "image/blend/over_rows.h"

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace paint {

namespace {

// Blue, green, red and alpha of eight pixels as single-precision lanes.
struct planes8 {
    __m256 c[4];
};

inline planes8 load_planes8(__m256i v)
{
    const __m256i byte = _mm256_set1_epi32(0xFF);
    return {{_mm256_cvtepi32_ps(_mm256_and_si256(v, byte)),
        _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(v, 8), byte)),
        _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(v, 16), byte)),
        _mm256_cvtepi32_ps(_mm256_srli_epi32(v, 24))}};
}

inline __m256i truncate8(__m256 x) { return _mm256_cvttps_epi32(x); }
inline __m256 whole8(__m256 x) { return _mm256_cvtepi32_ps(_mm256_cvttps_epi32(x)); }
inline __m256 shift16_8(__m256 x) { return whole8(_mm256_mul_ps(x, _mm256_set1_ps(1.0f / 65536.0f))); }
inline __m256 shift8_8(__m256 x) { return whole8(_mm256_mul_ps(x, _mm256_set1_ps(1.0f / 256.0f))); }

inline __m256 f255() { return _mm256_set1_ps(255.0f); }
inline __m256 f256() { return _mm256_set1_ps(256.0f); }
inline __m256 f257() { return _mm256_set1_ps(257.0f); }

// The operations of merge_sse2.cpp, eight lanes wide.
struct normal8 {
    static __m256 cover(__m256 a, __m256 b)
    {
        return _mm256_sub_ps(_mm256_mul_ps(_mm256_add_ps(a, b), f255()), _mm256_mul_ps(a, b));
    }
    static __m256i colour(__m256 a, __m256 b, __m256 c, __m256 d, __m256 s)
    {
        const __m256 num = _mm256_add_ps(_mm256_mul_ps(_mm256_mul_ps(b, s), f255()),
            _mm256_mul_ps(_mm256_mul_ps(a, d), _mm256_sub_ps(f255(), b)));
        return truncate8(_mm256_div_ps(num, c));
    }
    static __m256i alpha(__m256 c) { return truncate8(shift16_8(_mm256_add_ps(_mm256_mul_ps(c, f257()), f255()))); }
};

struct multiply8 : normal8 {
    static __m256i colour(__m256 a, __m256 b, __m256 c, __m256 d, __m256 s)
    {
        const __m256 m = shift16_8(_mm256_add_ps(_mm256_mul_ps(_mm256_mul_ps(a, s), f257()), f255()));
        const __m256 num = _mm256_add_ps(
            _mm256_add_ps(_mm256_mul_ps(_mm256_mul_ps(b, _mm256_sub_ps(f255(), a)), s), _mm256_mul_ps(_mm256_mul_ps(b, m), d)),
            _mm256_mul_ps(_mm256_mul_ps(d, a), _mm256_sub_ps(f255(), b)));
        return truncate8(_mm256_div_ps(num, c));
    }
};

struct screen8 : normal8 {
    static __m256i colour(__m256 a, __m256 b, __m256 c, __m256 d, __m256 s)
    {
        const __m256 k = _mm256_sub_ps(f255(),
            shift16_8(_mm256_add_ps(
                _mm256_mul_ps(_mm256_mul_ps(_mm256_sub_ps(f255(), s), _mm256_sub_ps(f255(), d)), f257()), f255())));
        const __m256 num = _mm256_add_ps(
            _mm256_add_ps(_mm256_mul_ps(_mm256_mul_ps(b, a), k), _mm256_mul_ps(_mm256_mul_ps(b, _mm256_sub_ps(f255(), a)), s)),
            _mm256_mul_ps(_mm256_mul_ps(d, a), _mm256_sub_ps(f255(), b)));
        return truncate8(_mm256_div_ps(num, c));
    }
};

struct add8 {
    static __m256 cover(__m256 a, __m256 b)
    {
        return _mm256_sub_ps(_mm256_mul_ps(_mm256_add_ps(a, b), f256()), _mm256_mul_ps(a, b));
    }
    static __m256i colour(__m256 a, __m256 b, __m256 c, __m256 d, __m256 s)
    {
        const __m256 num = _mm256_mul_ps(_mm256_add_ps(_mm256_mul_ps(b, s), _mm256_mul_ps(a, d)), f256());
        return _mm256_min_epi32(truncate8(_mm256_div_ps(num, c)), _mm256_set1_epi32(255));
    }
    static __m256i alpha(__m256 c) { return truncate8(shift8_8(c)); }
};

struct over8 {
    static __m256 cover(__m256 a, __m256 b)
    {
        return _mm256_sub_ps(_mm256_mul_ps(_mm256_add_ps(a, b), f256()), _mm256_mul_ps(a, b));
    }
    static __m256i colour(__m256 a, __m256 b, __m256 c, __m256 d, __m256 s)
    {
        const __m256 num = _mm256_add_ps(_mm256_mul_ps(_mm256_mul_ps(s, b), f256()),
            _mm256_mul_ps(_mm256_mul_ps(d, a), _mm256_sub_ps(f256(), b)));
        return truncate8(_mm256_div_ps(num, c));
    }
    static __m256i alpha(__m256 c) { return truncate8(shift8_8(c)); }
};

enum class alpha_table { identity, opacity, lookup };

alpha_table kind_of(const unsigned char* table)
{
    if (table == identity_alpha_table())
        return alpha_table::identity;
    return is_opacity_table(table, table[255]) ? alpha_table::opacity : alpha_table::lookup;
}

template <alpha_table Kind>
inline __m256i tabled_alpha8(__m256i pixels, const unsigned char* p, const unsigned char* table, __m256i opacity)
{
    if constexpr (Kind == alpha_table::identity) {
        return _mm256_srli_epi32(pixels, 24);
    } else if constexpr (Kind == alpha_table::opacity) {
        // alpha * opacity / 255, exact as in merge_sse2.cpp.
        const __m256i x = _mm256_mullo_epi16(_mm256_srli_epi32(pixels, 24), opacity);
        return _mm256_srli_epi32(_mm256_add_epi32(_mm256_add_epi32(x, _mm256_set1_epi32(1)), _mm256_srli_epi32(x, 8)), 8);
    } else {
        return _mm256_setr_epi32(table[p[3]], table[p[7]], table[p[11]], table[p[15]], table[p[19]], table[p[23]],
            table[p[27]], table[p[31]]);
    }
}

template <class Op, alpha_table Lower, alpha_table Upper>
void merge_eights(unsigned char* out, const unsigned char* lower, const unsigned char* upper, int groups,
    const unsigned char* lt, const unsigned char* ut)
{
    const __m256i lower_opacity = _mm256_set1_epi32(lt[255]);
    const __m256i upper_opacity = _mm256_set1_epi32(ut[255]);
    const __m256i byte_mask = _mm256_set1_epi32(0xFF);
    const __m256i colour_mask = _mm256_set1_epi32(0x00FFFFFF);
    for (int g = 0; g < groups; ++g) {
        const int i = 8 * g;
        const unsigned char* lp = lower + 4 * i;
        const unsigned char* up = upper + 4 * i;
        const __m256i lv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lp));
        const __m256i uv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(up));
        const __m256i ai = tabled_alpha8<Lower>(lv, lp, lt, lower_opacity);
        const __m256i bi = tabled_alpha8<Upper>(uv, up, ut, upper_opacity);
        const __m256 a = _mm256_cvtepi32_ps(ai), b = _mm256_cvtepi32_ps(bi);
        const planes8 d = load_planes8(lv), s = load_planes8(uv);
        // Lanes with b = 0 may divide by zero; they are replaced below.
        const __m256 c = Op::cover(a, b);
        const __m256i blue = _mm256_and_si256(Op::colour(a, b, c, d.c[0], s.c[0]), byte_mask);
        const __m256i green = _mm256_and_si256(Op::colour(a, b, c, d.c[1], s.c[1]), byte_mask);
        const __m256i red = _mm256_and_si256(Op::colour(a, b, c, d.c[2], s.c[2]), byte_mask);
        const __m256i alpha = _mm256_and_si256(Op::alpha(c), byte_mask);
        const __m256i merged = _mm256_or_si256(_mm256_or_si256(blue, _mm256_slli_epi32(green, 8)),
            _mm256_or_si256(_mm256_slli_epi32(red, 16), _mm256_slli_epi32(alpha, 24)));
        const __m256i kept = _mm256_or_si256(_mm256_and_si256(lv, colour_mask), _mm256_slli_epi32(ai, 24));
        const __m256i empty = _mm256_cmpeq_epi32(bi, _mm256_setzero_si256());
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * i), _mm256_blendv_epi8(merged, kept, empty));
    }
}

template <class Op>
void merge_avx2(unsigned char* out, const unsigned char* lower, const unsigned char* upper, int count,
    const unsigned char* lt, const unsigned char* ut)
{
    using enum alpha_table;
    const int groups = count / 8;
    const alpha_table lk = kind_of(lt), uk = kind_of(ut);
    if (lk == identity && uk == identity)
        merge_eights<Op, identity, identity>(out, lower, upper, groups, lt, ut);
    else if (lk == identity && uk == opacity)
        merge_eights<Op, identity, opacity>(out, lower, upper, groups, lt, ut);
    else if (lk == identity)
        merge_eights<Op, identity, lookup>(out, lower, upper, groups, lt, ut);
    else if (lk == opacity && uk == opacity)
        merge_eights<Op, opacity, opacity>(out, lower, upper, groups, lt, ut);
    else
        merge_eights<Op, lookup, lookup>(out, lower, upper, groups, lt, ut);
}

}  // namespace

void merge_row_normal_avx2(unsigned char* out, const unsigned char* lower, const unsigned char* upper, int count,
    const unsigned char* lower_table, const unsigned char* upper_table)
{
    merge_avx2<normal8>(out, lower, upper, count, lower_table, upper_table);
    const int i = count & ~7;
    merge_row_normal_sse2(out + 4 * i, lower + 4 * i, upper + 4 * i, count - i, lower_table, upper_table);
}

void merge_row_multiply_avx2(unsigned char* out, const unsigned char* lower, const unsigned char* upper, int count,
    const unsigned char* lower_table, const unsigned char* upper_table)
{
    merge_avx2<multiply8>(out, lower, upper, count, lower_table, upper_table);
    const int i = count & ~7;
    merge_row_multiply_sse2(out + 4 * i, lower + 4 * i, upper + 4 * i, count - i, lower_table, upper_table);
}

void merge_row_screen_avx2(unsigned char* out, const unsigned char* lower, const unsigned char* upper, int count,
    const unsigned char* lower_table, const unsigned char* upper_table)
{
    merge_avx2<screen8>(out, lower, upper, count, lower_table, upper_table);
    const int i = count & ~7;
    merge_row_screen_sse2(out + 4 * i, lower + 4 * i, upper + 4 * i, count - i, lower_table, upper_table);
}

void merge_row_add_avx2(unsigned char* out, const unsigned char* lower, const unsigned char* upper, int count,
    const unsigned char* lower_table, const unsigned char* upper_table)
{
    merge_avx2<add8>(out, lower, upper, count, lower_table, upper_table);
    const int i = count & ~7;
    merge_row_add_sse2(out + 4 * i, lower + 4 * i, upper + 4 * i, count - i, lower_table, upper_table);
}

void over_rows_avx2(unsigned char* out, const unsigned char* bottom, const unsigned char* top, int count)
{
    const unsigned char* id = identity_alpha_table();
    merge_eights<over8, alpha_table::identity, alpha_table::identity>(out, bottom, top, count / 8, id, id);
    const int i = count & ~7;
    over_rows_sse2(out + 4 * i, bottom + 4 * i, top + 4 * i, count - i);
}

}  // namespace paint

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
