// The lane code of the dab kernels' vector paths, four cells at a time in
// 32-bit lanes. It computes every value of the scalar kernels
// (dab_kernels.cpp) exactly, including their wrapping 32-bit intermediates;
// the last one to three cells of a row go through the scalar kernel itself.
//
// Included once by dab_kernels_sse2.cpp and once, with FP_DAB_LANES_WIDE
// set to 1 and the processor target raised to AVX2, by
// dab_kernels_avx2.cpp, where the 32-bit multiply is one instruction and
// the divisions take four lanes at once. Everything here has internal
// linkage, so the two builds never mix.
#pragma once

#include <immintrin.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>

#include "brush/brush.h"
#include "brush/kernels/dab_kernels.h"

#ifndef FP_DAB_LANES_WIDE
#define FP_DAB_LANES_WIDE 0
#endif

namespace paint {
namespace {

// Low 32 bits of the lane-wise product, as unsigned 32-bit arithmetic wraps
// (SSE2 has only the 2-lane 32 x 32 -> 64 multiply).
inline __m128i mul32(__m128i a, __m128i b)
{
#if FP_DAB_LANES_WIDE
    return _mm_mullo_epi32(a, b);
#else
    __m128i even = _mm_mul_epu32(a, b);
    __m128i odd = _mm_mul_epu32(_mm_srli_epi64(a, 32), _mm_srli_epi64(b, 32));
    return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                              _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
#endif
}

// The product of lanes a and b that both hold values below 2^16 (the same
// low 32 bits mul32 gives). Without the 4-lane 32-bit multiply the two
// halves of the product come from the 16-bit multiplies: the high 16 bits of
// each lane are 0, so they add nothing.
inline __m128i mul16(__m128i a, __m128i b)
{
#if FP_DAB_LANES_WIDE
    return _mm_mullo_epi32(a, b);
#else
    return _mm_or_si128(_mm_mullo_epi16(a, b), _mm_slli_epi32(_mm_mulhi_epu16(a, b), 16));
#endif
}

// x * 257 for lanes below 2^24.
inline __m128i times257(__m128i x) { return _mm_add_epi32(_mm_slli_epi32(x, 8), x); }

// level(v) of dab_kernels.h.
inline __m128i level4(__m128i v) { return _mm_srli_epi32(_mm_add_epi32(times257(v), _mm_set1_epi32(127)), 16); }

inline __m128i select(__m128i mask, __m128i yes, __m128i no)
{
    return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}

// The four 16-bit values of four groups (a cell's alpha, blue, green, red or
// a colour entry's blue, green, red, alpha) as four vectors of 32-bit lanes,
// one lane per group.
struct quad {
    __m128i v[4];
};

inline quad transpose_in(__m128i p0, __m128i p1, __m128i p2, __m128i p3)
{
    const __m128i zero = _mm_setzero_si128();
    __m128i t0 = _mm_unpacklo_epi16(p0, p1);
    __m128i t1 = _mm_unpacklo_epi16(p2, p3);
    __m128i first = _mm_unpacklo_epi32(t0, t1);
    __m128i second = _mm_unpackhi_epi32(t0, t1);
    return {{_mm_unpacklo_epi16(first, zero), _mm_unpackhi_epi16(first, zero), _mm_unpacklo_epi16(second, zero),
             _mm_unpackhi_epi16(second, zero)}};
}

inline __m128i load4x16(const std::uint16_t* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); }

// The low 16 bits of each lane, packed (the scalar kernels' lo16).
inline __m128i pack_low16(__m128i lo, __m128i hi)
{
    return _mm_packs_epi32(_mm_srai_epi32(_mm_slli_epi32(lo, 16), 16), _mm_srai_epi32(_mm_slli_epi32(hi, 16), 16));
}

// The first eight bytes (alpha, blue, green, red) of four consecutive cells.
inline quad load_cells(const paper_cell* cell)
{
    return transpose_in(load4x16(&cell[0].a), load4x16(&cell[1].a), load4x16(&cell[2].a), load4x16(&cell[3].a));
}

// Writes four groups of four 16-bit values (the low 16 bits of each lane of
// q.v[0..3]) to p0..p3, value j of group i from lane i of q.v[j].
inline void store_groups(std::uint16_t* p0, std::uint16_t* p1, std::uint16_t* p2, std::uint16_t* p3, const quad& q)
{
    __m128i ab = pack_low16(q.v[0], q.v[1]);  // a0..a3 b0..b3
    __m128i gr = pack_low16(q.v[2], q.v[3]);  // g0..g3 r0..r3
    __m128i ag = _mm_unpacklo_epi16(ab, _mm_unpackhi_epi64(ab, ab));  // a0 b0 a1 b1 ...
    __m128i gr2 = _mm_unpacklo_epi16(gr, _mm_unpackhi_epi64(gr, gr)); // g0 r0 g1 r1 ...
    __m128i c01 = _mm_unpacklo_epi32(ag, gr2);
    __m128i c23 = _mm_unpackhi_epi32(ag, gr2);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p0), c01);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p1), _mm_unpackhi_epi64(c01, c01));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p2), c23);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p3), _mm_unpackhi_epi64(c23, c23));
}

inline void store_cells(paper_cell* cell, const quad& q)
{
    store_groups(&cell[0].a, &cell[1].a, &cell[2].a, &cell[3].a, q);
}

