// Operations on the document's selection window (the 8-bit mask seen through
// a c_bitmap_shift of the canvas rounded up to whole tiles): its set rows and
// columns, and the copying of one tile's 64 x 64 block between the window and
// 8-bit tiles. Blocks are clipped to the window.
#pragma once

#include "image/bitmap/bitmap.h"
#include "image/tiles/tile.h"

namespace paint {

// First or last row holding a non-zero byte; -1 when the window is clear.
int first_set_row(const c_bitmap_shift<unsigned char>& window);
int last_set_row(const c_bitmap_shift<unsigned char>& window);
// Smallest or largest column holding a non-zero byte in any row; -1 when
// the window is clear.
int first_set_column(const c_bitmap_shift<unsigned char>& window);
int last_set_column(const c_bitmap_shift<unsigned char>& window);

// The block's bytes into the tile (which must have a buffer), row by row.
void copy_block_to_tile(const c_bitmap_shift<unsigned char>& window, int column, int row, t_tile<64, 1>* tile);
// The tile's bytes into the block; the tile must have a buffer, else
// "error".
void copy_tile_to_block(c_bitmap_shift<unsigned char>& window, int column, int row, const t_tile<64, 1>* tile);
// Any non-zero byte in the block.
bool block_has_selection(const c_bitmap_shift<unsigned char>& window, int column, int row);
// (Comparing and copying a block against a full-size bitmap, for replacing
// the selection, are in selection_blocks.h.)

// Every pixel (sx, sy) of the source's w x h rectangle at (0, 0) copied to
// (sx + x, sy + y) of the destination where that lies inside the
// destination's dest_w x dest_h rectangle at (0, 0), row by row.
void copy_window_at(c_bitmap_shift<unsigned char>& dest, int dest_w, int dest_h, int x, int y,
    const c_bitmap_shift<unsigned char>& source, int w, int h);

// target := the per-byte larger of a and b inside the rectangle x0..x1-1,
// y0..y1-1, clipped to (0, 0) and to the size of a (and of b and target).
void max_bitmaps(c_bitmap<unsigned char>& target, const c_bitmap<unsigned char>& a, const c_bitmap<unsigned char>& b,
    int x0, int y0, int x1, int y1);

}  // namespace paint
