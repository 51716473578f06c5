// The sums of the tip factory's shrinking resample (each input pixel at
// most one output pixel long, h <= 256 in 1/256 of an output pixel) on the
// AVX2 path. The factory's own code is the SSE2 path; both give the same
// pixels on every input.
#pragma once

#include <cstddef>
#include <cstdint>

#include "brush/tip/brush_bitmap.h"

namespace paint {

// The len x len output of input (n x n) into result: input column p lands
// at t0 + p h and row m at u0 + m h (1/256 of an output pixel), each output
// pixel the 32-bit wrapping sum of value x overlap x overlap over all input
// pixels, shifted down by 16. first and second are scratch blocks of
// scratch_values values each. False (nothing written) when the input is too
// small for the eight-column reads or the scratch too small; the caller
// then takes its own path.
bool resample_shrink_avx2(const BrushBitmap& input, std::uint32_t h, std::uint32_t t0, std::uint32_t u0, int len,
                          unsigned int* first, unsigned int* second, std::size_t scratch_values, BrushBitmap& result);

}  // namespace paint
