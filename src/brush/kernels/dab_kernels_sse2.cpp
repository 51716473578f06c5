// The SSE2 paths of the dab kernels (the lane code is dab_kernel_lanes.h),
// and the SSE2 body of the normal kernel for rows of one colour, the rows
// of every plain dab.
#include <cstring>

#include "brush/kernels/border_rings.h"
#include "brush/kernels/dab_kernel_lanes.h"
#include "brush/kernels/stroke_tags.h"

namespace paint {
namespace {

// The normal kernel eight cells at a time for rows of one colour. SSE2 has
// no four-lane 32-bit multiply, and with the lane code's 32-bit sums and
// divisions the vector path ran no faster than the scalar one. Here every
// per-cell value (the levels, the new alpha, the over weights) is worked
// out in 16-bit lanes, eight cells a register, and each channel's quotient
// as the cell value plus a small single-precision one:
//
//   q = (k 256 s + x xw + 65534) / n = x + (g (s - x) + 65534) / n
//
// with g = k 256 and n = g + xw (xw = m 256 - w), which holds as integers
// wherever k is at most 255: xw is then not negative and the sum stays
// below 2^32, so the scalar kernel's 32-bit arithmetic wraps nowhere. With
// D = g (s - x) + 65534, (D + 1/2) / n lies at least 1/(2n) from any whole
// number, and (D + 1/2 - n/2) / n as far from any whole number and a half,
// the nearest whole number to it floor(D / n). That numerator is exact in
// single precision while its magnitude stays below 2^22, and then its
// product with the rounded 1 / n is off by less than 1/(2n): the product
// rounds to the nearest whole number as floor(D / n). A group with no cell
// to blend (every drawn cell empty or left at alpha 0) takes no quotient
// at all. A group where a drawn lane has a larger numerator (a cell
// far from the paint colour under strong coverage) divides the whole
// 32-bit sums as the lane code does, from the same 16-bit values; one with
// a coverage above 65280 (level 256, which no tip value gives) takes the
// lane code.

inline __m128i select16(__m128i mask, __m128i yes, __m128i no)
{
    return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}

// level() of eight 16-bit lanes: the high half of v 257, plus one where
// adding 127 to the low half carries.
inline __m128i level8(__m128i v)
{
    const __m128i factor = _mm_set1_epi16(257);
    const __m128i low = _mm_mullo_epi16(v, factor);
    // low > 65408 as unsigned values.
    const __m128i carry = _mm_cmpgt_epi16(_mm_xor_si128(low, _mm_set1_epi16(-32768)), _mm_set1_epi16(65408 - 32768));
    return _mm_sub_epi16(_mm_mulhi_epu16(v, factor), carry);
}

// Two cells' first eight bytes (alpha, blue, green, red); cells are 12
// bytes, so the second goes through the 64-bit load without an alignment
// claim.
inline __m128i load_two(const paper_cell* cell)
{
    const __m128 first = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&cell[0].a)));
    return _mm_castps_si128(_mm_loadh_pi(first, reinterpret_cast<const __m64*>(&cell[1].a)));
}

inline void store_two(paper_cell* cell, __m128i v)
{
    _mm_storel_epi64(reinterpret_cast<__m128i*>(&cell[0].a), v);
    _mm_storeh_pi(reinterpret_cast<__m64*>(&cell[1].a), _mm_castsi128_ps(v));
}

// Alpha, blue, green and red of eight cells, cell j in 16-bit lane j.
struct planes {
    __m128i a, b, g, r;
};

// Four registers of two cells each (cells 0-1, 2-3, 4-5, 6-7) as planes,
// and back.
inline planes planes_of_pairs(__m128i p01, __m128i p23, __m128i p45, __m128i p67)
{
    const __m128i low0 = _mm_unpacklo_epi16(p01, p23);   // a0 a2 b0 b2 g0 g2 r0 r2
    const __m128i high0 = _mm_unpackhi_epi16(p01, p23);  // a1 a3 b1 b3 g1 g3 r1 r3
    const __m128i low1 = _mm_unpacklo_epi16(p45, p67);
    const __m128i high1 = _mm_unpackhi_epi16(p45, p67);
    const __m128i ab0 = _mm_unpacklo_epi16(low0, high0);  // a0 .. a3 b0 .. b3
    const __m128i gr0 = _mm_unpackhi_epi16(low0, high0);  // g0 .. g3 r0 .. r3
    const __m128i ab1 = _mm_unpacklo_epi16(low1, high1);
    const __m128i gr1 = _mm_unpackhi_epi16(low1, high1);
    return {_mm_unpacklo_epi64(ab0, ab1), _mm_unpackhi_epi64(ab0, ab1), _mm_unpacklo_epi64(gr0, gr1),
            _mm_unpackhi_epi64(gr0, gr1)};
}

struct cell_pairs {
    __m128i p01, p23, p45, p67;
};

