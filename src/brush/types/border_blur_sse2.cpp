// The border blur's wave (border_blur_wave.h) on SSE2: four rows to a
// register and to a block, the rows staged. SSE2 has no gathers, no 32-bit
// multiply, minimum, maximum or blend: the staged cells are unpacked by
// word interleaves, the products of two 32-bit lanes come from the two
// 64-bit products of the even and odd lanes, and the rest from compares and
// bit masks.
//
// Cell by cell, with the cell's four channels in the lanes of a register
// and several rows side by side (blur_rows_by_steps_sse2), the blur beats
// this wave at every size but the smallest, so the SSE2 path takes every
// dab so, and the wave its blocks of a few rows (bench/border_blur_bench.cpp,
// least of three runs at load 15-16, us: size 10 0.74 against 1.13 by the
// wave and 0.94 one row after another, 18 2.19 against 3.01 and 2.97,
// 24 3.69 against 4.85 and 5.30, 35 7.7 against 10.2 and 11.6, 114 74
// against 96 and 122; size 4 0.17 against 0.28 and 0.16).
#include <emmintrin.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "brush/types/border_blur_steps.h"
#include "brush/types/border_blur_wave.h"

namespace paint {

namespace {

struct wave_lanes_sse2 {
    static constexpr int lanes = 4;
    static constexpr int fewest_wave_rows = 2;
    static constexpr bool products32 = false;  // a 32-bit product takes two multiplies here
    using reg = __m128i;
    using mask = __m128i;
    struct cells {
        reg a, b, g, r;
    };
    // 1 / d a little enlarged, in double precision: lanes 0 and 1, then 2
    // and 3.
    struct inverse {
        __m128d low, high;
    };

    static reg set1(int v) { return _mm_set1_epi32(v); }
    static reg zero() { return _mm_setzero_si128(); }
    static reg add(reg a, reg b) { return _mm_add_epi32(a, b); }
    static reg sub(reg a, reg b) { return _mm_sub_epi32(a, b); }
    // The low 32 bits of each lane's product: lanes 0 and 2 by one 64-bit
    // multiply, 1 and 3 by another.
    static reg mullo(reg a, reg b)
    {
        const __m128i even = _mm_mul_epu32(a, b);
        const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(a, 32), _mm_srli_epi64(b, 32));
        return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                                  _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
    }
    static reg mulhi16(reg a, reg b) { return _mm_mulhi_epu16(a, b); }
    template <int n>
    static reg shl(reg a)
    {
        return _mm_slli_epi32(a, n);
    }
    static reg pair(reg lo, reg hi) { return _mm_or_si128(lo, _mm_slli_epi32(hi, 16)); }
    static reg flip(reg v) { return _mm_xor_si128(v, _mm_set1_epi16(short(0x8000))); }
    static reg madd16(reg a, reg b) { return _mm_madd_epi16(a, b); }
    template <int n>
    static reg shr(reg a)
    {
        return _mm_srli_epi32(a, n);
    }
    static reg select(mask m, reg yes, reg no) { return _mm_or_si128(_mm_and_si128(m, yes), _mm_andnot_si128(m, no)); }
    static reg max(reg a, reg b) { return select(_mm_cmpgt_epi32(a, b), a, b); }
    // The values the wave takes the smaller of lie below 2^31, where the
    // signed order is the unsigned one.
    static reg min_unsigned(reg a, reg b) { return select(_mm_cmpgt_epi32(a, b), b, a); }
    static mask greater(reg a, reg b) { return _mm_cmpgt_epi32(a, b); }
    static reg ones_where(mask m) { return _mm_srli_epi32(m, 31); }
    static reg add_one_where(reg v, mask m) { return _mm_sub_epi32(v, m); }
    static reg keep_where(mask m, reg v) { return _mm_and_si128(m, v); }
    static mask and_nonzero(mask m, reg v) { return _mm_andnot_si128(_mm_cmpeq_epi32(v, zero()), m); }
    static reg lane_index() { return _mm_setr_epi32(0, 1, 2, 3); }
    static mask lane_bits(std::uint32_t bits)
    {
        const __m128i bit = _mm_setr_epi32(1, 2, 4, 8);
        return _mm_cmpeq_epi32(_mm_and_si128(set1(int(bits & 0xFu)), bit), bit);
    }

    static reg shifted_up_edge(reg v, std::int32_t edge)
    {
        return _mm_or_si128(_mm_slli_si128(v, 4), _mm_cvtsi32_si128(edge));
    }
    static reg shifted_down_edge(reg v, std::int32_t edge)
    {
        return _mm_or_si128(_mm_srli_si128(v, 4), _mm_slli_si128(_mm_cvtsi32_si128(edge), 12));
    }

