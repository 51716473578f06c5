// The border blur's wave (border_blur_wave.h) for processors with AVX2,
// chosen at run time: sixteen rows to a register and to a block, each
// cell's channels in 16-bit lanes (wave_lanes_avx2_16). The eight rows of
// 32-bit lanes (wave_lanes_avx2) give it their quotient and their cell word
// tests.
#include <immintrin.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/core/cpu_target.h"

FP_TARGET_BEGIN_AVX2

#include "brush/types/border_blur_wave.h"

namespace paint {

namespace {

// A register holds the lanes in the order the transposes of a loaded
// group give: lanes 0 2 4 6 in the low half and 1 3 5 7 in the high half.
constexpr int lane_at[8] = {0, 2, 4, 6, 1, 3, 5, 7};
// Where the channels packed back into cell words leave each lane's cell.
constexpr int word_of_lane_table[8] = {0, 2, 1, 3, 4, 6, 5, 7};

// The rows go through the wave's skewed copy (border_blur_wave.h): gathered,
// the cells cost a tenth to a quarter more (bench/border_blur_bench.cpp,
// alternated, load 15-17: size 18 2.1-2.5 us against 1.9-2.4, 35 7.0-7.9
// against 5.7-7.0, 114 63-70 against 51-59).
struct wave_lanes_avx2 {
    static constexpr int lanes = 8;
    static constexpr int fewest_wave_rows = 5;  // measured with the AVX-512 lanes (border_blur_lanes_avx512.h)
    // Each channel's weighted sum by 32-bit products (border_blur_wave.h):
    // a dab of 114 cells takes 7 % fewer instructions than by the 16-bit
    // pairs (callgrind, bench/border_blur_bench.cpp, 541 000 against
    // 503 000) and about 5 % less time over random cells.
    static constexpr bool products32 = true;
    using reg = __m256i;
    using mask = __m256i;
    struct cells {
        reg a, b, g, r;
    };
    struct inverse {
        reg d;
        __m256 x;
    };

    static reg set1(int v) { return _mm256_set1_epi32(v); }
    static reg zero() { return _mm256_setzero_si256(); }
    static reg add(reg a, reg b) { return _mm256_add_epi32(a, b); }
    static reg sub(reg a, reg b) { return _mm256_sub_epi32(a, b); }
    static reg mullo(reg a, reg b) { return _mm256_mullo_epi32(a, b); }
    static reg mulhi16(reg a, reg b) { return _mm256_mulhi_epu16(a, b); }
    template <int n>
    static reg shl(reg a)
    {
        return _mm256_slli_epi32(a, n);
    }
    // Lanes holding two 16-bit values (lo below 2^16, hi below 2^16).
    static reg pair(reg lo, reg hi) { return _mm256_or_si256(lo, _mm256_slli_epi32(hi, 16)); }
    // Each 16-bit value less 32768.
    static reg flip(reg v) { return _mm256_xor_si256(v, _mm256_set1_epi16(short(0x8000))); }
    // Signed 16-bit products, two to a 32-bit lane, added.
    static reg madd16(reg a, reg b) { return _mm256_madd_epi16(a, b); }
    template <int n>
    static reg shr(reg a)
    {
        return _mm256_srli_epi32(a, n);
    }
    static reg max(reg a, reg b) { return _mm256_max_epi32(a, b); }
    static reg min_unsigned(reg a, reg b) { return _mm256_min_epu32(a, b); }
    static mask greater(reg a, reg b) { return _mm256_cmpgt_epi32(a, b); }
    static reg ones_where(mask m) { return _mm256_srli_epi32(m, 31); }
    static reg add_one_where(reg v, mask m) { return _mm256_sub_epi32(v, m); }
    static reg keep_where(mask m, reg v) { return _mm256_and_si256(m, v); }
    static mask and_nonzero(mask m, reg v) { return _mm256_andnot_si256(_mm256_cmpeq_epi32(v, zero()), m); }
    static reg select(mask m, reg yes, reg no) { return _mm256_blendv_epi8(no, yes, m); }
    static reg lane_index()
    {
        return _mm256_setr_epi32(lane_at[0], lane_at[1], lane_at[2], lane_at[3], lane_at[4], lane_at[5], lane_at[6],
                                 lane_at[7]);
    }
    static mask lane_bits(std::uint32_t bits)
    {
        const __m256i bit = _mm256_sllv_epi32(set1(1), lane_index());
        return _mm256_cmpeq_epi32(_mm256_and_si256(set1(int(bits & 0xFFu)), bit), bit);
    }

    // The lanes where centre holds the value of each of a, b, e and f, and
    // whether those are all the lanes of bits (border_blur_wave.h passes
    // over a step so, or keeps its colours).
    static mask alike(reg centre, reg a, reg b, reg e, reg f)
    {
        const reg differ = _mm256_or_si256(_mm256_or_si256(_mm256_xor_si256(centre, a), _mm256_xor_si256(centre, b)),
                                           _mm256_or_si256(_mm256_xor_si256(centre, e), _mm256_xor_si256(centre, f)));
        return _mm256_cmpeq_epi32(differ, zero());
    }
    static bool covers(mask m, std::uint32_t bits) { return _mm256_testc_si256(m, lane_bits(bits)) != 0; }

    // Lane l - 1 and l + 1 of each lane by position (the first and last
    // positions' are replaced by the edge).
    static reg up_from() { return _mm256_setr_epi32(0, 4, 5, 6, 0, 1, 2, 3); }
    static reg down_from() { return _mm256_setr_epi32(4, 5, 6, 7, 1, 2, 3, 7); }
    static reg shifted_up_edge(reg v, std::int32_t edge)
    {
        return _mm256_blend_epi32(_mm256_permutevar8x32_epi32(v, up_from()), set1(edge), 0x01);
    }
    static reg shifted_down_edge(reg v, std::int32_t edge)
    {
        return _mm256_blend_epi32(_mm256_permutevar8x32_epi32(v, down_from()), set1(edge), 0x80);
    }

