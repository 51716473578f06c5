// The covered rows of a border blur's dab, gathered into the blocks the
// wave blurs (border_blur_avx2.cpp, border_blur_avx512.cpp).
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "brush/tip/brush_bitmap.h"
#include "brush/types/border_blur.h"

namespace paint {

// Up to Rows dab rows, one after another down the picture.
template <int Rows>
struct blur_block_rows {
    static constexpr int most_rows = Rows;
    int y0 = 0;                          // the picture row of the first
    int rows = 0;                        // rows in the block (1 .. Rows)
    int x0 = 0, x_end = 0;               // the columns any of them blurs
    int first[Rows] = {};                // each row's covered columns [first, end)
    int end[Rows] = {};
    int left = 0;                        // the dab's first column
    const std::uint16_t* cover[Rows] = {};  // each row's coverage, column x at [x - left]
};

namespace {

// The ends of the covered cells of cover[a, b): the first covered one (b if
// none) and one past the last (a if none), four cells a step. A turned
// pencil tip's rows are mostly uncovered, and a cell at a time the search
// took a sixth of the blur's time.
static_assert(std::endian::native == std::endian::little, "a word's first cell is its low 16 bits");

inline int first_covered(const std::uint16_t* cover, int a, int b)
{
    for (; a + 4 <= b; a += 4) {
        std::uint64_t w;
        std::memcpy(&w, cover + a, sizeof w);
        if (w != 0)
            return a + std::countr_zero(w) / 16;
    }
    while (a < b && cover[a] == 0)
        ++a;
    return a;
}

inline int end_covered(const std::uint16_t* cover, int a, int b)
{
    for (; b - 4 >= a; b -= 4) {
        std::uint64_t w;
        std::memcpy(&w, cover + b - 4, sizeof w);
        if (w != 0)
            return b - 4 + (63 - std::countl_zero(w)) / 16 + 1;
    }
    while (b > a && cover[b - 1] == 0)
        --b;
    return b;
}

// The covered cells of cover[a, b) as [first, end) by first_covered and
// end_covered: both b if none.
struct covered_cells {
    void operator()(const std::uint16_t* cover, int a, int b, int& first, int& end) const
    {
        first = first_covered(cover, a, b);
        end = end_covered(cover, first, b);
    }
};

}  // namespace

// Hands blur each block of the dab's rows inside the picture, from its first
// covered row on: a block starts on a covered row only, and each row's span
// leaves out the uncovered cells at its ends, so that no step goes to cells
// the dab leaves alone. Span finds a row's covered cells as covered_cells
// does.
// Every block holds Block::most_rows rows but the last, or as many as
// most_rows(rows) gives for a block that starts with rows of the dab left.
struct fullest_blocks {
    int operator()(int) const { return 1 << 30; }
};

template <typename Block, typename Blur, typename Span = covered_cells, typename Most = fullest_blocks>
void for_each_blur_block(const border_blur_area& area, const BrushBitmap& coverage, int size, int left, int top,
                         Blur&& blur, Span&& span = {}, Most&& most_rows = {})
{
    const int first_row = std::max(0, -top), end_row = std::min(size, area.height - top);
    const int first_column = std::max(0, -left), end_column = std::min(size, area.width - left);
    if (first_column >= end_column)
        return;
    Block k;
    int most = Block::most_rows;
    auto flush = [&] {
        if (k.rows == 0)
            return;
        blur(k);
        k = Block{};
    };
    for (int i = first_row; i < end_row; ++i) {
        const std::uint16_t* cover = coverage.row(i);
        int a, b;
        span(cover, first_column, end_column, a, b);
        if (k.rows == 0) {
            if (a == b)
                continue;
            k.y0 = top + i;
            k.left = left;
            k.x0 = left + a;
            k.x_end = left + b;
            most = std::min(Block::most_rows, most_rows(end_row - i));
        }
        const int l = k.rows++;
        k.cover[l] = cover;
        k.first[l] = left + a;
        k.end[l] = left + (a == b ? a : b);
        if (a < b) {
            k.x0 = std::min(k.x0, left + a);
            k.x_end = std::max(k.x_end, left + b);
        }
        if (k.rows == most)
            flush();
    }
    flush();
}

}  // namespace paint