inline cell_pairs pairs_of_planes(__m128i a, __m128i b, __m128i g, __m128i r)
{
    const __m128i ab_low = _mm_unpacklo_epi16(a, b);  // a0 b0 a1 b1 a2 b2 a3 b3
    const __m128i ab_high = _mm_unpackhi_epi16(a, b);
    const __m128i gr_low = _mm_unpacklo_epi16(g, r);
    const __m128i gr_high = _mm_unpackhi_epi16(g, r);
    return {_mm_unpacklo_epi32(ab_low, gr_low), _mm_unpackhi_epi32(ab_low, gr_low),
            _mm_unpacklo_epi32(ab_high, gr_high), _mm_unpackhi_epi32(ab_high, gr_high)};
}

inline planes load_planes(const paper_cell* cell)
{
    return planes_of_pairs(load_two(cell), load_two(cell + 2), load_two(cell + 4), load_two(cell + 6));
}

// The inverse of load_planes; the cells' other four bytes are not touched.
inline void store_planes(paper_cell* cell, __m128i a, __m128i b, __m128i g, __m128i r)
{
    const cell_pairs p = pairs_of_planes(a, b, g, r);
    store_two(cell, p.p01);
    store_two(cell + 2, p.p23);
    store_two(cell + 4, p.p45);
    store_two(cell + 6, p.p67);
}

// The same for eight cells from anywhere, cell j at at[j].
inline __m128i load_two(paper_cell* const* at)
{
    const __m128 first = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&at[0]->a)));
    return _mm_castps_si128(_mm_loadh_pi(first, reinterpret_cast<const __m64*>(&at[1]->a)));
}

inline void store_two(paper_cell* const* at, __m128i v)
{
    _mm_storel_epi64(reinterpret_cast<__m128i*>(&at[0]->a), v);
    _mm_storeh_pi(reinterpret_cast<__m64*>(&at[1]->a), _mm_castsi128_ps(v));
}

inline planes load_planes(paper_cell* const* at)
{
    return planes_of_pairs(load_two(at), load_two(at + 2), load_two(at + 4), load_two(at + 6));
}

inline void store_planes(paper_cell* const* at, __m128i a, __m128i b, __m128i g, __m128i r)
{
    const cell_pairs p = pairs_of_planes(a, b, g, r);
    store_two(at, p.p01);
    store_two(at + 2, p.p23);
    store_two(at + 4, p.p45);
    store_two(at + 6, p.p67);
}

// The same for the first count (below eight) cells of a row: cells past
// them are neither read nor written, their lanes read as 0.
inline __m128i load_pair(const paper_cell* cell, int first, int count)
{
    if (first + 1 < count)
        return load_two(cell + first);
    if (first < count)
        return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&cell[first].a));
    return _mm_setzero_si128();
}

inline void store_pair(paper_cell* cell, int first, int count, __m128i v)
{
    if (first + 1 < count)
        store_two(cell + first, v);
    else if (first < count)
        _mm_storel_epi64(reinterpret_cast<__m128i*>(&cell[first].a), v);
}

inline planes load_planes(const paper_cell* cell, int count)
{
    return planes_of_pairs(load_pair(cell, 0, count), load_pair(cell, 2, count), load_pair(cell, 4, count),
                           load_pair(cell, 6, count));
}

inline void store_planes(paper_cell* cell, int count, __m128i a, __m128i b, __m128i g, __m128i r)
{
    const cell_pairs p = pairs_of_planes(a, b, g, r);
    store_pair(cell, 0, count, p.p01);
    store_pair(cell, 2, count, p.p23);
    store_pair(cell, 4, count, p.p45);
    store_pair(cell, 6, count, p.p67);
}

// The coverage of the first count (below eight) cells of a row, the other
// lanes 0.
inline __m128i load_coverage_short(const std::uint16_t* coverage, int count)
{
    __m128i c = _mm_setzero_si128();
    switch (count) {
    case 7: c = _mm_insert_epi16(c, coverage[6], 6); [[fallthrough]];
    case 6: c = _mm_insert_epi16(c, coverage[5], 5); [[fallthrough]];
    case 5: c = _mm_insert_epi16(c, coverage[4], 4); [[fallthrough]];
    case 4: c = _mm_insert_epi16(c, coverage[3], 3); [[fallthrough]];
    case 3: c = _mm_insert_epi16(c, coverage[2], 2); [[fallthrough]];
    case 2: c = _mm_insert_epi16(c, coverage[1], 1); [[fallthrough]];
    case 1: c = _mm_insert_epi16(c, coverage[0], 0); [[fallthrough]];
    default: break;
    }
    return c;
}

// The row's colour (blue, green, red) in every 16-bit and every 32-bit lane,
// and in every 16-bit lane less 32768 (as a signed value).
struct row_colour {
    __m128i s16[3];
    __m128i s32[3];
    __m128i signed16[3];
    const std::uint16_t* s;
};

row_colour colour_of(const std::uint16_t* s)
{
    // Read only where there is a colour: the scalar kernel reads it for
    // drawn cells alone.
    const int blue = s ? s[0] : 0, green = s ? s[1] : 0, red = s ? s[2] : 0;
    return {{_mm_set1_epi16(static_cast<short>(blue)), _mm_set1_epi16(static_cast<short>(green)),
             _mm_set1_epi16(static_cast<short>(red))},
            {_mm_set1_epi32(blue), _mm_set1_epi32(green), _mm_set1_epi32(red)},
            {_mm_set1_epi16(static_cast<short>(blue ^ 0x8000)), _mm_set1_epi16(static_cast<short>(green ^ 0x8000)),
             _mm_set1_epi16(static_cast<short>(red ^ 0x8000))},
            s};
}