    // The rows over and under a block, two cells a register: cell by cell
    // the four channels went one value at a time.
    static void stage_cells(const paper_cell* cells, int count, std::int32_t* to)
    {
        int n = 0;
        for (; n + 2 <= count; n += 2) {
            const __m128 first = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&cells[n].a)));
            const __m128i two =
                _mm_castps_si128(_mm_loadh_pi(first, reinterpret_cast<const __m64*>(&cells[n + 1].a)));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + 4 * n), _mm256_cvtepu16_epi32(two));
        }
        if (n < count)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 4 * n),
                             _mm_cvtepu16_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&cells[n].a))));
    }

    static void mark_covered(std::uint32_t* bits, const std::uint16_t* cover, int count, std::uint32_t bit)
    {
        const __m256i lane_bit = set1(int(bit));
        int n = 0;
        for (; n + 8 <= count; n += 8) {
            const __m256i c = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(cover + n)));
            __m256i* to = reinterpret_cast<__m256i*>(bits + n);
            const __m256i b = _mm256_loadu_si256(to);
            _mm256_storeu_si256(to, _mm256_or_si256(b, _mm256_andnot_si256(_mm256_cmpeq_epi32(c, zero()), lane_bit)));
        }
        for (; n < count; ++n)
            bits[n] |= cover[n] != 0 ? bit : 0;
    }

    // Four cell words of lanes 0-3 and four of 4-7 to the four channels.
    static cells unpack(const std::uint64_t* words)
    {
        const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(words));
        const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(words + 4));
        const __m256i x0 = _mm256_cvtepu16_epi32(_mm256_castsi256_si128(low));
        const __m256i x1 = _mm256_cvtepu16_epi32(_mm256_extracti128_si256(low, 1));
        const __m256i x2 = _mm256_cvtepu16_epi32(_mm256_castsi256_si128(high));
        const __m256i x3 = _mm256_cvtepu16_epi32(_mm256_extracti128_si256(high, 1));
        const __m256i t0 = _mm256_unpacklo_epi32(x0, x1);
        const __m256i t1 = _mm256_unpackhi_epi32(x0, x1);
        const __m256i t2 = _mm256_unpacklo_epi32(x2, x3);
        const __m256i t3 = _mm256_unpackhi_epi32(x2, x3);
        return {_mm256_unpacklo_epi64(t0, t2), _mm256_unpackhi_epi64(t0, t2), _mm256_unpacklo_epi64(t1, t3),
                _mm256_unpackhi_epi64(t1, t3)};
    }
    // The lanes (bit l for lane l) whose staged cell of a step holds the
    // same word as each of its four neighbours, from the step's first word
    // (its left neighbours', border_blur_wave.h) while no step has changed a
    // cell: the upper neighbour is the left neighbour of the lane above, or
    // for lane 0 the row over the block (above, its four channels), and the
    // lower one the right neighbour of the lane below, or for lane 7 the row
    // under it (below). Reads a word before the step's first and after its
    // last (the staging keeps one at either end).
    static std::uint32_t words_alike(const std::uint64_t* words, const std::int32_t* above, const std::int32_t* below)
    {
        const __m256i up_low = _mm256_blend_epi32(words_at(words - 1), edge_word(above), 0x03);
        const __m256i down_high = _mm256_blend_epi32(words_at(words + 21), edge_word(below), 0xC0);
        const __m256i low = all_equal(words_at(words + 8), words_at(words), words_at(words + 16), up_low,
                                      words_at(words + 17));
        const __m256i high = all_equal(words_at(words + 12), words_at(words + 4), words_at(words + 20),
                                       words_at(words + 3), down_high);
        return std::uint32_t(_mm256_movemask_pd(_mm256_castsi256_pd(low))) |
               std::uint32_t(_mm256_movemask_pd(_mm256_castsi256_pd(high))) << 4;
    }
    static __m256i words_at(const std::uint64_t* words)
    {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(words));
    }
    // A cell's four channels (32-bit values) as its word, in every lane.
    static __m256i edge_word(const std::int32_t* v)
    {
        const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(v));
        return _mm256_broadcastq_epi64(_mm_packus_epi32(four, four));
    }
    // The words where c equals each of l, r, u and d.
    static __m256i all_equal(__m256i c, __m256i l, __m256i r, __m256i u, __m256i d)
    {
        return _mm256_and_si256(_mm256_and_si256(_mm256_cmpeq_epi64(c, l), _mm256_cmpeq_epi64(c, r)),
                                _mm256_and_si256(_mm256_cmpeq_epi64(c, u), _mm256_cmpeq_epi64(c, d)));
    }
    // The eight staged cell words of a step as pack leaves them.
    static void copy_words(std::uint64_t* to, const std::uint64_t* words)
    {
        constexpr int order = 0 | 2 << 2 | 1 << 4 | 3 << 6;  // word_of_lane within each four
        for (int h = 0; h < 8; h += 4)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + h),
                                _mm256_permute4x64_epi64(
                                    _mm256_loadu_si256(reinterpret_cast<const __m256i*>(words + h)), order));
    }
    // The cells back to eight cell words, lane l's at word_of_lane(l).
    static void pack(std::uint64_t* words, const cells& v)
    {
        const __m256i ab = _mm256_packus_epi32(v.a, v.b);
        const __m256i gr = _mm256_packus_epi32(v.g, v.r);
        const __m256i ag = _mm256_unpacklo_epi16(ab, gr);
        const __m256i br = _mm256_unpackhi_epi16(ab, gr);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(words), _mm256_unpacklo_epi16(ag, br));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(words + 4), _mm256_unpackhi_epi16(ag, br));
    }
    static int word_of_lane(int l) { return word_of_lane_table[l]; }

    // The quotient (border_blur_wave.h), without fused multiply-adds (this
    // target has none): the reciprocal to 12 bits and one Newton step,
    // enlarged by 2^-19 in the same step (x (2 + 2^-19 - d x) in place of
    // x (2 - d x)), so that the truncated product needs no half added.
    // The Newton step's relative error of at most 5 * 2^-24 and the two
    // roundings of the product leave it between s / d (1 + 2^-19 - 7 * 2^-24)
    // and s / d (1 + 2^-19 + 7 * 2^-24): never below s / d, and for a
    // quotient q below 2^16 less than 65536 * 39 * 2^-24 < 0.16 above it, so
    // that as s / d lies in [q, q + 1 - 1/d] its integer part q' is q or
    // q + 1, as with the half added; the remainder's sign takes the one off.
    static __m256 inverse_up_of(__m256 divisor)
    {
        const __m256 x = _mm256_rcp_ps(divisor);
        const __m256 e = _mm256_sub_ps(_mm256_set1_ps(1.0f + 0x1p-19f), _mm256_mul_ps(divisor, x));
        return _mm256_add_ps(x, _mm256_mul_ps(x, e));
    }
    static inverse inverse_of(reg d) { return {d, inverse_up_of(_mm256_cvtepi32_ps(d))}; }
    // q or q + 1 (above).
    static reg estimate(reg s, __m256 inverse_up)
    {
        return _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(s), inverse_up));
    }
    static reg quotient(reg s, const inverse& inverse)
    {
        const reg q = estimate(s, inverse.x);
        // The remainder s - q d lies within (-2^11, 2^11), so its low 16
        // bits hold it whole: a 16-bit product gives them, quicker than a
        // 32-bit one, and their sign bit takes the one off.
        const reg remainder = _mm256_sub_epi16(s, _mm256_mullo_epi16(q, inverse.d));
        return add(q, _mm256_srai_epi32(_mm256_slli_epi32(remainder, 16), 31));
    }
    static reg load(const std::int32_t* v) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(v)); }
    static void store(std::int32_t* to, reg v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), v); }
    // Blocks of a few rows go a cell at a time in vector registers, the
    // rows side by side.
    static void rows_by_cells(const border_blur_area& area, const std::uint16_t* const* cover, int left, int y0,
                              int rows, const int* first, const int* end, std::uint32_t amount)
    {
        blur_rows_by_steps_avx2(area, cover, left, y0, rows, first, end, amount);
    }
};

