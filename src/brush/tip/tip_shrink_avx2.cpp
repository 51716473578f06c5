// The shrinking resample of a small tip on processors with AVX2: the same
// sums as the factory's own passes (brush_bitmap_factory.cpp). A tiny tip
// (the smallest dabs, at most eight pixels a side) keeps every row of sums
// in one register; a small one (up to 32 a side, the dabs up to a radius of
// about 13) in four (tip_shrink.h); a larger one (up to 128 into up to 64)
// in memory, each block of eight output columns picking from a window of
// sixteen of its row.
#include <immintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "brush/tip/brush_bitmap.h"
#include "brush/tip/tip_shrink.h"
#include "platform/core/cpu_target.h"

FP_TARGET_BEGIN_AVX2

namespace paint {

bool shrink_tiny_tip_avx2(const BrushBitmap& input, std::uint32_t h, std::uint32_t t0, std::uint32_t u0, int len,
                          BrushBitmap& output)
{
    const int n = input.size;
    if (n <= 0 || n > tiny_tip_limit || len <= 0 || len > tiny_tip_limit || h > 256)
        return false;
    shrink_taps<tiny_tip_limit> taps;
    taps.make(n, h, t0, len);

    // The input rows are added into the output rows in order, so only the
    // output row being summed and the one after it are open; an output row
    // is finished as soon as the inputs have passed it.
    const auto finish = [&](__m256i sums, int k) {
        __m256i total = _mm256_setzero_si256();
        for (int i = 0; i < taps.count; ++i) {
            const __m256i from = _mm256_load_si256(reinterpret_cast<const __m256i*>(taps.index[i]));
            const __m256i w = _mm256_load_si256(reinterpret_cast<const __m256i*>(taps.weight[i]));
            total = _mm256_add_epi32(total, _mm256_mullo_epi32(_mm256_permutevar8x32_epi32(sums, from), w));
        }
        // The high halves as eight 16-bit values (below 2^16, so the
        // unsigned pack keeps them), then the row's len of them.
        const __m256i high = _mm256_srli_epi32(total, 16);
        alignas(16) std::uint16_t values[tiny_tip_limit];
        _mm_store_si128(reinterpret_cast<__m128i*>(values),
                        _mm_packus_epi32(_mm256_castsi256_si128(high), _mm256_extracti128_si256(high, 1)));
        std::uint16_t* out = output.row(k);
        for (int j = 0; j < tiny_tip_limit; ++j)
            if (j < len)
                out[j] = values[j];
    };
    const __m256i column = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i input_columns = _mm256_cmpgt_epi32(_mm256_set1_epi32(n), column);
    const __m128i input_pairs = _mm_cmpgt_epi32(_mm_set1_epi32((n + 1) / 2), _mm_setr_epi32(0, 1, 2, 3));
    __m256i current = _mm256_setzero_si256(), next = _mm256_setzero_si256();
    int row = 0;
    const auto move_on = [&] {
        finish(current, row++);
        current = next;
        next = _mm256_setzero_si256();
    };
    std::uint32_t u = u0;
    for (int m = 0; m < n; ++m, u += h) {
        // The row's pixels in pairs; an odd row's last pair reaches into
        // the tip's border (or the next pixel of a larger block), which the
        // mask of input columns then drops.
        const __m128i pairs =
            _mm_maskload_epi32(reinterpret_cast<const int*>(input.row(m)), input_pairs);
        const __m256i pixels = _mm256_and_si256(_mm256_cvtepu16_epi32(pairs), input_columns);
        const auto k = static_cast<int>(u >> 8);
        while (row < k && row < len)
            move_on();
        const std::uint32_t f = u & 255;
        current = _mm256_add_epi32(current, _mm256_mullo_epi32(pixels, _mm256_set1_epi32(int(weight_here(f, h)))));
        if (weight_next(f, h) != 0)
            next = _mm256_add_epi32(next, _mm256_mullo_epi32(pixels, _mm256_set1_epi32(int(weight_next(f, h)))));
    }
    while (row < len)
        move_on();
    return true;
}

namespace {

// The most taps of an output column, and of input columns under a block of
// eight output columns, the small shrink takes: a tip shrunk by less than
// a half, as the dabs' tips are (each is made from a cached tip of at least
// 1.2 times its size), has at most three taps a column and at most fourteen
// input columns under eight output columns.
constexpr int small_shrink_taps = 4;
constexpr int block_window = 16;

// Eight output columns from first on: their taps as indices into a window
// of sixteen input columns from lo on (the indices below eight pick from the
// window's first register, the others from its second), with their weights.
struct shrink_block {
    int first = 0;
    int lo = 0;
    __m256i index[small_shrink_taps];
    __m256i second[small_shrink_taps];
    __m256i weight[small_shrink_taps];
};

// A row of 32 sums, eight to a register.
struct sums32 {
    __m256i v[4];
};

// Output row out (len columns) from its sums, stored in line, from which
// each block reads its window at any column.
[[gnu::always_inline]] inline void finish_row(const std::uint32_t* line, const shrink_block* block, int blocks,
                                              int taps, int len, std::uint16_t* out)
{
    for (int b = 0; b < blocks; ++b) {
        const shrink_block& k = block[b];
        const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(line + k.lo));
        const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(line + k.lo + 8));
        __m256i total = _mm256_setzero_si256();
        for (int i = 0; i < taps; ++i) {
            const __m256i picked = _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(low, k.index[i]),
                                                      _mm256_permutevar8x32_epi32(high, k.index[i]), k.second[i]);
            total = _mm256_add_epi32(total, _mm256_mullo_epi32(picked, k.weight[i]));
        }
        // The high halves as eight 16-bit values (below 2^16, so the
        // unsigned pack keeps them).
        const __m256i values = _mm256_srli_epi32(total, 16);
        const __m128i packed = _mm_packus_epi32(_mm256_castsi256_si128(values), _mm256_extracti128_si256(values, 1));
        if (len >= 8) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k.first), packed);
        } else {
            alignas(16) std::uint16_t kept[8];
            _mm_store_si128(reinterpret_cast<__m128i*>(kept), packed);
            for (int j = 0; j < 8; ++j)
                if (j < len)
                    out[j] = kept[j];
        }
    }
}

}  // namespace

