// The AVX-512 lanes of the border blur's wave (border_blur_wave.h): sixteen
// rows to a register in their natural lane order, one register to a block.
// The rows are staged: each step reads its sixteen cell words with two
// plain loads and writes them so, and the wave passes over runs of alike
// steps on the staged words (words_alike). Included inside a block that
// raises the processor target to
// AVX-512 (cpu_target.h), by border_blur_avx512.cpp and, with the
// multiply-adds folded, border_blur_avx512_vnni.cpp.
#pragma once

#include <immintrin.h>

#include <algorithm>
#include <bit>
#include <cstdint>

#include "brush/types/border_blur.h"
#include "image/paper/paper_cell.h"

namespace paint {
namespace {

// Word indices for the 16-bit permutes of two vectors (64 words, the
// first's before the second's) that load the cells: alpha of cells 0-15,
// then blue (part 0), green then red (part 1).
struct word_table {
    alignas(64) std::uint16_t at[2][32];
};

constexpr word_table make_word_indices()
{
    word_table t{};
    for (int part = 0; part < 2; ++part)
        for (int i = 0; i < 32; ++i)
            t.at[part][i] = std::uint16_t(4 * (i % 16) + 2 * part + i / 16);
    return t;
}

constexpr word_table word_indices_table = make_word_indices();

__m512i word_indices(int part) { return _mm512_load_si512(word_indices_table.at[part]); }

// For store: cell word i of lanes 8 h .. 8 h + 7 takes 32-bit value 8 h + i
// of the first vector (alpha and blue) and of the second (green and red).
struct cell_word_table {
    alignas(64) std::uint32_t at[2][16];
};

constexpr cell_word_table make_cell_words()
{
    cell_word_table t{};
    for (int h = 0; h < 2; ++h)
        for (int i = 0; i < 8; ++i) {
            t.at[h][2 * i] = std::uint32_t(8 * h + i);
            t.at[h][2 * i + 1] = std::uint32_t(16 + 8 * h + i);
        }
    return t;
}

constexpr cell_word_table cell_word_table_of = make_cell_words();

__m512i cell_word_lanes(int h) { return _mm512_load_si512(cell_word_table_of.at[h]); }

// For stage_cells: 32-bit value j of four cells' channels takes 16-bit word
// 6 (j / 4) + j % 4 of their six-word cells (the high halves are cleared).
struct stage_words {
    alignas(64) std::uint16_t at[32];
};

constexpr stage_words make_stage_words()
{
    stage_words t{};
    for (int j = 0; j < 16; ++j)
        t.at[2 * j] = std::uint16_t(6 * (j / 4) + j % 4);
    return t;
}

constexpr stage_words stage_word_table = make_stage_words();

struct wave_lanes_avx512 {
    // One register of rows to a block: with two, the second register's
    // values spilled from the registers and a small dab's rows left most of
    // it empty (bench/border_blur_bench.cpp, alternated, load 6.5-9.6: size
    // 18 2.87 us with two registers against 2.14-2.44 with one, 35 6.4
    // against 5.7-6.2, 114 47 against 42-45; the AVX2 lanes alike, 18
    // 2.7-2.8 against 2.4, 114 64-69 against 60-62).
    static constexpr int lanes = 16;
    // Blocks of at most eight rows go cell by cell (bench/border_blur_bench.cpp, alternated, load 15-19:
    // size 18, a block of 16 rows and one of 2, 1.79-2.31 us all by the
    // wave against 1.44-1.46; size 35, 16 + 16 + 3, 5.05-6.76 against
    // 4.48-4.57; the AVX2 wave, size 18 in 8 + 8 + 2, 2.39-2.78 against
    // 2.09-2.11; three rows at most measured between. Since the cells'
    // quotient takes no division, up to eight: the same benchmark, least of
    // forty runs alternated on two cores, VNNI wave, size 22 in 16 + 6 1.61
    // us against 1.85 with the 6 by the wave, 24 in 16 + 8 1.89 against
    // 2.11; along an inked line 1.43 against 1.73 and 1.70 against 1.88).
    static constexpr int fewest_wave_rows = 8;
    // The sums by 16-bit pairs: by 32-bit products the wave was no quicker
    // (bench/border_blur_bench.cpp, sizes 35 to 114).
    static constexpr bool products32 = false;
    using reg = __m512i;
    using mask = __mmask16;
    struct cells {
        reg a, b, g, r;
    };
    struct inverse {
        reg d;
        __m512 x;
    };

