#include "brush/tip/brush_bitmap.h"

#include <cstddef>
#include <new>

#include "brush/tip/fp_bad_alloc.h"

namespace paint {

BrushBitmap::BrushBitmap(int n)
{
    if (n < 0)
        throw fp_bad_alloc();
    stride = n + 2;
    size = n;
    std::size_t count = static_cast<std::size_t>(stride) * static_cast<std::size_t>(stride);
    block = new (std::nothrow) std::uint16_t[count]();
    if (!block)
        throw fp_bad_alloc();
    origin = block + stride + 1;
}

BrushBitmap::~BrushBitmap() { delete[] block; }

void BrushBitmap::clear_border()
{
    if (border_cleared)
        return;
    // The whole frame, corners included: the bilinear sampling at the
    // bottom-right edge reads pixel (size, size).
    for (int x = -1; x <= size; ++x) {
        at(x, -1) = 0;
        at(x, size) = 0;
    }
    for (int y = 0; y < size; ++y) {
        at(-1, y) = 0;
        at(size, y) = 0;
    }
    border_cleared = 1;
}

}  // namespace paint
