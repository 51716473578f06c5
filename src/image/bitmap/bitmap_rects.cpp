// Rectangle operations of the 8-bit bitmap: the steps the fills combine
// their masks with, and the texture multiply of the fill patterns.
#include <algorithm>
#include <cstring>

#include "image/bitmap/bitmap.h"

namespace paint {

namespace {

// Half-open on both axes: right and bottom lie one past the last pixel, so right - left is a row's
// length.
struct clipped_rect {
    int left, top, right, bottom;
    bool empty() const { return left >= right || top >= bottom; }
};

// Clipping can leave left above right: on a bitmap 100 wide, columns 120 to 150 become 120 to 100.
// Callers therefore test empty() before using the result.
clipped_rect clip_to(const c_bitmap<unsigned char>& bm, int left, int top, int right, int bottom)
{
    return {std::max(0, left), std::max(0, top), std::min(right, int(bm.width)), std::min(bottom, bm.height)};
}

// The corners of both bitmaps coincide at (0, 0), so limiting right and bottom to the second size
// is enough; left and top are already at least 0.
clipped_rect clip_to(const c_bitmap<unsigned char>& a, const c_bitmap<unsigned char>& b, int left, int top,
                     int right, int bottom)
{
    clipped_rect r = clip_to(a, left, top, right, bottom);
    r.right = std::min(r.right, int(b.width));
    r.bottom = std::min(r.bottom, b.height);
    return r;
}

// (v x t x 257 + 1024) >> 16: v scaled by t / 255, rounded.
inline unsigned char texture_product(unsigned v, unsigned t) { return (unsigned char)((v * t * 257 + 1024) >> 16); }

void multiply_rows(unsigned char* data, int stride, int width, int height, const unsigned char* texture, int tw,
                   int th, int tstride)
{
    // A height of 0 would divide by zero in y % th, and with a width of 0 tx would never meet tw
    // and would run past the texture row.
    if (!data || !texture || tw <= 0 || th <= 0)
        return;
    for (int y = 0; y < height; ++y) {
        unsigned char* row = data + std::ptrdiff_t(y) * stride;
        const unsigned char* trow = texture + std::ptrdiff_t(y % th) * tstride;
        int tx = 0;
        for (int x = 0; x < width; ++x) {
            // A zero pixel would stay 0 anyway (1024 >> 16 is 0), so skipping it only saves the
            // write. For example, 200 under texture byte 128 becomes 100.
            if (row[x])
                row[x] = texture_product(row[x], trow[tx]);
            // Keeps tx equal to x mod tw without a division: a texture 3 wide is read 0, 1, 2, 0,
            // 1 and so on.
            if (++tx == tw)
                tx = 0;
        }
    }
}

}  // namespace

void c_bitmap<unsigned char>::fill_box(int left, int top, int right, int bottom, T value)
{
    const clipped_rect r = clip_to(*this, left, top, right, bottom);
    // A clipped width below zero would turn into a huge std::size_t length in the loop.
    if (r.empty())
        return;
    for (int y = r.top; y < r.bottom; ++y)
        set_where_different(row(y) + r.left, value, std::size_t(r.right - r.left));
}

// Both bitmaps use the same coordinates. Pixels of the rectangle that lie beyond the source's size
// keep their values.
void c_bitmap<unsigned char>::copy_rect(const c_bitmap& source, int left, int top, int right, int bottom)
{
    const clipped_rect r = clip_to(*this, source, left, top, right, bottom);
    if (r.empty())
        return;
    for (int y = r.top; y < r.bottom; ++y)
        copy_where_different(row(y) + r.left, source.row(y) + r.left, std::size_t(r.right - r.left));
}

// Other acts as an on/off mask: its value 1 keeps a pixel just as 255 does. Pixels already 0 are
// not written again.
void c_bitmap<unsigned char>::clear_where_zero(const c_bitmap& other, int left, int top, int right, int bottom)
{
    const clipped_rect r = clip_to(*this, other, left, top, right, bottom);
    if (r.empty())
        return;
    for (int y = r.top; y < r.bottom; ++y) {
        T* d = row(y);
        const T* o = other.row(y);
        for (int x = r.left; x < r.right; ++x)
            if (!o[x] && d[x])
                d[x] = 0;
    }
}

// Not an arithmetic complement: 128 becomes 0, and a second call makes it 255, so partial values
// are lost.
void c_bitmap<unsigned char>::invert_rect(int left, int top, int right, int bottom)
{
    const clipped_rect r = clip_to(*this, left, top, right, bottom);
    if (r.empty())
        return;
    for (int y = r.top; y < r.bottom; ++y) {
        T* d = row(y);
        for (int x = r.left; x < r.right; ++x)
            d[x] = d[x] ? 0 : 255;
    }
}

// Replaces rather than taking the maximum: a source value of 40 over 200 leaves 40.
void c_bitmap<unsigned char>::overlay_nonzero(const c_bitmap& source, int left, int top, int right, int bottom)
{
    const clipped_rect r = clip_to(*this, source, left, top, right, bottom);
    if (r.empty())
        return;
    for (int y = r.top; y < r.bottom; ++y) {
        T* d = row(y);
        const T* s = source.row(y);
        for (int x = r.left; x < r.right; ++x)
            if (s[x])
                d[x] = s[x];
    }
}

void c_bitmap<unsigned char>::multiply_by_texture(const unsigned char* texture, int tw, int th, int tstride)
{
    multiply_rows(data, stride, int(width), height, texture, tw, th, tstride);
}

// Steps by the window's own stride and width, so bitmap pixels beside the window stay as they are.
void c_bitmap_shift<unsigned char>::modulate_by_texture(const unsigned char* texture, int tw, int th, int tstride)
{
    multiply_rows(data, stride, width, height, texture, tw, th, tstride);
}

}  // namespace paint
