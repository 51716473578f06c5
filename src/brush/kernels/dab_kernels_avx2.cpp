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
#include "platform/core/cpu_target.h"

FP_TARGET_BEGIN_AVX2

#define FP_DAB_LANES_WIDE 1
#include "brush/kernels/border_rings.h"
#include "brush/kernels/border_rings_eight.h"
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

// The lanes of coverage c (0..65535) that the kernels draw, those of level
// above 0: (257 c + 127) >> 16 passes 0 exactly where c passes 254. One
// compare where the level's test took two.
inline __m256i drawn8(__m256i c) { return _mm256_cmpgt_epi32(c, _mm256_set1_epi32(254)); }
// The lanes of a value of 0..2^31 - 1 above 0 (coverage, an erase amount).
inline __m256i above_zero8(__m256i v) { return _mm256_cmpgt_epi32(v, _mm256_setzero_si256()); }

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
#pragma GCC unroll 8
        for (int j = 0; j < 8; ++j)
            cell[j].reference = tag;
        return;
    }
    for (; covered != 0; covered &= covered - 1)
        cell[__builtin_ctz(covered)].reference = tag;
}

// The first eight bytes (alpha, blue, green, red) of eight cells as four
// vectors of 32-bit lanes, cell j in lane j. Cells 0, 1, 4, 5 and 2, 3, 6, 7
// are read as two pairs each and sorted by two rounds of 16-bit unpacking.
struct cells8 {
    __m256i a, b, g, r;
};

// Cells are 12 bytes, so every other one is off an 8-byte boundary: the
// high halves go through the 64-bit forms that make no alignment claim.
inline __m128i load_two_cells(const paper_cell* cell)
{
    __m128 first = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&cell[0].a)));
    return _mm_castps_si128(_mm_loadh_pi(first, reinterpret_cast<const __m64*>(&cell[1].a)));
}

[[gnu::always_inline]] inline cells8 load_cells8(const paper_cell* cell)
{
    __m256i p = join(load_two_cells(cell), load_two_cells(cell + 4));      // a0 b0 g0 r0 a1 b1 g1 r1 | cells 4, 5
    __m256i q = join(load_two_cells(cell + 2), load_two_cells(cell + 6));  // cells 2, 3 | 6, 7
    __m256i low = _mm256_unpacklo_epi16(p, q);                              // a0 a2 b0 b2 g0 g2 r0 r2
    __m256i high = _mm256_unpackhi_epi16(p, q);                             // a1 a3 b1 b3 g1 g3 r1 r3
    __m256i ab = _mm256_unpacklo_epi16(low, high);                          // a0 a1 a2 a3 b0 b1 b2 b3
    __m256i gr = _mm256_unpackhi_epi16(low, high);                          // g0 .. g3 r0 .. r3
    const __m256i zero = _mm256_setzero_si256();
    return {_mm256_unpacklo_epi16(ab, zero), _mm256_unpackhi_epi16(ab, zero), _mm256_unpacklo_epi16(gr, zero),
            _mm256_unpackhi_epi16(gr, zero)};
}

inline void store_two_cells(paper_cell* cell, __m128i v)
{
    _mm_storel_epi64(reinterpret_cast<__m128i*>(&cell[0].a), v);
    _mm_storeh_pi(reinterpret_cast<__m64*>(&cell[1].a), _mm_castsi128_ps(v));
}

// The low 16 bits of each lane as the cells' first eight bytes, two cells
// a vector: cells 0, 1 in pair[0], 2, 3 in pair[1] and so on.
struct cell_pairs {
    __m128i pair[4];
};

[[gnu::always_inline]] inline cell_pairs pairs_of(const cells8& v)
{
    const __m256i low16 = _mm256_set1_epi32(0xFFFF);
    __m256i ab = _mm256_packus_epi32(_mm256_and_si256(v.a, low16), _mm256_and_si256(v.b, low16));
    __m256i gr = _mm256_packus_epi32(_mm256_and_si256(v.g, low16), _mm256_and_si256(v.r, low16));
    __m256i ag = _mm256_unpacklo_epi16(ab, gr);  // a0 g0 a1 g1 a2 g2 a3 g3
    __m256i br = _mm256_unpackhi_epi16(ab, gr);  // b0 r0 b1 r1 b2 r2 b3 r3
    __m256i p = _mm256_unpacklo_epi16(ag, br);   // cells 0, 1 | 4, 5
    __m256i q = _mm256_unpackhi_epi16(ag, br);   // cells 2, 3 | 6, 7
    return {{low_half(p), low_half(q), high_half(p), high_half(q)}};
}

// The low 16 bits of each lane back into the cells, the inverse of
// load_cells8; the cells' other four bytes are not touched. Inlined by
// force and written out: called, or as a loop over the pairs, the group's
// registers went through memory.
[[gnu::always_inline]] inline void store_cells8(paper_cell* cell, const cells8& v)
{
    const cell_pairs out = pairs_of(v);
#pragma GCC unroll 4
    for (int j = 0; j < 4; ++j)
        store_two_cells(cell + 2 * j, out.pair[j]);
}

// The same for the first count (below eight) cells; the cells past them are
// not written.
inline void store_first_cells(paper_cell* cell, const cells8& v, int count)
{
    const cell_pairs out = pairs_of(v);
#pragma GCC unroll 4
    for (int j = 0; j < 4; ++j) {
        if (2 * j + 1 < count)
            store_two_cells(cell + 2 * j, out.pair[j]);
        else if (2 * j < count)
            _mm_storel_epi64(reinterpret_cast<__m128i*>(&cell[2 * j].a), out.pair[j]);
    }
}

// The source colour (blue, green, red) of eight cells, cell j in lane j.
struct colours8 {
    __m256i v[3];
};

// Eight colour entries of step 4 (blue, green, red, alpha, eight bytes
// each, one after another) as four vectors of 32-bit lanes, entry j in lane
// j, sorted as load_cells8 sorts cells (store_entries8 puts them back).
[[gnu::always_inline]] inline cells8 load_entries8(const std::uint16_t* s)
{
    auto pair = [s](int first) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * first)); };
    __m256i p = join(pair(0), pair(4));
    __m256i q = join(pair(2), pair(6));
    __m256i low = _mm256_unpacklo_epi16(p, q);
    __m256i high = _mm256_unpackhi_epi16(p, q);
    __m256i bg = _mm256_unpacklo_epi16(low, high);
    __m256i ra = _mm256_unpackhi_epi16(low, high);
    const __m256i zero = _mm256_setzero_si256();
    return {_mm256_unpacklo_epi16(bg, zero), _mm256_unpackhi_epi16(bg, zero), _mm256_unpacklo_epi16(ra, zero),
            _mm256_unpackhi_epi16(ra, zero)};
}

// Colour entries of step 3, four lanes at a time.
inline colours8 load_colours8_by_fours(const std::uint16_t* s, int step)
{
    quad low = load_colours(s, step);
    quad high = load_colours(s + 4 * step, step);
    return {{join(low.v[0], high.v[0]), join(low.v[1], high.v[1]), join(low.v[2], high.v[2])}};
}

// Entries of step 4 (the colour buffers) come in as two pairs of 16 bytes a
// half, as the wet kernels read them: four lanes at a time, eight loads of
// eight bytes and the unpacking of each half took a seventh of the border
// kernel's instructions on a brush with colour buffers, and as a call of
// its own the loop around it kept its values in memory. One colour (step
// 0) is three broadcasts, inlined too: the separable kernels read it a
// group.
[[gnu::always_inline]] inline colours8 load_colours8(const std::uint16_t* s, int step)
{
    if (step == 4) {
        const cells8 entries = load_entries8(s);
        return {{entries.a, entries.b, entries.g}};
    }
    if (step == 0)
        return {{_mm256_set1_epi32(s[0]), _mm256_set1_epi32(s[1]), _mm256_set1_epi32(s[2])}};
    return load_colours8_by_fours(s, step);
}

// The coverage of eight cells from memory.
inline __m128i coverage8(const std::uint16_t* coverage) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(coverage)); }

