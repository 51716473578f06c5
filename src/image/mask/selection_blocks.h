// One 64 x 64 block at a time between the selection window and a full-size
// 8-bit bitmap: replacing the selection by a whole bitmap touches (and saves
// for undo) only the blocks that differ.
#pragma once

#include "image/bitmap/bitmap.h"

namespace paint {

// Whether block (column, row) of the window and of the bitmap differ in any
// byte, over the part of the block that both cover.
bool block_differs(const c_bitmap_shift<unsigned char>& window, const c_bitmap<unsigned char>& bitmap, int column,
    int row);
// Copies block (column, row) of the bitmap into the window, over the part of
// the block that both cover.
void copy_block_from(c_bitmap_shift<unsigned char>& window, const c_bitmap<unsigned char>& bitmap, int column,
    int row);

}  // namespace paint
