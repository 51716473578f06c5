// The coverage a fill lays on a row of paper cells: each pixel's mask value
// times the fill's opacity (up to 256), and where a selection limits the
// fill, times the selection's value over 256.
#pragma once

#include <cstdint>

namespace paint {

// out[i] = mask[i] * opacity, or (mask[i] * selection[i] * opacity) >> 8
// when selection is given, for i in 0 .. count - 1; opacity is 0 .. 256.
void fill_coverage_row(const unsigned char* mask, const unsigned char* selection, int opacity, std::uint16_t* out,
                       int count);

}  // namespace paint