// Sixteen rows to a register, each cell's channels as 16-bit values: the
// weights, their total, the masks and the moves along the wave take half the
// instructions of the 32-bit lanes, and the weighted sums, which need 32
// bits, are made of 16-bit pairs by multiply-adds (moved_alpha,
// weighted_quotients). The lanes lie in their natural order. A computed
// step of sixteen cells takes about 320 instructions against 376 for two
// steps of eight; the wider blocks take more steps (a block's rows less one
// more a block), so that the dabs the presets lay take 2-15 % fewer
// instructions a dab than by the 32-bit lanes (callgrind, AVX2,
// bench/border_blur_bench.cpp's papers: 48 cells 3-12 %, 52 cells 4-10 %,
// 68 cells 5-10 %, 91 cells 2-15 %, 114 cells 5-7 %) and 10-25 % less time
// (the same benchmark, least of 18 runs side by side on two cores,
// swapped, load 10-16: 48 cells 6.2-6.6 us against 7.3-7.6, 114 29-32
// against 36-42, the pressure eraser's squares of 91 cells 14-15 against
// 17-21). A dab's last 9 to 12 rows go by the 32-bit lanes
// (blur_dab_cells_avx2).
struct wave_lanes_avx2_16 {
    static constexpr int lanes = 16;
    using reg = __m256i;
    using mask = __m256i;
    struct cells {
        reg a, b, g, r;
    };