// The new cells of normal_group from the cells already in px, their
// coverage c, its levels k and the drawn lanes; always true.
[[gnu::always_inline]] inline bool normal_cells(__m256i c, __m256i k, __m256i drawn, const colours8& src, cells8& px)
{
    const __m256i zero = _mm256_setzero_si256();
    __m256i a = px.a;
    __m256i m = level8(a);
    __m256i t = _mm256_sub_epi32(_mm256_slli_epi32(_mm256_add_epi32(a, c), 16), _mm256_mullo_epi32(a, c));
    __m256i alpha = _mm256_srli_epi32(t, 16);
    __m256i empty = _mm256_cmpeq_epi32(m, zero);
    // A drawn lane's new alpha is at least its coverage, never 0: the
    // scalar form's test of it holds there.
    __m256i blended = _mm256_andnot_si256(empty, drawn);
    // Both levels are below 2^15, so one 16-bit multiply-add gives m k.
    __m256i mk = _mm256_madd_epi16(m, k);
    __m256i w = _mm256_srli_epi32(_mm256_add_epi32(_mm256_add_epi32(_mm256_slli_epi32(mk, 8), mk), _mm256_set1_epi32(128)), 8);
    __m256i n = _mm256_sub_epi32(_mm256_slli_epi32(_mm256_add_epi32(m, k), 8), w);
    n = select8(blended, n, _mm256_set1_epi32(511));
    __m256i ks = _mm256_slli_epi32(k, 8);
    __m256i copied = _mm256_and_si256(drawn, empty);
    // Each channel's quotient as the cell value plus a single-precision one,
    // as the SSE2 path takes it (dab_kernels_sse2.cpp): x + floor(D / n)
    // with D = k 256 (s - x) + 65534, exact while |D + 1/2| stays below
    // about 2^22. In 32-bit lanes a level of 256 needs no bound of its own:
    // within that bound the 32-bit sum k 256 s + x xw + 65534 is x n + D
    // without wrapping there too. A group where a blended lane is beyond the
    // bound divides the whole 32-bit sums below.
    const __m256 g = _mm256_cvtepi32_ps(ks);
    const __m256 bias = _mm256_set1_ps(65534.5f);
    const __m256 magnitude = _mm256_castsi256_ps(_mm256_set1_epi32(0x7FFFFFFF));
    const auto numerator = [&](__m256i x, __m256i paint) {
        return _mm256_add_ps(_mm256_mul_ps(g, _mm256_cvtepi32_ps(_mm256_sub_epi32(paint, x))), bias);
    };
    const __m256 d_blue = numerator(px.b, src.v[0]);
    const __m256 d_green = numerator(px.g, src.v[1]);
    const __m256 d_red = numerator(px.r, src.v[2]);
    const __m256 largest = _mm256_max_ps(_mm256_and_ps(d_blue, magnitude),
                                         _mm256_max_ps(_mm256_and_ps(d_green, magnitude), _mm256_and_ps(d_red, magnitude)));
    const __m256i beyond = _mm256_castps_si256(_mm256_cmp_ps(largest, _mm256_set1_ps(4190000.0f), _CMP_NLT_UQ));
    if (_mm256_testz_si256(beyond, blended)) {
        const __m256 r = _mm256_div_ps(_mm256_set1_ps(1.0f), _mm256_cvtepi32_ps(n));
        const auto near = [&](__m256i x, __m256 d, __m256i paint) __attribute__((always_inline)) {
            // Rounded down while a float: one step fewer than truncating
            // and taking one off the negative lanes.
            const __m256i t = _mm256_cvtps_epi32(_mm256_floor_ps(_mm256_mul_ps(d, r)));
            return select8(blended, _mm256_add_epi32(x, t), select8(copied, paint, x));
        };
        px.b = near(px.b, d_blue, src.v[0]);
        px.g = near(px.g, d_green, src.v[1]);
        px.r = near(px.r, d_red, src.v[2]);
        px.a = select8(drawn, alpha, a);
        return true;
    }
    __m256 r = _mm256_div_ps(_mm256_set1_ps(2.0f), _mm256_cvtepi32_ps(n));
    __m256i n_less_one = _mm256_sub_epi32(n, _mm256_set1_epi32(1));
    __m256i xw = _mm256_sub_epi32(_mm256_slli_epi32(m, 8), w);
    const auto mix = [&](__m256i x, __m256i paint) {
        __m256i sum = _mm256_add_epi32(_mm256_add_epi32(_mm256_mullo_epi32(ks, paint), _mm256_mullo_epi32(x, xw)),
                                       _mm256_set1_epi32(65534));
        __m256i q = divide_small8(sum, r, n, n_less_one);
        return select8(blended, q, select8(copied, paint, x));
    };
    px.b = mix(px.b, src.v[0]);
    px.g = mix(px.g, src.v[1]);
    px.r = mix(px.r, src.v[2]);
    px.a = select8(drawn, alpha, a);
    return true;
}

// dab_normal over eight cells with their coverage and source colours.
// Tagged also runs dab_stroke_tag on them while they are at hand: as a
// second pass over the row the tag took a sixth of a large dab's time.
// Lanes outside live are taken as uncovered. The new cells go to px; false
// when no lane is drawn and the cells need not be written.
//
// Always inlined, with the channels written out: called, with the cells
// reached through an array of pointers, it kept the cells and colours in
// memory and went through them one channel at a time.
template <bool Tagged>
[[gnu::always_inline]] inline bool normal_group(paper_cell* cell, __m128i coverage, const colours8& src,
                                                std::uint8_t tag, __m256i live, cells8& px)
{
    const __m256i zero = _mm256_setzero_si256();
    __m256i c = _mm256_and_si256(_mm256_cvtepu16_epi32(coverage), live);
    __m256i k = level8(c);
    if constexpr (Tagged) {
        auto empty_cells = static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(c, zero))));
        if (empty_cells != 0xFF)
            tag_eight(cell, empty_cells ^ 0xFF, tag);
    } else {
        (void)tag;
    }
    __m256i drawn = drawn8(c);
    if (_mm256_testz_si256(drawn, drawn))
        return false;
    px = load_cells8(cell);
    return normal_cells(c, k, drawn, src, px);
}

// The 32-bit words of a row's first count cells (three a cell) as the
// masks of three masked moves of eight words: word i of move v is live
// where 8 v + i < 3 count.
struct short_row_masks {
    __m256i words[3];
};

inline short_row_masks short_row_masks_of(int count)
{
    const __m256i word = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i live_words = _mm256_set1_epi32(3 * count);
    short_row_masks m;
    for (int v = 0; v < 3; ++v)
        m.words[v] = _mm256_cmpgt_epi32(live_words, _mm256_add_epi32(word, _mm256_set1_epi32(8 * v)));
    return m;
}

// The first count (below eight) cells of a row into an aligned group of
// eight, the other cells 0, by masked loads that read nothing past the row.
[[gnu::always_inline]] inline void stage_short_row(const paper_cell* row_cells, const short_row_masks& masks,
                                                   paper_cell* group)
{
    const auto* row = reinterpret_cast<const int*>(row_cells);
    auto* words = reinterpret_cast<int*>(group);
#pragma GCC unroll 3
    for (int v = 0; v < 3; ++v)
        _mm256_store_si256(reinterpret_cast<__m256i*>(words + 8 * v), _mm256_maskload_epi32(row + 8 * v, masks.words[v]));
}

// The coverage of a row of one to seven cells, the lanes past it 0: its
// whole pairs by a masked move, an odd last value put in its lane. Copied
// out value by value, the group's coverage was read back as one vector
// from eight narrower stores.
inline __m128i short_row_coverage(const std::uint16_t* row, int count)
{
    const __m128i lane = _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7);
    const __m128i pairs = _mm_cmpgt_epi32(_mm_set1_epi32(count / 2), _mm_setr_epi32(0, 1, 2, 3));
    __m128i coverage = _mm_maskload_epi32(reinterpret_cast<const int*>(row), pairs);
    if (count & 1)
        coverage = _mm_or_si128(coverage, _mm_and_si128(_mm_set1_epi16(static_cast<short>(row[count - 1])),
                                                        _mm_cmpeq_epi16(lane, _mm_set1_epi16(static_cast<short>(count - 1)))));
    return coverage;
}

// A row of one to seven cells of one colour (the rows of the smallest dabs
// and the ends of a round dab's rows) as one group: the cells and their
// coverage are copied out to a group's worth and drawn from there. The
// cells come out by three masked moves of eight words each, which touch no
// word past the row: a copy of the row's own length went through the
// library's copy, whose calls and odd-sized stores took more than the group
// itself on a row of a few cells. A row short of four cells took the scalar
// code, and one of four to seven a group of four and the scalar code. The
// new values and tags go straight into the row: copied back by masked
// moves, the group's words were read back just after the narrower stores
// that wrote them, which the processor cannot forward, and each move waited
// for those stores to complete.
template <bool Tagged>
void normal_short(dab_span_context& span, std::uint8_t tag)
{
    const int count = span.count;
    if (count <= 0)
        return;
    alignas(32) paper_cell cells[8];
    const short_row_masks masks = short_row_masks_of(count);
    stage_short_row(span.cells, masks, cells);
    const __m128i coverage = short_row_coverage(span.coverage, count);
    const colours8 colour = span.color ? load_colours8(span.color, 0) : colours8{};
    const __m256i live = _mm256_cmpgt_epi32(_mm256_set1_epi32(count), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    if constexpr (Tagged) {
        const __m128i zero = _mm_setzero_si128();
        const auto uncovered =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(_mm_cmpeq_epi16(coverage, zero), zero)));
        if (uncovered != 0xFF)
            tag_eight(span.cells, uncovered ^ 0xFF, tag);
    }
    cells8 px;
    if (normal_group<false>(cells, coverage, colour, tag, live, px))
        store_first_cells(span.cells, px, count);
}