bool shrink_small_tip_avx2(const BrushBitmap& input, std::uint32_t h, std::uint32_t t0, std::uint32_t u0, int len,
                           BrushBitmap& output)
{
    const int n = input.size;
    if (n <= 0 || n > small_tip_limit || len <= 0 || len > small_tip_limit || h > 256)
        return false;
    shrink_taps<small_tip_limit> taps;
    taps.make(n, h, t0, len);
    if (taps.count > small_shrink_taps)
        return false;

    // The blocks: whole blocks of eight from column 0, then one more ending
    // with the row where the row is not a whole number of them (it writes
    // some columns of the block before it again, with the same values); a
    // row of fewer than eight columns is one block, of which only the row's
    // columns are kept.
    const int blocks = len <= 8 ? 1 : (len + 7) / 8;
    shrink_block block[small_tip_limit / 8];
    for (int b = 0; b < blocks; ++b) {
        shrink_block& k = block[b];
        k.first = len <= 8 ? 0 : std::min(8 * b, len - 8);
        // The lowest and highest input column of a tap of weight above 0.
        __m256i lowest = _mm256_set1_epi32(small_tip_limit), highest = _mm256_set1_epi32(-1);
        for (int i = 0; i < taps.count; ++i) {
            const __m256i weight = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(&taps.weight[i][k.first]));
            const __m256i index = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(&taps.index[i][k.first]));
            const __m256i unused = _mm256_cmpeq_epi32(weight, _mm256_setzero_si256());
            lowest = _mm256_min_epi32(lowest, _mm256_blendv_epi8(index, lowest, unused));
            highest = _mm256_max_epi32(highest, _mm256_blendv_epi8(index, highest, unused));
        }
        alignas(32) std::int32_t ends[2][8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(ends[0]), lowest);
        _mm256_store_si256(reinterpret_cast<__m256i*>(ends[1]), highest);
        int lo = small_tip_limit, hi = -1;
        for (int j = 0; j < 8; ++j) {
            lo = std::min(lo, ends[0][j]);
            hi = std::max(hi, ends[1][j]);
        }
        if (hi < lo)
            lo = hi = 0;
        if (hi - lo >= block_window)
            return false;
        k.lo = lo;
        // Straight from the taps' rows (a copy through a small array made
        // the processor wait on its stores).
        const __m256i origin = _mm256_set1_epi32(lo);
        for (int i = 0; i < taps.count; ++i) {
            const __m256i weight = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(&taps.weight[i][k.first]));
            const __m256i index = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(&taps.index[i][k.first]));
            const __m256i unused = _mm256_cmpeq_epi32(weight, _mm256_setzero_si256());
            k.index[i] = _mm256_andnot_si256(unused, _mm256_sub_epi32(index, origin));
            k.second[i] = _mm256_cmpgt_epi32(k.index[i], _mm256_set1_epi32(7));
            k.weight[i] = weight;
        }
    }

    // The input rows are added into the output rows in order, as for a tiny
    // tip: only the output row being summed and the one after it are open.
    // A summed row is stored in one of two lines and made into its output
    // row when the next one is stored: read right after the stores, the
    // windows, which straddle them, waited for the stores to finish.
    // Only the columns past the row need clearing: a window may reach them
    // (with weight 0).
    alignas(32) std::uint32_t lines[2][small_tip_limit + block_window];
    for (auto& line : lines)
        for (int v = 4; v < 6; ++v)
            _mm256_store_si256(reinterpret_cast<__m256i*>(line + 8 * v), _mm256_setzero_si256());
    int row = 0;
    const auto move_on = [&](const sums32& sums) __attribute__((always_inline)) {
        std::uint32_t* line = lines[row & 1];
        for (int v = 0; v < 4; ++v)
            _mm256_store_si256(reinterpret_cast<__m256i*>(line + 8 * v), sums.v[v]);
        if (row > 0)
            finish_row(lines[(row - 1) & 1], block, blocks, taps.count, len, output.row(row - 1));
        ++row;
    };
    const __m256i column = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i columns0 = _mm256_cmpgt_epi32(_mm256_set1_epi32(n), column);
    const __m256i columns1 = _mm256_cmpgt_epi32(_mm256_set1_epi32(n - 8), column);
    const __m256i columns2 = _mm256_cmpgt_epi32(_mm256_set1_epi32(n - 16), column);
    const __m256i columns3 = _mm256_cmpgt_epi32(_mm256_set1_epi32(n - 24), column);
    // The row's pixels in pairs, sixteen pairs in two moves; an odd row's
    // last pair reaches into the tip's border (or the next pixel of a larger
    // block), which the mask of input columns then drops.
    const int pairs = (n + 1) / 2;
    const __m256i first_pairs = _mm256_cmpgt_epi32(_mm256_set1_epi32(pairs), column);
    const __m256i last_pairs = _mm256_cmpgt_epi32(_mm256_set1_epi32(pairs - 8), column);
    sums32 current{}, next{};
    std::uint32_t u = u0;
    for (int m = 0; m < n; ++m, u += h) {
        const auto* pixel_pairs = reinterpret_cast<const int*>(input.row(m));
        const __m256i first = _mm256_maskload_epi32(pixel_pairs, first_pairs);
        const __m256i last = _mm256_maskload_epi32(pixel_pairs + 8, last_pairs);
        const __m256i p0 = _mm256_and_si256(_mm256_cvtepu16_epi32(_mm256_castsi256_si128(first)), columns0);
        const __m256i p1 = _mm256_and_si256(_mm256_cvtepu16_epi32(_mm256_extracti128_si256(first, 1)), columns1);
        const __m256i p2 = _mm256_and_si256(_mm256_cvtepu16_epi32(_mm256_castsi256_si128(last)), columns2);
        const __m256i p3 = _mm256_and_si256(_mm256_cvtepu16_epi32(_mm256_extracti128_si256(last, 1)), columns3);
        const auto k = static_cast<int>(u >> 8);
        while (row < k && row < len) {
            move_on(current);
            current = next;
            next = sums32{};
        }
        const std::uint32_t f = u & 255;
        const __m256i here = _mm256_set1_epi32(static_cast<int>(weight_here(f, h)));
        current.v[0] = _mm256_add_epi32(current.v[0], _mm256_mullo_epi32(p0, here));
        current.v[1] = _mm256_add_epi32(current.v[1], _mm256_mullo_epi32(p1, here));
        current.v[2] = _mm256_add_epi32(current.v[2], _mm256_mullo_epi32(p2, here));
        current.v[3] = _mm256_add_epi32(current.v[3], _mm256_mullo_epi32(p3, here));
        if (weight_next(f, h) != 0) {
            const __m256i beyond = _mm256_set1_epi32(static_cast<int>(weight_next(f, h)));
            next.v[0] = _mm256_add_epi32(next.v[0], _mm256_mullo_epi32(p0, beyond));
            next.v[1] = _mm256_add_epi32(next.v[1], _mm256_mullo_epi32(p1, beyond));
            next.v[2] = _mm256_add_epi32(next.v[2], _mm256_mullo_epi32(p2, beyond));
            next.v[3] = _mm256_add_epi32(next.v[3], _mm256_mullo_epi32(p3, beyond));
        }
    }
    while (row < len) {
        move_on(current);
        current = next;
        next = sums32{};
    }
    finish_row(lines[(row - 1) & 1], block, blocks, taps.count, len, output.row(row - 1));
    return true;
}