    static void mark_covered(std::uint32_t* bits, const std::uint16_t* cover, int count, std::uint32_t bit)
    {
        const __m128i lane_bit = set1(int(bit));
        int n = 0;
        for (; n + 8 <= count; n += 8) {
            const __m128i empty =
                _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(cover + n)), zero());
            __m128i* to = reinterpret_cast<__m128i*>(bits + n);
            const __m128i low = _mm_andnot_si128(_mm_unpacklo_epi16(empty, empty), lane_bit);
            const __m128i high = _mm_andnot_si128(_mm_unpackhi_epi16(empty, empty), lane_bit);
            _mm_storeu_si128(to, _mm_or_si128(_mm_loadu_si128(to), low));
            _mm_storeu_si128(to + 1, _mm_or_si128(_mm_loadu_si128(to + 1), high));
        }
        for (; n < count; ++n)
            bits[n] |= cover[n] != 0 ? bit : 0;
    }

    // Four cell words to the four channels, lane l from word l.
    static cells unpack(const std::uint64_t* words)
    {
        const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(words));
        const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(words + 2));
        // a0 a2 b0 b2 g0 g2 r0 r2 and a1 a3 b1 b3 g1 g3 r1 r3, then
        // a0 a1 a2 a3 b0 b1 b2 b3 and g0 .. g3 r0 .. r3.
        const __m128i even = _mm_unpacklo_epi16(first, second), odd = _mm_unpackhi_epi16(first, second);
        const __m128i ab = _mm_unpacklo_epi16(even, odd), gr = _mm_unpackhi_epi16(even, odd);
        return {_mm_unpacklo_epi16(ab, zero()), _mm_unpackhi_epi16(ab, zero()), _mm_unpacklo_epi16(gr, zero()),
                _mm_unpackhi_epi16(gr, zero())};
    }
    // The cells (each channel below 2^16) back to four cell words, lane l's
    // at word l.
    static void pack(std::uint64_t* words, const cells& v)
    {
        const __m128i ab = pair(v.a, v.b), gr = pair(v.g, v.r);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(words), _mm_unpacklo_epi32(ab, gr));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(words + 2), _mm_unpackhi_epi32(ab, gr));
    }
    static int word_of_lane(int l) { return l; }

    // The quotient in double precision, where SSE2 has neither a 32-bit
    // multiply to check a single-precision estimate by nor a fused
    // multiply-add: with e = (1 + 2^-30) / d, rounded once (relative error
    // 2^-53), s e lies in [s / d, s / d + 2^-14) for s / d below 2^16 (one
    // more rounding), and s / d is a whole number or at least 1 / d >
    // 2^-11 below the next, so truncating s e gives floor(s / d).
    static inverse inverse_of(reg d)
    {
        const __m128d enlarged = _mm_set1_pd(1.0 + 0x1p-30);
        return {_mm_div_pd(enlarged, _mm_cvtepi32_pd(d)),
                _mm_div_pd(enlarged, _mm_cvtepi32_pd(_mm_shuffle_epi32(d, _MM_SHUFFLE(1, 0, 3, 2))))};
    }
    static reg quotient(reg s, const inverse& inverse)
    {
        const __m128i low = _mm_cvttpd_epi32(_mm_mul_pd(_mm_cvtepi32_pd(s), inverse.low));
        const __m128i high = _mm_cvttpd_epi32(
            _mm_mul_pd(_mm_cvtepi32_pd(_mm_shuffle_epi32(s, _MM_SHUFFLE(1, 0, 3, 2))), inverse.high));
        return _mm_unpacklo_epi64(low, high);
    }
    static reg load(const std::int32_t* v) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(v)); }
    static void store(std::int32_t* to, reg v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(to), v); }
    static void rows_by_cells(const border_blur_area& area, const std::uint16_t* const* cover, int left, int y0,
                              int rows, const int* first, const int* end, std::uint32_t amount)
    {
        blur_rows_by_steps_sse2(area, cover, left, y0, rows, first, end, amount);
    }
};

// The enlarged reciprocal of the wave's quotient (wave_lanes_sse2::inverse_of)
// of every weight total, twice over: the same double the division there
// rounds to, here a load instead of a divide on the chain from one cell to
// the next.
struct reciprocal_pair {
    alignas(16) double e[2];
};
constexpr int largest_total = 5 * 255;