// dab_normal eight cells at a time. The last one to seven cells of a row
// of eight or more go through the group that ends with the row, its lanes
// of the group before taken as uncovered: their scalar divisions cost more
// than a group. Both groups are read before either is written and the
// earlier one is written last, over the lanes they share (reading cells
// just written would have the processor guess wrong about the stores
// before it). Rows below eight cells take the four-cell code. OneColour
// rows (colour step 0) read their colour once.
//
// A tagging row of eight cells or more goes as the border kernel's do,
// without the rings: each group's cells come in and go out whole as three
// registers, the tag put in their flag doublewords. Eight bytes a cell and
// then the tag a byte a cell, the group took sixteen stores.
template <bool Tagged, bool OneColour, bool Rings>
void border_eight(dab_span_context& span, std::uint32_t b, std::uint32_t interior_cap);

template <bool Tagged, bool OneColour>
void normal_eight(dab_span_context& span)
{
    const auto tag = static_cast<std::uint8_t>(stroke_tag);
    if (span.count < 8) {
        if constexpr (OneColour) {
            normal_short<Tagged>(span, tag);
        } else {
            normal_lanes(span);
            if constexpr (Tagged)
                dab_stroke_tag_scalar(span);
        }
        return;
    }
    if constexpr (Tagged) {
        border_eight<true, OneColour, false>(span, 0, 0);
        return;
    }
    const int step = span.color_step;
    const int whole = span.count & ~7;
    const int last = span.count - 8;
    paper_cell* cell = span.cells;
    const std::uint16_t* s = span.color;
    [[maybe_unused]] colours8 one_colour{};
    // Read up front only where there is a colour: the scalar form reads it
    // for drawn cells alone.
    if constexpr (OneColour)
        if (s)
            one_colour = load_colours8(s, 0);
    auto colours_at = [&](int i) {
        return OneColour ? one_colour : load_colours8(s + static_cast<std::ptrdiff_t>(i) * step, step);
    };
    const __m256i all = _mm256_set1_epi32(-1);
    const int separate = whole == span.count ? whole : whole - 8;
    cells8 px;
    for (int i = 0; i < separate; i += 8)
        if (normal_group<Tagged>(cell + i, coverage8(span.coverage + i), colours_at(i), tag, all, px))
            store_cells8(cell + i, px);
    if (separate == span.count)
        return;
    // Lane j of the last group is live where last + j >= whole.
    const __m256i live = _mm256_cmpgt_epi32(
        _mm256_add_epi32(_mm256_set1_epi32(last - whole + 1), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)),
        _mm256_setzero_si256());
    cells8 before;
    bool before_drawn = normal_group<Tagged>(cell + separate, coverage8(span.coverage + separate), colours_at(separate), tag, all, before);
    if (normal_group<Tagged>(cell + last, coverage8(span.coverage + last), colours_at(last), tag, live, px))
        store_cells8(cell + last, px);
    if (before_drawn)
        store_cells8(cell + separate, before);
}

template <bool Tagged>
void normal_eight_of(dab_span_context& span)
{
    if (span.color_step == 0)
        normal_eight<Tagged, true>(span);
    else
        normal_eight<Tagged, false>(span);
}

// The border kernel: the normal kernel and the rings in one pass over each
// group of eight, as the AVX-512 path takes sixteen. As two passes, the
// rings loaded each group whole just after the normal kernel had stored it
// eight bytes a cell, which the processor cannot forward, and picked every
// cell's words apart again.
//
// Eight cells are 96 bytes, three registers of eight doublewords, cell j's
// alpha-and-blue at doubleword 3 j, its green-and-red at 3 j + 1 and its
// flags (inner, outer, reference, spare) at 3 j + 2. Doubleword 3 j + kind
// lies at position (3 j + kind) % 8 of its register, and at each position
// the three registers hold one doubleword of each kind: two blends gather a
// kind and one permute puts cell j in lane j (and back).
struct group_words {
    __m256i alpha_blue, green_red, flags;
};

struct group_word_tables {
    alignas(32) std::int32_t lane_from[3][8];  // the position of cell j's doubleword of the kind
    alignas(32) std::int32_t position_from[3][8];  // the cell whose doubleword of the kind sits at the position
};

constexpr group_word_tables make_group_word_tables()
{
    group_word_tables t{};
    for (int kind = 0; kind < 3; ++kind)
        for (int j = 0; j < 8; ++j) {
            t.lane_from[kind][j] = (3 * j + kind) % 8;
            t.position_from[kind][(3 * j + kind) % 8] = j;
        }
    return t;
}

constexpr group_word_tables group_tables = make_group_word_tables();

inline __m256i permute_by(__m256i v, const std::int32_t (&index)[8])
{
    return _mm256_permutevar8x32_epi32(v, _mm256_load_si256(reinterpret_cast<const __m256i*>(index)));
}

// The positions of the kind whose doubleword register 1 holds at 1, 4, 7
// (0x92), at 2, 5 (0x24) and at 0, 3, 6 (0x49); register 0 holds each kind
// at the positions the others leave, register 2 at the last.
[[gnu::always_inline]] inline group_words load_group_words(const paper_cell* cell)
{
    static_assert(sizeof(paper_cell) == 12 && offsetof(paper_cell, inner) == 8 && offsetof(paper_cell, outer) == 9);
    const auto* at = reinterpret_cast<const __m256i*>(cell);
    const __m256i r0 = _mm256_loadu_si256(at), r1 = _mm256_loadu_si256(at + 1), r2 = _mm256_loadu_si256(at + 2);
    const __m256i alpha_blue = _mm256_blend_epi32(_mm256_blend_epi32(r0, r1, 0x92), r2, 0x24);
    const __m256i green_red = _mm256_blend_epi32(_mm256_blend_epi32(r0, r1, 0x24), r2, 0x49);
    const __m256i flags = _mm256_blend_epi32(_mm256_blend_epi32(r0, r1, 0x49), r2, 0x92);
    return {permute_by(alpha_blue, group_tables.lane_from[0]), permute_by(green_red, group_tables.lane_from[1]),
            permute_by(flags, group_tables.lane_from[2])};
}

// The alpha-and-blue doublewords alone, of a group loaded as r0, r1, r2.
[[gnu::always_inline]] inline __m256i alpha_blue_of(__m256i r0, __m256i r1, __m256i r2)
{
    return permute_by(_mm256_blend_epi32(_mm256_blend_epi32(r0, r1, 0x92), r2, 0x24), group_tables.lane_from[0]);
}

[[gnu::always_inline]] inline void store_group_words(paper_cell* cell, const group_words& w)
{
    const __m256i alpha_blue = permute_by(w.alpha_blue, group_tables.position_from[0]);
    const __m256i green_red = permute_by(w.green_red, group_tables.position_from[1]);
    const __m256i flags = permute_by(w.flags, group_tables.position_from[2]);
    auto* at = reinterpret_cast<__m256i*>(cell);
    _mm256_storeu_si256(at, _mm256_blend_epi32(_mm256_blend_epi32(alpha_blue, green_red, 0x92), flags, 0x24));
    _mm256_storeu_si256(at + 1, _mm256_blend_epi32(_mm256_blend_epi32(flags, alpha_blue, 0x92), green_red, 0x24));
    _mm256_storeu_si256(at + 2, _mm256_blend_epi32(_mm256_blend_epi32(green_red, flags, 0x92), alpha_blue, 0x24));
}

// normal_group with the rings of the drawn cells, over a whole group's
// words: false when the group need not be written. A cell the normal
// kernel leaves (coverage below 255) keeps its outer byte through the
// ring's sum, which adds it less than one, so every cell takes the rings'
// flags. With Tagged the covered cells take the tag in their reference
// byte. Without Rings the drawn cells take the normal kernel's values
// alone, their flags as they were.
template <bool Tagged, bool Rings = true>
[[gnu::always_inline]] inline bool border_group(const paper_cell* cell, __m128i coverage, const colours8& src,
                                                std::uint8_t tag, __m256i live, const ring_constants& rings,
                                                group_words& w)
{
    const __m256i low = _mm256_set1_epi32(0xFFFF);
    const __m256i c = _mm256_and_si256(_mm256_cvtepu16_epi32(coverage), live);
    const __m256i k = level8(c);
    const __m256i drawn = drawn8(c);
    const bool any_drawn = !_mm256_testz_si256(drawn, drawn);
    [[maybe_unused]] __m256i covered = drawn;
    if constexpr (Tagged) {
        covered = above_zero8(c);
        if (_mm256_testz_si256(covered, covered))
            return false;
    } else {
        (void)tag;
        if (!any_drawn)
            return false;
    }
    w = load_group_words(cell);
    if (any_drawn) {
        cells8 px{_mm256_and_si256(w.alpha_blue, low), _mm256_srli_epi32(w.alpha_blue, 16),
                  _mm256_and_si256(w.green_red, low), _mm256_srli_epi32(w.green_red, 16)};
        normal_cells(c, k, drawn, src, px);
        if constexpr (Rings) {
            const ring_lanes r = rings_of_eight(rings, px.a, _mm256_and_si256(w.flags, low), c);
            px.a = select8(drawn, r.alpha, px.a);
            w.flags = _mm256_or_si256(_mm256_andnot_si256(low, w.flags), r.flags);
        } else {
            (void)rings;
        }
        w.alpha_blue = _mm256_or_si256(_mm256_and_si256(px.a, low), _mm256_slli_epi32(px.b, 16));
        w.green_red = _mm256_or_si256(_mm256_and_si256(px.g, low), _mm256_slli_epi32(px.r, 16));
    }
    if constexpr (Tagged) {
        const __m256i reference = _mm256_set1_epi32(0xFF0000);
        const __m256i tagged = _mm256_or_si256(_mm256_andnot_si256(reference, w.flags),
                                               _mm256_set1_epi32(std::int32_t(tag) << 16));
        w.flags = select8(covered, tagged, w.flags);
    }
    return true;
}