namespace {

// The first count (below eight) of eight 16-bit values to out, four, two
// and one at a time: the last block of a row whose length is no multiple of
// eight. (Through a copy of a varying size, a library call, it took 8 % of
// the instructions of a 52-pixel tip's shrink.)
[[gnu::always_inline]] inline void store_first_words(std::uint16_t* out, __m128i values, int count)
{
    if (count & 4) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out), values);
        values = _mm_srli_si128(values, 8);
        out += 4;
    }
    if (count & 2) {
        _mm_storeu_si32(out, values);
        values = _mm_srli_si128(values, 4);
        out += 2;
    }
    if (count & 1)
        *out = static_cast<std::uint16_t>(_mm_cvtsi128_si32(values));
}

// Each output row of a larger shrink from its sums (width a row in
// scratch), eight output columns a block, from a window of sixteen input
// columns (read no further than the input's n): block by block, the
// block's Taps indices, their choice of the window's half and weights held
// in registers over all its rows. (Row by row, every block read its taps
// again at each row.)
template <int Taps>
void finish_blocks(const wide_shrink_blocks<8>& blocks, int n, int len, const unsigned int* scratch, int width,
                   BrushBitmap& output)
{
    const __m256i column = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    for (int b = 0; b < blocks.blocks; ++b) {
        __m256i index[Taps], second[Taps], weight[Taps];
#pragma GCC unroll 4
        for (int i = 0; i < Taps; ++i) {
            index[i] = _mm256_load_si256(reinterpret_cast<const __m256i*>(blocks.index[b][i]));
            second[i] = _mm256_cmpgt_epi32(index[i], _mm256_set1_epi32(7));
            weight[i] = _mm256_load_si256(reinterpret_cast<const __m256i*>(blocks.weight[b][i]));
        }
        const __m256i inside = _mm256_set1_epi32(n - blocks.lo[b]);
        const __m256i window_low = _mm256_cmpgt_epi32(inside, column);
        const __m256i window_high = _mm256_cmpgt_epi32(inside, _mm256_add_epi32(column, _mm256_set1_epi32(8)));
        const int columns = len - 8 * b;
        const unsigned int* line = scratch + blocks.lo[b];
        for (int k = 0; k < len; ++k, line += width) {
            const auto* window = reinterpret_cast<const int*>(line);
            const __m256i low = _mm256_maskload_epi32(window, window_low);
            const __m256i high = _mm256_maskload_epi32(window + 8, window_high);
            __m256i total = _mm256_setzero_si256();
#pragma GCC unroll 4
            for (int i = 0; i < Taps; ++i) {
                const __m256i picked = _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(low, index[i]),
                                                          _mm256_permutevar8x32_epi32(high, index[i]), second[i]);
                total = _mm256_add_epi32(total, _mm256_mullo_epi32(picked, weight[i]));
            }
            // The high halves as eight 16-bit values (below 2^16, so the
            // unsigned pack keeps them).
            const __m256i values = _mm256_srli_epi32(total, 16);
            const __m128i packed =
                _mm_packus_epi32(_mm256_castsi256_si128(values), _mm256_extracti128_si256(values, 1));
            std::uint16_t* out = output.row(k) + 8 * b;
            if (columns >= 8)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out), packed);
            else
                store_first_words(out, packed, columns);
        }
    }
}

}  // namespace