// The reference bytes of the cells with bit j of covered set take the tag.
inline void tag_cells(paper_cell* cell, unsigned covered, std::uint8_t tag)
{
    if (covered == 0xFF) {
        cell[0].reference = tag;
        cell[1].reference = tag;
        cell[2].reference = tag;
        cell[3].reference = tag;
        cell[4].reference = tag;
        cell[5].reference = tag;
        cell[6].reference = tag;
        cell[7].reference = tag;
        return;
    }
    for (; covered != 0; covered &= covered - 1)
        cell[__builtin_ctz(covered)].reference = tag;
}

// Every lane's byte written, the tag where covered and the byte it held
// elsewhere: a branch per covered lane went the wrong way about once a
// gathered group. Nearly every gathered group is covered whole (a row's
// cells end where its coverage does), and then the tag is only stored.
inline void tag_cells(paper_cell* const* at, unsigned covered, std::uint8_t tag)
{
    if (covered == 0xFF) {
#pragma GCC unroll 8
        for (int j = 0; j < 8; ++j)
            at[j]->reference = tag;
        return;
    }
#pragma GCC unroll 8
    for (int j = 0; j < 8; ++j) {
        std::uint8_t& reference = at[j]->reference;
        reference = (covered >> j) & 1 ? tag : reference;
    }
}

// The last rest (1 .. 7) of the eight values v holds moved down to its
// first lanes, the lanes above them 0: v shifted right by 16 (8 - rest)
// bits as one 128-bit value, from the two 64-bit halves' shifts by a count
// in a register (a count of 64 or more gives 0).
inline __m128i last_values_down(__m128i v, int rest)
{
    const int bits = 16 * (8 - rest);
    const __m128i high = _mm_unpackhi_epi64(v, _mm_setzero_si128());
    const __m128i both = _mm_srl_epi64(v, _mm_cvtsi32_si128(bits));
    const __m128i high_up = _mm_sll_epi64(high, _mm_cvtsi32_si128(64 - bits));
    const __m128i high_down = _mm_srl_epi64(high, _mm_cvtsi32_si128(bits - 64));
    return _mm_or_si128(both, _mm_or_si128(high_up, high_down));
}

// The border kernel's rings (border_rings.h) in 16-bit lanes: the border
// opacity and the interior's cap.
struct ring_words {
    __m128i opacity, cap;
};

// Each of eight cells' inner and outer bytes (inner | outer << 8) in 16-bit
// lane j, read a word a cell.
inline __m128i flag_words(const paper_cell* cell)
{
    __m128i v = _mm_setzero_si128();
    std::uint16_t w[8];
    for (int j = 0; j < 8; ++j)
        std::memcpy(&w[j], &cell[j].inner, sizeof w[j]);
    v = _mm_insert_epi16(v, w[0], 0);
    v = _mm_insert_epi16(v, w[1], 1);
    v = _mm_insert_epi16(v, w[2], 2);
    v = _mm_insert_epi16(v, w[3], 3);
    v = _mm_insert_epi16(v, w[4], 4);
    v = _mm_insert_epi16(v, w[5], 5);
    v = _mm_insert_epi16(v, w[6], 6);
    return _mm_insert_epi16(v, w[7], 7);
}