// The source colour of four cells (blue, green, red) in v[0..2]. Entries of
// step 4 are read eight bytes each; step 3 rows are read value by value so
// that the last entry's neighbour past the row is never touched.
inline quad load_colours(const std::uint16_t* s, int step)
{
    if (step == 0)
        return {{_mm_set1_epi32(s[0]), _mm_set1_epi32(s[1]), _mm_set1_epi32(s[2]), _mm_setzero_si128()}};
    if (step == 4)
        return transpose_in(load4x16(s), load4x16(s + 4), load4x16(s + 8), load4x16(s + 12));
    const std::uint16_t* p1 = s + step;
    const std::uint16_t* p2 = p1 + step;
    const std::uint16_t* p3 = p2 + step;
    return {{_mm_setr_epi32(s[0], p1[0], p2[0], p3[0]), _mm_setr_epi32(s[1], p1[1], p2[1], p3[1]),
             _mm_setr_epi32(s[2], p1[2], p2[2], p3[2]), _mm_setzero_si128()}};
}

inline __m128i load_coverage(const std::uint16_t* c)
{
    return _mm_unpacklo_epi16(load4x16(c), _mm_setzero_si128());
}

// floor(x / d) for unsigned 32-bit x and 511 <= d < 2^17, given r = 1 / d in
// double precision for the two lanes of each half. The product's error stays
// far below both the nudge and the distance 1 / d between a non-integer
// quotient and the next integer, so the floor is exact.
#if FP_DAB_LANES_WIDE
using reciprocal = __m256d;

inline reciprocal reciprocal_of(__m128i d) { return _mm256_div_pd(_mm256_set1_pd(1.0), _mm256_cvtepi32_pd(d)); }

inline __m128i divide(__m128i x, reciprocal r)
{
    // Flip the top bit to read the lane as signed, convert, add it back.
    __m256d value = _mm256_add_pd(_mm256_cvtepi32_pd(_mm_xor_si128(x, _mm_set1_epi32(INT32_MIN))),
                                  _mm256_set1_pd(2147483648.0));
    return _mm256_cvttpd_epi32(_mm256_add_pd(_mm256_mul_pd(value, r), _mm256_set1_pd(1.0 / (1 << 20))));
}
#else
struct reciprocal {
    __m128d lo;
    __m128d hi;
};

inline reciprocal reciprocal_of(__m128i d)
{
    const __m128d one = _mm_set1_pd(1.0);
    return {_mm_div_pd(one, _mm_cvtepi32_pd(d)), _mm_div_pd(one, _mm_cvtepi32_pd(_mm_unpackhi_epi64(d, d)))};
}

inline __m128d unsigned_to_double(__m128i x)
{
    // Flip the top bit to read the lane as signed, convert, add it back.
    return _mm_add_pd(_mm_cvtepi32_pd(_mm_xor_si128(x, _mm_set1_epi32(INT32_MIN))), _mm_set1_pd(2147483648.0));
}

inline __m128i divide(__m128i x, const reciprocal& r)
{
    const __m128d nudge = _mm_set1_pd(1.0 / (1 << 20));
    __m128d lo = _mm_add_pd(_mm_mul_pd(unsigned_to_double(x), r.lo), nudge);
    __m128d hi = _mm_add_pd(_mm_mul_pd(unsigned_to_double(_mm_unpackhi_epi64(x, x)), r.hi), nudge);
    return _mm_unpacklo_epi64(_mm_cvttpd_epi32(lo), _mm_cvttpd_epi32(hi));
}

#endif

// floor(x / n) for unsigned 32-bit x and 256 <= n < 2^17 where the quotient
// is known to stay below 2^17 (the over weights of the normal kernels), given
// twice_r = 2 / n in single precision. x / 2 converts exactly enough, and the
// three single-precision roundings move the estimate by less than 0.03 at
// such quotients; lowered by 1/16 it truncates to the quotient or one below,
// and one multiply tells which. Lanes outside these bounds get a value to be
// discarded.
inline __m128 twice_reciprocal_of(__m128i n) { return _mm_div_ps(_mm_set1_ps(2.0f), _mm_cvtepi32_ps(n)); }

inline __m128i divide_small(__m128i x, __m128 twice_r, __m128i n)
{
    __m128 estimate = _mm_mul_ps(_mm_cvtepi32_ps(_mm_srli_epi32(x, 1)), twice_r);
    __m128i q = _mm_cvttps_epi32(_mm_sub_ps(estimate, _mm_set1_ps(0.0625f)));
    // The remainder lies within 0 .. 2n - 1, so the signed compare holds.
    __m128i rest = _mm_sub_epi32(x, mul32(q, n));
    return _mm_sub_epi32(q, _mm_cmpgt_epi32(rest, _mm_sub_epi32(n, _mm_set1_epi32(1))));
}

// The same span moved on by done cells, for the scalar tail.
dab_span_context rest_of(const dab_span_context& span, int done)
{
    dab_span_context rest = span;
    rest.coverage += done;
    rest.cells += done;
    if (rest.color)
        rest.color += static_cast<std::ptrdiff_t>(done) * span.color_step;
    rest.count -= done;
    return rest;
}

// erased_alpha of dab_kernels.cpp: coverage c removes its share of what is
// left of alpha a; below 256 it is cleared. The sum stays below 2^32.
inline __m128i erased_alpha4(__m128i a, __m128i c)
{
    __m128i t = _mm_sub_epi32(_mm_set1_epi32(65535), a);
    __m128i kept = _mm_srli_epi32(_mm_sub_epi32(_mm_slli_epi32(_mm_add_epi32(t, c), 16), mul32(t, c)), 16);
    __m128i result = _mm_sub_epi32(_mm_set1_epi32(65535), kept);
    return _mm_andnot_si128(_mm_cmplt_epi32(result, _mm_set1_epi32(256)), result);
}