// dab_pressure_erase and then dab_alpha_average over eight cells at a time,
// which change the alpha alone: each group's 96 bytes come in as three
// registers, the alphas out of them by two blends and a permute, and go
// back by a permute and a blend a register. In four-cell lanes each cell
// went through all four channels both ways. Every product and sum stays
// within 32 signed bits for the records average_in_wide_lanes takes (as in
// dab_kernel_lanes.h), and the narrow form's results are the wide form's.
void erase_then_average_eight(dab_span_context& span, int e, int s, c_running_average& record)
{
    const int strength = std::clamp(s, 0, 256);
    const int amount = std::clamp(e, 0, 4096);
    const __m256i per_coverage = _mm256_set1_epi32(8 * amount);
    const __m256i keep = _mm256_set1_epi32(256 - strength), take = _mm256_set1_epi32(strength);
    const __m256i top = _mm256_set1_epi32(65535), zero = _mm256_setzero_si256();
    const __m256i low = _mm256_set1_epi32(0xFFFF), full = _mm256_set1_epi32(256);
    const __m256i factor = _mm256_set1_epi32(record.q), average = _mm256_set1_epi32(record.average);
    // Each lane adds at most 65535 per eight cells: a row of fewer than 2^19
    // cells cannot wrap it.
    __m256i sum = zero;
    // The new alpha-and-blue doublewords of eight cells from theirs and
    // their coverage, by position (as the group's registers hold them); a
    // cell of no coverage keeps its alpha (no erase, no pull) but is summed.
    auto alphas = [&](__m256i alpha_blue, __m256i c) __attribute__((always_inline)) {
        const __m256i x = _mm256_min_epi32(_mm256_srli_epi32(_mm256_mullo_epi32(c, per_coverage), 12), top);
        __m256i a = _mm256_and_si256(alpha_blue, low);
        const __m256i erasing = above_zero8(x);
        if (!_mm256_testz_si256(erasing, erasing)) {
            // erased_alpha of dab_kernels.cpp: what the erase leaves of a.
            const __m256i t = _mm256_sub_epi32(top, a);
            const __m256i kept = _mm256_srli_epi32(
                _mm256_sub_epi32(_mm256_slli_epi32(_mm256_add_epi32(t, x), 16), _mm256_mullo_epi32(t, x)), 16);
            const __m256i left = _mm256_sub_epi32(top, kept);
            const __m256i erased = _mm256_andnot_si256(_mm256_cmpgt_epi32(full, left), left);
            const __m256i mixed = _mm256_srli_epi32(
                _mm256_add_epi32(_mm256_mullo_epi32(a, keep), _mm256_mullo_epi32(erased, take)), 8);
            a = select8(erasing, mixed, a);
        }
        sum = _mm256_add_epi32(sum, a);
        const __m256i k = _mm256_srli_epi32(_mm256_mullo_epi32(c, factor), 16);
        const __m256i mixed = _mm256_srai_epi32(
            _mm256_add_epi32(_mm256_mullo_epi32(a, _mm256_sub_epi32(full, k)), _mm256_mullo_epi32(average, k)), 8);
        const __m256i pulled = _mm256_min_epi32(_mm256_max_epi32(mixed, zero), top);
        return permute_by(_mm256_or_si256(_mm256_andnot_si256(low, alpha_blue), pulled), group_tables.position_from[0]);
    };
    // The coverage held apart from the span, which the cells' stores might
    // otherwise reach.
    const std::uint16_t* const coverage = span.coverage;
    const int whole = span.count & ~7;
    paper_cell* cell = span.cells;
    for (int i = 0; i < whole; i += 8, cell += 8) {
        auto* at = reinterpret_cast<__m256i*>(cell);
        const __m256i r0 = _mm256_loadu_si256(at), r1 = _mm256_loadu_si256(at + 1), r2 = _mm256_loadu_si256(at + 2);
        const __m256i back = alphas(alpha_blue_of(r0, r1, r2), _mm256_cvtepu16_epi32(coverage8(coverage + i)));
        _mm256_storeu_si256(at, _mm256_blend_epi32(r0, back, 0x49));
        _mm256_storeu_si256(at + 1, _mm256_blend_epi32(r1, back, 0x92));
        _mm256_storeu_si256(at + 2, _mm256_blend_epi32(r2, back, 0x24));
    }
    // The last one to seven cells and their coverage by masked moves, which
    // touch no word past the row; the lanes past it read as cells of alpha
    // 0 and no coverage, which add nothing to the sum and are not written.
    const int rest = span.count - whole;
    if (rest > 0) {
        const short_row_masks masks = short_row_masks_of(rest);
        auto* words = reinterpret_cast<int*>(cell);
        const __m256i r0 = _mm256_maskload_epi32(words, masks.words[0]);
        const __m256i r1 = _mm256_maskload_epi32(words + 8, masks.words[1]);
        const __m256i r2 = _mm256_maskload_epi32(words + 16, masks.words[2]);
        const __m256i back =
            alphas(alpha_blue_of(r0, r1, r2), _mm256_cvtepu16_epi32(short_row_coverage(coverage + whole, rest)));
        _mm256_maskstore_epi32(words, masks.words[0], _mm256_blend_epi32(r0, back, 0x49));
        _mm256_maskstore_epi32(words + 8, masks.words[1], _mm256_blend_epi32(r1, back, 0x92));
        _mm256_maskstore_epi32(words + 16, masks.words[2], _mm256_blend_epi32(r2, back, 0x24));
    }
    if (span.count > 0) {
        const __m256i wide = _mm256_add_epi64(_mm256_cvtepu32_epi64(low_half(sum)), _mm256_cvtepu32_epi64(high_half(sum)));
        const __m128i pair = _mm_add_epi64(low_half(wide), high_half(wide));
        add_saturating(record.count, span.count);
        add_saturating(record.sum, static_cast<long long>(_mm_cvtsi128_si64(pair) + _mm_extract_epi64(pair, 1)));
    }
}

// The rows of eight cells and more as normal_eight walks them; shorter rows
// by the normal kernel and then the rings. Without Rings, the normal kernel
// of a tagging stroke on rows of eight cells or more: the same groups with
// the normal kernel and the tag alone.
template <bool Tagged, bool OneColour, bool Rings>
void border_eight(dab_span_context& span, std::uint32_t b, std::uint32_t interior_cap)
{
    const auto tag = static_cast<std::uint8_t>(stroke_tag);
    if constexpr (Rings) {
        if (span.count < 8) {
            normal_eight<false, OneColour>(span);
            border_rings_avx2(span, b, interior_cap);
            if constexpr (Tagged)
                dab_stroke_tag_avx2(span);
            return;
        }
    }
    const ring_constants rings{_mm256_set1_epi32(int(b)), _mm256_set1_epi32(int(interior_cap))};
    const int step = span.color_step;
    const int whole = span.count & ~7;
    const int last = span.count - 8;
    paper_cell* cell = span.cells;
    const std::uint16_t* s = span.color;
    [[maybe_unused]] colours8 one_colour{};
    if constexpr (OneColour)
        if (s)
            one_colour = load_colours8(s, 0);
    auto colours_at = [&](int i) {
        return OneColour ? one_colour : load_colours8(s + static_cast<std::ptrdiff_t>(i) * step, step);
    };
    const __m256i all = _mm256_set1_epi32(-1);
    const int separate = whole == span.count ? whole : whole - 8;
    group_words w;
    for (int i = 0; i < separate; i += 8)
        if (border_group<Tagged, Rings>(cell + i, coverage8(span.coverage + i), colours_at(i), tag, all, rings, w))
            store_group_words(cell + i, w);
    if (separate == span.count)
        return;
    // The last group as normal_eight takes it: its lanes of the group before
    // uncovered, both read before either is written, the earlier written
    // last (the last group writes those lanes' cells as it read them).
    const __m256i live = _mm256_cmpgt_epi32(
        _mm256_add_epi32(_mm256_set1_epi32(last - whole + 1), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)),
        _mm256_setzero_si256());
    group_words before;
    const bool before_drawn = border_group<Tagged, Rings>(cell + separate, coverage8(span.coverage + separate),
                                                   colours_at(separate), tag, all, rings, before);
    if (border_group<Tagged, Rings>(cell + last, coverage8(span.coverage + last), colours_at(last), tag, live, rings, w))
        store_group_words(cell + last, w);
    if (before_drawn)
        store_group_words(cell + separate, before);
}