constexpr std::array<reciprocal_pair, largest_total + 1> make_reciprocal_pairs()
{
    std::array<reciprocal_pair, largest_total + 1> t{};
    for (int d = 1; d <= largest_total; ++d)
        t[std::size_t(d)].e[0] = t[std::size_t(d)].e[1] = (1.0 + 0x1p-30) / d;
    return t;
}

constexpr std::array<reciprocal_pair, largest_total + 1> reciprocal_pairs = make_reciprocal_pairs();

// Rows blur_rows_by_steps_sse2 takes side by side, and a dab's rows to a
// block: 16 against 8 (bench/border_blur_bench.cpp, least of five
// alternated runs, load 17: 10 cells 0.47 us against 0.53, 18 cells 1.40
// against 1.43-1.49, 114 cells 48.2-48.3 against 48.5-49.3; 32 no better).
constexpr int stepped_rows = 16;

__m128i cell_words(const paper_cell& c) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&c)); }

// What each cell of a block's blur needs, for one amount.
struct cell_blur_constants {
    explicit cell_blur_constants(std::uint32_t amount)
        : own_right(_mm_set1_epi32(int(256 | amount << 16))), amounts(_mm_set1_epi32(int(amount | amount << 16))),
          colours(_mm_setr_epi32(0, -1, -1, -1)),
          alpha_centre_right(_mm_setr_epi32(int((1024 - 4 * amount) | amount << 16), 0, 0, 0)),
          alpha_up_down(_mm_setr_epi32(int(amount | amount << 16), 0, 0, 0)),
          alpha_left(_mm_setr_epi32(int(amount), 0, 0, 0)), flip(_mm_set1_epi16(short(0x8000))),
          ones(_mm_set1_epi16(1)), alpha_scale(_mm_set_sd(0x1p-10))
    {
    }
    // 16-bit multipliers whose high product halves give the weights: 256
    // for the cell's own (its alpha's high byte), amount for a neighbour.
    __m128i own_right, amounts;
    __m128i colours;  // all ones but the alpha's lane
    // The alpha's weights in lane 0: the cell's share with the right
    // neighbour's amount, the upper's and lower's, the left's.
    __m128i alpha_centre_right, alpha_up_down, alpha_left;
    __m128i flip, ones;
    __m128d alpha_scale;
};

// A cell with all four neighbours in the picture, its four channels in four
// 32-bit lanes (alpha, blue, green, red); the same values as
// blur_row_cells. Each channel's sum comes from 16-bit products, two to a
// multiply-add: the cell with its right neighbour, the upper with the lower,
// the left alone, each value less 32768 so that it is signed, the offset
// added back after. The colour lanes weigh the five by their weights, the
// alpha lane by the shares its new value takes (1024 in all): so lane 0 of
// the weights' total is 1024 and the alpha lane's sum is the new alpha
// times 1024, never above 65535 x 1024.
inline void blur_inner_cell(const cell_blur_constants& k, paper_cell* row, const paper_cell* up,
                            const paper_cell* down, int x)
{
    const __m128i c = cell_words(row[x]), r = cell_words(row[x + 1]), u = cell_words(up[x]),
                  d = cell_words(down[x]), l = cell_words(row[x - 1]);
    const __m128i centre_right = _mm_unpacklo_epi16(c, r), up_down = _mm_unpacklo_epi16(u, d);
    const __m128i left = _mm_unpacklo_epi16(l, _mm_setzero_si128());
    // Lane 0 of the high halves: own | right weight << 16, upper | lower
    // weight << 16, and the left weight; spread to every lane, the alpha
    // lane's replaced by its shares.
    auto weights = [&](__m128i pair, __m128i multipliers, __m128i alpha_weights) {
        const __m128i w = _mm_shuffle_epi32(_mm_mulhi_epu16(pair, multipliers), 0);
        return _mm_or_si128(_mm_and_si128(w, k.colours), alpha_weights);
    };
    const __m128i w_centre_right = weights(centre_right, k.own_right, k.alpha_centre_right);
    const __m128i w_up_down = weights(up_down, k.amounts, k.alpha_up_down);
    const __m128i w_left = weights(left, k.amounts, k.alpha_left);
    // 1024 in lane 0, the weights' total in the others.
    const __m128i totals =
        _mm_madd_epi16(_mm_add_epi16(_mm_add_epi16(w_centre_right, w_up_down), w_left), k.ones);
    const auto total = std::uint32_t(_mm_cvtsi128_si32(_mm_shuffle_epi32(totals, 1)));
    if (total == 0)
        return;
    const __m128i sums = _mm_add_epi32(
        _mm_add_epi32(_mm_madd_epi16(_mm_xor_si128(centre_right, k.flip), w_centre_right),
                      _mm_madd_epi16(_mm_xor_si128(up_down, k.flip), w_up_down)),
        _mm_add_epi32(_mm_madd_epi16(_mm_xor_si128(left, k.flip), w_left), _mm_slli_epi32(totals, 15)));
    // Alpha and green, blue and red, each times its reciprocal (the alpha's
    // 2^-10, exact), truncated: the wave's quotient, exact for every sum
    // below 65536 times its total (wave_lanes_sse2::inverse_of).
    const __m128i agbr = _mm_shuffle_epi32(sums, _MM_SHUFFLE(3, 1, 2, 0));
    const __m128d e = _mm_load_pd(reciprocal_pairs[total].e);
    const __m128i ag = _mm_cvttpd_epi32(_mm_mul_pd(_mm_cvtepi32_pd(agbr), _mm_move_sd(e, k.alpha_scale)));
    const __m128i br = _mm_cvttpd_epi32(_mm_mul_pd(_mm_cvtepi32_pd(_mm_shuffle_epi32(agbr, _MM_SHUFFLE(3, 2, 3, 2))), e));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(&row[x]), _mm_or_si128(ag, _mm_slli_epi32(br, 16)));
}

}  // namespace