// Runs body(cell, coverage, colour) over each group of four cells and the
// scalar kernel over the rest.
template <class Body>
void groups_of_four(dab_span_context& span, Body body, void (*scalar)(dab_span_context&))
{
    const int whole = span.count & ~3;
    paper_cell* cell = span.cells;
    const std::uint16_t* s = span.color;
    const std::ptrdiff_t advance = 4 * static_cast<std::ptrdiff_t>(span.color_step);
    for (int i = 0; i < whole; i += 4, cell += 4, s += advance)
        body(cell, load_coverage(span.coverage + i), s);
    if (whole < span.count) {
        dab_span_context rest = rest_of(span, whole);
        scalar(rest);
    }
}

void erase_lanes(dab_span_context& span)
{
    groups_of_four(
        span,
        [](paper_cell* cell, __m128i c, const std::uint16_t*) {
            __m128i covered = _mm_xor_si128(_mm_cmpeq_epi32(c, _mm_setzero_si128()), _mm_set1_epi32(-1));
            if (_mm_movemask_epi8(covered) == 0)
                return;
            quad px = load_cells(cell);
            px.v[0] = select(covered, erased_alpha4(px.v[0], c), px.v[0]);
            store_cells(cell, px);
        },
        dab_erase_scalar);
}

void alpha_add_lanes(dab_span_context& span)
{
    const int step = span.color_step;
    groups_of_four(
        span,
        [step](paper_cell* cell, __m128i c, const std::uint16_t* s) {
            __m128i drawn = _mm_xor_si128(_mm_cmpeq_epi32(level4(c), _mm_setzero_si128()), _mm_set1_epi32(-1));
            if (_mm_movemask_epi8(drawn) == 0)
                return;
            quad px = load_cells(cell);
            quad src = load_colours(s, step);
            __m128i sum = _mm_add_epi32(px.v[0], c);
            __m128i top = _mm_set1_epi32(65535);
            __m128i alpha = select(_mm_cmpgt_epi32(sum, top), top, sum);
            px.v[0] = select(drawn, alpha, px.v[0]);
            for (int ch = 0; ch < 3; ++ch)
                px.v[ch + 1] = select(drawn, src.v[ch], px.v[ch + 1]);
            store_cells(cell, px);
        },
        dab_alpha_add_scalar);
}

void pressure_erase_lanes(dab_span_context& span, int e, int s)
{
    const int strength = std::clamp(s, 0, 256);
    const int amount = std::clamp(e, 0, 4096);
    const int whole = span.count & ~3;
    const __m128i per_coverage = _mm_set1_epi32(8 * amount);
    const __m128i keep = _mm_set1_epi32(256 - strength);
    const __m128i take = _mm_set1_epi32(strength);
    const __m128i top = _mm_set1_epi32(65535);
    paper_cell* cell = span.cells;
    for (int i = 0; i < whole; i += 4, cell += 4) {
        // coverage x 8 x amount stays below 2^31.
        __m128i x = _mm_srli_epi32(mul32(load_coverage(span.coverage + i), per_coverage), 12);
        x = select(_mm_cmpgt_epi32(x, top), top, x);
        __m128i erasing = _mm_xor_si128(_mm_cmpeq_epi32(x, _mm_setzero_si128()), _mm_set1_epi32(-1));
        if (_mm_movemask_epi8(erasing) == 0)
            continue;
        quad px = load_cells(cell);
        __m128i a = px.v[0];
        __m128i mixed = _mm_srli_epi32(_mm_add_epi32(mul32(a, keep), mul32(erased_alpha4(a, x), take)), 8);
        px.v[0] = select(erasing, mixed, a);
        store_cells(cell, px);
    }
    if (whole < span.count) {
        dab_span_context rest = rest_of(span, whole);
        dab_pressure_erase_scalar(rest, e, s);
    }
}

// dab_alpha_average four cells at a time, for the records brushes make
// (factor 0 to 256, an average that is an alpha): then every product is
// below 2^24, the mix is never negative, the division by 256 is a shift and
// the clamp changes nothing. Records with a factor up to 1024 (which pulls
// past the average) or an average up to 2^20 - 1 take the wide form: every
// product and their sum stay within 32 signed bits, the sum is shifted
// toward minus infinity where the scalar kernel divides toward zero (which
// differs only on a negative sum, clamped to 0 by both) and clamped. Other
// records go through the scalar kernel, as do the last cells of a row
// (adding their count and sum on their own to the record's, which only
// ever grow, saturates the same).
bool average_in_narrow_lanes(const c_running_average& record)
{
    return record.q >= 0 && record.q <= 256 && record.average >= 0 && record.average <= 65535;
}

bool average_in_wide_lanes(const c_running_average& record)
{
    return record.q >= 0 && record.q <= 1024 && record.average >= 0 && record.average < (1 << 20);
}

// The alphas a pulled toward the average by coverage c, narrow or wide.
inline __m128i pull_toward_average(__m128i a, __m128i c, __m128i factor, __m128i average, bool wide)
{
    const __m128i full = _mm_set1_epi32(256);
    const __m128i k = _mm_srli_epi32(mul16(c, factor), 16);
    if (!wide)
        return _mm_srli_epi32(_mm_add_epi32(mul16(a, _mm_sub_epi32(full, k)), mul16(average, k)), 8);
    const __m128i mixed = _mm_srai_epi32(_mm_add_epi32(mul32(a, _mm_sub_epi32(full, k)), mul32(average, k)), 8);
    const __m128i top = _mm_set1_epi32(65535);
    const __m128i above_zero = _mm_andnot_si128(_mm_cmplt_epi32(mixed, _mm_setzero_si128()), mixed);
    return select(_mm_cmpgt_epi32(above_zero, top), top, above_zero);
}