// dab_normal over eight cells of a one-colour row with coverage c (Short:
// the first count cells, the rest of c 0); Tagged also runs dab_stroke_tag
// over them, and with Border the drawn cells take their rings (opacity and
// cap in rings) as border_rings_sse2 gives them, in the same pass: as a
// second pass the rings read each group back just after it was stored in
// pieces, which the processor cannot forward. False where the group is for
// the lane code (a coverage level of 256), its cells left as they were but
// for the tag. Halves names the halves of the group that may hold drawn
// cells (bit 0 cells 0 .. 3, bit 1 cells 4 .. 7).
template <bool Tagged, bool Short, bool Border = false, int Halves = 3, typename Cells = paper_cell*>
[[gnu::always_inline]] inline bool normal_group(Cells cell, __m128i c, const row_colour& colour, std::uint8_t tag, int count,
                         const ring_words* rings = nullptr)
{
    const __m128i zero = _mm_setzero_si128();
    if constexpr (Tagged) {
        const auto uncovered = static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(_mm_cmpeq_epi16(c, zero), zero)));
        if (uncovered != 0xFF)
            tag_cells(cell, uncovered ^ 0xFF, tag);
    } else {
        (void)tag;
    }
    const __m128i k = level8(c);
    const __m128i undrawn = _mm_cmpeq_epi16(k, zero);
    if (_mm_movemask_epi8(undrawn) == 0xFFFF)
        return true;
    // Coverage above 65280 (unsigned) has level 256.
    const __m128i full_level = _mm_cmpgt_epi16(_mm_xor_si128(c, _mm_set1_epi16(-32768)), _mm_set1_epi16(65280 - 32768));
    if (_mm_movemask_epi8(full_level) != 0)
        return false;
    planes px;
    if constexpr (Short)
        px = load_planes(cell, count);
    else
        px = load_planes(cell);
    const __m128i a = px.a;
    const __m128i m = level8(a);
    // (a 65536 + c 65536 - a c) >> 16 = a + c - ceil(a c / 65536), below 2^16,
    // with c taken as 0 where undrawn: a there.
    const __m128i drawn_c = _mm_andnot_si128(undrawn, c);
    const __m128i ac_low = _mm_mullo_epi16(a, drawn_c);
    __m128i alpha = _mm_sub_epi16(_mm_add_epi16(a, drawn_c), _mm_mulhi_epu16(a, drawn_c));
    alpha = _mm_sub_epi16(alpha, _mm_andnot_si128(_mm_cmpeq_epi16(ac_low, zero), _mm_set1_epi16(1)));
    const __m128i empty = _mm_cmpeq_epi16(m, zero);
    // Lanes whose colour the division does not give: undrawn, empty (they
    // take the source) or with a new alpha of 0 (they keep theirs).
    const __m128i not_blended = _mm_or_si128(_mm_or_si128(undrawn, empty), _mm_cmpeq_epi16(alpha, zero));
    const __m128i copied = _mm_andnot_si128(undrawn, empty);
    __m128i blue, green, red;
    // The empty drawn cells take the paint colour after the division.
    auto paint_copied_cells = [&] {
        if (_mm_movemask_epi8(copied) != 0) {
            blue = select16(copied, colour.s16[0], blue);
            green = select16(copied, colour.s16[1], green);
            red = select16(copied, colour.s16[2], red);
        }
    };
    if (_mm_movemask_epi8(not_blended) == 0xFFFF) {
        // Nothing to divide (a stroke over empty paper): the empty drawn
        // cells take the paint colour, the others keep theirs.
        blue = select16(copied, colour.s16[0], px.b);
        green = select16(copied, colour.s16[1], px.g);
        red = select16(copied, colour.s16[2], px.r);
    } else {
        // m k stays within 65280; w = m k + (m k + 128) / 256 within 65535
        // and n = (m + k) 256 - w within 1 .. 65535 where blended, so both
        // wrap to their values in 16 bits.
        const __m128i mk = _mm_mullo_epi16(m, k);
        const __m128i w = _mm_add_epi16(mk, _mm_srli_epi16(_mm_avg_epu16(mk, _mm_set1_epi16(127)), 7));
        const __m128i n = _mm_sub_epi16(_mm_slli_epi16(_mm_add_epi16(m, k), 8), w);
        const __m128i g = _mm_slli_epi16(k, 8);
        // The single-precision work of a half with no cell to draw
        // (Halves: bit 0 for cells 0 .. 3, bit 1 for cells 4 .. 7) is left
        // out, its quotients 0.
        constexpr bool low = (Halves & 1) != 0, high = (Halves & 2) != 0;
        const __m128 none = _mm_setzero_ps();
        const __m128 n_low = low ? _mm_cvtepi32_ps(_mm_unpacklo_epi16(n, zero)) : none;
        const __m128 n_high = high ? _mm_cvtepi32_ps(_mm_unpackhi_epi16(n, zero)) : none;
        const __m128 one = _mm_set1_ps(1.0f);
        const __m128 r_low = low ? _mm_div_ps(one, n_low) : none;
        const __m128 r_high = high ? _mm_div_ps(one, n_high) : none;
        // The numerator less n / 2: floor(D / n) is then the whole number
        // nearest to its quotient, which a conversion under the default
        // rounding gives in one step.
        const __m128 half = _mm_set1_ps(0.5f);
        const __m128 bias_low = low ? _mm_sub_ps(_mm_set1_ps(65534.5f), _mm_mul_ps(n_low, half)) : none;
        const __m128 bias_high = high ? _mm_sub_ps(_mm_set1_ps(65534.5f), _mm_mul_ps(n_high, half)) : none;
        const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
        const __m128 limit = _mm_set1_ps(4190000.0f);
        const __m128i blended = _mm_xor_si128(not_blended, _mm_set1_epi16(-1));
        // A group whose blended cells each lie the same distance from the
        // paint colour in all three channels (every cell a stroke of one
        // colour has painted: the quotient depends on that distance alone,
        // so the channels stay as far apart as the colour's) takes one
        // quotient a cell for all three. The distances are s - x saturated
        // to 16 signed bits: where the bound below holds, blue's lies far
        // inside them (below 2^22 / 256), so it is exact, and so is each
        // distance equal to it.
        bool shifted = false;
        const __m128i flip = _mm_set1_epi16(-32768);
        const __m128i e_blue = _mm_subs_epi16(colour.signed16[0], _mm_xor_si128(px.b, flip));
        const __m128i e_green = _mm_subs_epi16(colour.signed16[1], _mm_xor_si128(px.g, flip));
        const __m128i e_red = _mm_subs_epi16(colour.signed16[2], _mm_xor_si128(px.r, flip));
        const __m128i same = _mm_and_si128(_mm_cmpeq_epi16(e_blue, e_green), _mm_cmpeq_epi16(e_blue, e_red));
        if (_mm_movemask_epi8(_mm_andnot_si128(same, blended)) == 0) {
            // g (s - x) plus the bias, as each channel's numerator below:
            // k (s - x) from the 16-bit products (k below 256), times 256
            // within 2^31, and exact where the bound holds.
            const __m128i ke_low = _mm_mullo_epi16(k, e_blue), ke_high = _mm_mulhi_epi16(k, e_blue);
            const __m128i ge_low = _mm_slli_epi32(_mm_unpacklo_epi16(ke_low, ke_high), 8);
            const __m128i ge_high = _mm_slli_epi32(_mm_unpackhi_epi16(ke_low, ke_high), 8);
            const __m128 num_low = low ? _mm_add_ps(_mm_cvtepi32_ps(ge_low), bias_low) : none;
            const __m128 num_high = high ? _mm_add_ps(_mm_cvtepi32_ps(ge_high), bias_high) : none;
            const __m128 beyond_low = _mm_cmpnlt_ps(_mm_and_ps(num_low, magnitude), limit);
            const __m128 beyond_high = _mm_cmpnlt_ps(_mm_and_ps(num_high, magnitude), limit);
            const __m128i beyond = _mm_packs_epi32(_mm_castps_si128(beyond_low), _mm_castps_si128(beyond_high));
            if (_mm_movemask_epi8(_mm_andnot_si128(not_blended, beyond)) == 0) {
                const __m128i t = _mm_and_si128(
                    _mm_packs_epi32(low ? _mm_cvtps_epi32(_mm_mul_ps(num_low, r_low)) : zero,
                                    high ? _mm_cvtps_epi32(_mm_mul_ps(num_high, r_high)) : zero),
                    blended);
                blue = _mm_add_epi16(px.b, t);
                green = _mm_add_epi16(px.g, t);
                red = _mm_add_epi16(px.r, t);
                paint_copied_cells();
                shifted = true;
            }
        }
        if (!shifted) {
            const __m128 g_low = low ? _mm_cvtepi32_ps(_mm_unpacklo_epi16(g, zero)) : none;
            const __m128 g_high = high ? _mm_cvtepi32_ps(_mm_unpackhi_epi16(g, zero)) : none;
            __m128 largest_low = _mm_setzero_ps();
            __m128 largest_high = _mm_setzero_ps();
            // Each channel's numerators first: they tell which division the
            // group takes.
            struct numerators {
                __m128 low, high;
            };
            auto numerator = [&](__m128i x, __m128i s32) {
                numerators num{none, none};
                if constexpr (low) {
                    const __m128 d_low = _mm_cvtepi32_ps(_mm_sub_epi32(s32, _mm_unpacklo_epi16(x, zero)));
                    num.low = _mm_add_ps(_mm_mul_ps(g_low, d_low), bias_low);
                    largest_low = _mm_max_ps(largest_low, _mm_and_ps(num.low, magnitude));
                }
                if constexpr (high) {
                    const __m128 d_high = _mm_cvtepi32_ps(_mm_sub_epi32(s32, _mm_unpackhi_epi16(x, zero)));
                    num.high = _mm_add_ps(_mm_mul_ps(g_high, d_high), bias_high);
                    largest_high = _mm_max_ps(largest_high, _mm_and_ps(num.high, magnitude));
                }
                return num;
            };
            const numerators num_blue = numerator(px.b, colour.s32[0]);
            const numerators num_green = numerator(px.g, colour.s32[1]);
            const numerators num_red = numerator(px.r, colour.s32[2]);
            const __m128i too_large = _mm_packs_epi32(_mm_castps_si128(_mm_cmpnlt_ps(largest_low, limit)),
                                                      _mm_castps_si128(_mm_cmpnlt_ps(largest_high, limit)));
            if (_mm_movemask_epi8(_mm_andnot_si128(not_blended, too_large)) != 0) {
                // The numerator of a drawn lane is beyond the bound: every lane
                // divides the whole 32-bit sum k 256 s + x xw + 65534 as the
                // lane code does (its products from the 16-bit multiplies, all
                // factors below 2^16). n is set to 511 where not blended to
                // keep the division quiet.
                const __m128i xw = _mm_sub_epi16(_mm_slli_epi16(m, 8), w);
                const __m128i n_safe = select16(not_blended, _mm_set1_epi16(511), n);
                const __m128i n_low32 = _mm_unpacklo_epi16(n_safe, zero);
                const __m128i n_high32 = _mm_unpackhi_epi16(n_safe, zero);
                const __m128 twice_r_low = twice_reciprocal_of(n_low32);
                const __m128 twice_r_high = twice_reciprocal_of(n_high32);
                const __m128i round = _mm_set1_epi32(65534);
                auto exact = [&](__m128i x, __m128i s16) {
                    const __m128i gs_low = _mm_mullo_epi16(g, s16), gs_high = _mm_mulhi_epu16(g, s16);
                    const __m128i xw_low = _mm_mullo_epi16(x, xw), xw_high = _mm_mulhi_epu16(x, xw);
                    const __m128i sum_low = _mm_add_epi32(
                        _mm_add_epi32(_mm_unpacklo_epi16(gs_low, gs_high), _mm_unpacklo_epi16(xw_low, xw_high)), round);
                    const __m128i sum_high = _mm_add_epi32(
                        _mm_add_epi32(_mm_unpackhi_epi16(gs_low, gs_high), _mm_unpackhi_epi16(xw_low, xw_high)), round);
                    const __m128i q = pack_low16(divide_small(sum_low, twice_r_low, n_low32),
                                                 divide_small(sum_high, twice_r_high, n_high32));
                    return select16(not_blended, select16(copied, s16, x), q);
                };
                blue = exact(px.b, colour.s16[0]);
                green = exact(px.g, colour.s16[1]);
                red = exact(px.r, colour.s16[2]);
            } else {
                // x plus the rounded quotients where blended (within 2^22 / 256
                // of 0, so the signed pack keeps them), x elsewhere; the empty
                // drawn cells then take the paint colour.
                auto channel = [&](__m128i x, const numerators& num) {
                    const __m128i t = _mm_packs_epi32(low ? _mm_cvtps_epi32(_mm_mul_ps(num.low, r_low)) : zero,
                                                      high ? _mm_cvtps_epi32(_mm_mul_ps(num.high, r_high)) : zero);
                    return _mm_add_epi16(x, _mm_and_si128(t, blended));
                };
                blue = channel(px.b, num_blue);
                green = channel(px.g, num_green);
                red = channel(px.r, num_red);
                paint_copied_cells();
            }
        }
    }
    __m128i new_alpha = alpha;
    if constexpr (Border) {
        static_assert(!Short, "short rows take their rings in a second pass");
        // i + c (1 - i) in 8 bits as border_rings_sse2 takes it; the ring
        // times the opacity on top of the capped interior.
        const __m128i flags = flag_words(cell);
        const __m128i inner = _mm_and_si128(flags, _mm_set1_epi16(0xFF)), old_outer = _mm_srli_epi16(flags, 8);
        const __m128i outer =
            _mm_add_epi16(old_outer, _mm_mulhi_epu16(c, _mm_sub_epi16(_mm_set1_epi16(256), old_outer)));
        const __m128i ring = _mm_subs_epu16(outer, inner);
        const __m128i capped = _mm_sub_epi16(new_alpha, _mm_subs_epu16(new_alpha, rings->cap));
        new_alpha = select16(undrawn, a, _mm_add_epi16(_mm_mullo_epi16(ring, rings->opacity), capped));
        store_planes(cell, new_alpha, blue, green, red);
        const __m128i outer_bytes = select16(undrawn, old_outer, outer);
        cell[0].outer = static_cast<std::uint8_t>(_mm_extract_epi16(outer_bytes, 0));
        cell[1].outer = static_cast<std::uint8_t>(_mm_extract_epi16(outer_bytes, 1));
        cell[2].outer = static_cast<std::uint8_t>(_mm_extract_epi16(outer_bytes, 2));
        cell[3].outer = static_cast<std::uint8_t>(_mm_extract_epi16(outer_bytes, 3));
        cell[4].outer = static_cast<std::uint8_t>(_mm_extract_epi16(outer_bytes, 4));
        cell[5].outer = static_cast<std::uint8_t>(_mm_extract_epi16(outer_bytes, 5));
        cell[6].outer = static_cast<std::uint8_t>(_mm_extract_epi16(outer_bytes, 6));
        cell[7].outer = static_cast<std::uint8_t>(_mm_extract_epi16(outer_bytes, 7));
        return true;
    }
    if constexpr (Short)
        store_planes(cell, count, new_alpha, blue, green, red);
    else
        store_planes(cell, new_alpha, blue, green, red);
    return true;
}

