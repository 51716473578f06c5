// The shrinking resample of a small tip with wide instructions, the same
// values as the factory's own passes (brush_bitmap_factory.cpp).
//
// Each output column takes the input columns that fall into it (three at
// most for a tip shrunk by less than a half, more for smaller ones), so an
// output row is made from its row of sums in registers: a permute picks, for
// every output column, its first, second, ... input column, a multiply
// weights it, and the products add up. The sums wrap as unsigned 32-bit
// values, and in wrapping arithmetic every order of the same products gives
// the same values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace paint {

class BrushBitmap;

// The largest input and output (pixels a side) the small resamples take
// (AVX-512, and AVX2 in four registers a row), and the tiny AVX2 one (one
// register a row).
constexpr int small_tip_limit = 32;
constexpr int tiny_tip_limit = 8;

// An input pixel's footprint, h / 256 of an output pixel, starting f / 256
// into one: its weight in that output pixel and in the next (0 where it
// ends inside the first). h is at most 256.
inline std::uint32_t weight_here(std::uint32_t f, std::uint32_t h) { return f + h < 256 ? h : 256 - f; }
inline std::uint32_t weight_next(std::uint32_t f, std::uint32_t h) { return f + h < 256 ? 0 : f + h - 256; }

// The taps of up to Columns output columns: tap i of column j is input
// column index[i][j] with weight[i][j], column 0 with weight 0 where j has
// fewer than count taps.
template <int Columns>
struct shrink_taps {
    alignas(64) std::uint32_t index[Columns + 1][Columns];
    alignas(64) std::uint32_t weight[Columns + 1][Columns];
    int count = 0;

    // The taps of n input columns shrunk by h / 256 from offset t0 into the
    // first len output columns (len at most Columns, n at most Columns).
    void make(int n, std::uint32_t h, std::uint32_t t0, int len)
    {
        count = 0;
        const auto add = [&](int i, int j, int p, std::uint32_t w) {
            if (j >= len)
                return;
            // A column's taps come one after the other, so tap i of any
            // column follows tap i - 1 of it: i is at most count. A new
            // tap row starts as column 0 with weight 0 everywhere.
            if (i == count) {
                // Unrolled into vector stores: as a library clear of the
                // rows it became a string store, whose start-up took a
                // quarter of a small tip's shrink.
#pragma GCC unroll 64
                for (int c = 0; c < Columns; ++c) {
                    index[count][c] = 0;
                    weight[count][c] = 0;
                }
                ++count;
            }
            index[i][j] = static_cast<std::uint32_t>(p);
            weight[i][j] = w;
        };
        // With h at most 256 each input column starts in the output column
        // of the one before or in the next: the taps of column j so far
        // (here) and of column j + 1 (beyond) are all the counting needs.
        std::uint32_t t = t0;
        int column = 0, here = 0, beyond = 0;
        for (int p = 0; p < n; ++p, t += h) {
            const auto j = static_cast<int>(t >> 8);
            if (j != column) {
                column = j;
                here = beyond;
                beyond = 0;
            }
            const std::uint32_t f = t & 255;
            add(here++, j, p, weight_here(f, h));
            if (weight_next(f, h) != 0)
                add(beyond++, j + 1, p, weight_next(f, h));
        }
    }
};

// The larger shrinks (inputs of 33 .. large_tip_input_limit pixels a side
// into at most large_tip_limit): each block of Lanes output columns takes
// its taps from a window of 2 Lanes input columns.
constexpr int large_tip_limit = 64;
constexpr int large_tip_input_limit = 128;
constexpr int large_shrink_taps = 4;

// The taps of the blocks of Lanes output columns of a shrink: block b's
// column j (output column b Lanes + j) takes input column lo[b] + index[b][i][j]
// with weight[b][i][j] for i below taps, weight 0 where it has fewer.
template <int Lanes>
struct wide_shrink_blocks {
    static constexpr int most_blocks = large_tip_limit / Lanes;
    alignas(64) std::uint32_t index[most_blocks][large_shrink_taps][Lanes];
    alignas(64) std::uint32_t weight[most_blocks][large_shrink_taps][Lanes];
    int lo[most_blocks];
    int blocks = 0;
    int taps = 0;