void alpha_average_lanes(dab_span_context& span, c_running_average& record)
{
    const bool wide = !average_in_narrow_lanes(record);
    if (wide && !average_in_wide_lanes(record)) {
        dab_alpha_average_scalar(span, record);
        return;
    }
    const int whole = span.count & ~3;
    const __m128i factor = _mm_set1_epi32(record.q), average = _mm_set1_epi32(record.average);
    // Each lane adds at most 65535 per four cells: a row of fewer than
    // 2^17 cells cannot wrap it.
    __m128i sum = _mm_setzero_si128();
    paper_cell* cell = span.cells;
    for (int i = 0; i < whole; i += 4, cell += 4) {
        quad px = load_cells(cell);
        const __m128i a = px.v[0];
        sum = _mm_add_epi32(sum, a);
        px.v[0] = pull_toward_average(a, load_coverage(span.coverage + i), factor, average, wide);
        store_cells(cell, px);
    }
    if (whole > 0) {
        alignas(16) std::uint32_t lanes[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes), sum);
        add_saturating(record.count, whole);
        add_saturating(record.sum, static_cast<long long>(lanes[0]) + lanes[1] + lanes[2] + lanes[3]);
    }
    if (whole < span.count) {
        dab_span_context rest = rest_of(span, whole);
        dab_alpha_average_scalar(rest, record);
    }
}

// pressure_erase_lanes and then alpha_average_lanes in one pass: each group
// of four cells is read and stored once, erased and then pulled toward the
// average. Records the lanes do not take, and a row's last cells, go through
// the scalar kernels in turn.
// The alphas of four cells in a row, one a lane: the cells' 48 bytes as
// three registers, of which doublewords 0, 3, 6 and 9 (alpha and blue) are
// picked by two shuffles. Loaded and stored with all four channels, the
// cells of a kernel that changes the alpha alone went through a transpose
// both ways.
inline __m128i load_alphas(const paper_cell* cell)
{
    static_assert(sizeof(paper_cell) == 12, "a cell is three doublewords, its alpha the first one's low word");
    const auto* at = reinterpret_cast<const float*>(cell);
    const __m128 v0 = _mm_loadu_ps(at), v1 = _mm_loadu_ps(at + 4), v2 = _mm_loadu_ps(at + 8);
    // [d6 d4 d9 d8], then [d0 d3 d6 d9].
    const __m128 later = _mm_shuffle_ps(v1, v2, _MM_SHUFFLE(0, 1, 0, 2));
    const __m128 alpha_blue = _mm_shuffle_ps(v0, later, _MM_SHUFFLE(2, 0, 3, 0));
    return _mm_and_si128(_mm_castps_si128(alpha_blue), _mm_set1_epi32(0xFFFF));
}

// The low words of a's lanes as the four cells' alphas.
inline void store_alphas(paper_cell* cell, __m128i a)
{
    cell[0].a = static_cast<std::uint16_t>(_mm_extract_epi16(a, 0));
    cell[1].a = static_cast<std::uint16_t>(_mm_extract_epi16(a, 2));
    cell[2].a = static_cast<std::uint16_t>(_mm_extract_epi16(a, 4));
    cell[3].a = static_cast<std::uint16_t>(_mm_extract_epi16(a, 6));
}

void erase_then_average_lanes(dab_span_context& span, int e, int s, c_running_average& record)
{
    const bool wide = !average_in_narrow_lanes(record);
    if (wide && !average_in_wide_lanes(record)) {
        pressure_erase_lanes(span, e, s);
        dab_alpha_average_scalar(span, record);
        return;
    }
    const int strength = std::clamp(s, 0, 256);
    const int amount = std::clamp(e, 0, 4096);
    const int whole = span.count & ~3;
    const __m128i per_coverage = _mm_set1_epi32(8 * amount);
    const __m128i keep = _mm_set1_epi32(256 - strength);
    const __m128i take = _mm_set1_epi32(strength);
    const __m128i top = _mm_set1_epi32(65535);
    const __m128i factor = _mm_set1_epi32(record.q), average = _mm_set1_epi32(record.average);
    __m128i sum = _mm_setzero_si128();
    paper_cell* cell = span.cells;
    for (int i = 0; i < whole; i += 4, cell += 4) {
        const __m128i c = load_coverage(span.coverage + i);
        __m128i x = _mm_srli_epi32(mul32(c, per_coverage), 12);
        x = select(_mm_cmpgt_epi32(x, top), top, x);
        const __m128i erasing = _mm_xor_si128(_mm_cmpeq_epi32(x, _mm_setzero_si128()), _mm_set1_epi32(-1));
        __m128i a = load_alphas(cell);
        if (_mm_movemask_epi8(erasing) != 0) {
            const __m128i mixed = _mm_srli_epi32(_mm_add_epi32(mul32(a, keep), mul32(erased_alpha4(a, x), take)), 8);
            a = select(erasing, mixed, a);
        }
        sum = _mm_add_epi32(sum, a);
        store_alphas(cell, pull_toward_average(a, c, factor, average, wide));
    }
    if (whole > 0) {
        alignas(16) std::uint32_t lanes[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes), sum);
        add_saturating(record.count, whole);
        add_saturating(record.sum, static_cast<long long>(lanes[0]) + lanes[1] + lanes[2] + lanes[3]);
    }
    if (whole < span.count) {
        dab_span_context rest = rest_of(span, whole);
        dab_pressure_erase_scalar(rest, e, s);
        dab_alpha_average_scalar(rest, record);
    }
}