template <bool Tagged>
void border_eight_of(dab_span_context& span, std::uint32_t b, std::uint32_t interior_cap)
{
    if (span.color_step == 0)
        border_eight<Tagged, true, true>(span, b, interior_cap);
    else
        border_eight<Tagged, false, true>(span, b, interior_cap);
}

// The first eight bytes of the cells at eight addresses, as load_cells8
// reads eight cells in a row.
[[gnu::always_inline]] inline cells8 load_cells_at(paper_cell* const* at)
{
    const auto two = [&](int j) {
        __m128 first = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&at[j]->a)));
        return _mm_castps_si128(_mm_loadh_pi(first, reinterpret_cast<const __m64*>(&at[j + 1]->a)));
    };
    __m256i p = join(two(0), two(4));
    __m256i q = join(two(2), two(6));
    __m256i low = _mm256_unpacklo_epi16(p, q);
    __m256i high = _mm256_unpackhi_epi16(p, q);
    __m256i ab = _mm256_unpacklo_epi16(low, high);
    __m256i gr = _mm256_unpackhi_epi16(low, high);
    const __m256i zero = _mm256_setzero_si256();
    return {_mm256_unpacklo_epi16(ab, zero), _mm256_unpackhi_epi16(ab, zero), _mm256_unpacklo_epi16(gr, zero),
            _mm256_unpackhi_epi16(gr, zero)};
}

// The low 16 bits of each lane back into the cells at eight addresses.
[[gnu::always_inline]] inline void store_cells_at(paper_cell* const* at, const cells8& v)
{
    const cell_pairs out = pairs_of(v);
#pragma GCC unroll 4
    for (int j = 0; j < 4; ++j) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(&at[2 * j]->a), out.pair[j]);
        _mm_storeh_pi(reinterpret_cast<__m64*>(&at[2 * j + 1]->a), _mm_castsi128_ps(out.pair[j]));
    }
}

// For a row's last r values (r 1..7) among the eight that end it: the
// byte shuffle that moves them down to lanes 0..r-1 and clears the others.
struct last_values_table {
    alignas(16) std::uint8_t bytes[8][16];
};

constexpr last_values_table last_values_of()
{
    last_values_table t{};
    for (int r = 0; r < 8; ++r)
        for (int lane = 0; lane < 8; ++lane)
            for (int b = 0; b < 2; ++b)
                t.bytes[r][2 * lane + b] =
                    lane < r ? static_cast<std::uint8_t>(2 * (8 - r + lane) + b) : std::uint8_t{0x80};
    return t;
}

constexpr last_values_table last_values_shuffles = last_values_of();
constexpr const auto& last_values = last_values_shuffles.bytes;

// dab_normal_rows_avx2: each row's whole groups of eight where they lie,
// the one to seven cells after them gathered with those of the rows after
// into groups of eight cells from anywhere. A row's last cells took a group
// of their own (or, overlapping the one before, a second) however few they
// were: a round dab of 17 pixels drew about a third more lanes than it has
// cells. Every cell is drawn once and the kernel treats each on its own,
// so the cells come out as row by row.
template <bool Tagged>
void normal_rows(const dab_row_cells* rows, int count, const std::uint16_t* color)
{
    const auto tag = static_cast<std::uint8_t>(stroke_tag);
    const colours8 colour = color ? load_colours8(color, 0) : colours8{};
    const __m256i all = _mm256_set1_epi32(-1);
    const __m256i zero = _mm256_setzero_si256();
    // The gathered group: its cells' addresses and coverage, in slots of
    // which the first eight are drawn together. Lanes not filled when the
    // last group is drawn point at a spare cell of no coverage, which is
    // drawn as it is.
    paper_cell spare{};
    paper_cell* at[16] = {};
    std::uint16_t covers[16] = {};
    int filled = 0;
    const auto draw_gathered = [&]() __attribute__((always_inline)) {
        // Value by value: one wide load of the values just stored one by
        // one would wait for every store to complete.
        const __m128i coverage = _mm_setr_epi16(
            static_cast<short>(covers[0]), static_cast<short>(covers[1]), static_cast<short>(covers[2]),
            static_cast<short>(covers[3]), static_cast<short>(covers[4]), static_cast<short>(covers[5]),
            static_cast<short>(covers[6]), static_cast<short>(covers[7]));
        const __m256i c = _mm256_cvtepu16_epi32(coverage);
        const __m256i k = level8(c);
        if constexpr (Tagged) {
            // Every lane's byte written, the tag where covered and the byte
            // it held elsewhere: a branch per covered lane went the wrong
            // way about once a group.
            const auto covered = static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(c, zero)))) ^ 0xFFu;
#pragma GCC unroll 8
            for (int j = 0; j < 8; ++j) {
                std::uint8_t& reference = at[j]->reference;
                reference = (covered >> j) & 1 ? tag : reference;
            }
        }
        const __m256i drawn = drawn8(c);
        if (!_mm256_testz_si256(drawn, drawn)) {
            cells8 px = load_cells_at(at);
            normal_cells(c, k, drawn, colour, px);
            store_cells_at(at, px);
        }
    };
    for (int row = 0; row < count; ++row) {
        paper_cell* cell = rows[row].cells;
        const std::uint16_t* coverage = rows[row].coverage;
        const int n = rows[row].count;
        const int whole = n & ~7;
        cells8 px;
        for (int i = 0; i < whole; i += 8)
            if (normal_group<Tagged>(cell + i, coverage8(coverage + i), colour, tag, all, px))
                store_cells8(cell + i, px);
        // The row's last one to seven cells into the next slots: their
        // coverage as the eight values that end the row (or, for a row
        // below eight, its values by a masked move) moved down to the first
        // lanes, the lanes past the row cleared, and their addresses, eight
        // slots written whatever their number. One by one, the loop over
        // them went the wrong way at its end on nearly every row.
        const int rest = n - whole;
        if (rest == 0)
            continue;
        __m128i tail;
        if (n >= 8) {
            tail = _mm_shuffle_epi8(coverage8(coverage + n - 8),
                                    _mm_load_si128(reinterpret_cast<const __m128i*>(last_values[rest])));
        } else {
            // The whole pairs by a masked move, an odd last value put in
            // its lane.
            const __m128i pairs = _mm_cmpgt_epi32(_mm_set1_epi32(n / 2), _mm_setr_epi32(0, 1, 2, 3));
            tail = _mm_maskload_epi32(reinterpret_cast<const int*>(coverage), pairs);
            if (n & 1)
                tail = _mm_or_si128(tail, _mm_and_si128(_mm_set1_epi16(static_cast<short>(coverage[n - 1])),
                                                        _mm_cmpeq_epi16(_mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7),
                                                                        _mm_set1_epi16(static_cast<short>(n - 1)))));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(covers + filled), tail);
        const __m256i first = _mm256_set1_epi64x(reinterpret_cast<long long>(cell + whole));
        const auto step = static_cast<long long>(sizeof(paper_cell));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(at + filled),
                            _mm256_add_epi64(first, _mm256_setr_epi64x(0, step, 2 * step, 3 * step)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(at + filled + 4),
                            _mm256_add_epi64(first, _mm256_setr_epi64x(4 * step, 5 * step, 6 * step, 7 * step)));
        filled += rest;
        if (filled >= 8) {
            draw_gathered();
            filled -= 8;
#pragma GCC unroll 7
            for (int j = 0; j < 7; ++j) {
                at[j] = at[8 + j];
                covers[j] = covers[8 + j];
            }
        }
    }
    if (filled != 0) {
        const __m256i spares = _mm256_set1_epi64x(reinterpret_cast<long long>(&spare));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(at + filled), spares);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(at + filled + 4), spares);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(covers + filled), _mm_setzero_si128());
        draw_gathered();
    }
}

// The low 16 bits of each lane as eight entries, two a vector: entries 0,
// 1 in pair[0], 2, 3 in pair[1] and so on.
[[gnu::always_inline]] inline cell_pairs entry_pairs_of(const cells8& v)
{
    const __m256i low16 = _mm256_set1_epi32(0xFFFF);
    __m256i p01 = _mm256_packus_epi32(_mm256_and_si256(v.a, low16), _mm256_and_si256(v.b, low16));
    __m256i p23 = _mm256_packus_epi32(_mm256_and_si256(v.g, low16), _mm256_and_si256(v.r, low16));
    __m256i x02 = _mm256_unpacklo_epi16(p01, p23);
    __m256i x13 = _mm256_unpackhi_epi16(p01, p23);
    __m256i p = _mm256_unpacklo_epi16(x02, x13);  // entries 0, 1 | 4, 5
    __m256i q = _mm256_unpackhi_epi16(x02, x13);  // entries 2, 3 | 6, 7
    return {{low_half(p), low_half(q), high_half(p), high_half(q)}};
}