// A whole group of eight cells, by the lane code where normal_group leaves
// it.
template <bool Tagged, int Halves = 3>
[[gnu::always_inline]] inline void normal_eight_cells(paper_cell* cell, const std::uint16_t* coverage, const row_colour& colour,
                               std::uint8_t tag)
{
    if (normal_group<Tagged, false, false, Halves>(cell, _mm_loadu_si128(reinterpret_cast<const __m128i*>(coverage)), colour, tag, 8))
        return;
    normal_four(cell, load_coverage(coverage), colour.s, 0);
    normal_four(cell + 4, load_coverage(coverage + 4), colour.s, 0);
}


// dab_normal (and with Tagged dab_stroke_tag) over a row. Rows of one
// colour go eight cells at a time; the last one to seven cells of a row of
// eight or more as the group that ends with the row, its lanes of cells
// already drawn taken as uncovered (they are read back as just written and
// written unchanged), those of a shorter row read and written lane by lane.
// Rows with colour entries take the lane code.
template <bool Tagged>
void normal_rows(dab_span_context& span)
{
    if (span.color_step != 0) {
        normal_lanes(span);
        if constexpr (Tagged)
            dab_stroke_tag_sse2(span);
        return;
    }
    const auto tag = static_cast<std::uint8_t>(stroke_tag);
    const row_colour colour = colour_of(span.color);
    const int whole = span.count & ~7;
    for (int i = 0; i < whole; i += 8)
        normal_eight_cells<Tagged>(span.cells + i, span.coverage + i, colour, tag);
    const int rest = span.count - whole;
    if (rest == 0)
        return;
    alignas(16) std::uint16_t coverage[8] = {};
    if (whole != 0) {
        const int last = span.count - 8;
        // Lane j keeps its coverage where last + j >= whole.
        const __m128i keep = _mm_cmpgt_epi16(_mm_add_epi16(_mm_set1_epi16(static_cast<short>(last - whole + 1)),
                                                           _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7)),
                                             _mm_setzero_si128());
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(span.coverage + last));
        _mm_store_si128(reinterpret_cast<__m128i*>(coverage), _mm_and_si128(c, keep));
        // One to four cells left: the group's first half holds cells
        // already drawn, uncovered here.
        if (rest <= 4)
            normal_eight_cells<Tagged, 2>(span.cells + last, coverage, colour, tag);
        else
            normal_eight_cells<Tagged>(span.cells + last, coverage, colour, tag);
        return;
    }
    // A row of one to seven cells, read and written in place; the groups
    // for the lane code are copied out to a group's worth.
    const __m128i short_coverage = load_coverage_short(span.coverage, rest);
    if (rest <= 4 ? normal_group<Tagged, true, false, 1>(span.cells, short_coverage, colour, tag, rest)
                  : normal_group<Tagged, true>(span.cells, short_coverage, colour, tag, rest))
        return;
    const auto count = static_cast<std::size_t>(rest);
    paper_cell cells[8] = {};
    std::copy_n(span.cells, count, cells);
    std::copy_n(span.coverage, count, coverage);
    normal_eight_cells<false>(cells, coverage, colour, tag);
    std::copy_n(cells, count, span.cells);
}