// dab_normal over four cells with coverage c and the source colours at s;
// false when no lane is drawn, and the cells are left as they are. Levels
// run from 0 to 256, so a c, k s and m k have factors below 2^16 and take
// the 16-bit multiplies; xw wraps where m is 256 and keeps mul32.
inline bool normal_four(paper_cell* cell, __m128i c, const std::uint16_t* s, int step)
{
    const __m128i zero = _mm_setzero_si128();
    __m128i k = level4(c);
    __m128i drawn = _mm_xor_si128(_mm_cmpeq_epi32(k, zero), _mm_set1_epi32(-1));
    if (_mm_movemask_epi8(drawn) == 0)
        return false;
    quad px = load_cells(cell);
    quad src = load_colours(s, step);
    __m128i a = px.v[0];
    __m128i m = level4(a);
    // t = a 65536 + c 65536 - a c, wrapping; the new alpha is t >> 16.
    __m128i t = _mm_sub_epi32(_mm_slli_epi32(_mm_add_epi32(a, c), 16), mul16(a, c));
    __m128i alpha = _mm_srli_epi32(t, 16);
    __m128i empty = _mm_cmpeq_epi32(m, zero);
    __m128i blended = _mm_andnot_si128(_mm_or_si128(empty, _mm_cmpeq_epi32(alpha, zero)), drawn);
    // w and n of the over weights; n stays within 511 .. 65280 for
    // non-zero levels and the quotient below 65535 + 65534 / n, so lanes
    // that take another branch get n = 511 to keep the division quiet.
    // Both levels are below 2^15: one 16-bit multiply-add gives m k.
    __m128i w = _mm_srli_epi32(_mm_add_epi32(times257(_mm_madd_epi16(m, k)), _mm_set1_epi32(128)), 8);
    __m128i n = _mm_sub_epi32(_mm_slli_epi32(_mm_add_epi32(m, k), 8), w);
    n = select(blended, n, _mm_set1_epi32(511));
    __m128 r = twice_reciprocal_of(n);
    __m128i xw = _mm_sub_epi32(_mm_slli_epi32(m, 8), w);
    quad out;
    out.v[0] = select(drawn, alpha, a);
    for (int ch = 0; ch < 3; ++ch) {
        __m128i x = px.v[ch + 1];
        // (k 256) s, wrapping, as (k s) 256.
        __m128i ks = _mm_slli_epi32(mul16(k, src.v[ch]), 8);
        __m128i sum = _mm_add_epi32(_mm_add_epi32(ks, mul32(x, xw)), _mm_set1_epi32(65534));
        __m128i q = divide_small(sum, r, n);
        out.v[ch + 1] = select(blended, q, select(_mm_and_si128(drawn, empty), src.v[ch], x));
    }
    store_cells(cell, out);
    return true;
}

// dab_normal four cells at a time. The last one to three cells are copied
// out to a group's worth with the other lanes uncovered, drawn there and
// copied back: the scalar kernel's three divisions a cell cost more than a
// group.
void normal_lanes(dab_span_context& span)
{
    const int whole = span.count & ~3;
    const int step = span.color_step;
    paper_cell* cell = span.cells;
    const std::uint16_t* s = span.color;
    for (int i = 0; i < whole; i += 4, cell += 4, s += 4 * step)
        normal_four(cell, load_coverage(span.coverage + i), s, step);
    const int rest = span.count - whole;
    if (rest == 0)
        return;
    paper_cell cells[4];
    std::uint16_t coverage[4] = {};
    std::uint16_t colours[16] = {};
    std::copy_n(cell, rest, cells);
    std::copy_n(span.coverage + whole, rest, coverage);
    // Rows of one colour keep theirs; the others have their entries copied
    // so that the group reads none past the row.
    if (s && step != 0) {
        std::copy_n(s, rest * step, colours);
        s = colours;
    }
    if (normal_four(cells, load_coverage(coverage), s, step))
        std::copy_n(cells, rest, cell);
}

// ---- The separable blends and the wet kernels -------------------------------

// The highest cell alpha the separable and wet formulas are made for (see
// full_alpha in dab_kernels.cpp).
inline __m128i full4() { return _mm_set1_epi32(65280); }

// div65280 of dab_kernels.h, wrapping as its 32-bit scalar form does.
inline __m128i div65280_4(__m128i x)
{
    return _mm_srli_epi32(_mm_add_epi32(times257(_mm_srli_epi32(x, 8)), _mm_set1_epi32(255)), 16);
}

inline __m128i not_zero(__m128i v)
{
    return _mm_xor_si128(_mm_cmpeq_epi32(v, _mm_setzero_si128()), _mm_set1_epi32(-1));
}

