// One row of a turned tip: each output pixel samples the source tip at a
// point that moves by (ux, uy) per pixel, in 16.16 fixed point, and takes
// its four neighbours' bilinear mix with 8-bit fractions. Points whose cell
// lies outside the source (and its one-pixel border) give 0.
#pragma once

#include <cstdint>
#include <vector>

namespace paint {

class BrushBitmap;

// A tip's cells as bytes, each beside its right, lower and lower-right
// neighbours, so that one 32-bit read gives a point's four samples: entry
// (x, y), x and y from -1 to size - 1, holds cell (x, y) in its low byte,
// then (x + 1, y), (x, y + 1) and (x + 1, y + 1). Only a tip whose cells are
// all at most 255 (every tip the factory makes) has them.
struct tip_neighbours {
    // Fills the entries from source, whose border is cleared; false, with
    // size 0, where a cell is above 255.
    bool make(const BrushBitmap& source);
    // Entry (0, 0); entry (x, y) lies y * stride + x from it.
    const std::uint32_t* origin() const { return entries.data() + stride + 1; }

    int size = 0;    // the tip's n; 0 while there are no entries
    int stride = 0;  // n + 1
    std::vector<std::uint32_t> entries;
};

// count pixels from the point (sx, sy); the widest path the dab kernels take
// (current_dab_path).
void rotate_tip_row(std::uint16_t* out, const BrushBitmap& source, int count, std::int64_t sx, std::int64_t sy,
                    std::int64_t ux, std::int64_t uy);

// The same values from the tip's neighbour entries (made from source): one
// read a pixel where AVX2 or AVX-512 is the widest path.
void rotate_tip_row(std::uint16_t* out, const BrushBitmap& source, const tip_neighbours& cells, int count,
                    std::int64_t sx, std::int64_t sy, std::int64_t ux, std::int64_t uy);

// The paths, the same values on every input: one pixel after another, eight
// at a time (processors with AVX2) and sixteen (with AVX-512), in 32-bit
// lanes while the row's points fit them.
void rotate_tip_row_scalar(std::uint16_t* out, const BrushBitmap& source, int count, std::int64_t sx, std::int64_t sy,
                           std::int64_t ux, std::int64_t uy);
void rotate_tip_row_avx2(std::uint16_t* out, const BrushBitmap& source, int count, std::int64_t sx, std::int64_t sy,
                         std::int64_t ux, std::int64_t uy);
void rotate_tip_row_avx512(std::uint16_t* out, const BrushBitmap& source, int count, std::int64_t sx, std::int64_t sy,
                           std::int64_t ux, std::int64_t uy);
// The vector paths from the neighbour entries (a source with cells of at
// most 255 and its entries).
void rotate_tip_row_avx2(std::uint16_t* out, const BrushBitmap& source, const tip_neighbours& cells, int count,
                         std::int64_t sx, std::int64_t sy, std::int64_t ux, std::int64_t uy);
void rotate_tip_row_avx512(std::uint16_t* out, const BrushBitmap& source, const tip_neighbours& cells, int count,
                           std::int64_t sx, std::int64_t sy, std::int64_t ux, std::int64_t uy);

}  // namespace paint