bool shrink_large_tip_avx2(const BrushBitmap& input, std::uint32_t h, std::uint32_t t0, std::uint32_t u0, int len,
                           unsigned int* scratch, std::size_t scratch_values, BrushBitmap& output)
{
    const int n = input.size;
    const int width = (n + 7) & ~7;
    if (n <= 0 || static_cast<std::size_t>(len + 1) * static_cast<std::size_t>(width) > scratch_values)
        return false;
    wide_shrink_blocks<8> blocks;
    if (!blocks.make(n, h, t0, len))
        return false;

    // The input rows into the output rows: rows 0 .. len of width sums each.
    // The input rows come in order, so an output row is met first by the
    // input row that starts in it or by the one before that reaches into
    // it: that one's products are stored, the later ones added, and only
    // the rows no input row reaches are cleared (a cleared scratch was a
    // fifth of the shrink's instructions).
    const auto sums = [scratch, width](int k) { return scratch + static_cast<std::ptrdiff_t>(k) * width; };
    int ready = 0;  // rows 0 .. ready - 1 hold sums
    const auto clear_rows_to = [&](int end) {
        for (; ready < end; ++ready)
            for (int v = 0; v < width; v += 8)
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(sums(ready) + v), _mm256_setzero_si256());
    };
    const int chunks = width / 8;
    const int rest = n - 8 * (chunks - 1);
    const __m256i column = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    // The last chunk's pixels in pairs; an odd row's last pair reaches into
    // the tip's border, which the mask of its columns then drops.
    const __m128i last_pairs = _mm_cmpgt_epi32(_mm_set1_epi32((rest + 1) / 2), _mm_setr_epi32(0, 1, 2, 3));
    const __m256i last_columns = _mm256_cmpgt_epi32(_mm256_set1_epi32(rest), column);
    // The products into a row: added to its sums, or stored as its first.
    const auto add = [](unsigned int* at, __m256i values, __m256i w) {
        auto* v = reinterpret_cast<__m256i*>(at);
        _mm256_storeu_si256(v, _mm256_add_epi32(_mm256_loadu_si256(v), _mm256_mullo_epi32(values, w)));
    };
    const auto put = [](unsigned int* at, __m256i values, __m256i w) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), _mm256_mullo_epi32(values, w));
    };
    const auto into_row = [&](unsigned int* into, __m256i here, __m256i beyond, bool first_here, bool two,
                              bool first_beyond, const std::uint16_t* pixels) __attribute__((always_inline)) {
        for (int c = 0; c + 1 < chunks; ++c) {
            const __m256i values =
                _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + 8 * c)));
            if (first_here)
                put(into + 8 * c, values, here);
            else
                add(into + 8 * c, values, here);
            if (two) {
                if (first_beyond)
                    put(into + 8 * c + width, values, beyond);
                else
                    add(into + 8 * c + width, values, beyond);
            }
        }
        const int c = chunks - 1;
        const __m256i values = _mm256_and_si256(
            _mm256_cvtepu16_epi32(_mm_maskload_epi32(reinterpret_cast<const int*>(pixels + 8 * c), last_pairs)),
            last_columns);
        if (first_here)
            put(into + 8 * c, values, here);
        else
            add(into + 8 * c, values, here);
        if (two) {
            if (first_beyond)
                put(into + 8 * c + width, values, beyond);
            else
                add(into + 8 * c + width, values, beyond);
        }
    };
    std::uint32_t u = u0;
    for (int m = 0; m < n; ++m, u += h) {
        const std::uint16_t* pixels = input.row(m);
        const auto k = static_cast<int>(u >> 8);
        const std::uint32_t f = u & 255;
        const __m256i here = _mm256_set1_epi32(static_cast<int>(weight_here(f, h)));
        const __m256i beyond = _mm256_set1_epi32(static_cast<int>(weight_next(f, h)));
        const bool two = weight_next(f, h) != 0;
        clear_rows_to(k);
        const bool first_here = k == ready;
        const bool first_beyond = two && k + 1 >= ready;
        unsigned int* into = sums(k);
        // Each of the few cases with its own loop: the choice made once a
        // row.
        if (first_here && first_beyond)
            into_row(into, here, beyond, true, true, true, pixels);
        else if (first_here)
            into_row(into, here, beyond, true, two, false, pixels);
        else if (first_beyond)
            into_row(into, here, beyond, false, true, true, pixels);
        else
            into_row(into, here, beyond, false, two, false, pixels);
        ready = std::max(ready, k + (two ? 2 : 1));
    }
    // The rows the horizontal pass reads that no input row reached.
    clear_rows_to(len);

    switch (blocks.taps) {
    case 1: finish_blocks<1>(blocks, n, len, scratch, width, output); break;
    case 2: finish_blocks<2>(blocks, n, len, scratch, width, output); break;
    case 3: finish_blocks<3>(blocks, n, len, scratch, width, output); break;
    default: finish_blocks<4>(blocks, n, len, scratch, width, output); break;
    }
    return true;
}

}  // namespace paint

FP_TARGET_END
