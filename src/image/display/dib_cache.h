// Reduced copies of a document's composite at 1/2, 1/4 and 1/8, which views
// show when zoomed out. Each level is kept up to date tile by tile from the
// level above it, only where a tile's change count moved.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/core/win_types.h"

class c_dib24;
class c_dib24_base;

namespace paint {

class Pic;
class TileProp;

// Grey of the frame round the composite images.
constexpr BYTE display_frame_grey = 117;

class c_dib_cache {
public:
    // The reduced image of (width / divisor + 3) x (height / divisor + 3)
    // pixels, white in a grey frame, and a tile version grid of the
    // document's size with every entry -1. Divisors other than 2, 4 and 8
    // raise "error".
    c_dib_cache(Pic* doc, int width, int height, int divisor);
    virtual ~c_dib_cache();
    c_dib_cache(const c_dib_cache&) = delete;
    c_dib_cache& operator=(const c_dib_cache&) = delete;

    // "error" unless the reduced image fits a canvas of width x height.
    void check_size(int width, int height) const;
    // Recomputes the reduced block of document tile (column, row) when the
    // tile's change count differs from the one last seen; nothing outside
    // the document's grid.
    void update_tile(int column, int row);
    // update_tile for the 1/2 copy made from the tile's own composited
    // pixels (pixels: the 64 x 64 four-byte pixels the composite image takes
    // its colours from) instead of from the composite image, the same bytes:
    // done, true, where the tile's block reads no pixel outside the picture
    // (the frame past an odd last column or row); false, nothing done, at
    // such edges and for the other copies.
    bool update_tile_from_pixels(int column, int row, const unsigned char* pixels);

    // Output columns (or rows) of this level for a canvas side of n pixels.
    int output_extent(int n) const;

    Pic* doc;  // not owned
    std::int32_t divisor;
    std::unique_ptr<TileProp> versions;
    std::unique_ptr<c_dib24> image;  // image pixel (x, y) is DIB pixel (x + 1, y + 1)
};

// Creates a 24-bit DIB of w x h, white, with the grey frame on columns 0,
// w - 1 and w - 2 and rows 0, h - 1 and h - 2. Raises "error" when the DIB
// cannot be created.
std::unique_ptr<c_dib24> make_framed_dib(int w, int h);

// Paints one row or column of a 24-bit DIB (rows from the top) with a
// Windows colour reference (red in bits 0-7, green 8-15, blue 16-23).
void fill_dib_row(c_dib24_base* dib, int y, COLORREF color);
void fill_dib_column(c_dib24_base* dib, int x, COLORREF color);

}  // namespace paint