    // Values beyond 16 bits saturate (the wave's columns and rows from the
    // block's first compare so).
    static reg set1(int v) { return _mm256_set1_epi16(short(std::clamp(v, -32768, 32767))); }
    static reg zero() { return _mm256_setzero_si256(); }
    static reg add(reg a, reg b) { return _mm256_add_epi16(a, b); }
    static reg sub(reg a, reg b) { return _mm256_sub_epi16(a, b); }
    static reg mullo(reg a, reg b) { return _mm256_mullo_epi16(a, b); }
    static reg mulhi16(reg a, reg b) { return _mm256_mulhi_epu16(a, b); }
    template <int n>
    static reg shr(reg a)
    {
        return _mm256_srli_epi16(a, n);
    }
    static mask greater(reg a, reg b) { return _mm256_cmpgt_epi16(a, b); }
    static reg ones_where(mask m) { return _mm256_srli_epi16(m, 15); }
    static reg add_one_where(reg v, mask m) { return _mm256_sub_epi16(v, m); }
    static reg keep_where(mask m, reg v) { return _mm256_and_si256(m, v); }
    static mask and_nonzero(mask m, reg v) { return _mm256_andnot_si256(_mm256_cmpeq_epi16(v, zero()), m); }
    static reg select(mask m, reg yes, reg no) { return _mm256_blendv_epi8(no, yes, m); }
    static reg lane_index() { return _mm256_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15); }
    static mask lane_bits(std::uint32_t bits)
    {
        const __m256i bit = _mm256_setr_epi16(1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096, 8192,
                                              short(16384), short(-32768));
        return _mm256_cmpeq_epi16(_mm256_and_si256(_mm256_set1_epi16(short(bits & 0xFFFFu)), bit), bit);
    }
    static mask alike(reg centre, reg a, reg b, reg e, reg f)
    {
        const reg differ = _mm256_or_si256(_mm256_or_si256(_mm256_xor_si256(centre, a), _mm256_xor_si256(centre, b)),
                                           _mm256_or_si256(_mm256_xor_si256(centre, e), _mm256_xor_si256(centre, f)));
        return _mm256_cmpeq_epi16(differ, zero());
    }
    static bool covers(mask m, std::uint32_t bits) { return _mm256_testc_si256(m, lane_bits(bits)) != 0; }
    // alike with the upper and lower neighbours shifted from l and r with
    // the edges, by other instructions than weighted_quotients's shifts: the
    // same ones would be shared, and the step would reckon them ahead of the
    // test and hold them all through the step.
    static mask alike_apart(reg centre, reg l, reg r, std::int32_t up_edge, std::int32_t down_edge)
    {
        const __m256i up =
            _mm256_alignr_epi8(l, _mm256_permute2x128_si256(_mm256_set1_epi16(short(up_edge)), l, 0x20), 14);
        const __m256i down =
            _mm256_alignr_epi8(_mm256_permute2x128_si256(_mm256_set1_epi16(short(down_edge)), r, 0x03), r, 2);
        return alike(centre, l, r, up, down);
    }

    // Lane l - 1's value in lane l (lane 0 the edge), and lane l + 1's
    // (lane 15 the edge): the halves' ends cross by a swap of halves.
    static reg shifted_up_edge(reg v, std::int32_t edge)
    {
        return _mm256_alignr_epi8(v, _mm256_permute2x128_si256(v, _mm256_set1_epi16(short(edge)), 0x02), 14);
    }
    static reg shifted_down_edge(reg v, std::int32_t edge)
    {
        return _mm256_alignr_epi8(_mm256_permute2x128_si256(v, _mm256_set1_epi16(short(edge)), 0x21), v, 2);
    }

    static void stage_cells(const paper_cell* cells, int count, std::int32_t* to)
    {
        wave_lanes_avx2::stage_cells(cells, count, to);
    }
    static void mark_covered(std::uint32_t* bits, const std::uint16_t* cover, int count, std::uint32_t bit)
    {
        wave_lanes_avx2::mark_covered(bits, cover, count, bit);
    }

    // Sixteen cell words (lanes 0-15) to the four channels: lanes 0, 1 and
    // 8, 9 to a register, and so on, then three rounds of interleaves.
    static cells unpack(const std::uint64_t* words)
    {
        const __m256i x0 = two_halves(words, words + 8), x1 = two_halves(words + 2, words + 10);
        const __m256i x2 = two_halves(words + 4, words + 12), x3 = two_halves(words + 6, words + 14);
        const __m256i s0 = _mm256_unpacklo_epi16(x0, x1), s1 = _mm256_unpackhi_epi16(x0, x1);
        const __m256i s2 = _mm256_unpacklo_epi16(x2, x3), s3 = _mm256_unpackhi_epi16(x2, x3);
        const __m256i t0 = _mm256_unpacklo_epi16(s0, s1), t1 = _mm256_unpackhi_epi16(s0, s1);
        const __m256i t2 = _mm256_unpacklo_epi16(s2, s3), t3 = _mm256_unpackhi_epi16(s2, s3);
        return {_mm256_unpacklo_epi64(t0, t2), _mm256_unpackhi_epi64(t0, t2), _mm256_unpacklo_epi64(t1, t3),
                _mm256_unpackhi_epi64(t1, t3)};
    }
    static __m256i two_halves(const std::uint64_t* low, const std::uint64_t* high)
    {
        return _mm256_inserti128_si256(
            _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(low))),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(high)), 1);
    }
    // The cells back to sixteen cell words: lanes 0, 1, 8, 9, then 2, 3,
    // 10, 11, and so on.
    static void pack(std::uint64_t* words, const cells& v)
    {
        const __m256i ab_low = _mm256_unpacklo_epi16(v.a, v.b), ab_high = _mm256_unpackhi_epi16(v.a, v.b);
        const __m256i gr_low = _mm256_unpacklo_epi16(v.g, v.r), gr_high = _mm256_unpackhi_epi16(v.g, v.r);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(words), _mm256_unpacklo_epi32(ab_low, gr_low));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(words + 4), _mm256_unpackhi_epi32(ab_low, gr_low));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(words + 8), _mm256_unpacklo_epi32(ab_high, gr_high));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(words + 12), _mm256_unpackhi_epi32(ab_high, gr_high));
    }
    static int word_of_lane(int l) { return l < 8 ? 4 * (l / 2) + l % 2 : 4 * ((l - 8) / 2) + 2 + l % 2; }
    static void copy_words(std::uint64_t* to, const std::uint64_t* words)
    {
        const __m256i w0 = wave_lanes_avx2::words_at(words), w1 = wave_lanes_avx2::words_at(words + 4);
        const __m256i w2 = wave_lanes_avx2::words_at(words + 8), w3 = wave_lanes_avx2::words_at(words + 12);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), _mm256_permute2x128_si256(w0, w2, 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + 4), _mm256_permute2x128_si256(w0, w2, 0x31));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + 8), _mm256_permute2x128_si256(w1, w3, 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + 12), _mm256_permute2x128_si256(w1, w3, 0x31));
    }
    // As wave_lanes_avx2::words_alike, four lanes a register.
    static std::uint32_t words_alike(const std::uint64_t* words, const std::int32_t* above, const std::int32_t* below)
    {
        using w = wave_lanes_avx2;
        std::uint32_t bits = 0;
        for (int h = 0; h < 16; h += 4) {
            __m256i up = w::words_at(words + h - 1), down = w::words_at(words + 33 + h);
            if (h == 0)
                up = _mm256_blend_epi32(up, w::edge_word(above), 0x03);
            if (h == 12)
                down = _mm256_blend_epi32(down, w::edge_word(below), 0xC0);
            const __m256i same =
                w::all_equal(w::words_at(words + 16 + h), w::words_at(words + h), w::words_at(words + 32 + h), up, down);
            bits |= std::uint32_t(_mm256_movemask_pd(_mm256_castsi256_pd(same))) << h;
        }
        return bits;
    }

    // (share a + amount (u + l) + amount_right r + amount_down d) >> 10 at
    // most 65535: the alphas less 32768 as signed 16-bit pairs, and 1024
    // times 32768 (the shares add up to 1024) back by a pair of its own.
    static reg moved_alpha(reg share, reg amt_up, reg amt_left, reg amt_right, reg amt_down, reg a, reg u, reg l,
                           reg r, reg d)
    {
        const __m256i flip = _mm256_set1_epi16(short(0x8000));
        const __m256i fa = _mm256_xor_si256(a, flip), fu = _mm256_xor_si256(u, flip);
        const __m256i fl = _mm256_xor_si256(l, flip), fr = _mm256_xor_si256(r, flip);
        const __m256i fd = _mm256_xor_si256(d, flip);
        const __m256i back = _mm256_set1_epi16(-1024);
        const __m256i s[2] = {
            alpha_sum<false>(share, amt_up, amt_left, amt_right, amt_down, back, fa, fu, fl, fr, fd, flip),
            alpha_sum<true>(share, amt_up, amt_left, amt_right, amt_down, back, fa, fu, fl, fr, fd, flip)};
        return _mm256_packus_epi32(_mm256_srli_epi32(s[0], 10), _mm256_srli_epi32(s[1], 10));
    }
    template <bool High>
    static __m256i interleave(__m256i x, __m256i y)
    {
        return High ? _mm256_unpackhi_epi16(x, y) : _mm256_unpacklo_epi16(x, y);
    }
    template <bool High>
    static __m256i alpha_sum(__m256i share, __m256i amt_up, __m256i amt_left, __m256i amt_right, __m256i amt_down,
                             __m256i back, __m256i fa, __m256i fu, __m256i fl, __m256i fr, __m256i fd, __m256i flip)
    {
        return _mm256_add_epi32(_mm256_add_epi32(_mm256_madd_epi16(interleave<High>(share, amt_up),
                                                                   interleave<High>(fa, fu)),
                                                 _mm256_madd_epi16(interleave<High>(amt_left, amt_right),
                                                                   interleave<High>(fl, fr))),
                                _mm256_madd_epi16(interleave<High>(amt_down, back), interleave<High>(fd, flip)));
    }

    // floor(sum / total) of each colour channel where blurred, else the
    // cell's own: the sums of 16-bit pairs (weights and values less 32768)
    // by multiply-adds, 32768 times the total back by a pair of its own, and
    // the quotient of both halves. A channel at a time, its upper and lower
    // neighbours shifted in only as it needs them: reckoned for all three
    // at once, with the weights' pairs and the inverses they held more
    // registers than there are.
    static void weighted_quotients(reg own, reg wr, reg wd, reg wu, reg wl, reg total, mask blurred,
                                   const cells& c, const cells& l, const cells& r, const std::int32_t* above,
                                   const std::int32_t* below, reg& nb, reg& ng, reg& nr)
    {
        const __m256i flip = _mm256_set1_epi16(short(0x8000));
        const __m256i back = _mm256_sub_epi16(zero(), total);
        const __m256i divisor = _mm256_max_epu16(total, _mm256_set1_epi16(1));
        const __m256i p0[2] = {_mm256_unpacklo_epi16(own, wr), _mm256_unpackhi_epi16(own, wr)};
        const __m256i p1[2] = {_mm256_unpacklo_epi16(wd, wu), _mm256_unpackhi_epi16(wd, wu)};
        const __m256i p2[2] = {_mm256_unpacklo_epi16(wl, back), _mm256_unpackhi_epi16(wl, back)};
        const halves_inverse inverse = inverse_of_halves(divisor);
        auto channel = [&](__m256i cv, __m256i lv, __m256i rv, std::int32_t up_edge, std::int32_t down_edge) {
            const __m256i fu = _mm256_xor_si256(shifted_up_edge(lv, up_edge), flip);
            const __m256i fd = _mm256_xor_si256(shifted_down_edge(rv, down_edge), flip);
            const __m256i fc = _mm256_xor_si256(cv, flip), fr = _mm256_xor_si256(rv, flip);
            const __m256i fl = _mm256_xor_si256(lv, flip);
            const __m256i low = _mm256_add_epi32(
                _mm256_add_epi32(_mm256_madd_epi16(p0[0], _mm256_unpacklo_epi16(fc, fr)),
                                 _mm256_madd_epi16(p1[0], _mm256_unpacklo_epi16(fd, fu))),
                _mm256_madd_epi16(p2[0], _mm256_unpacklo_epi16(fl, flip)));
            const __m256i high = _mm256_add_epi32(
                _mm256_add_epi32(_mm256_madd_epi16(p0[1], _mm256_unpackhi_epi16(fc, fr)),
                                 _mm256_madd_epi16(p1[1], _mm256_unpackhi_epi16(fd, fu))),
                _mm256_madd_epi16(p2[1], _mm256_unpackhi_epi16(fl, flip)));
            return select(blurred, quotient_of_halves(low, high, inverse, divisor), cv);
        };
        nb = channel(c.b, l.b, r.b, above[1], below[1]);
        ng = channel(c.g, l.g, r.g, above[2], below[2]);
        nr = channel(c.r, l.r, r.r, above[3], below[3]);
    }

    // The quotient of sixteen sums (border_blur_wave.h) held as the
    // interleaves of 16-bit lanes leave them: the 32-bit lanes of cells 0-3
    // and 8-11 in low, of 4-7 and 12-15 in high; and the divisors as 16-bit
    // lanes in their natural order. The estimates q' (q or q + 1) are packed
    // to 16 bits, saturated, and the remainders reckoned there: a q' of
    // 65536 saturates to q itself, whose remainder is not negative, and
    // every other remainder lies in [-d, d), within 16 bits (d < 2^11), and
    // is negative exactly where q' is q + 1. Against taking the remainders
    // in each half, five instructions a channel fewer (with the half no
    // longer added, callgrind, bench/border_blur_bench.cpp: a dab of 114
    // random cells 372 000 instructions against 377 000, 48 cells 81 500
    // against 82 500).
    struct halves_inverse {
        __m256 low, high;
    };
    static halves_inverse inverse_of_halves(__m256i divisor)
    {
        return {wave_lanes_avx2::inverse_up_of(_mm256_cvtepi32_ps(_mm256_unpacklo_epi16(divisor, zero()))),
                wave_lanes_avx2::inverse_up_of(_mm256_cvtepi32_ps(_mm256_unpackhi_epi16(divisor, zero())))};
    }
    static __m256i quotient_of_halves(__m256i low, __m256i high, const halves_inverse& inverse, __m256i divisor)
    {
        const __m256i q = _mm256_packus_epi32(wave_lanes_avx2::estimate(low, inverse.low),
                                              wave_lanes_avx2::estimate(high, inverse.high));
        const __m256i word = _mm256_set1_epi32(0xFFFF);
        const __m256i s = _mm256_packus_epi32(_mm256_and_si256(low, word), _mm256_and_si256(high, word));
        const __m256i remainder = _mm256_sub_epi16(s, _mm256_mullo_epi16(q, divisor));
        return _mm256_add_epi16(q, _mm256_srai_epi16(remainder, 15));
    }
};