// dab_normal_rows_sse2: each row's whole groups of eight where they lie,
// the one to seven cells after them gathered with those of the rows after
// into groups of eight cells from anywhere. Row by row, a row's last cells
// took a whole group however few they were. Every cell is drawn once and
// the kernel treats each on its own, so the cells come out as row by row.
template <bool Tagged>
void normal_rows(const dab_row_cells* rows, int count, const std::uint16_t* color)
{
    const auto tag = static_cast<std::uint8_t>(stroke_tag);
    const row_colour colour = colour_of(color);
    // The gathered group: its cells' addresses and coverage, in slots of
    // which the first eight are drawn together. Lanes not filled when the
    // last group is drawn point at a spare cell of no coverage, which is
    // drawn as it is.
    paper_cell spare{};
    alignas(16) paper_cell* at[16] = {};
    alignas(16) std::uint16_t covers[16] = {};
    int filled = 0;
    const auto draw_gathered = [&]() __attribute__((always_inline)) {
        // Value by value: one wide load of the values just stored in
        // pieces would wait for every store to complete.
        const __m128i c = _mm_setr_epi16(
            static_cast<short>(covers[0]), static_cast<short>(covers[1]), static_cast<short>(covers[2]),
            static_cast<short>(covers[3]), static_cast<short>(covers[4]), static_cast<short>(covers[5]),
            static_cast<short>(covers[6]), static_cast<short>(covers[7]));
        if (normal_group<Tagged, false, false, 3, paper_cell* const*>(at, c, colour, tag, 8))
            return;
        // A coverage level of 256: the lane code over a copy.
        paper_cell cells[8];
        alignas(16) std::uint16_t coverage[8];
        for (int j = 0; j < 8; ++j) {
            cells[j] = *at[j];
            coverage[j] = covers[j];
        }
        normal_four(cells, load_coverage(coverage), colour.s, 0);
        normal_four(cells + 4, load_coverage(coverage + 4), colour.s, 0);
        for (int j = 0; j < 8; ++j)
            *at[j] = cells[j];
    };
    const auto step = static_cast<long long>(sizeof(paper_cell));
    const __m128i steps01 = _mm_set_epi64x(step, 0), steps23 = _mm_set_epi64x(3 * step, 2 * step);
    const __m128i steps45 = _mm_set_epi64x(5 * step, 4 * step), steps67 = _mm_set_epi64x(7 * step, 6 * step);
    for (int row = 0; row < count; ++row) {
        paper_cell* cell = rows[row].cells;
        const std::uint16_t* coverage = rows[row].coverage;
        const int n = rows[row].count;
        const int whole = n & ~7;
        for (int i = 0; i < whole; i += 8)
            normal_eight_cells<Tagged>(cell + i, coverage + i, colour, tag);
        // The row's last one to seven cells into the next slots: their
        // coverage as the eight values that end the row moved down to the
        // first lanes (a row below eight read value by value), the lanes
        // past the row 0, and their addresses, eight slots written whatever
        // their number. Cell by cell, the loop over them went the wrong way
        // at its end on nearly every row.
        const int rest = n - whole;
        if (rest == 0)
            continue;
        const __m128i tail = n >= 8 ? last_values_down(_mm_loadu_si128(reinterpret_cast<const __m128i*>(coverage + n - 8)), rest)
                                    : load_coverage_short(coverage, n);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(covers + filled), tail);
        const __m128i first = _mm_set1_epi64x(reinterpret_cast<long long>(cell + whole));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at + filled), _mm_add_epi64(first, steps01));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at + filled + 2), _mm_add_epi64(first, steps23));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at + filled + 4), _mm_add_epi64(first, steps45));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at + filled + 6), _mm_add_epi64(first, steps67));
        filled += rest;
        if (filled >= 8) {
            draw_gathered();
            filled -= 8;
            // Slot by slot: a wide load of slots stored in pieces by the
            // rows before would wait for those stores to complete.
#pragma GCC unroll 7
            for (int j = 0; j < 7; ++j) {
                at[j] = at[8 + j];
                covers[j] = covers[8 + j];
            }
        }
    }
    if (filled == 0)
        return;
    const __m128i spares = _mm_set1_epi64x(reinterpret_cast<long long>(&spare));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at + filled), spares);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at + filled + 2), spares);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at + filled + 4), spares);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at + filled + 6), spares);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(covers + filled), _mm_setzero_si128());
    draw_gathered();
}

