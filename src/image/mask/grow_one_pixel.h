// The one-pixel growth of a fill mask (c_bitmap::grow_one_pixel) on the row
// kernels of a chosen instruction set.
#pragma once

#include "image/bitmap/bitmap.h"
#include "platform/core/cpu.h"

namespace paint {

// output := input grown by one pixel over x0..x1-1, y0..y1-1, as
// c_bitmap::grow_one_pixel, its rows passed sixteen (SSE2, and scalar when
// the program is built without it), thirty-two (avx2) or sixty-four
// (avx512 and wider) pixels at a time: the same bytes on every set. The
// set must be one this processor runs.
void grow_one_pixel_on(instruction_set set, c_bitmap<unsigned char>& output, const c_bitmap<unsigned char>& input,
                       int x0, int y0, int x1, int y1);

}  // namespace paint
