// Adding an 8-bit mask to the document's selection, subtracting it, or
// replacing the selection with it. Every selection tile that changes is
// first saved for undo, and the document's selection-exists flag is set.
#pragma once

#include "image/bitmap/bitmap.h"

namespace paint {

class Pic;

// The general form. The rectangle x0..x1, y0..y1 (x1, y1 exclusive) is
// clipped to the canvas, or is the whole canvas with replace. Opacity is out
// of 256 (256 = full strength). Per pixel, selection s and mask m:
//   subtract:        s := max(0, s - opacity x m / 256)
//   add and replace: s := opacity x m / 256
//   add:             s := min(255, s + opacity x m / 256)
// A tile is visited when the mask has data in it (with replace, also when
// the selection has).
void selection_combine(Pic* doc, const c_bitmap_shift<unsigned char>& mask, int x0, int y0, int x1, int y1,
    int opacity, bool subtract, bool replace);
// The same with a whole bitmap seen at (0, 0).
void selection_combine_bitmap(Pic* doc, c_bitmap<unsigned char>* mask, int x0, int y0, int x1, int y1, int opacity,
    bool subtract, bool replace);
void selection_add_bitmap(Pic* doc, c_bitmap<unsigned char>* mask, int x0, int y0, int x1, int y1, int opacity,
    bool replace);
void selection_add_mask(Pic* doc, const c_bitmap_shift<unsigned char>& mask, int x0, int y0, int x1, int y1,
    int opacity, bool replace);
void selection_subtract_mask(Pic* doc, const c_bitmap_shift<unsigned char>& mask, int x0, int y0, int x1, int y1,
    int opacity);
// Subtracts a canvas-sized bitmap from the selection at full strength,
// visiting only the tiles where the bitmap has data.
void selection_subtract_bitmap(Pic* doc, c_bitmap<unsigned char>* mask);

}  // namespace paint