    static reg set1(int v) { return _mm512_set1_epi32(v); }
    static reg zero() { return _mm512_setzero_si512(); }
    static reg add(reg a, reg b) { return _mm512_add_epi32(a, b); }
    static reg sub(reg a, reg b) { return _mm512_sub_epi32(a, b); }
    static reg mullo(reg a, reg b) { return _mm512_mullo_epi32(a, b); }
    static reg mulhi16(reg a, reg b) { return _mm512_mulhi_epu16(a, b); }
    template <int n>
    static reg shl(reg a)
    {
        return _mm512_slli_epi32(a, n);
    }
    // Lanes holding two 16-bit values (lo below 2^16, hi below 2^16).
    static reg pair(reg lo, reg hi) { return _mm512_or_si512(lo, _mm512_slli_epi32(hi, 16)); }
    // Each 16-bit value less 32768.
    static reg flip(reg v) { return _mm512_xor_si512(v, _mm512_set1_epi16(short(0x8000))); }
    // Signed 16-bit products, two to a 32-bit lane, added.
    static reg madd16(reg a, reg b) { return _mm512_madd_epi16(a, b); }
    template <int n>
    static reg shr(reg a)
    {
        return _mm512_srli_epi32(a, n);
    }
    static reg max(reg a, reg b) { return _mm512_max_epi32(a, b); }
    static reg min_unsigned(reg a, reg b) { return _mm512_min_epu32(a, b); }
    static mask greater(reg a, reg b) { return _mm512_cmpgt_epi32_mask(a, b); }
    static reg ones_where(mask m) { return _mm512_maskz_mov_epi32(m, set1(1)); }
    static reg add_one_where(reg v, mask m) { return _mm512_mask_add_epi32(v, m, v, set1(1)); }
    static reg keep_where(mask m, reg v) { return _mm512_maskz_mov_epi32(m, v); }
    static mask and_nonzero(mask m, reg v) { return _mm512_mask_cmpneq_epi32_mask(m, v, zero()); }
    static reg select(mask m, reg yes, reg no) { return _mm512_mask_blend_epi32(m, no, yes); }
    static mask lane_bits(std::uint32_t bits) { return mask(bits & 0xFFFFu); }
    static reg lane_index() { return _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15); }

    // The lanes where centre holds the value of each of a, b, e and f (three
    // inputs to an instruction: x | (y ^ z)), and whether those are all the
    // lanes of bits (border_blur_wave.h passes over a step so: a skipped
    // step saves its arithmetic).
    static mask alike(reg centre, reg a, reg b, reg e, reg f)
    {
        constexpr int or_xor = 0xF6;
        const reg x = _mm512_ternarylogic_epi32(_mm512_xor_si512(centre, a), centre, b, or_xor);
        const reg differ =
            _mm512_ternarylogic_epi32(_mm512_ternarylogic_epi32(x, centre, e, or_xor), centre, f, or_xor);
        return _mm512_testn_epi32_mask(differ, differ);
    }
    static bool covers(mask m, std::uint32_t bits) { return (bits & 0xFFFFu & ~std::uint32_t(m)) == 0; }

    static reg shifted_up_edge(reg v, std::int32_t edge) { return _mm512_alignr_epi32(v, set1(edge), 15); }
    static reg shifted_down_edge(reg v, std::int32_t edge) { return _mm512_alignr_epi32(set1(edge), v, 1); }

    // The block's active bits thirty-two steps at a time in two registers,
    // each row's covered cells for them by one masked load. Row by row into
    // memory, as the other lane types mark them, each row's bits read what
    // the row before had just written a value off, which the processor
    // cannot forward from the store: for the pen preset of 18 cells (bench/view_painting_bench.cpp)
    // about a tenth of the wave's samples lay there. With this and
    // stage_cells, bench/border_blur_bench.cpp, least of 120 runs alternated
    // on two cores at load 9-12, VNNI wave: size 18 1.12 us against 1.13, 24
    // 1.64 against 1.77, 35 3.07 against 3.44; along an inked line 18 0.84
    // against 0.97, 24 1.36 against 1.79. (One load a row for blocks of at
    // most 64 steps, in four registers, was slower: 35 cells 4.2 us against
    // 3.1 without VNNI.)
    static int marked_steps(int steps) { return (steps + 31) / 32 * 32; }
    template <typename Block>
    static void mark_steps(std::uint32_t* active, int steps, const Block& k)
    {
        for (int t0 = 0; t0 < steps; t0 += 32) {
            __m512i low = zero(), high = zero();
            for (int l = 0; l < k.rows; ++l) {
                // Step t0 + i takes column c0 + i of row l; the load starts
                // at the row's first covered cell among them.
                const int c0 = k.x0 + t0 - l;
                const int from = std::max(k.first[l] - c0, 0), to = std::min(k.end[l] - c0, 32);
                if (from >= to)
                    continue;
                const __m512i c =
                    _mm512_maskz_loadu_epi16(__mmask32(~0u >> (32 - (to - from))), k.cover[l] + (c0 + from - k.left));
                const std::uint32_t covered = std::uint32_t(_mm512_test_epi16_mask(c, c)) << from;
                const __m512i bit = set1(int(1u << l));
                low = _mm512_mask_or_epi32(low, __mmask16(covered), low, bit);
                high = _mm512_mask_or_epi32(high, __mmask16(covered >> 16), high, bit);
            }
            _mm512_storeu_si512(active + t0, low);
            _mm512_storeu_si512(active + t0 + 16, high);
        }
    }