// The border kernel over a whole group of eight cells of a one-colour row
// (with Tagged, and the tag): where the group is for the lane code, the
// normal kernel's lane code and then the rings pass over the group.
template <bool Tagged>
inline void border_eight_cells(paper_cell* cell, const std::uint16_t* coverage, const row_colour& colour,
                               std::uint8_t tag, const ring_words& rings, std::uint32_t b, std::uint32_t interior_cap)
{
    if (normal_group<Tagged, false, true>(cell, _mm_loadu_si128(reinterpret_cast<const __m128i*>(coverage)), colour,
                                          tag, 8, &rings))
        return;
    normal_four(cell, load_coverage(coverage), colour.s, 0);
    normal_four(cell + 4, load_coverage(coverage + 4), colour.s, 0);
    dab_span_context group;
    group.cells = cell;
    group.coverage = coverage;
    group.count = 8;
    border_rings_sse2(group, b, interior_cap);
}

template <bool Tagged>
void border_rows(dab_span_context& span, std::uint32_t b, std::uint32_t interior_cap)
{
    // Rows with colour entries and rows of fewer than eight cells: the
    // normal kernel (and the tag), then the rings pass.
    if (span.color_step != 0 || span.count < 8) {
        normal_rows<Tagged>(span);
        border_rings_sse2(span, b, interior_cap);
        return;
    }
    const auto tag = static_cast<std::uint8_t>(stroke_tag);
    const ring_words rings{_mm_set1_epi16(static_cast<short>(b)), _mm_set1_epi16(static_cast<short>(interior_cap))};
    const row_colour colour = colour_of(span.color);
    const int whole = span.count & ~7;
    for (int i = 0; i < whole; i += 8)
        border_eight_cells<Tagged>(span.cells + i, span.coverage + i, colour, tag, rings, b, interior_cap);
    if (whole == span.count)
        return;
    // The last group as normal_rows takes it: the group that ends with the
    // row, its lanes of cells already drawn taken as uncovered (neither
    // drawn nor ringed again, written back as they are).
    const int last = span.count - 8;
    alignas(16) std::uint16_t coverage[8];
    const __m128i keep = _mm_cmpgt_epi16(_mm_add_epi16(_mm_set1_epi16(static_cast<short>(last - whole + 1)),
                                                       _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7)),
                                         _mm_setzero_si128());
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(span.coverage + last));
    _mm_store_si128(reinterpret_cast<__m128i*>(coverage), _mm_and_si128(c, keep));
    border_eight_cells<Tagged>(span.cells + last, coverage, colour, tag, rings, b, interior_cap);
}

}  // namespace