[[gnu::always_inline]] inline void store_entries8(std::uint16_t* s, const cells8& v)
{
    const cell_pairs out = entry_pairs_of(v);
#pragma GCC unroll 4
    for (int j = 0; j < 4; ++j)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(s + 8 * j), out.pair[j]);
}

// The new cells and entries of a wet group of eight, held until they are
// written; the entries' blue, green, red and alpha in a, b, g and r, as
// load_entries8 gives them.
struct wet_group8 {
    cells8 cells;
    cells8 entries;
};

[[gnu::always_inline]] inline void store_wet_group8(paper_cell* cell, std::uint16_t* s, const wet_group8& g)
{
    store_cells8(cell, g.cells);
    store_entries8(s, g.entries);
}

// The same for the first count (below eight) cells and entries; nothing
// past them is written.
inline void store_first_wet8(paper_cell* cell, std::uint16_t* s, const wet_group8& g, int count)
{
    store_first_cells(cell, g.cells, count);
    const cell_pairs out = entry_pairs_of(g.entries);
#pragma GCC unroll 4
    for (int j = 0; j < 4; ++j) {
        if (2 * j + 1 < count)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(s + 8 * j), out.pair[j]);
        else if (2 * j < count)
            _mm_storel_epi64(reinterpret_cast<__m128i*>(s + 8 * j), out.pair[j]);
    }
}

// The wet kernels' deposit and exchange (wet_deposit_exchange in
// dab_kernels.cpp) for eight cells px and their entries: paint p and new
// alpha n laid over the cells' colour and capped alpha a at the supplement
// e, then traded with the entries at the mix u. Lanes outside drawn keep
// their cell and entry. Each mix takes two products, as the scalar form
// writes it: the four-lane code's one product of a difference (one 32-bit
// multiply instead of two, where SSE2 has none) put the multiply after a
// subtraction on each mix's path, and the wet kernels' large dabs drew a
// twentieth slower.
[[gnu::always_inline]] inline void wet_exchange8(const cells8& px, const cells8& entry, __m256i a, __m256i c,
                                                 const __m256i* p, __m256i n, __m256i u, __m256i e, __m256i drawn,
                                                 wet_group8& out)
{
    const __m256i cell_channel[4] = {px.b, px.g, px.r, px.a};  // blue, green, red, alpha
    const __m256i old_s[4] = {entry.a, entry.b, entry.g, entry.r};
    const __m256i whole = _mm256_set1_epi32(256);
    // (x w + y (256 - w)) >> 8, wrapping.
    const auto mix = [&](__m256i x, __m256i y, __m256i w, __m256i w_rest) __attribute__((always_inline)) {
        return _mm256_srli_epi32(_mm256_add_epi32(_mm256_mullo_epi32(x, w), _mm256_mullo_epi32(y, w_rest)), 8);
    };
    const __m256i e_rest = _mm256_sub_epi32(whole, e);
    const __m256i x[4] = {mix(p[0], px.b, e, e_rest), mix(p[1], px.g, e, e_rest), mix(p[2], px.r, e, e_rest),
                          mix(n, a, e, e_rest)};
    // u c stays below 2^25.
    const __m256i v = _mm256_srli_epi32(_mm256_mullo_epi32(u, c), 16);
    const __m256i v_rest = _mm256_sub_epi32(whole, v);
    __m256i new_x[4], new_s[4];
#pragma GCC unroll 4
    for (int j = 0; j < 4; ++j) {
        new_x[j] = select8(drawn, mix(old_s[j], x[j], v, v_rest), cell_channel[j]);
        new_s[j] = select8(drawn, mix(x[j], old_s[j], v, v_rest), old_s[j]);
    }
    out.cells = cells8{new_x[3], new_x[0], new_x[1], new_x[2]};
    out.entries = cells8{new_s[0], new_s[1], new_s[2], new_s[3]};
}

// dab_wet_normal over eight cells and their colour entries of step 4 (the
// four-lane wet_normal_lanes, eight lanes at a time): the paint laid over
// the cell as dab_normal lays it, then deposit at the supplement e and
// exchange with the entry at the mix u, into out; false when no lane is
// drawn. Lanes with coverage level 0 or outside live keep their cell and
// entry.
[[gnu::always_inline]] inline bool wet_normal_group(const paper_cell* cell, __m128i coverage, const std::uint16_t* s,
                                                    __m256i live, __m256i u, __m256i e, const __m256i* paint,
                                                    wet_group8& out)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i full = _mm256_set1_epi32(65280);
    __m256i c = _mm256_and_si256(_mm256_cvtepu16_epi32(coverage), live);
    __m256i k = level8(c);
    __m256i drawn = drawn8(c);
    if (_mm256_testz_si256(drawn, drawn))
        return false;
    const cells8 px = load_cells8(cell);
    const cells8 entry = load_entries8(s);
    __m256i a = select8(_mm256_cmpgt_epi32(px.a, full), full, px.a);
    __m256i m = level8(a);
    // over_alpha: (a 65536 + c 65536 - a c) >> 16, wrapping.
    __m256i n = _mm256_srli_epi32(_mm256_sub_epi32(_mm256_slli_epi32(_mm256_add_epi32(a, c), 16), _mm256_mullo_epi32(a, c)), 16);
    // n is at least the coverage, never 0 in a drawn lane.
    __m256i blended = _mm256_andnot_si256(_mm256_cmpeq_epi32(m, zero), drawn);
    __m256i mk = _mm256_madd_epi16(m, k);
    __m256i w = _mm256_srli_epi32(_mm256_add_epi32(_mm256_add_epi32(_mm256_slli_epi32(mk, 8), mk), _mm256_set1_epi32(128)), 8);
    // The paint over the cell as dab_normal lays it: the same divisor and
    // sums, so the same single-precision division.
    __m256i divisor = select8(blended, _mm256_sub_epi32(_mm256_slli_epi32(_mm256_add_epi32(m, k), 8), w), _mm256_set1_epi32(511));
    __m256 r = _mm256_div_ps(_mm256_set1_ps(2.0f), _mm256_cvtepi32_ps(divisor));
    __m256i divisor_less_one = _mm256_sub_epi32(divisor, _mm256_set1_epi32(1));
    __m256i ks = _mm256_slli_epi32(k, 8);
    __m256i xw = _mm256_sub_epi32(_mm256_slli_epi32(m, 8), w);
    const __m256i cell_channel[3] = {px.b, px.g, px.r};
    __m256i p[3];
#pragma GCC unroll 3
    for (int ch = 0; ch < 3; ++ch) {
        __m256i sum = _mm256_add_epi32(_mm256_add_epi32(_mm256_mullo_epi32(ks, paint[ch]), _mm256_mullo_epi32(cell_channel[ch], xw)),
                                       _mm256_set1_epi32(65534));
        p[ch] = select8(blended, divide_small8(sum, r, divisor, divisor_less_one), paint[ch]);
    }
    wet_exchange8(px, entry, a, c, p, n, u, e, drawn, out);
    return true;
}

// Runs a wet group over a row eight cells at a time, each cell with its
// four colour entries, as normal_eight walks a row: the last one to seven
// cells of a row of eight or more go through the group that ends with the
// row, its lanes of the group before taken as uncovered (which keeps their
// cells and entries as they were), both groups read before either is
// written and the earlier written last. A row below eight is moved into a
// group's worth by masked moves, which touch nothing past the row, and its
// new cells and entries go straight into the row. Copied out to a zeroed
// group and back by the library's copies, with the group called rather
// than inlined, the kernel took a fifth more instructions a row on a wet
// brush's 24-pixel dabs.
//
// group(cell, coverage, entries, live, out) reads a group and works out its
// new cells and entries into out, the lanes outside live uncovered; false
// when no lane changes.
template <class Group>
[[gnu::always_inline]] inline void wet_rows_of_eight(dab_span_context& span, Group group)
{
    const int count = span.count;
    paper_cell* cell = span.cells;
    std::uint16_t* s = span.color;
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    wet_group8 out;
    if (count < 8) {
        if (count <= 0)
            return;
        alignas(32) paper_cell cells[8];
        alignas(32) std::uint16_t entries[32];
        const short_row_masks masks = short_row_masks_of(count);
        stage_short_row(cell, masks, cells);
        // Two words an entry.
        const __m256i entry_words = _mm256_set1_epi32(2 * count);
#pragma GCC unroll 2
        for (int v = 0; v < 2; ++v)
            _mm256_store_si256(reinterpret_cast<__m256i*>(entries + 16 * v),
                               _mm256_maskload_epi32(reinterpret_cast<const int*>(s) + 8 * v,
                                                     _mm256_cmpgt_epi32(entry_words, _mm256_add_epi32(lane, _mm256_set1_epi32(8 * v)))));
        const __m256i live = _mm256_cmpgt_epi32(_mm256_set1_epi32(count), lane);
        if (group(cells, short_row_coverage(span.coverage, count), entries, live, out))
            store_first_wet8(cell, s, out, count);
        return;
    }
    const __m256i all = _mm256_set1_epi32(-1);
    const int whole = count & ~7;
    const int last = count - 8;
    const int separate = whole == count ? whole : whole - 8;
    const auto entries_at = [s](int i) { return s + 4 * static_cast<std::ptrdiff_t>(i); };
    for (int i = 0; i < separate; i += 8)
        if (group(cell + i, coverage8(span.coverage + i), entries_at(i), all, out))
            store_wet_group8(cell + i, entries_at(i), out);
    if (separate == count)
        return;
    // Lane j of the last group is live where last + j >= whole.
    const __m256i live = _mm256_cmpgt_epi32(_mm256_add_epi32(_mm256_set1_epi32(last - whole + 1), lane),
                                            _mm256_setzero_si256());
    wet_group8 before;
    const bool before_drawn = group(cell + separate, coverage8(span.coverage + separate), entries_at(separate), all, before);
    if (group(cell + last, coverage8(span.coverage + last), entries_at(last), live, out))
        store_wet_group8(cell + last, entries_at(last), out);
    if (before_drawn)
        store_wet_group8(cell + separate, entries_at(separate), before);
}