// The blend functions B(s, d) of dab_kernels.cpp, four lanes at a time. The
// sources and cell values are 16-bit, so signed comparisons are exact;
// products wrap as the scalar ones do.
struct lanes_multiply {
    static __m128i blend(__m128i s, __m128i d)
    {
        // (s >> 8) (d >> 8) is at most 255 x 255: one 16-bit multiply-add.
        __m128i product = _mm_madd_epi16(_mm_srli_epi32(s, 8), _mm_srli_epi32(d, 8));
        return _mm_slli_epi32(_mm_srli_epi32(_mm_add_epi32(times257(product), _mm_set1_epi32(255)), 16), 8);
    }
};
struct lanes_screen {
    static __m128i blend(__m128i s, __m128i d)
    {
        return _mm_sub_epi32(full4(), div65280_4(mul32(_mm_sub_epi32(full4(), s), _mm_sub_epi32(full4(), d))));
    }
};
struct lanes_linear_burn {
    static __m128i blend(__m128i s, __m128i d)
    {
        __m128i sum = _mm_add_epi32(s, d);
        return _mm_and_si128(_mm_cmpgt_epi32(sum, full4()), _mm_sub_epi32(sum, full4()));
    }
};
struct lanes_add {
    static __m128i blend(__m128i s, __m128i d)
    {
        __m128i sum = _mm_add_epi32(s, d);
        return select(_mm_cmpgt_epi32(sum, full4()), full4(), sum);
    }
};
inline __m128i overlay4(__m128i chooser, __m128i s, __m128i d)
{
    __m128i low = _mm_slli_epi32(div65280_4(mul32(d, s)), 1);
    __m128i high = _mm_sub_epi32(
        full4(), _mm_slli_epi32(div65280_4(mul32(_mm_sub_epi32(full4(), d), _mm_sub_epi32(full4(), s))), 1));
    return select(_mm_cmplt_epi32(chooser, _mm_set1_epi32(32640)), low, high);
}
struct lanes_overlay {
    static __m128i blend(__m128i s, __m128i d) { return overlay4(d, s, d); }
};
struct lanes_hard_light {
    static __m128i blend(__m128i s, __m128i d) { return overlay4(s, s, d); }
};
struct lanes_linear_light {
    static __m128i blend(__m128i s, __m128i d)
    {
        __m128i t = _mm_add_epi32(d, _mm_slli_epi32(s, 1));
        __m128i raised = _mm_sub_epi32(t, full4());
        __m128i dark = _mm_andnot_si128(_mm_cmplt_epi32(t, full4()), raised);
        __m128i light = select(_mm_cmplt_epi32(t, _mm_set1_epi32(130560)), raised, full4());
        return select(_mm_cmplt_epi32(s, _mm_set1_epi32(32640)), dark, light);
    }
};
struct lanes_pin_light {
    static __m128i blend(__m128i s, __m128i d)
    {
        __m128i twice = _mm_slli_epi32(s, 1);
        __m128i dark = select(_mm_cmplt_epi32(twice, d), twice, d);
        __m128i light = select(_mm_cmpgt_epi32(_mm_add_epi32(d, full4()), twice), d, _mm_sub_epi32(twice, full4()));
        return select(_mm_cmplt_epi32(s, _mm_set1_epi32(32640)), dark, light);
    }
};
struct lanes_darken {
    static __m128i blend(__m128i s, __m128i d) { return select(_mm_cmplt_epi32(s, d), s, d); }
};
struct lanes_lighten {
    static __m128i blend(__m128i s, __m128i d) { return select(_mm_cmpgt_epi32(s, d), s, d); }
};
struct lanes_difference {
    static __m128i blend(__m128i s, __m128i d)
    {
        return select(_mm_cmpgt_epi32(d, s), _mm_sub_epi32(d, s), _mm_sub_epi32(s, d));
    }
};

// b a + s (65280 - a) + 65280, wrapping, as s 65280 + (b - s) a + 65280:
// the same value modulo 2^32 with one 32-bit multiply instead of two (on
// SSE2 mul32 takes six instructions; the loops over channels below are
// unrolled by force for the same reason as on the AVX-512 path, and the
// wet screen kernel went from 33-37 to 41-45 megapixels per second in
// bench_dab_kernels).
inline __m128i blend_weighted4(__m128i b, __m128i s, __m128i a)
{
    __m128i s_full = _mm_sub_epi32(_mm_slli_epi32(s, 16), _mm_slli_epi32(s, 8));
    return _mm_add_epi32(_mm_add_epi32(s_full, mul32(_mm_sub_epi32(b, s), a)), full4());
}

// (p w + x (256 - w)) >> 8, wrapping, as (x 256 + (p - x) w) >> 8: the same
// sum modulo 2^32 with one multiply.
inline __m128i mix256_4(__m128i p, __m128i x, __m128i w)
{
    return _mm_srli_epi32(_mm_add_epi32(_mm_slli_epi32(x, 8), mul32(_mm_sub_epi32(p, x), w)), 8);
}

// What the separable kernels work out for four cells: the capped alpha a,
// the new alpha n and the blended colour (blue, green, red) of the lanes
// with a > 0 (other lanes hold values to be discarded).
struct separable_result {
    __m128i a;
    __m128i n;
    __m128i colour[3];
};