// A dab's blocks of at most this many rows (a register of the 32-bit lanes)
// go as those lanes take them (blur_dab_cells_avx2).
constexpr int most_rows_by_eight = 8;

// A paper cell's four channels (alpha, blue, green, red) as 32-bit lanes.
__m128i cell_lanes(const paper_cell& c) { return _mm_cvtepu16_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&c))); }
// Two cells' channels, the first's in the low half.
__m256i two_cells_lanes(const paper_cell& c0, const paper_cell& c1)
{
    return _mm256_inserti128_si256(_mm256_castsi128_si256(cell_lanes(c0)), cell_lanes(c1), 1);
}

// Rows blur_rows_by_steps_avx2 takes side by side, and a dab's rows to a
// block: 16 against 8, more cells under way while each waits on its left
// neighbour (bench/border_blur_bench.cpp, least of forty alternated runs,
// load about 30: 10 cells 0.43 us against 0.51, 14 cells 0.74 against 0.81,
// 22 cells 1.79 against 1.83; along an inked line 14 cells 0.58 against
// 0.63).
constexpr int stepped_rows = 16;
// Blocks of at most this many rows take their cells one at a time: with few
// rows under way each step waits on the one before, and two cells to a
// register wait longer (bench/border_blur_bench.cpp, three runs alternated
// on two cores: the AVX-512 wave's last few rows of a dab of 18 or 22
// cells 1-4 % slower so, as fast without).
constexpr int fewest_paired_rows = 8;