// dab_wet_normal eight cells at a time, under the conditions of the
// four-lane code (a brush, colour entries of step 4; other rows take the
// scalar reference).
void wet_normal_eight(dab_span_context& span)
{
    if (!span.brush || span.color_step != 4) {
        dab_kernel_on_path(dab_kernel_id::dab_wet_normal, dab_path::scalar)(span);
        return;
    }
    const __m256i u = _mm256_set1_epi32(static_cast<int>(std::min<std::uint32_t>(span.brush->uparam(bp_mix), 256)));
    const __m256i e = _mm256_set1_epi32(static_cast<int>(std::min<std::uint32_t>(span.brush->uparam(bp_supplement), 256)));
    const __m256i paint[3] = {_mm256_set1_epi32(span.paint_color.b), _mm256_set1_epi32(span.paint_color.g),
                              _mm256_set1_epi32(span.paint_color.r)};
    wet_rows_of_eight(span, [&](const paper_cell* cell, __m128i coverage, const std::uint16_t* entries, __m256i live,
                                wet_group8& out) __attribute__((always_inline)) {
        return wet_normal_group(cell, coverage, entries, live, u, e, paint, out);
    });
}

// ---- The separable blends, eight cells at a time -----------------------------

// div65280 of dab_kernels.h, wrapping as its 32-bit scalar form does.
inline __m256i div65280_8(__m256i x)
{
    const __m256i h = _mm256_srli_epi32(x, 8);
    return _mm256_srli_epi32(_mm256_add_epi32(_mm256_add_epi32(_mm256_slli_epi32(h, 8), h), _mm256_set1_epi32(255)), 16);
}

// A separable blend B(s, d) over eight lanes, as two groups of four.
template <class B>
inline __m256i blend8(__m256i s, __m256i d)
{
    return join(B::blend(low_half(s), low_half(d)), B::blend(high_half(s), high_half(d)));
}

// Screen, the commonest of them in the brushes, in one pass.
template <>
inline __m256i blend8<lanes_screen>(__m256i s, __m256i d)
{
    const __m256i full = _mm256_set1_epi32(65280);
    return _mm256_sub_epi32(full, div65280_8(_mm256_mullo_epi32(_mm256_sub_epi32(full, s), _mm256_sub_epi32(full, d))));
}

// What the separable kernels work out for eight cells (separable4 of the
// lane code): the capped alpha a, the new alpha n and the blended colour
// (blue, green, red) of the covered lanes with a > 0 (other lanes hold
// values to be discarded), and the lanes with a = 0.
struct separable8 {
    __m256i a;
    __m256i n;
    __m256i colour[3];
    __m256i empty;
};

template <class B>
[[gnu::always_inline]] inline separable8 separable_parts8(const cells8& px, __m256i c, __m256i covered,
                                                          const colours8& src)
{
    separable8 out;
    const __m256i zero = _mm256_setzero_si256();
    const __m256i full = _mm256_set1_epi32(65280);
    const __m256i a = _mm256_min_epu32(px.a, full);
    const __m256i ac = _mm256_mullo_epi32(a, c);
    const __m256i ca = _mm256_add_epi32(a, c);
    out.a = a;
    // a 65280 + c 65280 - a c, wrapping.
    out.n = div65280_8(_mm256_sub_epi32(_mm256_sub_epi32(_mm256_slli_epi32(ca, 16), _mm256_slli_epi32(ca, 8)), ac));
    const __m256i q = div65280_8(ac);
    out.empty = _mm256_cmpeq_epi32(a, zero);
    const __m256i live = _mm256_andnot_si256(out.empty, covered);
    // The divisor lies within 2 .. 2^17 in live lanes; the others divide
    // by 1 and are discarded.
    const __m256i den = select8(live, _mm256_sub_epi32(ca, q), _mm256_set1_epi32(1));
    const __m256i rest = _mm256_sub_epi32(full, a);
    const __m256i kept = _mm256_sub_epi32(a, q);
    const auto numerator = [&](__m256i d, __m256i source) __attribute__((always_inline)) {
        const __m256i b = blend8<B>(source, d);
        const __m256i y = div65280_8(
            _mm256_add_epi32(_mm256_add_epi32(_mm256_mullo_epi32(b, a), _mm256_mullo_epi32(source, rest)), full));
        // c y - q d + a d, wrapping.
        return _mm256_add_epi32(_mm256_mullo_epi32(c, y), _mm256_mullo_epi32(kept, d));
    };
    const __m256i x[3] = {numerator(px.b, src.v[0]), numerator(px.g, src.v[1]), numerator(px.r, src.v[2])};
    // The quotients by divide_small8, as a live lane's stays below 2^17:
    // where q is at most a (always with coverage up to 65280) x is at most
    // den times the larger of d and y (a 32-bit sum over 65280, at most
    // 65793); where q passes a, by at most 254, the coverage is above 65280,
    // so den is above 65000 and x below 2^32. Divided in double precision
    // (two divisions, each half converted both ways), the screen kernel
    // drew bench_dab_kernels' 64 x 64 dab in 13.4 microseconds against 10.7
    // so, the wet screen kernel in 17 against 15.5.
    const __m256 twice_r = _mm256_div_ps(_mm256_set1_ps(2.0f), _mm256_cvtepi32_ps(den));
    const __m256i den_less_one = _mm256_sub_epi32(den, _mm256_set1_epi32(1));
#pragma GCC unroll 3
    for (int ch = 0; ch < 3; ++ch)
        out.colour[ch] = divide_small8(x[ch], twice_r, den, den_less_one);
    return out;
}

// A separable kernel (separable4 and separable_lanes of the lane code) over
// eight cells with their coverage and colour entries of step 0, 3 or 4,
// into px; false when no cell is covered (or none within live) and the
// cells need not be written. Lanes outside live are taken as uncovered.
template <class B>
[[gnu::always_inline]] inline bool separable_group8(const paper_cell* cell, __m128i coverage, const std::uint16_t* s,
                                                    int step, __m256i live, cells8& px)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i c = _mm256_and_si256(_mm256_cvtepu16_epi32(coverage), live);
    const __m256i covered = above_zero8(c);
    if (_mm256_testz_si256(covered, covered))
        return false;
    px = load_cells8(cell);
    const colours8 src = load_colours8(s, step);
    const separable8 res = separable_parts8<B>(px, c, covered, src);
    const __m256i blended = _mm256_andnot_si256(_mm256_or_si256(_mm256_cmpeq_epi32(res.n, zero), res.empty), covered);
    const __m256i copied = _mm256_and_si256(covered, res.empty);
    px.b = select8(blended, res.colour[0], select8(copied, src.v[0], px.b));
    px.g = select8(blended, res.colour[1], select8(copied, src.v[1], px.g));
    px.r = select8(blended, res.colour[2], select8(copied, src.v[2], px.r));
    px.a = select8(covered, res.n, px.a);
    return true;
}

// A wet separable kernel (wet_separable_lanes of the lane code) over eight
// cells and their colour entries of step 4: the entry's colour blended over
// the cell as the separable kernel blends it, then deposit at the
// supplement e and exchange with the entry at the mix u, into out; false
// when no lane is covered. Uncovered cells and those outside live keep
// their cell and entry.
template <class B>
[[gnu::always_inline]] inline bool wet_separable_group8(const paper_cell* cell, __m128i coverage, const std::uint16_t* s,
                                                        __m256i live, __m256i u, __m256i e, wet_group8& out)
{
    const __m256i c = _mm256_and_si256(_mm256_cvtepu16_epi32(coverage), live);
    const __m256i covered = above_zero8(c);
    if (_mm256_testz_si256(covered, covered))
        return false;
    const cells8 px = load_cells8(cell);
    const cells8 entry = load_entries8(s);
    const separable8 res = separable_parts8<B>(px, c, covered, colours8{{entry.a, entry.b, entry.g}});
    const __m256i p[3] = {select8(res.empty, entry.a, res.colour[0]), select8(res.empty, entry.b, res.colour[1]),
                          select8(res.empty, entry.g, res.colour[2])};
    wet_exchange8(px, entry, res.a, c, p, res.n, u, e, covered, out);
    return true;
}