// The separable kernels' step 3 (separable_colour in dab_kernels.cpp). The
// divisor c + a - a c / 65280 lies within 2 .. 2^17 wherever c and a are
// non-zero; elsewhere it is set to 1 and the lane's quotient is not used.
template <class B>
separable_result separable4(const quad& px, __m128i c, const quad& src)
{
    separable_result out;
    __m128i a = select(_mm_cmpgt_epi32(px.v[0], full4()), full4(), px.v[0]);
    __m128i ac = mul32(a, c);
    // a 65280 + c 65280 - a c, wrapping.
    __m128i ca = _mm_add_epi32(a, c);
    out.a = a;
    out.n = div65280_4(_mm_sub_epi32(_mm_sub_epi32(_mm_slli_epi32(ca, 16), _mm_slli_epi32(ca, 8)), ac));
    __m128i q = div65280_4(ac);
    __m128i live = _mm_and_si128(not_zero(a), not_zero(c));
    reciprocal r = reciprocal_of(select(live, _mm_sub_epi32(ca, q), _mm_set1_epi32(1)));
    __m128i kept = _mm_sub_epi32(a, q);
#pragma GCC unroll 3
    for (int ch = 0; ch < 3; ++ch) {
        __m128i s = src.v[ch];
        __m128i d = px.v[ch + 1];
        __m128i y = div65280_4(blend_weighted4(B::blend(s, d), s, a));
        // c y - q d + a d, wrapping.
        out.colour[ch] = divide(_mm_add_epi32(mul32(c, y), mul32(kept, d)), r);
    }
    return out;
}

// A separable kernel four cells at a time; scalar is its reference for the
// last cells.
template <class B>
void separable_lanes(dab_span_context& span, void (*scalar)(dab_span_context&))
{
    const int step = span.color_step;
    groups_of_four(
        span,
        [step](paper_cell* cell, __m128i c, const std::uint16_t* s) {
            __m128i covered = not_zero(c);
            if (_mm_movemask_epi8(covered) == 0)
                return;
            quad px = load_cells(cell);
            quad src = load_colours(s, step);
            separable_result res = separable4<B>(px, c, src);
            __m128i empty = _mm_cmpeq_epi32(res.a, _mm_setzero_si128());
            __m128i blended = _mm_andnot_si128(_mm_or_si128(empty, _mm_cmpeq_epi32(res.n, _mm_setzero_si128())), covered);
            __m128i copied = _mm_and_si128(covered, empty);
#pragma GCC unroll 3
            for (int ch = 0; ch < 3; ++ch)
                px.v[ch + 1] = select(blended, res.colour[ch], select(copied, src.v[ch], px.v[ch + 1]));
            px.v[0] = select(covered, res.n, px.v[0]);
            store_cells(cell, px);
        },
        scalar);
}

// The wet kernels' deposit and exchange (wet_deposit_exchange in
// dab_kernels.cpp) for four cells with colour entries of step 4: paint p
// and new alpha n laid at the supplement e, then traded with the entries at
// the mix u. Lanes outside drawn keep their cell and entry.
inline void wet_exchange4(paper_cell* cell, const quad& px, __m128i a, __m128i c, const __m128i* p, __m128i n,
                          __m128i u, __m128i e, std::uint16_t* s, const quad& entry, __m128i drawn)
{
    __m128i x[4];
#pragma GCC unroll 3
    for (int j = 0; j < 3; ++j)
        x[j] = mix256_4(p[j], px.v[j + 1], e);
    x[3] = mix256_4(n, a, e);
    // u c stays below 2^25.
    __m128i v = _mm_srli_epi32(mul32(u, c), 16);
    quad cells_out;
    quad entries_out;
#pragma GCC unroll 4
    for (int j = 0; j < 4; ++j) {
        __m128i old_s = entry.v[j];
        // The cell takes old_s v + x (256 - v), the entry old_s (256 - v) +
        // x v: both from the one product (old_s - x) v, wrapping.
        __m128i t = mul32(_mm_sub_epi32(old_s, x[j]), v);
        __m128i new_x = _mm_srli_epi32(_mm_add_epi32(_mm_slli_epi32(x[j], 8), t), 8);
        __m128i new_s = _mm_srli_epi32(_mm_sub_epi32(_mm_slli_epi32(old_s, 8), t), 8);
        entries_out.v[j] = select(drawn, new_s, old_s);
        // Cells hold alpha first, entries blue first.
        cells_out.v[(j + 1) & 3] = select(drawn, new_x, px.v[(j + 1) & 3]);
    }
    store_cells(cell, cells_out);
    store_groups(s, s + 4, s + 8, s + 12, entries_out);
}

// Brush parameters 4 (mix) and 5 (supplement) limited to 0..256, as the
// scalar kernels read them.
inline __m128i limited_param4(const c_brush& brush, int id)
{
    return _mm_set1_epi32(static_cast<int>(std::min<std::uint32_t>(brush.uparam(id), 256)));
}

// A wet separable kernel four cells at a time. Rows with one shared colour
// entry (step 0) trade with it cell after cell and gradient rows (step 3)
// have no entry alpha: both go through the scalar reference, as do rows
// without a brush.
template <class B>
void wet_separable_lanes(dab_span_context& span, void (*scalar)(dab_span_context&))
{
    if (!span.brush || span.color_step != 4) {
        scalar(span);
        return;
    }
    const __m128i u = limited_param4(*span.brush, bp_mix);
    const __m128i e = limited_param4(*span.brush, bp_supplement);
    const int whole = span.count & ~3;
    paper_cell* cell = span.cells;
    std::uint16_t* s = span.color;
    for (int i = 0; i < whole; i += 4, cell += 4, s += 16) {
        __m128i c = load_coverage(span.coverage + i);
        __m128i drawn = not_zero(c);
        if (_mm_movemask_epi8(drawn) == 0)
            continue;
        quad px = load_cells(cell);
        quad entry = load_colours(s, 4);
        separable_result res = separable4<B>(px, c, entry);
        __m128i empty = _mm_cmpeq_epi32(res.a, _mm_setzero_si128());
        __m128i p[3];
#pragma GCC unroll 3
        for (int ch = 0; ch < 3; ++ch)
            p[ch] = select(empty, entry.v[ch], res.colour[ch]);
        wet_exchange4(cell, px, res.a, c, p, res.n, u, e, s, entry, drawn);
    }
    if (whole < span.count) {
        dab_span_context rest = rest_of(span, whole);
        scalar(rest);
    }
}