// Lane 0 in every lane.
__m128i lane0_everywhere(__m128i v) { return _mm_shuffle_epi32(v, 0); }
// Lane 0 of each half in every lane of the half.
__m256i lanes0_everywhere(__m256i v) { return _mm256_shuffle_epi32(v, 0); }

// A cell's weights total at most five times 255.
constexpr int largest_total = 5 * 255;

// For each total d, a double a little above 1 / d: the next one above the
// rounded quotient, within 3 2^-52 / d of it. A weighted sum s below 2^27
// times it exceeds s / d by less than 2^-23 / d and never falls below it
// (nor does the product's rounding take it below a whole s / d, which a
// double holds exactly), while a quotient that is not whole lies at least
// 1 / d below the next whole number: the truncated product is the truncated
// quotient, as a division gives it, without the division's wait on every
// cell.
struct total_inverses {
    alignas(64) double up[largest_total + 1] = {};
    total_inverses()
    {
        for (int d = 1; d <= largest_total; ++d)
            up[d] = std::nextafter(1.0 / d, 2.0);
    }
};

const double* inverses_up()
{
    static const total_inverses table;
    return table.up;
}

// The truncated quotients of four sums below 2^27 by their totals, each by
// its total's entry of inverses_up.
__m128i quotients_by_inverses(__m128i sums, __m256d inverses)
{
    return _mm256_cvttpd_epi32(_mm256_mul_pd(_mm256_cvtepi32_pd(sums), inverses));
}

}  // namespace