    // The blocks of n input columns shrunk by h / 256 from offset t0 into
    // len output columns. False where they do not fit: n, len or the taps
    // of a column beyond the limits, or a block's input columns beyond its
    // window.
    bool make(int n, std::uint32_t h, std::uint32_t t0, int len)
    {
        if (n <= 0 || n > large_tip_input_limit || len <= 0 || len > large_tip_limit || h == 0 || h > 256)
            return false;
        blocks = (len + Lanes - 1) / Lanes;
        taps = 0;
        for (int b = 0; b < blocks; ++b)
            lo[b] = -1;
        int count[large_tip_limit] = {};
        // The input columns come in order, so a block's first tap has its
        // lowest input column: the start of its window.
        const auto add = [&](int j, int p, std::uint32_t w) {
            if (j >= len)
                return true;
            const int i = count[j]++;
            const int b = j / Lanes;
            if (lo[b] < 0)
                lo[b] = p;
            if (i >= large_shrink_taps || p - lo[b] >= 2 * Lanes)
                return false;
            if (i == taps) {
                // A new tap row starts as window column 0 with weight 0
                // everywhere (only the rows in use are cleared).
                for (int k = 0; k < blocks; ++k)
                    for (int c = 0; c < Lanes; ++c) {
                        index[k][i][c] = 0;
                        weight[k][i][c] = 0;
                    }
                taps = i + 1;
            }
            index[b][i][j % Lanes] = static_cast<std::uint32_t>(p - lo[b]);
            weight[b][i][j % Lanes] = w;
            return true;
        };
        std::uint32_t t = t0;
        for (int p = 0; p < n; ++p, t += h) {
            const auto j = static_cast<int>(t >> 8);
            const std::uint32_t f = t & 255;
            if (!add(j, p, weight_here(f, h)))
                return false;
            if (weight_next(f, h) != 0 && !add(j + 1, p, weight_next(f, h)))
                return false;
        }
        for (int b = 0; b < blocks; ++b)
            lo[b] = lo[b] < 0 ? 0 : lo[b];
        return true;
    }
};

// Shrinks input (its size pixels a side) by h / 256 with the offsets t0, u0
// (1/256 of an output pixel) into the len x len top-left pixels of output,
// as the factory's passes for h <= 256 do. False, with nothing written, when
// the sizes are beyond small_tip_limit or h above 256. Call only where the
// processor has AVX-512 (foundation and byte/word).
bool shrink_small_tip_avx512(const BrushBitmap& input, std::uint32_t h, std::uint32_t t0, std::uint32_t u0, int len,
                             BrushBitmap& output);

// The same for tips of at most tiny_tip_limit pixels a side, each row of
// sums in one register of eight; no scratch. Call only where the processor
// has AVX2.
bool shrink_tiny_tip_avx2(const BrushBitmap& input, std::uint32_t h, std::uint32_t t0, std::uint32_t u0, int len,
                          BrushBitmap& output);

// The same for tips of at most small_tip_limit pixels a side, each row of
// sums in four registers of eight. False, with nothing written, also where
// the tip is shrunk so far that an output column has more than four taps or
// eight output columns take more than sixteen input columns (a shrink to
// below about 0.55). Call only where the processor has AVX2.
bool shrink_small_tip_avx2(const BrushBitmap& input, std::uint32_t h, std::uint32_t t0, std::uint32_t u0, int len,
                           BrushBitmap& output);

// The same for inputs of up to large_tip_input_limit pixels a side into up
// to large_tip_limit, the rows of sums in scratch ((len + 1) rows of the
// input's width rounded up to sixteen; scratch_values is its size). False,
// with nothing written, where the sizes or the scratch do not fit or the
// shrink's taps do not (wide_shrink_blocks<16>). Call only where the
// processor has AVX-512 (foundation and byte/word).
bool shrink_large_tip_avx512(const BrushBitmap& input, std::uint32_t h, std::uint32_t t0, std::uint32_t u0, int len,
                             unsigned int* scratch, std::size_t scratch_values, BrushBitmap& output);

// The same with AVX2, eight output columns a block (wide_shrink_blocks<8>),
// the rows of sums rounded up to eight. Call only where the processor has
// AVX2.
bool shrink_large_tip_avx2(const BrushBitmap& input, std::uint32_t h, std::uint32_t t0, std::uint32_t u0, int len,
                           unsigned int* scratch, std::size_t scratch_values, BrushBitmap& output);

}  // namespace paint
