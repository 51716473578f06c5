// Grey dilation and erosion of 8-bit masks by a disk, block by block: only
// 64 x 64 blocks with data at or next to them are visited. The bitmap members
// (dilate, dilate_rect, dilate_from, erode_rect) are declared with the bitmap.
#pragma once

#include <cstddef>
#include <vector>

#include "image/bitmap/bitmap.h"

namespace paint {

// Non-zero flags per 64 x 64 block of a mask.
// TODO: becomes TileProp once the tile grids are in.
struct block_flags {
    block_flags(int columns, int rows) : columns(columns), rows(rows), values(std::size_t(columns) * rows, 0) {}
    int get(int column, int row) const { return values[std::size_t(row) * columns + column]; }
    void set(int column, int row, int value) { values[std::size_t(row) * columns + column] = value; }
    int columns;
    int rows;
    std::vector<int> values;
};

// True when the block (column, row) or one of its eight neighbours inside the
// grid has a non-zero flag; false for a place outside the grid.
bool tile_near_data(int column, int row, const block_flags& flags);

// The disk kernel of radius r: (2r + 1) x (2r + 1), 1 inside, 0 outside.
c_bitmap<unsigned char>* make_disc_kernel(int r);

// Dilates the source pixels of block (column, row) into target: each pixel
// spreads its value over the disk, up to the neighbours that are at least as
// large (their own pass covers what lies behind them).
void dilate_tile(const c_bitmap<unsigned char>& source, int r, int column, int row,
    const c_bitmap<unsigned char>& kernel, c_bitmap<unsigned char>& target);
// The same with every comparison reversed: each pixel lowers the target over
// the disk to its own value.
void erode_tile(const c_bitmap<unsigned char>& source, int r, int column, int row,
    const c_bitmap<unsigned char>& kernel, c_bitmap<unsigned char>& target);

}  // namespace paint
