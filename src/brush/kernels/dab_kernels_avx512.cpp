// The AVX-512 paths of the normal dab kernel, the separable blends and the
// wet separable kernels (foundation and byte/word instructions only):
// sixteen cells a lane each, the same values as the scalar, SSE2 and AVX2
// paths. Masked loads and stores take a row's last
// group, so a short row or a row's end costs one group and nothing is copied
// out and back.
//
// Sixteen 12-byte cells are 48 doublewords, read as three vectors. A cell's
// alpha and blue are its first doubleword, green and red its second, and
// the third (the flag and reference bytes) is left as it is, apart from the
// reference byte a tagging stroke writes.
#include <immintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "brush/brush.h"
#include "brush/kernels/border_rings.h"
#include "brush/kernels/dab_kernels.h"
#include "brush/kernels/stroke_tags.h"
#include "platform/core/cpu_target.h"

FP_TARGET_BEGIN_AVX512

namespace paint {

namespace {

// The doublewords of cells 0..count-1 (count at most 16) in each of the
// three vectors of a group.
struct group_masks {
    __mmask16 raw[3];
    __mmask32 coverage;
};

inline group_masks masks_of(int count)
{
    auto first = [](int n) -> __mmask16 {
        return n >= 16 ? __mmask16(0xFFFF) : n <= 0 ? __mmask16(0) : __mmask16((1u << n) - 1);
    };
    const int dwords = 3 * count;
    return {{first(dwords), first(dwords - 16), first(dwords - 32)}, __mmask32((1u << count) - 1)};
}

// Lane l of vector v holds doubleword 16 v + l of the group, that is the
// doubleword (16 v + l) % 3 of cell (16 v + l) / 3.
constexpr __mmask16 third_lanes[3] = {0x4924, 0x2492, 0x9249};

struct cells16 {
    __m512i raw[3];
    __m512i a, b, g, r;
};

// The group's cells, their first two doublewords sorted into alpha, blue,
// green and red lanes.
inline cells16 load_cells16(const paper_cell* cell, const group_masks& live)
{
    const auto* p = reinterpret_cast<const int*>(cell);
    cells16 v;
#pragma GCC unroll 3
    for (int i = 0; i < 3; ++i)
        v.raw[i] = _mm512_maskz_loadu_epi32(live.raw[i], p + 16 * i);
    // Doubleword 3j (alpha, blue) and 3j + 1 (green, red) of cell j: cells
    // 0..10 come from the first two vectors, 11..15 from the third.
    const __m512i first_ab = _mm512_setr_epi32(0, 3, 6, 9, 12, 15, 18, 21, 24, 27, 30, 0, 0, 0, 0, 0);
    const __m512i third_ab = _mm512_setr_epi32(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 17, 20, 23, 26, 29);
    const __m512i one = _mm512_set1_epi32(1);
    constexpr __mmask16 from_third = 0xF800;
    __m512i ab = _mm512_permutex2var_epi32(v.raw[0], first_ab, v.raw[1]);
    ab = _mm512_mask_permutex2var_epi32(ab, from_third, third_ab, v.raw[2]);
    __m512i gr = _mm512_permutex2var_epi32(v.raw[0], _mm512_add_epi32(first_ab, one), v.raw[1]);
    gr = _mm512_mask_permutex2var_epi32(gr, from_third, _mm512_add_epi32(third_ab, one), v.raw[2]);
    const __m512i low16 = _mm512_set1_epi32(0xFFFF);
    v.a = _mm512_and_si512(ab, low16);
    v.b = _mm512_srli_epi32(ab, 16);
    v.g = _mm512_and_si512(gr, low16);
    v.r = _mm512_srli_epi32(gr, 16);
    return v;
}

// The low 16 bits of each lane of a, b, g, r back into the cells' first
// two doublewords where drawn; with tag_lanes (in the three vectors' lanes)
// the reference byte of those cells takes the tag. Nothing else is written.
inline void store_cells16(paper_cell* cell, const cells16& v, const group_masks& live, bool drawn,
                          const __mmask16 tag_lanes[3], std::uint8_t tag, bool tagging)
{
    const __m512i low16 = _mm512_set1_epi32(0xFFFF);
    __m512i ab = _mm512_or_si512(_mm512_and_si512(v.a, low16), _mm512_slli_epi32(v.b, 16));
    __m512i gr = _mm512_or_si512(_mm512_and_si512(v.g, low16), _mm512_slli_epi32(v.r, 16));
    // Lane l of vector i takes ab (l % 3 == 0) or gr (l % 3 == 1) of cell
    // (16 i + l) / 3; index 16 and up picks gr.
    alignas(64) static constexpr std::int32_t spread[3][16] = {
        {0, 16, 0, 1, 17, 0, 2, 18, 0, 3, 19, 0, 4, 20, 0, 5},
        {21, 0, 6, 22, 0, 7, 23, 0, 8, 24, 0, 9, 25, 0, 10, 26},
        {0, 11, 27, 0, 12, 28, 0, 13, 29, 0, 14, 30, 0, 15, 31, 0},
    };
    auto* p = reinterpret_cast<int*>(cell);
    const __m512i tag_value = _mm512_set1_epi32(std::int32_t(tag) << 16);
    const __m512i reference_byte = _mm512_set1_epi32(0x00FF0000);
    // Written out: as a loop, the three stores' masks and indices went
    // through memory.
#pragma GCC unroll 3
    for (int i = 0; i < 3; ++i) {
        __m512i out = _mm512_permutex2var_epi32(ab, _mm512_load_si512(spread[i]), gr);
        __mmask16 written = drawn ? __mmask16(live.raw[i] & ~third_lanes[i]) : __mmask16(0);
        if (tagging) {
            // (raw & ~reference) | tag in the tagged third doublewords.
            out = _mm512_mask_or_epi32(out, tag_lanes[i], _mm512_andnot_si512(reference_byte, v.raw[i]), tag_value);
            written = __mmask16(written | tag_lanes[i]);
        }
        _mm512_mask_storeu_epi32(p + 16 * i, written, out);
    }
}

// The low 16 bits of each lane of a, b, g, r back into the cells' first two
// doublewords and the third doublewords as v.raw holds them: every live
// cell written whole.
inline void store_cells_whole16(paper_cell* cell, const cells16& v, const group_masks& live)
{
    const __m512i low16 = _mm512_set1_epi32(0xFFFF);
    const __m512i ab = _mm512_or_si512(_mm512_and_si512(v.a, low16), _mm512_slli_epi32(v.b, 16));
    const __m512i gr = _mm512_or_si512(_mm512_and_si512(v.g, low16), _mm512_slli_epi32(v.r, 16));
    alignas(64) static constexpr std::int32_t spread[3][16] = {
        {0, 16, 0, 1, 17, 0, 2, 18, 0, 3, 19, 0, 4, 20, 0, 5},
        {21, 0, 6, 22, 0, 7, 23, 0, 8, 24, 0, 9, 25, 0, 10, 26},
        {0, 11, 27, 0, 12, 28, 0, 13, 29, 0, 14, 30, 0, 15, 31, 0},
    };
    auto* p = reinterpret_cast<int*>(cell);
#pragma GCC unroll 3
    for (int i = 0; i < 3; ++i) {
        const __m512i placed = _mm512_mask_blend_epi32(
            third_lanes[i], _mm512_permutex2var_epi32(ab, _mm512_load_si512(spread[i]), gr), v.raw[i]);
        if (live.raw[i] == 0xFFFF)
            _mm512_storeu_si512(p + 16 * i, placed);
        else
            _mm512_mask_storeu_epi32(p + 16 * i, live.raw[i], placed);
    }
}

struct colours16 {
    __m512i v[3];
};

// The source colour of the group's cells: one colour (step 0) for every
// lane, else entries of step 3 or 4 read only as far as the live cells go.
inline colours16 load_colours16(const std::uint16_t* s, int step, int count)
{
    if (step == 0)
        return {{_mm512_set1_epi32(s[0]), _mm512_set1_epi32(s[1]), _mm512_set1_epi32(s[2])}};
    const int words = step * count;
    auto first = [](int n) -> __mmask32 {
        return n >= 32 ? __mmask32(0xFFFFFFFFu) : n <= 0 ? __mmask32(0) : __mmask32((1u << n) - 1);
    };
    const __m512i low = _mm512_maskz_loadu_epi16(first(words), s);
    const __m512i high = _mm512_maskz_loadu_epi16(first(words - 32), s + 32);
    // Word step j + ch of the two vectors into the low word of lane j.
    const __m512i lanes = _mm512_set_epi32(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
    const __m512i base = _mm512_mullo_epi32(lanes, _mm512_set1_epi32(step));
    // Word 2j of a 32-bit lane is its low half: the index goes there, the
    // high half is zeroed.
    colours16 c;
    for (int ch = 0; ch < 3; ++ch) {
        __m512i index = _mm512_add_epi32(base, _mm512_set1_epi32(ch));
        c.v[ch] = _mm512_maskz_permutex2var_epi16(__mmask32(0x55555555u), low, index, high);
    }
    return c;
}

// The border kernel's rings (border_rings.h) in the same pass: opacity b and
// the interior's cap.
struct ring_weights16 {
    __m512i opacity, cap;
};

// Cell j's flag doubleword (inner, outer, reference, spare: doubleword 3 j +
// 2 of the group) in lane j: cells 0..9 from the first two vectors, 10..15
// from the last.
inline __m512i flags_of16(const cells16& v)
{
    const __m512i first = _mm512_setr_epi32(2, 5, 8, 11, 14, 17, 20, 23, 26, 29, 0, 0, 0, 0, 0, 0);
    const __m512i last = _mm512_setr_epi32(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 16, 19, 22, 25, 28, 31);
    const __m512i low = _mm512_permutex2var_epi32(v.raw[0], first, v.raw[1]);
    return _mm512_mask_permutex2var_epi32(low, 0xFC00, last, v.raw[2]);
}

// The rings of the drawn cells after the normal kernel gave them alpha
// v.a: the outer coverage builds up in the outer flag byte and the alpha
// becomes the ring times the opacity on top of the interior, capped (the
// cell-by-cell border kernel's values); the cells in tagged take the tag
// in their reference byte. The new flag doublewords go into v.raw's third
// lanes, every other lane as it was.
inline void rings16(cells16& v, __m512i c, __mmask16 drawn, const ring_weights16& w, __mmask16 tagged,
                    std::uint8_t tag)
{
    const __m512i flags = flags_of16(v);
    const __m512i byte = _mm512_set1_epi32(255);
    const __m512i inner = _mm512_and_si512(flags, byte);
    const __m512i old_outer = _mm512_and_si512(_mm512_srli_epi32(flags, 8), byte);
    // i + c (1 - i) in 8 bits, wrapping in 32 bits as the reference does.
    const __m512i outer = _mm512_srli_epi32(
        _mm512_sub_epi32(_mm512_add_epi32(_mm512_slli_epi32(old_outer, 24), _mm512_slli_epi32(c, 16)),
                         _mm512_mullo_epi32(_mm512_slli_epi32(old_outer, 8), c)),
        24);
    const __m512i ring = _mm512_max_epi32(_mm512_sub_epi32(outer, inner), _mm512_setzero_si512());
    const __m512i alpha = _mm512_and_si512(
        _mm512_add_epi32(_mm512_mullo_epi32(ring, w.opacity), _mm512_min_epu32(w.cap, v.a)), _mm512_set1_epi32(0xFFFF));
    v.a = _mm512_mask_mov_epi32(v.a, drawn, alpha);
    __m512i new_flags =
        _mm512_mask_mov_epi32(flags, drawn, _mm512_or_si512(_mm512_andnot_si512(_mm512_set1_epi32(0xFF00), flags),
                                                            _mm512_slli_epi32(outer, 8)));
    new_flags = _mm512_mask_or_epi32(new_flags, tagged, _mm512_andnot_si512(_mm512_set1_epi32(0x00FF0000), new_flags),
                                     _mm512_set1_epi32(std::int32_t(tag) << 16));
    // Lane l of vector i is doubleword (16 i + l) % 3 of cell (16 i + l) / 3;
    // the third lanes take that cell's new flags.
    alignas(64) static constexpr std::int32_t cell_of[3][16] = {
        {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5},
        {5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10},
        {10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15},
    };
#pragma GCC unroll 3
    for (int i = 0; i < 3; ++i)
        v.raw[i] = _mm512_mask_permutexvar_epi32(v.raw[i], third_lanes[i], _mm512_load_si512(cell_of[i]), new_flags);
}

// dab_normal over one group of count cells (1..16). The tag goes to the
// covered cells with Tagged; with Border the drawn cells take their rings
// as well and the live cells are written whole.
template <bool Tagged, bool Border = false>
inline void normal_group16(paper_cell* cell, const std::uint16_t* coverage, const colours16& src, int count,
                           std::uint8_t tag, const ring_weights16* rings = nullptr)
{
    const group_masks live = count == 16 ? group_masks{{0xFFFF, 0xFFFF, 0xFFFF}, 0xFFFF} : masks_of(count);
    const __m512i c = _mm512_cvtepu16_epi32(_mm512_castsi512_si256(_mm512_maskz_loadu_epi16(live.coverage, coverage)));
    const __m512i k = _mm512_srli_epi32(
        _mm512_add_epi32(_mm512_add_epi32(_mm512_slli_epi32(c, 8), c), _mm512_set1_epi32(127)), 16);
    const __mmask16 drawn = _mm512_test_epi32_mask(k, k);
    __mmask16 tag_lanes[3] = {0, 0, 0};
    [[maybe_unused]] __mmask16 covered = 0;
    if constexpr (Tagged) {
        covered = _mm512_test_epi32_mask(c, c);
        if (covered == 0)
            return;
        // Cell (16 i + l) / 3's coverage in lane l of vector i.
        alignas(64) static constexpr std::int32_t cell_of[3][16] = {
            {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5},
            {5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10},
            {10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15},
        };
        if constexpr (!Border) {
#pragma GCC unroll 3
            for (int i = 0; i < 3; ++i) {
                __m512i spread = _mm512_permutexvar_epi32(_mm512_load_si512(cell_of[i]), c);
                tag_lanes[i] = _mm512_mask_test_epi32_mask(__mmask16(third_lanes[i] & live.raw[i]), spread, spread);
            }
        }
    } else {
        (void)tag;
        if (drawn == 0)
            return;
    }
    cells16 px = load_cells16(cell, live);
    if (drawn != 0) {
        const __m512i zero = _mm512_setzero_si512();
        const __m512i a = px.a;
        const __m512i m = _mm512_srli_epi32(
            _mm512_add_epi32(_mm512_add_epi32(_mm512_slli_epi32(a, 8), a), _mm512_set1_epi32(127)), 16);
        // t = a 65536 + c 65536 - a c, wrapping; the new alpha is t >> 16.
        const __m512i t = _mm512_sub_epi32(_mm512_slli_epi32(_mm512_add_epi32(a, c), 16), _mm512_mullo_epi32(a, c));
        const __m512i alpha = _mm512_srli_epi32(t, 16);
        const __mmask16 empty = _mm512_cmpeq_epi32_mask(m, zero);
        // A drawn lane's new alpha is at least its coverage, never 0: the
        // scalar form's test of it holds there.
        const __mmask16 blended = __mmask16(drawn & ~empty);
        // Both levels are below 2^15, so one 16-bit multiply-add gives m k.
        const __m512i mk = _mm512_madd_epi16(m, k);
        const __m512i w = _mm512_srli_epi32(
            _mm512_add_epi32(_mm512_add_epi32(_mm512_slli_epi32(mk, 8), mk), _mm512_set1_epi32(128)), 8);
        // n stays within 511 .. 65280 where blended; other lanes divide by
        // 511 and are discarded.
        const __m512i n = _mm512_mask_sub_epi32(_mm512_set1_epi32(511), blended,
                                                _mm512_slli_epi32(_mm512_add_epi32(m, k), 8), w);
        const __m512i ks = _mm512_slli_epi32(k, 8);
        const __mmask16 copied = __mmask16(drawn & empty);
        // Each channel's quotient as the cell value plus a single-precision
        // one where every blended lane's numerator D = k 256 (s - x) + 65534
        // allows it, as on the AVX2 path: x + floor(D / n), exact while
        // |D + 1/2| stays below about 2^22.
        const __m512 g = _mm512_cvtepi32_ps(ks);
        const __m512 bias = _mm512_set1_ps(65534.5f);
        const auto numerator = [&](__m512i x, __m512i source) {
            return _mm512_add_ps(_mm512_mul_ps(g, _mm512_cvtepi32_ps(_mm512_sub_epi32(source, x))), bias);
        };
        const __m512 d_blue = numerator(px.b, src.v[0]);
        const __m512 d_green = numerator(px.g, src.v[1]);
        const __m512 d_red = numerator(px.r, src.v[2]);
        const __m512 largest =
            _mm512_max_ps(_mm512_abs_ps(d_blue), _mm512_max_ps(_mm512_abs_ps(d_green), _mm512_abs_ps(d_red)));
        if (_mm512_mask_cmp_ps_mask(blended, largest, _mm512_set1_ps(4190000.0f), _CMP_NLT_UQ) == 0) {
            const __m512 r = _mm512_div_ps(_mm512_set1_ps(1.0f), _mm512_cvtepi32_ps(n));
            const auto near = [&](__m512i x, __m512 d, __m512i source) {
                // Converted rounding down: one step where truncating took
                // three.
                const __m512i t =
                    _mm512_cvt_roundps_epi32(_mm512_mul_ps(d, r), _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
                return _mm512_mask_mov_epi32(_mm512_mask_mov_epi32(x, copied, source), blended,
                                             _mm512_add_epi32(x, t));
            };
            px.b = near(px.b, d_blue, src.v[0]);
            px.g = near(px.g, d_green, src.v[1]);
            px.r = near(px.r, d_red, src.v[2]);
            px.a = _mm512_mask_mov_epi32(a, drawn, alpha);
            if constexpr (Border) {
                rings16(px, c, drawn, *rings, covered, tag);
                store_cells_whole16(cell, px, live);
            } else {
                store_cells16(cell, px, live, true, tag_lanes, tag, Tagged);
            }
            return;
        }
        const __m512 twice_r = _mm512_div_ps(_mm512_set1_ps(2.0f), _mm512_cvtepi32_ps(n));
        const __m512i n_less_one = _mm512_sub_epi32(n, _mm512_set1_epi32(1));
        const __m512i xw = _mm512_sub_epi32(_mm512_slli_epi32(m, 8), w);
        auto channel = [&](__m512i x, __m512i source) {
            const __m512i sum = _mm512_add_epi32(
                _mm512_add_epi32(_mm512_mullo_epi32(ks, source), _mm512_mullo_epi32(x, xw)), _mm512_set1_epi32(65534));
            // floor(sum / n) from a single-precision estimate lowered by
            // 1/16 (the quotient or one below) and one multiply to tell.
            const __m512 estimate = _mm512_mul_ps(_mm512_cvtepi32_ps(_mm512_srli_epi32(sum, 1)), twice_r);
            __m512i q = _mm512_cvttps_epi32(_mm512_sub_ps(estimate, _mm512_set1_ps(0.0625f)));
            const __m512i rest = _mm512_sub_epi32(sum, _mm512_mullo_epi32(q, n));
            q = _mm512_mask_add_epi32(q, _mm512_cmpgt_epi32_mask(rest, n_less_one), q, _mm512_set1_epi32(1));
            return _mm512_mask_mov_epi32(_mm512_mask_mov_epi32(x, copied, source), blended, q);
        };
        px.b = channel(px.b, src.v[0]);
        px.g = channel(px.g, src.v[1]);
        px.r = channel(px.r, src.v[2]);
        px.a = _mm512_mask_mov_epi32(a, drawn, alpha);
    }
    if constexpr (Border) {
        // An undrawn group comes here only to be tagged.
        rings16(px, c, drawn, *rings, covered, tag);
        store_cells_whole16(cell, px, live);
    } else {
        store_cells16(cell, px, live, drawn != 0, tag_lanes, tag, Tagged);
    }
}

template <bool Tagged>
void normal_sixteen(dab_span_context& span)
{
    const int step = span.color_step;
    if (step != 0 && step != 3 && step != 4) {
        // Steps the rows never use: the eight-lane path reads them.
        Tagged ? dab_normal_tagged_avx2(span) : dab_normal_avx2(span);
        return;
    }
    const auto tag = static_cast<std::uint8_t>(stroke_tag);
    const std::uint16_t* s = span.color;
    // One colour is read once for the row, and only when there is one: the
    // scalar form reads it for drawn cells alone.
    const colours16 one_colour = step == 0 && s ? load_colours16(s, 0, 16) : colours16{};
    for (int i = 0; i < span.count; i += 16) {
        const int count = span.count - i < 16 ? span.count - i : 16;
        const colours16 colour = step == 0 ? one_colour : load_colours16(s + static_cast<std::ptrdiff_t>(i) * step, step, count);
        normal_group16<Tagged>(span.cells + i, span.coverage + i, colour, count, tag);
    }
}

// The border kernel: the normal kernel and the rings in one pass over each
// group, one colour or entries of step 3 or 4. (As two passes, the rings
// read and permuted every cell the normal kernel had just stored: in one,
// the kernel takes a fifth less of a 114-pixel border brush's stroke,
// processor-time samples side by side.)
template <bool Tagged>
void border_sixteen(dab_span_context& span, std::uint32_t b, std::uint32_t interior_cap)
{
    const auto tag = static_cast<std::uint8_t>(stroke_tag);
    const int step = span.color_step;
    const std::uint16_t* s = span.color;
    const ring_weights16 rings{_mm512_set1_epi32(int(b)), _mm512_set1_epi32(int(interior_cap))};
    const colours16 one_colour = step == 0 && s ? load_colours16(s, 0, 16) : colours16{};
    paper_cell* const cells = span.cells;
    const std::uint16_t* const coverage = span.coverage;
    const int n = span.count;
    for (int i = 0; i < n; i += 16) {
        const int count = n - i < 16 ? n - i : 16;
        const colours16 colour =
            step == 0 ? one_colour : load_colours16(s + static_cast<std::ptrdiff_t>(i) * step, step, count);
        normal_group16<Tagged, true>(cells + i, coverage + i, colour, count, tag, &rings);
    }
}

// ---- The separable blends, sixteen cells at a time ---------------------------

// The highest cell alpha the separable formulas are made for (full_alpha in
// dab_kernels.cpp).
inline __m512i full16() { return _mm512_set1_epi32(65280); }

inline __m512i times257_16(__m512i x) { return _mm512_add_epi32(_mm512_slli_epi32(x, 8), x); }

// div65280 of dab_kernels.h, wrapping as its 32-bit scalar form does.
inline __m512i div65280_16(__m512i x)
{
    return _mm512_srli_epi32(_mm512_add_epi32(times257_16(_mm512_srli_epi32(x, 8)), _mm512_set1_epi32(255)), 16);
}

inline __m512i pick16(__mmask16 yes, __m512i a, __m512i b) { return _mm512_mask_mov_epi32(b, yes, a); }

// The blend functions B(s, d) of dab_kernels.cpp, sixteen lanes at a time.
// Sources and cell values are 16-bit, so signed comparisons are exact;
// products wrap as the scalar ones do.
struct wide_multiply {
    static __m512i blend(__m512i s, __m512i d)
    {
        // (s >> 8) (d >> 8) is at most 255 x 255: one 16-bit multiply-add.
        const __m512i product = _mm512_madd_epi16(_mm512_srli_epi32(s, 8), _mm512_srli_epi32(d, 8));
        return _mm512_slli_epi32(_mm512_srli_epi32(_mm512_add_epi32(times257_16(product), _mm512_set1_epi32(255)), 16), 8);
    }
};
struct wide_screen {
    static __m512i blend(__m512i s, __m512i d)
    {
        const __m512i product = _mm512_mullo_epi32(_mm512_sub_epi32(full16(), s), _mm512_sub_epi32(full16(), d));
        return _mm512_sub_epi32(full16(), div65280_16(product));
    }
};
struct wide_linear_burn {
    static __m512i blend(__m512i s, __m512i d)
    {
        const __m512i sum = _mm512_add_epi32(s, d);
        return _mm512_maskz_sub_epi32(_mm512_cmpgt_epi32_mask(sum, full16()), sum, full16());
    }
};
struct wide_add {
    static __m512i blend(__m512i s, __m512i d) { return _mm512_min_epi32(_mm512_add_epi32(s, d), full16()); }
};
inline __m512i overlay16(__m512i chooser, __m512i s, __m512i d)
{
    const __m512i low = _mm512_slli_epi32(div65280_16(_mm512_mullo_epi32(d, s)), 1);
    const __m512i high = _mm512_sub_epi32(
        full16(),
        _mm512_slli_epi32(div65280_16(_mm512_mullo_epi32(_mm512_sub_epi32(full16(), d), _mm512_sub_epi32(full16(), s))), 1));
    return pick16(_mm512_cmplt_epi32_mask(chooser, _mm512_set1_epi32(32640)), low, high);
}
struct wide_overlay {
    static __m512i blend(__m512i s, __m512i d) { return overlay16(d, s, d); }
};
struct wide_hard_light {
    static __m512i blend(__m512i s, __m512i d) { return overlay16(s, s, d); }
};
struct wide_linear_light {
    static __m512i blend(__m512i s, __m512i d)
    {
        const __m512i t = _mm512_add_epi32(d, _mm512_slli_epi32(s, 1));
        const __m512i raised = _mm512_sub_epi32(t, full16());
        const __m512i dark = _mm512_maskz_mov_epi32(_mm512_cmpge_epi32_mask(t, full16()), raised);
        const __m512i light = pick16(_mm512_cmplt_epi32_mask(t, _mm512_set1_epi32(130560)), raised, full16());
        return pick16(_mm512_cmplt_epi32_mask(s, _mm512_set1_epi32(32640)), dark, light);
    }
};
struct wide_pin_light {
    static __m512i blend(__m512i s, __m512i d)
    {
        const __m512i twice = _mm512_slli_epi32(s, 1);
        const __m512i dark = _mm512_min_epi32(twice, d);
        const __m512i light = pick16(_mm512_cmpgt_epi32_mask(_mm512_add_epi32(d, full16()), twice), d,
                                     _mm512_sub_epi32(twice, full16()));
        return pick16(_mm512_cmplt_epi32_mask(s, _mm512_set1_epi32(32640)), dark, light);
    }
};
struct wide_darken {
    static __m512i blend(__m512i s, __m512i d) { return _mm512_min_epi32(s, d); }
};
struct wide_lighten {
    static __m512i blend(__m512i s, __m512i d) { return _mm512_max_epi32(s, d); }
};
struct wide_difference {
    static __m512i blend(__m512i s, __m512i d) { return _mm512_abs_epi32(_mm512_sub_epi32(d, s)); }
};

// What the separable kernels work out for a group (separable_colour and
// separable_alpha in dab_kernels.cpp): the capped alpha a, the new alpha n
// and the blended colour (blue, green, red) of the lanes in covered with
// a > 0 (other lanes hold values to be discarded), and the lanes with a = 0.
struct separable16 {
    __m512i a;
    __m512i n;
    __m512i colour[3];
    __mmask16 empty;
};

template <class B>
inline separable16 separable_parts16(const cells16& px, __m512i c, __mmask16 covered, const colours16& src)
{
    separable16 out;
    const __m512i full = full16();
    const __m512i a = _mm512_min_epu32(px.a, full);
    const __m512i ac = _mm512_mullo_epi32(a, c);
    const __m512i ca = _mm512_add_epi32(a, c);
    // a 65280 + c 65280 - a c, wrapping.
    out.a = a;
    out.n = div65280_16(_mm512_sub_epi32(_mm512_sub_epi32(_mm512_slli_epi32(ca, 16), _mm512_slli_epi32(ca, 8)), ac));
    const __m512i q = div65280_16(ac);
    out.empty = _mm512_testn_epi32_mask(a, a);
    // The divisor c + a - a c / 65280 lies within 2 .. 2^17 wherever c and a
    // are non-zero; elsewhere it is 1 and the lane's quotient is not used.
    const __m512i den = _mm512_mask_sub_epi32(_mm512_set1_epi32(1), __mmask16(covered & ~out.empty), ca, q);
    // A live lane's quotient stays below 2^17 (separable_parts8 in
    // dab_kernels_avx2.cpp): x / 2 times 2 / den in single precision, less
    // 1/16, is its floor or one below, which the remainder tells. Divided
    // in double precision (two divisions, each half converted both ways),
    // the screen kernel drew bench_dab_kernels' 64 x 64 dab in 6.6
    // microseconds against 6.1 so.
    const __m512 twice_r = _mm512_div_ps(_mm512_set1_ps(2.0f), _mm512_cvtepi32_ps(den));
    const __m512i den_less_one = _mm512_sub_epi32(den, _mm512_set1_epi32(1));
    const __m512i rest = _mm512_sub_epi32(full, a);
    const __m512i kept = _mm512_sub_epi32(a, q);
    const __m512i cell_channel[3] = {px.b, px.g, px.r};
#pragma GCC unroll 3
    for (int ch = 0; ch < 3; ++ch) {
        const __m512i d = cell_channel[ch];
        const __m512i s = src.v[ch];
        const __m512i b = B::blend(s, d);
        const __m512i y = div65280_16(
            _mm512_add_epi32(_mm512_add_epi32(_mm512_mullo_epi32(b, a), _mm512_mullo_epi32(s, rest)), full));
        // c y - q d + a d, wrapping.
        const __m512i x = _mm512_add_epi32(_mm512_mullo_epi32(c, y), _mm512_mullo_epi32(kept, d));
        const __m512 estimate = _mm512_mul_ps(_mm512_cvtepi32_ps(_mm512_srli_epi32(x, 1)), twice_r);
        const __m512i low = _mm512_cvttps_epi32(_mm512_sub_ps(estimate, _mm512_set1_ps(0.0625f)));
        const __m512i left = _mm512_sub_epi32(x, _mm512_mullo_epi32(low, den));
        out.colour[ch] = _mm512_mask_add_epi32(low, _mm512_cmpgt_epi32_mask(left, den_less_one), low, _mm512_set1_epi32(1));
    }
    return out;
}

// A separable kernel over one group of count cells (1..16) whose coverage c
// has a non-zero lane in covered: the cells' new alpha and blended colour
// (separable_kernel in dab_kernels.cpp), the uncovered lanes left as they
// are.
template <class B>
inline void separable_group16(paper_cell* cell, __m512i c, __mmask16 covered, const colours16& src,
                              const group_masks& live)
{
    cells16 px = load_cells16(cell, live);
    const separable16 res = separable_parts16<B>(px, c, covered, src);
    const __mmask16 blended = __mmask16(covered & ~res.empty & _mm512_test_epi32_mask(res.n, res.n));
    const __mmask16 copied = __mmask16(covered & res.empty);
    px.b = pick16(blended, res.colour[0], pick16(copied, src.v[0], px.b));
    px.g = pick16(blended, res.colour[1], pick16(copied, src.v[1], px.g));
    px.r = pick16(blended, res.colour[2], pick16(copied, src.v[2], px.r));
    px.a = pick16(covered, res.n, px.a);
    const __mmask16 no_tags[3] = {0, 0, 0};
    store_cells16(cell, px, live, true, no_tags, 0, false);
}

// A separable kernel sixteen cells a group, the row's last group masked.
// Colour steps the rows never use go to the AVX2 path.
template <dab_kernel_id Id, class B>
void separable_sixteen(dab_span_context& span)
{
    const int step = span.color_step;
    if (step != 0 && step != 3 && step != 4) {
        dab_kernel_on_path(Id, dab_path::avx2)(span);
        return;
    }
    const std::uint16_t* s = span.color;
    for (int i = 0; i < span.count; i += 16) {
        const int count = span.count - i < 16 ? span.count - i : 16;
        const group_masks live = count == 16 ? group_masks{{0xFFFF, 0xFFFF, 0xFFFF}, 0xFFFF} : masks_of(count);
        const __m512i c =
            _mm512_cvtepu16_epi32(_mm512_castsi512_si256(_mm512_maskz_loadu_epi16(live.coverage, span.coverage + i)));
        const __mmask16 covered = _mm512_test_epi32_mask(c, c);
        if (covered == 0)
            continue;
        // The colours are read only for a group with covered cells, as the
        // scalar form reads them for covered cells alone.
        const colours16 colour = load_colours16(step == 0 ? s : s + static_cast<std::ptrdiff_t>(i) * step, step, count);
        separable_group16<B>(span.cells + i, c, covered, colour, live);
    }
}

// ---- The wet separable kernels, sixteen cells at a time ----------------------

// The word permutes that put sixteen colour entries of step 4 (blue, green,
// red, alpha, words 4 j .. 4 j + 3) back from the channels packed two to a
// register (blue and green in the first, red and alpha in the second; index
// 32 and up picks the second).
struct entry_places {
    __m512i back[2];

    entry_places()
    {
        alignas(64) std::uint16_t words[2][32];
        for (int r = 0; r < 2; ++r)
            for (int w = 0; w < 32; ++w) {
                const int entry = (32 * r + w) / 4, ch = w % 4;
                words[r][w] = static_cast<std::uint16_t>((ch / 2) * 32 + (ch % 2) * 16 + entry);
            }
        back[0] = _mm512_load_si512(words[0]);
        back[1] = _mm512_load_si512(words[1]);
    }
};

// The first n of 32 word lanes.
inline __mmask32 first_words32(int n)
{
    return n >= 32 ? __mmask32(0xFFFFFFFFu) : n <= 0 ? __mmask32(0) : __mmask32((1u << n) - 1);
}

// The low 16 bits of the lanes of two channels as the low and high 16
// words of one register.
inline __m512i pack_two16(__m512i first, __m512i second)
{
    return _mm512_inserti64x4(_mm512_castsi256_si512(_mm512_cvtepi32_epi16(first)), _mm512_cvtepi32_epi16(second), 1);
}

// A wet separable kernel (wet_separable_kernel in dab_kernels.cpp) over one
// group of count cells (1..16) and their colour entries of step 4: the
// entry's colour blended over the cell as the separable kernel blends it,
// then deposit at the supplement e and exchange with the entry at the mix
// u. Uncovered cells keep their cell and entry.
template <class B>
inline void wet_separable_group16(paper_cell* cell, const std::uint16_t* coverage, std::uint16_t* s, int count,
                                  __m512i u, __m512i e, const entry_places& at)
{
    const group_masks live = count == 16 ? group_masks{{0xFFFF, 0xFFFF, 0xFFFF}, 0xFFFF} : masks_of(count);
    const __m512i c = _mm512_cvtepu16_epi32(_mm512_castsi512_si256(_mm512_maskz_loadu_epi16(live.coverage, coverage)));
    const __mmask16 covered = _mm512_test_epi32_mask(c, c);
    if (covered == 0)
        return;
    cells16 px = load_cells16(cell, live);
    const __mmask32 entry_low = first_words32(4 * count), entry_high = first_words32(4 * count - 32);
    const __m512i low = _mm512_maskz_loadu_epi16(entry_low, s);
    const __m512i high = _mm512_maskz_loadu_epi16(entry_high, s + 32);
    // Word 4 j + ch of the two registers into the low word of lane j.
    const __m512i base = _mm512_slli_epi32(_mm512_set_epi32(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0), 2);
    // The loops over channels here are unrolled by force: left as loops at
    // -O2, their arrays lived on the stack and every step went through
    // memory (the wet screen kernel's 64 x 64 dab in bench_dab_kernels ran
    // at 147 megapixels per second, unrolled at 175).
    __m512i old_s[4];  // blue, green, red, alpha
#pragma GCC unroll 4
    for (int ch = 0; ch < 4; ++ch)
        old_s[ch] = _mm512_maskz_permutex2var_epi16(__mmask32(0x55555555u), low,
                                                    _mm512_add_epi32(base, _mm512_set1_epi32(ch)), high);
    const colours16 src{{old_s[0], old_s[1], old_s[2]}};
    const separable16 res = separable_parts16<B>(px, c, covered, src);

    const __m512i cell_channel[3] = {px.b, px.g, px.r};
    const __m512i whole = _mm512_set1_epi32(256);
    // (x w + y (256 - w)) >> 8, wrapping, by two products as the scalar
    // form writes it. As (y 256 + (x - y) w) >> 8, one product of a
    // difference, each multiply waited on a subtraction: the wet screen
    // kernel's 64 x 64 dab in bench_dab_kernels drew 476 to 498 megapixels
    // a second so, 507 to 512 by two products.
    const auto mix = [&](__m512i x, __m512i y, __m512i w, __m512i w_rest) __attribute__((always_inline)) {
        return _mm512_srli_epi32(_mm512_add_epi32(_mm512_mullo_epi32(x, w), _mm512_mullo_epi32(y, w_rest)), 8);
    };
    const __m512i e_rest = _mm512_sub_epi32(whole, e);
    __m512i x[4];  // blue, green, red, alpha
#pragma GCC unroll 3
    for (int ch = 0; ch < 3; ++ch)
        x[ch] = mix(pick16(res.empty, old_s[ch], res.colour[ch]), cell_channel[ch], e, e_rest);
    x[3] = mix(res.n, res.a, e, e_rest);
    // u c stays below 2^25.
    const __m512i v = _mm512_srli_epi32(_mm512_mullo_epi32(u, c), 16);
    const __m512i v_rest = _mm512_sub_epi32(whole, v);
    __m512i new_x[4], new_s[4];
#pragma GCC unroll 4
    for (int j = 0; j < 4; ++j) {
        new_x[j] = mix(old_s[j], x[j], v, v_rest);
        new_s[j] = pick16(covered, mix(x[j], old_s[j], v, v_rest), old_s[j]);
    }
    px.a = pick16(covered, new_x[3], px.a);
    px.b = pick16(covered, new_x[0], px.b);
    px.g = pick16(covered, new_x[1], px.g);
    px.r = pick16(covered, new_x[2], px.r);
    const __mmask16 no_tags[3] = {0, 0, 0};
    store_cells16(cell, px, live, true, no_tags, 0, false);
    // The live entries go back whole, the uncovered ones as they were.
    const __m512i blue_green = pack_two16(new_s[0], new_s[1]);
    const __m512i red_alpha = pack_two16(new_s[2], new_s[3]);
    _mm512_mask_storeu_epi16(s, entry_low, _mm512_permutex2var_epi16(blue_green, at.back[0], red_alpha));
    _mm512_mask_storeu_epi16(s + 32, entry_high, _mm512_permutex2var_epi16(blue_green, at.back[1], red_alpha));
}

// A wet separable kernel sixteen cells a group. Rows without a brush or
// with colour entries of another step than 4 take the scalar reference, as
// on the narrower paths.
template <dab_kernel_id Id, class B>
void wet_separable_sixteen(dab_span_context& span)
{
    if (!span.brush || span.color_step != 4) {
        dab_kernel_on_path(Id, dab_path::scalar)(span);
        return;
    }
    static const entry_places at;
    const __m512i u = _mm512_set1_epi32(static_cast<int>(std::min<std::uint32_t>(span.brush->uparam(bp_mix), 256)));
    const __m512i e =
        _mm512_set1_epi32(static_cast<int>(std::min<std::uint32_t>(span.brush->uparam(bp_supplement), 256)));
    for (int i = 0; i < span.count; i += 16)
        wet_separable_group16<B>(span.cells + i, span.coverage + i, span.color + 4 * static_cast<std::ptrdiff_t>(i),
                                 std::min(16, span.count - i), u, e, at);
}

}  // namespace

void dab_normal_avx512(dab_span_context& span) { normal_sixteen<false>(span); }
void dab_border_avx512(dab_span_context& span, std::uint32_t b, std::uint32_t interior_cap, bool tagged)
{
    const int step = span.color_step;
    if (step != 0 && step != 3 && step != 4) {
        // Steps the rows never use: the passes one after the other, the
        // first on AVX2.
        dab_normal_avx2(span);
        border_rings_avx512(span, b, interior_cap);
        if (tagged)
            dab_stroke_tag_avx2(span);
        return;
    }
    if (tagged)
        border_sixteen<true>(span, b, interior_cap);
    else
        border_sixteen<false>(span, b, interior_cap);
}
void dab_normal_tagged_avx512(dab_span_context& span) { normal_sixteen<true>(span); }

dab_kernel dab_blend_kernel_avx512(dab_kernel_id id)
{
    using k = dab_kernel_id;
    switch (id) {
    case k::dab_multiply: return separable_sixteen<k::dab_multiply, wide_multiply>;
    case k::dab_screen: return separable_sixteen<k::dab_screen, wide_screen>;
    case k::dab_linear_burn: return separable_sixteen<k::dab_linear_burn, wide_linear_burn>;
    case k::dab_darken: return separable_sixteen<k::dab_darken, wide_darken>;
    case k::dab_lighten: return separable_sixteen<k::dab_lighten, wide_lighten>;
    case k::dab_difference: return separable_sixteen<k::dab_difference, wide_difference>;
    case k::dab_linear_light: return separable_sixteen<k::dab_linear_light, wide_linear_light>;
    case k::dab_add: return separable_sixteen<k::dab_add, wide_add>;
    case k::dab_overlay: return separable_sixteen<k::dab_overlay, wide_overlay>;
    case k::dab_hard_light: return separable_sixteen<k::dab_hard_light, wide_hard_light>;
    case k::dab_pin_light: return separable_sixteen<k::dab_pin_light, wide_pin_light>;
    case k::dab_wet_multiply: return wet_separable_sixteen<k::dab_wet_multiply, wide_multiply>;
    case k::dab_wet_screen: return wet_separable_sixteen<k::dab_wet_screen, wide_screen>;
    default: return nullptr;
    }
}

}  // namespace paint

FP_TARGET_END
