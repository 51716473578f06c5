// The blur that ends a dab of a brush with a blur amount: every cell the dab
// covers takes the colour of its four neighbours, weighted by their alpha
// and the amount, and its alpha moves towards theirs. Cells are taken row by
// row, left to right, in place, so each sees its upper and left neighbours
// already blurred.
#pragma once

#include <cstdint>

#include "brush/stamp/dab_views.h"

namespace paint {

class BrushBitmap;

struct border_blur_area {
    paper_view paper;    // rows of paper.stride cells; neighbours reach as far as the paper holds
    int width = 0;       // the picture: only its cells are blurred, and only its
    int height = 0;      // neighbours count for alpha
    int paper_rows = 0;  // rows the paper holds (the picture's height rounded up to whole tiles)
};

// Blurs the cells of the size x size dab at (left, top) whose coverage is
// not 0, by amount (1 .. 256): dabs of 41 cells and more as a wave on the
// AVX2 path where the dab kernels take it (current_dab_path), of 15 and more
// as the wider wave on the AVX-512 path, the rest a few rows side by side
// on either path (blur_rows_by_steps_avx2); every dab a few rows side by
// side on the SSE2 path (blur_rows_by_steps_sse2), else row by row.
void blur_dab_cells(const border_blur_area& area, const BrushBitmap& coverage, int size, int left, int top,
                    std::uint32_t amount);

// The two paths, the same values on every input: one cell after another,
// and sixteen rows at a time as a wave across them, each cell's channels in
// 16-bit lanes (processors with AVX2 only).
void blur_dab_cells_scalar(const border_blur_area& area, const BrushBitmap& coverage, int size, int left, int top,
                           std::uint32_t amount);
void blur_dab_cells_avx2(const border_blur_area& area, const BrushBitmap& coverage, int size, int left, int top,
                         std::uint32_t amount);
// The wave four rows at a time (every x86-64 processor).
void blur_dab_cells_sse2(const border_blur_area& area, const BrushBitmap& coverage, int size, int left, int top,
                         std::uint32_t amount);
// The wave sixteen rows at a time (processors with AVX-512 only).
void blur_dab_cells_avx512(const border_blur_area& area, const BrushBitmap& coverage, int size, int left, int top,
                           std::uint32_t amount);

// The cells [first_x, end_x) of picture row y whose coverage (column x at
// cover[x - left]) is not 0, one after another: one row of the row-by-row
// blur.
void blur_row_cells(const border_blur_area& area, const std::uint16_t* cover, int left, int y, int first_x, int end_x,
                    std::uint32_t amount);

// The AVX-512 wave with the VNNI dot products, where wave_vnni_available:
// the processor has them and FP_ISA names no narrower set than the widest
// (avx512vbmi).
void blur_dab_cells_avx512_vnni(const border_blur_area& area, const BrushBitmap& coverage, int size, int left,
                                int top, std::uint32_t amount);
bool wave_vnni_available();

// The covered cells [first[l], end[l]) of picture rows y0 + l, l < rows
// (coverage of column x at cover[l][x - left]), a cell at a time in vector
// registers (processors with AVX2 only), a few rows side by side: row l's
// column x after row l - 1's column x + 1, so that cells of different rows,
// which do not wait on each other, overlap in the processor. The same
// values as blur_row_cells row by row. The waves take blocks of a few rows
// so, and blur_dab_cells_rows_avx2 whole dabs too small for a wave.
void blur_rows_by_steps_avx2(const border_blur_area& area, const std::uint16_t* const* cover, int left, int y0,
                             int rows, const int* first, const int* end, std::uint32_t amount);
void blur_dab_cells_rows_avx2(const border_blur_area& area, const BrushBitmap& coverage, int size, int left, int top,
                              std::uint32_t amount);
// The same on SSE2, the cell's four channels in a register's four lanes.
void blur_rows_by_steps_sse2(const border_blur_area& area, const std::uint16_t* const* cover, int left, int y0,
                             int rows, const int* first, const int* end, std::uint32_t amount);
void blur_dab_cells_rows_sse2(const border_blur_area& area, const BrushBitmap& coverage, int size, int left, int top,
                              std::uint32_t amount);

// The waves' division without a divide: floor(sums[n] / divisors[n]) for
// 1 <= divisors[n] <= 1275 and 0 <= sums[n] < 65536 divisors[n] (tests hold
// it against the division over the whole range).
void blur_quotients_sse2(const std::int32_t* sums, const std::int32_t* divisors, std::int32_t* quotients, int count);
void blur_quotients_avx2(const std::int32_t* sums, const std::int32_t* divisors, std::int32_t* quotients, int count);
// The same as the AVX2 wave's sixteen rows in 16-bit lanes divide.
void blur_quotients_avx2_16(const std::int32_t* sums, const std::int32_t* divisors, std::int32_t* quotients,
                            int count);
void blur_quotients_avx512(const std::int32_t* sums, const std::int32_t* divisors, std::int32_t* quotients,
                           int count);
// The same as blur_rows_by_steps_avx2 divides, by a table of inverses.
void blur_quotients_rows_avx2(const std::int32_t* sums, const std::int32_t* divisors, std::int32_t* quotients,
                              int count);

}  // namespace paint