    // Four cells at a time: their first 24 16-bit words by one masked load,
    // alpha, blue, green and red of each widened by one permute.
    static void stage_cells(const paper_cell* cells, int count, std::int32_t* to)
    {
        static_assert(sizeof(paper_cell) == 12, "a cell is six 16-bit words");
        const __m512i words = _mm512_load_si512(stage_word_table.at);
        constexpr __mmask32 low_halves = 0x55555555u;
        int n = 0;
        for (; n + 4 <= count; n += 4) {
            const __m512i v = _mm512_maskz_loadu_epi16(__mmask32(0xFFFFFFu), cells + n);
            _mm512_storeu_si512(to + 4 * n, _mm512_maskz_permutexvar_epi16(low_halves, words, v));
        }
        if (n < count) {
            const int rest = count - n;
            const __m512i v = _mm512_maskz_loadu_epi16(__mmask32(~0u >> (32 - 6 * rest)), cells + n);
            _mm512_mask_storeu_epi32(to + 4 * n, __mmask16((1u << (4 * rest)) - 1),
                                     _mm512_maskz_permutexvar_epi16(low_halves, words, v));
        }
    }

    // The covered cells of cover[a, b) as [first, end), both b if none:
    // thirty-two cells a load from each end, so that a row of a small dab
    // takes one load (eight-byte words, four cells at a time, took a load
    // and a test for every four uncovered cells).
    static void covered_span(const std::uint16_t* cover, int a, int b, int& first, int& end)
    {
        auto covered_of = [&](int from, int count) {
            const __m512i c = _mm512_maskz_loadu_epi16(__mmask32(~0u >> (32 - count)), cover + from);
            return std::uint32_t(_mm512_test_epi16_mask(c, c));
        };
        first = end = b;
        int x = a;
        std::uint32_t covered = 0;
        for (; x < b; x += 32)
            if ((covered = covered_of(x, std::min(32, b - x))) != 0)
                break;
        if (x >= b)
            return;
        first = x + std::countr_zero(covered);
        // The last covered cell, from the right end down to the word that
        // holds the first.
        for (int y = b; y > x + 32; y -= 32) {
            const std::uint32_t last = covered_of(y - 32, 32);
            if (last != 0) {
                end = y - std::countl_zero(last);
                return;
            }
        }
        end = x + 32 - std::countl_zero(covered);
    }

    // The cells of lanes 0-7 from their cell words in low and of lanes 8-15
    // from high.
    static cells unpack_words(__m512i low, __m512i high)
    {
        const __m512i ab = _mm512_permutex2var_epi16(low, word_indices(0), high);
        const __m512i gr = _mm512_permutex2var_epi16(low, word_indices(1), high);
        return cells{_mm512_cvtepu16_epi32(_mm512_castsi512_si256(ab)),
                     _mm512_cvtepu16_epi32(_mm512_extracti64x4_epi64(ab, 1)),
                     _mm512_cvtepu16_epi32(_mm512_castsi512_si256(gr)),
                     _mm512_cvtepu16_epi32(_mm512_extracti64x4_epi64(gr, 1))};
    }
    static cells unpack(const std::uint64_t* words)
    {
        return unpack_words(_mm512_loadu_si512(words), _mm512_loadu_si512(words + 8));
    }
    static void pack(std::uint64_t* words, const cells& v)
    {
        _mm512_storeu_si512(words, word_lanes(v, 0));
        _mm512_storeu_si512(words + 8, word_lanes(v, 1));
    }
    static int word_of_lane(int l) { return l; }
    // The cell words of lanes 8 h .. 8 h + 7.
    static __m512i word_lanes(const cells& v, int h)
    {
        const __m512i ab = _mm512_or_si512(v.a, _mm512_slli_epi32(v.b, 16));
        const __m512i gr = _mm512_or_si512(v.g, _mm512_slli_epi32(v.r, 16));
        return _mm512_permutex2var_epi32(ab, cell_word_lanes(h), gr);
    }