void blur_rows_by_steps_sse2(const border_blur_area& area, const std::uint16_t* const* cover, int left, int y0,
                             int rows, const int* first, const int* end, std::uint32_t amount)
{
    const cell_blur_constants k(amount);
    for (int g = 0; g < rows; g += stepped_rows) {
        const int held = std::min(stepped_rows, rows - g);
        // Each row's cells, its neighbours' and its coverage by column.
        paper_cell* row[stepped_rows];
        const paper_cell* up[stepped_rows];
        const paper_cell* down[stepped_rows];
        const std::uint16_t* cover_of[stepped_rows];
        int x0 = area.width, x_end = 0;
        for (int l = 0; l < held; ++l) {
            const int y = y0 + g + l;
            row[l] = area.paper.rows[y];
            up[l] = y > 0 ? area.paper.rows[y - 1] : nullptr;
            down[l] = y + 1 < area.height ? area.paper.rows[y + 1] : nullptr;
            cover_of[l] = cover[g + l] - left;
            if (first[g + l] < end[g + l]) {
                x0 = std::min(x0, first[g + l]);
                x_end = std::max(x_end, end[g + l]);
            }
        }
        // A block clear of the picture's first and last rows and columns
        // takes every cell so; else the cells on them go as blur_row_cells
        // takes them.
        if (y0 + g > 0 && y0 + g + held < area.height && x0 > 0 && x_end < area.width) {
            blur_cells_by_steps(held, first + g, end + g, [&](int l, int x) __attribute__((always_inline)) {
                if (cover_of[l][x] != 0)
                    blur_inner_cell(k, row[l], up[l], down[l], x);
            });
        } else {
            blur_cells_by_steps(held, first + g, end + g, [&](int l, int x) __attribute__((always_inline)) {
                if (cover_of[l][x] == 0)
                    return;
                if (!up[l] || !down[l] || x <= 0 || x + 1 >= area.width)
                    blur_row_cells(area, cover[g + l], left, y0 + g + l, x, x + 1, amount);
                else
                    blur_inner_cell(k, row[l], up[l], down[l], x);
            });
        }
    }
}

void blur_dab_cells_rows_sse2(const border_blur_area& area, const BrushBitmap& coverage, int size, int left, int top,
                              std::uint32_t amount)
{
    if (amount == 0 || area.paper.empty())
        return;
    for_each_blur_block<blur_block_rows<stepped_rows>>(area, coverage, size, left, top,
                                                       [&](const blur_block_rows<stepped_rows>& k) {
                                                           blur_rows_by_steps_sse2(area, k.cover, k.left, k.y0,
                                                                                   k.rows, k.first, k.end, amount);
                                                       });
}

void blur_dab_cells_sse2(const border_blur_area& area, const BrushBitmap& coverage, int size, int left, int top,
                         std::uint32_t amount)
{
    blur_wave<wave_lanes_sse2>(area, coverage, size, left, top, amount);
}

void blur_quotients_sse2(const std::int32_t* sums, const std::int32_t* divisors, std::int32_t* quotients, int count)
{
    wave_quotients<wave_lanes_sse2>(sums, divisors, quotients, count);
}

}  // namespace paint
