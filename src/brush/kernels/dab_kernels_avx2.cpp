// The AVX2 paths of the dab kernels: the lane code of dab_kernel_lanes.h
// built for processors with AVX2 (chosen at run time), the same values as
// the SSE2 and scalar paths.
#include <immintrin.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>

#include "brush/brush.h"
#include "brush/kernels/dab_kernels.h"
#include "brush/kernels/stroke_tags.h"

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

#define FP_DAB_LANES_WIDE 1
#include "brush/kernels/dab_kernel_lanes.h"

namespace paint {

namespace {

// Two groups of four lanes (cells 0..3 low, 4..7 high) as one vector.
inline __m256i join(__m128i low, __m128i high) { return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1); }
inline __m128i low_half(__m256i v) { return _mm256_castsi256_si128(v); }
inline __m128i high_half(__m256i v) { return _mm256_extracti128_si256(v, 1); }

inline __m256i select8(__m256i mask, __m256i yes, __m256i no) { return _mm256_blendv_epi8(no, yes, mask); }

inline __m256i level8(__m256i v)
{
    return _mm256_srli_epi32(_mm256_add_epi32(_mm256_add_epi32(_mm256_slli_epi32(v, 8), v), _mm256_set1_epi32(127)), 16);
}

// divide_small of the lane code, eight lanes at a time.
inline __m256i divide_small8(__m256i x, __m256 twice_r, __m256i n, __m256i n_less_one)
{
    __m256 estimate = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_srli_epi32(x, 1)), twice_r);
    __m256i q = _mm256_cvttps_epi32(_mm256_sub_ps(estimate, _mm256_set1_ps(0.0625f)));
    __m256i rest = _mm256_sub_epi32(x, _mm256_mullo_epi32(q, n));
    return _mm256_sub_epi32(q, _mm256_cmpgt_epi32(rest, n_less_one));
}

// The reference bytes of the eight cells whose coverage is not zero (bit j
// of covered for cell j) take the tag.
inline void tag_eight(paper_cell* cell, unsigned covered, std::uint8_t tag)
{
    if (covered == 0xFF) {
        for (int j = 0; j < 8; ++j)
            cell[j].reference = tag;
        return;
    }
    for (; covered != 0; covered &= covered - 1)
        cell[__builtin_ctz(covered)].reference = tag;
}

// dab_normal eight cells at a time; the rest through the four-cell code.
// Tagged also runs dab_stroke_tag in the same pass, while the cells are at
// hand: as a second pass over the row the tag took a sixth of a large dab's
// time.
template <bool Tagged>
void normal_eight(dab_span_context& span)
{
    [[maybe_unused]] const auto tag = static_cast<std::uint8_t>(stroke_tag);
    const int whole = span.count & ~7;
    const int step = span.color_step;
    const __m256i zero = _mm256_setzero_si256();
    const __m256i ones = _mm256_set1_epi32(-1);
    paper_cell* cell = span.cells;
    const std::uint16_t* s = span.color;
    for (int i = 0; i < whole; i += 8, cell += 8, s += 8 * step) {
        __m256i c = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(span.coverage + i)));
        __m256i k = level8(c);
        if constexpr (Tagged) {
            unsigned empty_cells = static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(c, zero))));
            if (empty_cells != 0xFF)
                tag_eight(cell, empty_cells ^ 0xFF, tag);
        }
        __m256i drawn = _mm256_xor_si256(_mm256_cmpeq_epi32(k, zero), ones);
        if (_mm256_testz_si256(drawn, drawn))
            continue;
        quad p0 = load_cells(cell);
        quad p1 = load_cells(cell + 4);
        quad s0 = load_colours(s, step);
        quad s1 = load_colours(s + 4 * step, step);
        __m256i a = join(p0.v[0], p1.v[0]);
        __m256i m = level8(a);
        __m256i t = _mm256_sub_epi32(_mm256_slli_epi32(_mm256_add_epi32(a, c), 16), _mm256_mullo_epi32(a, c));
        __m256i alpha = _mm256_srli_epi32(t, 16);
        __m256i empty = _mm256_cmpeq_epi32(m, zero);
        __m256i blended = _mm256_andnot_si256(_mm256_or_si256(empty, _mm256_cmpeq_epi32(alpha, zero)), drawn);
        __m256i mk = _mm256_mullo_epi32(m, k);
        __m256i w = _mm256_srli_epi32(_mm256_add_epi32(_mm256_add_epi32(_mm256_slli_epi32(mk, 8), mk), _mm256_set1_epi32(128)), 8);
        __m256i n = _mm256_sub_epi32(_mm256_slli_epi32(_mm256_add_epi32(m, k), 8), w);
        n = select8(blended, n, _mm256_set1_epi32(511));
        __m256 r = _mm256_div_ps(_mm256_set1_ps(2.0f), _mm256_cvtepi32_ps(n));
        __m256i n_less_one = _mm256_sub_epi32(n, _mm256_set1_epi32(1));
        __m256i ks = _mm256_slli_epi32(k, 8);
        __m256i xw = _mm256_sub_epi32(_mm256_slli_epi32(m, 8), w);
        __m256i copied = _mm256_and_si256(drawn, empty);
        __m256i out[4];
        out[0] = select8(drawn, alpha, a);
        for (int ch = 0; ch < 3; ++ch) {
            __m256i x = join(p0.v[ch + 1], p1.v[ch + 1]);
            __m256i src = join(s0.v[ch], s1.v[ch]);
            __m256i sum = _mm256_add_epi32(_mm256_add_epi32(_mm256_mullo_epi32(ks, src), _mm256_mullo_epi32(x, xw)),
                                           _mm256_set1_epi32(65534));
            __m256i q = divide_small8(sum, r, n, n_less_one);
            out[ch + 1] = select8(blended, q, select8(copied, src, x));
        }
        store_cells(cell, {{low_half(out[0]), low_half(out[1]), low_half(out[2]), low_half(out[3])}});
        store_cells(cell + 4, {{high_half(out[0]), high_half(out[1]), high_half(out[2]), high_half(out[3])}});
    }
    if (whole < span.count) {
        dab_span_context rest = rest_of(span, whole);
        normal_lanes(rest);
        if constexpr (Tagged)
            dab_stroke_tag_scalar(rest);
    }
}

}  // namespace

void dab_normal_avx2(dab_span_context& span) { normal_eight<false>(span); }
void dab_normal_tagged_avx2(dab_span_context& span) { normal_eight<true>(span); }
void dab_erase_avx2(dab_span_context& span) { erase_lanes(span); }
void dab_alpha_add_avx2(dab_span_context& span) { alpha_add_lanes(span); }
void dab_pressure_erase_avx2(dab_span_context& span, int e, int s) { pressure_erase_lanes(span, e, s); }
dab_kernel dab_blend_kernel_avx2(dab_kernel_id id) { return blend_lanes_kernel(id); }

}  // namespace paint

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
