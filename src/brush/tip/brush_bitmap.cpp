#include "brush/tip/brush_bitmap.h"

#include <algorithm>
#include <cstddef>
#include <new>

#include "brush/tip/fp_bad_alloc.h"
#include "foundation/dib.h"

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

namespace {

int image_side(const c_dib24_base& image)
{
    int side = std::min(image.width, image.height < 0 ? -image.height : image.height);
    return image.bits ? std::max(side, 0) : 0;
}

}  // namespace

BrushBitmap::BrushBitmap(const c_dib24_base& image) : BrushBitmap(image_side(image))
{
    // pixel_ptr counts rows from the top of a bottom-up image; a top-down
    // one (negative height) is read the other way round.
    const bool top_down = image.height < 0;
    for (int y = 0; y < size; ++y) {
        const BYTE* pixel = top_down ? image.bits + std::ptrdiff_t(image.stride) * y : image.pixel_ptr(0, y);
        std::uint16_t* out = row(y);
        for (int x = 0; x < size; ++x, pixel += 3)
            out[x] = static_cast<std::uint16_t>(255 - pixel[0]);
    }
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