    // The lanes (bit l for lane l) whose staged cell of a step holds the
    // same word as each of its four neighbours, from the step's first word
    // (its left neighbours') while no step has changed a cell: the upper
    // neighbour is the left neighbour of the lane above, or for lane 0 the
    // row over the block (above, its four channels), and the lower one the
    // right neighbour of the lane below, or for lane 15 the row under it
    // (below). Reads a word before the step's first and after its last (the
    // staging keeps one at either end).
    static std::uint32_t words_alike(const std::uint64_t* words, const std::int32_t* above, const std::int32_t* below)
    {
        const __m128i over = _mm_loadu_si128(reinterpret_cast<const __m128i*>(above));
        const __m128i under = _mm_loadu_si128(reinterpret_cast<const __m128i*>(below));
        const __m512i up_low = _mm512_mask_broadcastq_epi64(_mm512_loadu_si512(words - 1), 0x01,
                                                            _mm_packus_epi32(over, over));
        const __m512i down_high = _mm512_mask_broadcastq_epi64(_mm512_loadu_si512(words + 41), 0x80,
                                                               _mm_packus_epi32(under, under));
        return std::uint32_t(words_equal(_mm512_loadu_si512(words + 16), _mm512_loadu_si512(words),
                                         _mm512_loadu_si512(words + 32), up_low, _mm512_loadu_si512(words + 33))) |
               std::uint32_t(words_equal(_mm512_loadu_si512(words + 24), _mm512_loadu_si512(words + 8),
                                         _mm512_loadu_si512(words + 40), _mm512_loadu_si512(words + 7), down_high))
                   << 8;
    }
    // The words where c equals each of l, r, u and d.
    static __mmask8 words_equal(__m512i c, __m512i l, __m512i r, __m512i u, __m512i d)
    {
        __mmask8 m = _mm512_cmpeq_epi64_mask(c, l);
        m = _mm512_mask_cmpeq_epi64_mask(m, c, r);
        m = _mm512_mask_cmpeq_epi64_mask(m, c, u);
        return _mm512_mask_cmpeq_epi64_mask(m, c, d);
    }
    static void copy_words(std::uint64_t* to, const std::uint64_t* words)
    {
        _mm512_storeu_si512(to, _mm512_loadu_si512(words));
        _mm512_storeu_si512(to + 8, _mm512_loadu_si512(words + 8));
    }
    // The quotient (border_blur_wave.h): the reciprocal to 14 bits and one
    // Newton step.
    static inverse inverse_of(reg d)
    {
        const __m512 divisor = _mm512_cvtepi32_ps(d);
        const __m512 x = _mm512_rcp14_ps(divisor);
        return {d, _mm512_fmadd_ps(x, _mm512_fnmadd_ps(divisor, x, _mm512_set1_ps(1.0f)), x)};
    }
    static reg quotient(reg s, const inverse& inverse)
    {
        const reg q =
            _mm512_cvttps_epi32(_mm512_fmadd_ps(_mm512_cvtepi32_ps(s), inverse.x, _mm512_set1_ps(0.5f)));
        // The remainder s - q d lies within (-2^11, 2^11), so its low 16
        // bits hold it whole: a 16-bit product gives them, quicker than a
        // 32-bit one, and their sign bit takes the one off.
        const reg remainder = _mm512_sub_epi16(s, _mm512_mullo_epi16(q, inverse.d));
        return _mm512_mask_sub_epi32(q, _mm512_test_epi32_mask(remainder, set1(0x8000)), q, set1(1));
    }
    static reg load(const std::int32_t* v) { return _mm512_loadu_si512(v); }
    static void store(std::int32_t* to, reg v) { _mm512_storeu_si512(to, v); }
    static void rows_by_cells(const border_blur_area& area, const std::uint16_t* const* cover, int left, int y0,
                              int rows, const int* first, const int* end, std::uint32_t amount)
    {
        blur_rows_by_steps_avx2(area, cover, left, y0, rows, first, end, amount);
    }
};


}  // namespace
}  // namespace paint
