// Grey dilation and erosion of 8-bit masks by a disk, block by block: only
// 64 x 64 blocks with data at or next to them are visited. The bitmap members
// (dilate, dilate_rect, dilate_from, erode_rect) are declared with the bitmap.
#pragma once

#include "image/bitmap/bitmap.h"
#include "image/tiles/tile_prop.h"

namespace paint {

// True when the block (column, row) or one of its eight neighbours inside the
// grid has a non-zero flag; false for a place outside the grid.
bool tile_near_data(int column, int row, const TileProp& flags);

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
