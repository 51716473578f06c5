// The shrinking resample of a small tip from remembered column sums.
//
// The resample's sums are separable: an output pixel is the sum over the
// input rows of the row's weight times the row's sums over the input
// columns into the output column. Those column sums depend on the input,
// the scale and the horizontal offset alone, and a stroke of small dabs at
// one size meets every horizontal offset (256 of them) again and again
// while the vertical one differs from dab to dab. So the column sums are
// kept per horizontal offset, and a dab whose offset was met before adds
// only its rows: a third of the work of both passes. In wrapping 32-bit
// arithmetic every order of the same products gives the same values, so
// the pixels are those of the factory's passes.
//
// While requests hardly ever meet a kept offset again (the size changing
// from dab to dab with the pressure, so the scale does), fewer than one in
// eight over a window of 256, only every sixteenth new offset is kept and
// the others go to the factory's own passes, which do without the column
// sums' extra rows.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "brush/kernels/dab_kernels.h"

namespace paint {

class BrushBitmap;

class tip_column_sums {
public:
    // Shrinks input (at most small_tip_limit pixels a side) by h / 256 (h at
    // most 256) with the offsets t0, u0 (in 1/256 of an output pixel, below
    // 256) into the len x len top-left pixels of output, as the factory's
    // passes do, on the path given (each path's own set). False, with
    // nothing written, for the scalar path, sizes beyond the limits, or
    // when the column sums are neither kept nor to be kept. input must not
    // change while its sums are kept: clear() when it may.
    bool shrink(const BrushBitmap& input, std::uint32_t h, std::uint32_t t0, std::uint32_t u0, int len, dab_path path,
                BrushBitmap& output);
    // Asks for the kept sums of offset t0 over n input rows ahead of a
    // shrink (nothing where none are kept): a shrink that finds them kept
    // reads them row after row, and with every offset's sums kept they are
    // more than the nearer caches hold, so its first rows waited on memory.
    void fetch_ahead(std::uint32_t t0, int n) const;
    // Forgets every kept sum.
    void clear();

    // Output columns a row of sums holds.
    static constexpr int columns = 32;

private:
    struct kept {
        const BrushBitmap* input = nullptr;
        int n = 0;
        std::uint32_t h = 0;
        // n rows of the input's sums into output columns 0 .. columns - 1
        // (room for small_tip_limit rows).
        std::unique_ptr<std::uint32_t[]> sums;
    };
    std::array<kept, 256> offsets;
    bool keeping_all = true;
    unsigned window_requests = 0;
    unsigned window_hits = 0;
    unsigned skipped = 0;
};

// The rows of a shrink from n rows of column sums (tip_column_sums::columns
// a row), the vertical weights by u0 and h, into the len x len top-left of
// output: with SSE2, and with AVX2 (call only where the processor has it).
void add_tip_rows_sse2(const std::uint32_t* sums, int n, std::uint32_t h, std::uint32_t u0, int len,
                       BrushBitmap& output);
void add_tip_rows_avx2(const std::uint32_t* sums, int n, std::uint32_t h, std::uint32_t u0, int len,
                       BrushBitmap& output);
// The same with AVX-512 (call only where the processor has it).
void add_tip_rows_avx512(const std::uint32_t* sums, int n, std::uint32_t h, std::uint32_t u0, int len,
                         BrushBitmap& output);

// The column sums themselves, with AVX-512 (call only where the processor
// has it): for each of input's rows (at most small_tip_limit pixels a
// side), tip_column_sums::columns sums into the output columns, shrunk by
// h / 256 (at most 256) from offset t0, as the plain loop makes them.
void sum_tip_columns_avx512(const BrushBitmap& input, std::uint32_t h, std::uint32_t t0, std::uint32_t* sums);
// The same with AVX2 (call only where the processor has it), eight input
// rows at a time turned over into a register a column; false, with nothing
// written, for sizes, scales or offsets beyond those limits.
bool sum_tip_columns_avx2(const BrushBitmap& input, std::uint32_t h, std::uint32_t t0, std::uint32_t* sums);

}  // namespace paint