void dab_border_sse2(dab_span_context& span, std::uint32_t b, std::uint32_t interior_cap, bool tagged)
{
    if (tagged)
        border_rows<true>(span, b, interior_cap);
    else
        border_rows<false>(span, b, interior_cap);
}

void dab_normal_sse2(dab_span_context& span) { normal_rows<false>(span); }
void dab_normal_tagged_sse2(dab_span_context& span) { normal_rows<true>(span); }
void dab_normal_rows_sse2(const dab_row_cells* rows, int count, const std::uint16_t* color, bool tagged)
{
    if (tagged)
        normal_rows<true>(rows, count, color);
    else
        normal_rows<false>(rows, count, color);
}
void dab_erase_sse2(dab_span_context& span) { erase_lanes(span); }
void dab_alpha_add_sse2(dab_span_context& span) { alpha_add_lanes(span); }
void dab_pressure_erase_sse2(dab_span_context& span, int e, int s) { pressure_erase_lanes(span, e, s); }
void dab_alpha_average_sse2(dab_span_context& span, c_running_average& record) { alpha_average_lanes(span, record); }
void dab_erase_then_average_sse2(dab_span_context& span, int e, int s, c_running_average& record)
{
    erase_then_average_lanes(span, e, s, record);
}
dab_kernel dab_blend_kernel_sse2(dab_kernel_id id) { return blend_lanes_kernel(id); }

}  // namespace paint
