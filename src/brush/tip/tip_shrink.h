// The shrinking resample of a small tip with the widest instructions, the
// same values as the factory's own passes (brush_bitmap_factory.cpp).
#pragma once

#include <cstdint>

namespace paint {

class BrushBitmap;

// The largest input and output (pixels a side) the wide resample takes.
constexpr int small_tip_limit = 32;

// Shrinks input (its size pixels a side) by h / 256 with the offsets t0, u0
// (1/256 of an output pixel) into the len x len top-left pixels of output,
// as the factory's passes for h <= 256 do; scratch holds (len + 1) x 32
// values. False, with nothing written, when the sizes are beyond
// small_tip_limit or h above 256. Call only where the processor has AVX-512
// (foundation and byte/word).
bool shrink_small_tip_avx512(const BrushBitmap& input, std::uint32_t h, std::uint32_t t0, std::uint32_t u0, int len,
                             unsigned int* scratch, BrushBitmap& output);

}  // namespace paint