// A wet separable kernel eight cells at a time, under the conditions of the
// four-lane code (a brush, colour entries of step 4; other rows take the
// scalar reference).
template <dab_kernel_id Id, class B>
void wet_separable_eight(dab_span_context& span)
{
    if (!span.brush || span.color_step != 4) {
        dab_kernel_on_path(Id, dab_path::scalar)(span);
        return;
    }
    const __m256i u = _mm256_set1_epi32(static_cast<int>(std::min<std::uint32_t>(span.brush->uparam(bp_mix), 256)));
    const __m256i e = _mm256_set1_epi32(static_cast<int>(std::min<std::uint32_t>(span.brush->uparam(bp_supplement), 256)));
    wet_rows_of_eight(span, [&](const paper_cell* cell, __m128i coverage, const std::uint16_t* entries, __m256i live,
                                wet_group8& out) __attribute__((always_inline)) {
        return wet_separable_group8<B>(cell, coverage, entries, live, u, e, out);
    });
}

// A separable kernel eight cells at a time, as normal_eight walks a row:
// the last one to seven cells of a row of eight or more through the group
// that ends with the row, its lanes of the group before uncovered, both
// read before either is written and the earlier written last. A row below
// eight comes in by masked moves (its colour entries of step 4 too) and its
// new cells go straight into the row; copied out to a zeroed group and back
// by the library's copies, the kernel took a seventh more instructions a
// row on a 36-pixel dab. Rows below eight with entries of step 3, whose
// last entry ends within a word, are still copied out. Colour steps the
// rows never use take the four-cell code.
template <dab_kernel_id Id, class B>
void separable_eight(dab_span_context& span)
{
    const int step = span.color_step;
    if (step != 0 && step != 3 && step != 4) {
        separable_entry<Id, B>(span);
        return;
    }
    const int count = span.count;
    paper_cell* cell = span.cells;
    const std::uint16_t* s = span.color;
    auto colour_at = [&](int i) { return step == 0 ? s : s + static_cast<std::ptrdiff_t>(i) * step; };
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    cells8 px;
    if (count < 8) {
        if (count <= 0)
            return;
        const __m256i live = _mm256_cmpgt_epi32(_mm256_set1_epi32(count), lane);
        if (step == 3) {
            paper_cell cells[8] = {};
            std::uint16_t colours[24] = {};
            std::copy_n(cell, count, cells);
            std::copy_n(s, 3 * count, colours);
            if (separable_group8<B>(cells, short_row_coverage(span.coverage, count), colours, step, live, px))
                store_first_cells(cell, px, count);
            return;
        }
        alignas(32) paper_cell cells[8];
        alignas(32) std::uint16_t entries[32];
        const short_row_masks masks = short_row_masks_of(count);
        stage_short_row(cell, masks, cells);
        const std::uint16_t* colour = s;
        if (step == 4) {
            // Two words an entry.
            const __m256i entry_words = _mm256_set1_epi32(2 * count);
#pragma GCC unroll 2
            for (int v = 0; v < 2; ++v)
                _mm256_store_si256(
                    reinterpret_cast<__m256i*>(entries + 16 * v),
                    _mm256_maskload_epi32(reinterpret_cast<const int*>(s) + 8 * v,
                                          _mm256_cmpgt_epi32(entry_words, _mm256_add_epi32(lane, _mm256_set1_epi32(8 * v)))));
            colour = entries;
        }
        if (separable_group8<B>(cells, short_row_coverage(span.coverage, count), colour, step, live, px))
            store_first_cells(cell, px, count);
        return;
    }
    const __m256i all = _mm256_set1_epi32(-1);
    const int whole = count & ~7;
    const int last = count - 8;
    const int separate = whole == count ? whole : whole - 8;
    for (int i = 0; i < separate; i += 8)
        if (separable_group8<B>(cell + i, coverage8(span.coverage + i), colour_at(i), step, all, px))
            store_cells8(cell + i, px);
    if (separate == count)
        return;
    // Lane j of the last group is live where last + j >= whole.
    const __m256i live = _mm256_cmpgt_epi32(_mm256_add_epi32(_mm256_set1_epi32(last - whole + 1), lane),
                                            _mm256_setzero_si256());
    cells8 before;
    const bool before_drawn =
        separable_group8<B>(cell + separate, coverage8(span.coverage + separate), colour_at(separate), step, all, before);
    if (separable_group8<B>(cell + last, coverage8(span.coverage + last), colour_at(last), step, live, px))
        store_cells8(cell + last, px);
    if (before_drawn)
        store_cells8(cell + separate, before);
}

dab_kernel separable_eight_kernel(dab_kernel_id id)
{
    using k = dab_kernel_id;
    switch (id) {
    case k::dab_multiply: return separable_eight<k::dab_multiply, lanes_multiply>;
    case k::dab_screen: return separable_eight<k::dab_screen, lanes_screen>;
    case k::dab_linear_burn: return separable_eight<k::dab_linear_burn, lanes_linear_burn>;
    case k::dab_darken: return separable_eight<k::dab_darken, lanes_darken>;
    case k::dab_lighten: return separable_eight<k::dab_lighten, lanes_lighten>;
    case k::dab_difference: return separable_eight<k::dab_difference, lanes_difference>;
    case k::dab_linear_light: return separable_eight<k::dab_linear_light, lanes_linear_light>;
    case k::dab_add: return separable_eight<k::dab_add, lanes_add>;
    case k::dab_overlay: return separable_eight<k::dab_overlay, lanes_overlay>;
    case k::dab_hard_light: return separable_eight<k::dab_hard_light, lanes_hard_light>;
    case k::dab_pin_light: return separable_eight<k::dab_pin_light, lanes_pin_light>;
    default: return nullptr;
    }
}

}  // namespace

// The tag as byte stores into the covered cells, eight at a time: the
// kernel before it in the chain has just written these cells eight bytes at
// a time, and the sixteen-byte loads of the SSE2 form cannot take those
// from the pending stores; on a wet brush's small dabs they stalled for a
// ninth of the stroke's time.
void dab_stroke_tag_avx2(dab_span_context& span)
{
    const auto tag = static_cast<std::uint8_t>(stroke_tag);
    const __m128i zero = _mm_setzero_si128();
    int i = 0;
    for (; i + 8 <= span.count; i += 8) {
        const __m128i empty = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(span.coverage + i)), zero);
        const auto covered = static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(empty, empty)) & 0xFF) ^ 0xFFu;
        if (covered != 0)
            tag_eight(span.cells + i, covered, tag);
    }
    for (; i < span.count; ++i)
        if (span.coverage[i] != 0)
            span.cells[i].reference = tag;
}

void dab_normal_avx2(dab_span_context& span) { normal_eight_of<false>(span); }
void dab_normal_tagged_avx2(dab_span_context& span) { normal_eight_of<true>(span); }
void dab_border_avx2(dab_span_context& span, std::uint32_t b, std::uint32_t interior_cap, bool tagged)
{
    if (tagged)
        border_eight_of<true>(span, b, interior_cap);
    else
        border_eight_of<false>(span, b, interior_cap);
}
void dab_normal_rows_avx2(const dab_row_cells* rows, int count, const std::uint16_t* color, bool tagged)
{
    if (tagged)
        normal_rows<true>(rows, count, color);
    else
        normal_rows<false>(rows, count, color);
}
void dab_erase_avx2(dab_span_context& span) { erase_lanes(span); }
void dab_alpha_add_avx2(dab_span_context& span) { alpha_add_lanes(span); }
void dab_pressure_erase_avx2(dab_span_context& span, int e, int s) { pressure_erase_lanes(span, e, s); }
void dab_erase_then_average_avx2(dab_span_context& span, int e, int s, c_running_average& record)
{
    if (average_in_wide_lanes(record))
        erase_then_average_eight(span, e, s, record);
    else
        erase_then_average_lanes(span, e, s, record);
}
void dab_alpha_average_avx2(dab_span_context& span, c_running_average& record) { alpha_average_lanes(span, record); }
dab_kernel dab_blend_kernel_avx2(dab_kernel_id id)
{
    if (id == dab_kernel_id::dab_wet_normal)
        return wet_normal_eight;
    if (id == dab_kernel_id::dab_wet_multiply)
        return wet_separable_eight<dab_kernel_id::dab_wet_multiply, lanes_multiply>;
    if (id == dab_kernel_id::dab_wet_screen)
        return wet_separable_eight<dab_kernel_id::dab_wet_screen, lanes_screen>;
    if (dab_kernel eight = separable_eight_kernel(id))
        return eight;
    return blend_lanes_kernel(id);
}

}  // namespace paint

FP_TARGET_END