void blur_rows_by_steps_avx2(const border_blur_area& area, const std::uint16_t* const* cover, int left, int y0,
                             int rows, const int* first, const int* end, std::uint32_t amount)
{
    // (amount a) >> 16 in lane 0 by the high half of a 16-bit product, 0 in
    // the others.
    const __m128i weight_of = _mm_setr_epi32(int(amount), 0, 0, 0);
    const __m128i amounts = _mm_set1_epi32(int(amount));
    const __m128i share = _mm_set1_epi32(int(1024 - 4 * amount));
    const __m128i ceiling = _mm_set1_epi32(65535);
    const double* const inverse_up = inverses_up();
    // Each block row's paper row and the rows over and under it, and the
    // columns whose four neighbours all lie in the picture (none on the
    // picture's first and last rows), looked up once a block rather than at
    // every cell: a dab's blur takes 4-6 % fewer instructions so (callgrind,
    // bench/border_blur_bench.cpp, AVX2, sizes 10 and 18).
    struct stepped_row {
        paper_cell* row = nullptr;
        const paper_cell* up = nullptr;
        const paper_cell* down = nullptr;
        int inner_first = 0, inner_end = 0;
    };
    stepped_row at[stepped_rows];
    // A cell with all four neighbours in the picture; the rest (on the
    // picture's first and last rows and columns) as blur_row_cells takes
    // them.
    auto blur_cell = [&](int y, int x, const std::uint16_t* cover_row, const stepped_row& k)
                         __attribute__((always_inline)) {
        if (cover_row[x - left] == 0)
            return;
        if (x < k.inner_first || x >= k.inner_end) {
            blur_row_cells(area, cover_row, left, y, x, x + 1, amount);
            return;
        }
        paper_cell* row = k.row;
        const __m128i c = cell_lanes(row[x]), u = cell_lanes(k.up[x]), l = cell_lanes(row[x - 1]),
                      r = cell_lanes(row[x + 1]), d = cell_lanes(k.down[x]);
        const __m128i own = _mm_srli_epi32(c, 8);
        const __m128i wu = _mm_mulhi_epu16(u, weight_of), wl = _mm_mulhi_epu16(l, weight_of);
        const __m128i wr = _mm_mulhi_epu16(r, weight_of), wd = _mm_mulhi_epu16(d, weight_of);
        // Lane 0: the weights' total.
        const __m128i total = _mm_add_epi32(_mm_add_epi32(_mm_add_epi32(own, wu), _mm_add_epi32(wl, wr)), wd);
        const int divisor = _mm_cvtsi128_si32(total);
        if (divisor == 0)
            return;
        // Lanes 1-3: the weighted sums of blue, green and red (below 2^27).
        const __m128i sums = _mm_add_epi32(
            _mm_add_epi32(_mm_mullo_epi32(lane0_everywhere(own), c), _mm_mullo_epi32(lane0_everywhere(wu), u)),
            _mm_add_epi32(
                _mm_add_epi32(_mm_mullo_epi32(lane0_everywhere(wl), l), _mm_mullo_epi32(lane0_everywhere(wr), r)),
                _mm_mullo_epi32(lane0_everywhere(wd), d)));
        // A sum below 2^27 over a total below 2^11 in double precision, by
        // the total's inverse (total_inverses): exact when truncated.
        const __m128i quotients = quotients_by_inverses(sums, _mm256_set1_pd(inverse_up[divisor]));
        // Lane 0: the alpha, moved toward the four neighbours'.
        const __m128i alpha_sum = _mm_add_epi32(_mm_add_epi32(u, l), _mm_add_epi32(r, d));
        const __m128i alpha = _mm_min_epu32(
            _mm_srli_epi32(_mm_add_epi32(_mm_mullo_epi32(share, c), _mm_mullo_epi32(amounts, alpha_sum)), 10),
            ceiling);
        const __m128i cell = _mm_blend_epi32(quotients, alpha, 0x1);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(&row[x]), _mm_packus_epi32(cell, cell));
    };
    // Two cells of one step, of rows l and l + 1 (columns x and x - 1),
    // both covered and with all four neighbours in the picture: blur_cell's
    // arithmetic for both in the halves of 256-bit registers, fewer
    // instructions a cell (bench/border_blur_bench.cpp, wave 5, three runs
    // alternated on two cores: 18 cells 1.21 us against 1.32, 35 3.90
    // against 4.53; along an inked line 14 cells 0.52 against 0.55, 35 3.63
    // against 3.98, about a tenth less throughout).
    const __m256i weight_of2 = _mm256_setr_epi32(int(amount), 0, 0, 0, int(amount), 0, 0, 0);
    const __m256i amounts2 = _mm256_set1_epi32(int(amount));
    const __m256i share2 = _mm256_set1_epi32(int(1024 - 4 * amount));
    const __m256i ceiling2 = _mm256_set1_epi32(65535);
    auto blur_two_cells = [&](int x, const stepped_row& k0, const stepped_row& k1) __attribute__((always_inline)) {
        paper_cell* row0 = k0.row;
        paper_cell* row1 = k1.row;
        const __m256i c = two_cells_lanes(row0[x], row1[x - 1]), u = two_cells_lanes(k0.up[x], k1.up[x - 1]),
                      l = two_cells_lanes(row0[x - 1], row1[x - 2]), r = two_cells_lanes(row0[x + 1], row1[x]),
                      d = two_cells_lanes(k0.down[x], k1.down[x - 1]);
        const __m256i own = _mm256_srli_epi32(c, 8);
        const __m256i wu = _mm256_mulhi_epu16(u, weight_of2), wl = _mm256_mulhi_epu16(l, weight_of2);
        const __m256i wr = _mm256_mulhi_epu16(r, weight_of2), wd = _mm256_mulhi_epu16(d, weight_of2);
        const __m256i total =
            _mm256_add_epi32(_mm256_add_epi32(_mm256_add_epi32(own, wu), _mm256_add_epi32(wl, wr)), wd);
        const int divisor0 = _mm256_cvtsi256_si32(total);
        const int divisor1 = _mm256_extract_epi32(total, 4);
        // Clear paper around a stroke: neither cell has weight to move.
        if ((divisor0 | divisor1) == 0)
            return;
        const __m256i sums = _mm256_add_epi32(
            _mm256_add_epi32(_mm256_mullo_epi32(lanes0_everywhere(own), c), _mm256_mullo_epi32(lanes0_everywhere(wu), u)),
            _mm256_add_epi32(_mm256_add_epi32(_mm256_mullo_epi32(lanes0_everywhere(wl), l),
                                              _mm256_mullo_epi32(lanes0_everywhere(wr), r)),
                             _mm256_mullo_epi32(lanes0_everywhere(wd), d)));
        // A total of 0 leaves its cell as it is (its quotient, by the
        // table's 0, is not stored).
        const __m128i quotients0 =
            quotients_by_inverses(_mm256_castsi256_si128(sums), _mm256_set1_pd(inverse_up[divisor0]));
        const __m128i quotients1 =
            quotients_by_inverses(_mm256_extracti128_si256(sums, 1), _mm256_set1_pd(inverse_up[divisor1]));
        const __m256i quotients = _mm256_inserti128_si256(_mm256_castsi128_si256(quotients0), quotients1, 1);
        const __m256i alpha_sum = _mm256_add_epi32(_mm256_add_epi32(u, l), _mm256_add_epi32(r, d));
        const __m256i alpha = _mm256_min_epu32(
            _mm256_srli_epi32(
                _mm256_add_epi32(_mm256_mullo_epi32(share2, c), _mm256_mullo_epi32(amounts2, alpha_sum)), 10),
            ceiling2);
        const __m256i cells = _mm256_blend_epi32(quotients, alpha, 0x11);
        const __m256i packed = _mm256_packus_epi32(cells, cells);
        if (divisor0 != 0)
            _mm_storel_epi64(reinterpret_cast<__m128i*>(&row0[x]), _mm256_castsi256_si128(packed));
        if (divisor1 != 0)
            _mm_storel_epi64(reinterpret_cast<__m128i*>(&row1[x - 1]), _mm256_extracti128_si256(packed, 1));
    };
    for (int g = 0; g < rows; g += stepped_rows) {
        const int held = std::min(stepped_rows, rows - g);
        int s0 = 0, s_end = 0;
        bool any = false;
        for (int l = 0; l < held; ++l) {
            const int y = y0 + g + l;
            stepped_row& k = at[l];
            k.row = area.paper.rows[y];
            const bool inner_row = y > 0 && y + 1 < area.height;
            k.up = inner_row ? area.paper.rows[y - 1] : nullptr;
            k.down = inner_row ? area.paper.rows[y + 1] : nullptr;
            k.inner_first = inner_row ? 1 : INT_MAX;
            k.inner_end = inner_row ? area.width - 1 : INT_MIN;
            if (first[g + l] >= end[g + l])
                continue;
            s0 = any ? std::min(s0, first[g + l] + l) : first[g + l] + l;
            s_end = any ? std::max(s_end, end[g + l] + l) : end[g + l] + l;
            any = true;
        }
        // Step s takes column s - l of row l: its left neighbour the step
        // before took, and its upper neighbour too; its right and lower
        // neighbours no step has taken yet.
        // Within a step the cells do not wait on each other: rows l and
        // l + 1 go two at a time where both are covered and inside.
        auto takes = [&](int l, int x) {
            return x >= first[g + l] && x < end[g + l] && cover[g + l][x - left] != 0;
        };
        auto inner = [&](int l, int x) { return x >= at[l].inner_first && x < at[l].inner_end; };
        const bool paired = held > fewest_paired_rows;
        for (int s = s0; s < s_end; ++s) {
            int l = 0;
            for (; paired && l + 1 < held; l += 2) {
                const int x = s - l;
                const bool take0 = takes(l, x), take1 = takes(l + 1, x - 1);
                if (take0 && take1 && inner(l, x) && inner(l + 1, x - 1)) {
                    blur_two_cells(x, at[l], at[l + 1]);
                } else {
                    if (take0)
                        blur_cell(y0 + g + l, x, cover[g + l], at[l]);
                    if (take1)
                        blur_cell(y0 + g + l + 1, x - 1, cover[g + l + 1], at[l + 1]);
                }
            }
            for (; l < held; ++l)
                if (takes(l, s - l))
                    blur_cell(y0 + g + l, s - l, cover[g + l], at[l]);
        }
    }
}