// dab_wet_normal four cells at a time, under the same conditions as the wet
// separable kernels.
inline void wet_normal_lanes(dab_span_context& span, void (*scalar)(dab_span_context&))
{
    if (!span.brush || span.color_step != 4) {
        scalar(span);
        return;
    }
    const __m128i u = limited_param4(*span.brush, bp_mix);
    const __m128i e = limited_param4(*span.brush, bp_supplement);
    const __m128i zero = _mm_setzero_si128();
    const __m128i paint[3] = {_mm_set1_epi32(span.paint_color.b), _mm_set1_epi32(span.paint_color.g),
                              _mm_set1_epi32(span.paint_color.r)};
    const int whole = span.count & ~3;
    paper_cell* cell = span.cells;
    std::uint16_t* s = span.color;
    for (int i = 0; i < whole; i += 4, cell += 4, s += 16) {
        __m128i c = load_coverage(span.coverage + i);
        __m128i k = level4(c);
        __m128i drawn = not_zero(k);
        if (_mm_movemask_epi8(drawn) == 0)
            continue;
        quad px = load_cells(cell);
        quad entry = load_colours(s, 4);
        __m128i a = select(_mm_cmpgt_epi32(px.v[0], full4()), full4(), px.v[0]);
        __m128i m = level4(a);
        // over_alpha: (a 65536 + c 65536 - a c) >> 16, wrapping.
        __m128i n = _mm_srli_epi32(_mm_sub_epi32(_mm_slli_epi32(_mm_add_epi32(a, c), 16), mul32(a, c)), 16);
        __m128i blended = _mm_andnot_si128(_mm_or_si128(_mm_cmpeq_epi32(m, zero), _mm_cmpeq_epi32(n, zero)), drawn);
        __m128i w = _mm_srli_epi32(_mm_add_epi32(times257(mul32(m, k)), _mm_set1_epi32(128)), 8);
        __m128i divisor = select(blended, _mm_sub_epi32(_mm_slli_epi32(_mm_add_epi32(m, k), 8), w), _mm_set1_epi32(1));
        reciprocal r = reciprocal_of(divisor);
        __m128i ks = _mm_slli_epi32(k, 8);
        __m128i xw = _mm_sub_epi32(_mm_slli_epi32(m, 8), w);
        __m128i p[3];
        for (int ch = 0; ch < 3; ++ch) {
            __m128i sum = _mm_add_epi32(_mm_add_epi32(mul32(ks, paint[ch]), mul32(px.v[ch + 1], xw)),
                                        _mm_set1_epi32(65534));
            p[ch] = select(blended, divide(sum, r), paint[ch]);
        }
        wet_exchange4(cell, px, a, c, p, n, u, e, s, entry, drawn);
    }
    if (whole < span.count) {
        dab_span_context rest = rest_of(span, whole);
        scalar(rest);
    }
}

// The lane paths of the separable blends and the wet kernels by identity;
// null for the others. Each path hands the cells it leaves to the scalar
// reference of the same identity.
template <dab_kernel_id Id, class B>
void separable_entry(dab_span_context& span)
{
    separable_lanes<B>(span, dab_kernel_on_path(Id, dab_path::scalar));
}

template <dab_kernel_id Id, class B>
void wet_separable_entry(dab_span_context& span)
{
    wet_separable_lanes<B>(span, dab_kernel_on_path(Id, dab_path::scalar));
}

inline void wet_normal_entry(dab_span_context& span)
{
    wet_normal_lanes(span, dab_kernel_on_path(dab_kernel_id::dab_wet_normal, dab_path::scalar));
}

dab_kernel blend_lanes_kernel(dab_kernel_id id)
{
    using k = dab_kernel_id;
    switch (id) {
    case k::dab_multiply: return separable_entry<k::dab_multiply, lanes_multiply>;
    case k::dab_screen: return separable_entry<k::dab_screen, lanes_screen>;
    case k::dab_linear_burn: return separable_entry<k::dab_linear_burn, lanes_linear_burn>;
    case k::dab_darken: return separable_entry<k::dab_darken, lanes_darken>;
    case k::dab_lighten: return separable_entry<k::dab_lighten, lanes_lighten>;
    case k::dab_difference: return separable_entry<k::dab_difference, lanes_difference>;
    case k::dab_linear_light: return separable_entry<k::dab_linear_light, lanes_linear_light>;
    case k::dab_add: return separable_entry<k::dab_add, lanes_add>;
    case k::dab_overlay: return separable_entry<k::dab_overlay, lanes_overlay>;
    case k::dab_hard_light: return separable_entry<k::dab_hard_light, lanes_hard_light>;
    case k::dab_pin_light: return separable_entry<k::dab_pin_light, lanes_pin_light>;
    case k::dab_wet_normal: return wet_normal_entry;
    case k::dab_wet_multiply: return wet_separable_entry<k::dab_wet_multiply, lanes_multiply>;
    case k::dab_wet_screen: return wet_separable_entry<k::dab_wet_screen, lanes_screen>;
    default: return nullptr;
    }
}

}  // namespace
}  // namespace paint
