// A disc mask: 1 inside a circle of radius r, 0 outside.
#pragma once

namespace paint {

// Fills the (2r + 1) x (2r + 1) bytes at rows (row stride bytes apart):
// byte (j, i) := 1 when r^2 >= (j - r)^2 + (i - r)^2, else 0. The 8-bit
// bitmap class passes its own row 0 and width.
void fill_disc(unsigned char* rows, int stride, int radius);

}  // namespace paint