namespace {

// A block of at most eight rows by the 32-bit lanes: by their wave, or a
// cell at a time where it holds only a few rows.
void blur_block_by_eight(const border_blur_area& area, const wave_block<wave_lanes_avx2>& k, std::uint32_t amount,
                         wave_staging& scratch)
{
    if (k.rows <= wave_lanes_avx2::fewest_wave_rows)
        blur_rows_by_steps_avx2(area, k.cover, k.left, k.y0, k.rows, k.first, k.end, amount);
    else
        blur_wave_block<wave_lanes_avx2>(area, k, amount, scratch);
}

}  // namespace

void blur_dab_cells_avx2(const border_blur_area& area, const BrushBitmap& coverage, int size, int left, int top,
                         std::uint32_t amount)
{
    if (amount == 0 || area.paper.empty())
        return;
    thread_local wave_staging scratch;
    // Blocks of more than eight rows by the 16-bit lanes; a dab's last
    // block of eight rows or fewer as the 32-bit lanes take it, by their
    // wave or a cell at a time (callgrind, AVX2, bench/border_blur_bench.cpp:
    // a dab of 56 cells over the erased paper, whose last block holds 8
    // rows, 115 000 instructions with that block a cell at a time against
    // 106 000).
    // A dab's last 9 to 12 rows as a block of eight and the rest a cell at
    // a time: a 16-bit block of so few rows carries its empty lanes through
    // every step (callgrind, AVX2, the same papers: 73 cells over the inked
    // paper 1 % more instructions than the 32-bit lanes alone, 3 % fewer
    // so).
    auto most_rows = [](int rows_left) {
        return rows_left > most_rows_by_eight && rows_left <= most_rows_by_eight + 4 ? most_rows_by_eight : 16;
    };
    for_each_blur_block<blur_block_rows<16>>(area, coverage, size, left, top, [&](const blur_block_rows<16>& k) {
        if (k.rows > most_rows_by_eight) {
            blur_wave_block<wave_lanes_avx2_16>(area, k, amount, scratch);
            return;
        }
        wave_block<wave_lanes_avx2> part;
        part.y0 = k.y0;
        part.rows = k.rows;
        part.x0 = k.x0;
        part.x_end = k.x_end;
        part.left = k.left;
        std::copy(k.first, k.first + k.rows, part.first);
        std::copy(k.end, k.end + k.rows, part.end);
        std::copy(k.cover, k.cover + k.rows, part.cover);
        blur_block_by_eight(area, part, amount, scratch);
    }, covered_cells{}, most_rows);
}

void blur_dab_cells_rows_avx2(const border_blur_area& area, const BrushBitmap& coverage, int size, int left, int top,
                              std::uint32_t amount)
{
    if (amount == 0 || area.paper.empty())
        return;
    for_each_blur_block<blur_block_rows<stepped_rows>>(area, coverage, size, left, top,
                                                       [&](const blur_block_rows<stepped_rows>& k) {
                                                           blur_rows_by_steps_avx2(area, k.cover, k.left, k.y0,
                                                                                   k.rows, k.first, k.end, amount);
                                                       });
}

void blur_quotients_rows_avx2(const std::int32_t* sums, const std::int32_t* divisors, std::int32_t* quotients,
                              int count)
{
    const double* const inverse_up = inverses_up();
    int n = 0;
    for (; n + 4 <= count; n += 4) {
        const __m256d inverses = _mm256_setr_pd(inverse_up[divisors[n]], inverse_up[divisors[n + 1]],
                                                inverse_up[divisors[n + 2]], inverse_up[divisors[n + 3]]);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(quotients + n),
                         quotients_by_inverses(_mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + n)), inverses));
    }
    for (; n < count; ++n)
        quotients[n] = _mm_cvtsi128_si32(
            quotients_by_inverses(_mm_cvtsi32_si128(sums[n]), _mm256_set1_pd(inverse_up[divisors[n]])));
}

void blur_quotients_avx2(const std::int32_t* sums, const std::int32_t* divisors, std::int32_t* quotients, int count)
{
    wave_quotients<wave_lanes_avx2>(sums, divisors, quotients, count);
}

void blur_quotients_avx2_16(const std::int32_t* sums, const std::int32_t* divisors, std::int32_t* quotients,
                            int count)
{
    using L = wave_lanes_avx2_16;
    for (int n = 0; n < count; n += L::lanes) {
        const int held = std::min(L::lanes, count - n);
        std::int32_t s[L::lanes] = {};
        std::uint16_t d[L::lanes], q[L::lanes];
        std::fill(d, d + L::lanes, std::uint16_t(1));
        std::copy(sums + n, sums + n + held, s);
        std::copy(divisors + n, divisors + n + held, d);
        // Cells 0-3 and 8-11 in the low register, 4-7 and 12-15 in the high.
        const __m256i low = _mm256_setr_epi32(s[0], s[1], s[2], s[3], s[8], s[9], s[10], s[11]);
        const __m256i high = _mm256_setr_epi32(s[4], s[5], s[6], s[7], s[12], s[13], s[14], s[15]);
        const __m256i divisor = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(q),
                            L::quotient_of_halves(low, high, L::inverse_of_halves(divisor), divisor));
        std::copy(q, q + held, quotients + n);
    }
}

}  // namespace paint

FP_TARGET_END
