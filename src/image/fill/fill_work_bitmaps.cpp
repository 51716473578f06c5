#include "image/fill/fill_work_bitmaps.h"

#include <algorithm>
#include <cstring>

namespace paint {

std::unique_ptr<c_bitmap<unsigned char>> fill_work_bitmaps::take(int width, int height)
{
    for (auto& b : waiting_)
        if (b && int(b->width) == width && b->height == height)
            return std::move(b);
    return std::make_unique<c_bitmap<unsigned char>>(width, height, c_bitmap<unsigned char>::zeroed);
}

void fill_work_bitmaps::give_back(std::unique_ptr<c_bitmap<unsigned char>> bitmap, int top, int bottom)
{
    if (!bitmap)
        return;
    // Whole blocks: the mask steps after the fill write the 64 x 64 blocks
    // that cover their rectangle.
    top = std::max(0, top / 64 * 64);
    bottom = std::min(bitmap->height, (bottom + 63) / 64 * 64);
    if (top < bottom)
        std::memset(bitmap->row(top), 0, std::size_t(bottom - top) * std::size_t(bitmap->stride));
    for (auto& b : waiting_)
        if (b && (int(b->width) != int(bitmap->width) || b->height != bitmap->height))
            b.reset();
    for (auto& b : waiting_)
        if (!b) {
            b = std::move(bitmap);
            return;
        }
}

void fill_work_bitmaps::release()
{
    for (auto& b : waiting_)
        b.reset();
}

fill_work_bitmaps& fill_bitmaps()
{
    static fill_work_bitmaps bitmaps;
    return bitmaps;
}

}  // namespace paint
