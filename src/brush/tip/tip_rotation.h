// One row of a turned tip: each output pixel samples the source tip at a
// point that moves by (ux, uy) per pixel, in 16.16 fixed point, and takes
// its four neighbours' bilinear mix with 8-bit fractions. Points whose cell
// lies outside the source (and its one-pixel border) give 0.
#pragma once

#include <cstdint>

namespace paint {

class BrushBitmap;

// count pixels from the point (sx, sy); the widest path the dab kernels take
// (current_dab_path).
void rotate_tip_row(std::uint16_t* out, const BrushBitmap& source, int count, std::int64_t sx, std::int64_t sy,
                    std::int64_t ux, std::int64_t uy);

// The paths, the same values on every input: one pixel after another, eight
// at a time (processors with AVX2) and sixteen (with AVX-512), in 32-bit
// lanes while the row's points fit them.
void rotate_tip_row_scalar(std::uint16_t* out, const BrushBitmap& source, int count, std::int64_t sx, std::int64_t sy,
                           std::int64_t ux, std::int64_t uy);
void rotate_tip_row_avx2(std::uint16_t* out, const BrushBitmap& source, int count, std::int64_t sx, std::int64_t sy,
                         std::int64_t ux, std::int64_t uy);
void rotate_tip_row_avx512(std::uint16_t* out, const BrushBitmap& source, int count, std::int64_t sx, std::int64_t sy,
                           std::int64_t ux, std::int64_t uy);

}  // namespace paint
