/*
 * Compares or copies one tile_edge square block between a selection window and a full-size bitmap,
 * row by row. Both functions take their pixel range from the same clipping helper, so a block
 * reported as equal is one the copy would leave unchanged.
 */
#include "image/mask/selection_blocks.h"

#include <algorithm>
#include <cstring>

#include "image/tiles/tile.h"

namespace paint {

namespace {

// The rows and columns of block (column, row) that both the window and the
// bitmap cover; empty when the block lies outside either.
struct block_span {
    int x0, y0, x1, y1;
    bool empty() const { return x0 >= x1 || y0 >= y1; }
};

block_span span_of(const c_bitmap_shift<unsigned char>& window, const c_bitmap<unsigned char>& bitmap, int column,
    int row)
{
    // With tile_edge 64, a window 90 wide and a bitmap 100 wide, column 1 gives x0 = 64 and x1 =
    // min(128, 90, 100) = 90.
    block_span s;
    s.x0 = std::max(0, column * tile_edge);
    s.y0 = std::max(0, row * tile_edge);
    s.x1 = std::min({column * tile_edge + tile_edge, window.width, int(bitmap.width)});
    s.y1 = std::min({row * tile_edge + tile_edge, window.height, bitmap.height});
    return s;
}

}  // namespace

bool block_differs(const c_bitmap_shift<unsigned char>& window, const c_bitmap<unsigned char>& bitmap, int column,
    int row)
{
    const block_span s = span_of(window, bitmap, column, row);
    // Needed before the byte count below: for a column past the right edge x1 - x0 is negative and
    // would turn into a huge size_t.
    if (s.empty())
        return false;
    for (int y = s.y0; y < s.y1; ++y)
        if (std::memcmp(window.row(y) + s.x0, bitmap.row(y) + s.x0, std::size_t(s.x1 - s.x0)) != 0)
            return true;
    return false;
}

void copy_block_from(c_bitmap_shift<unsigned char>& window, const c_bitmap<unsigned char>& bitmap, int column,
    int row)
{
    const block_span s = span_of(window, bitmap, column, row);
    if (s.empty())
        return;
    for (int y = s.y0; y < s.y1; ++y)
        std::memcpy(window.row(y) + s.x0, bitmap.row(y) + s.x0, std::size_t(s.x1 - s.x0));
}

}  // namespace paint
