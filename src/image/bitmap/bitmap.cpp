/*
 * Allocates 8-bit bitmaps, fills and compares them, and offers rectangular views onto their
 * pixels. A bitmap's memory comes either from its own large-page mapping or from the task
 * allocator, and the destructor gives it back the same way. Views share the bitmap's pixels, so
 * the bitmap must outlive them unless the view owns it. The tile tests of bitmaps and views go
 * through one scan of 64 x 64 blocks.
 */
#include "image/bitmap/bitmap.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "foundation/tasks/task_mgr.h"
#include "platform/core/exception.h"
#include "platform/core/reserved_memory.h"

namespace paint {

int bitmap8_new_fill_for_tests = -1;

c_bitmap<unsigned char>::c_bitmap(int w, int h) { allocate(w, h, false); }

c_bitmap<unsigned char>::c_bitmap(int w, int h, zeroed_t) { allocate(w, h, true); }

c_bitmap<unsigned char>::c_bitmap(int w, int h, zeroed_large_pages_t) { allocate(w, h, true, true); }

namespace {

// From this size on a bitmap asked for with large pages has its own mapping.
constexpr std::size_t large_page_bitmap_bytes = std::size_t(8) << 20;

}  // namespace

void c_bitmap<unsigned char>::allocate(int w, int h, bool zeroed, bool large_pages)
{
    if (w < 0 || h < 0)
        throw Exception("error", "bitmap8.negative_size");
    // One row more than the height is reserved, and it lies before the pixels: 640 x 480 takes 640
    // * 481 = 307840 bytes, with data starting at byte 640.
    const std::size_t values = std::size_t(w) * (std::size_t(h) + 1);
    if (large_pages && values >= large_page_bitmap_bytes) {
        // Whole large pages, so that the last rows take one as well.
        constexpr std::size_t large_page = std::size_t(2) << 20;
        // Rounds up to a multiple of 2 MiB: 8 MiB plus one byte becomes 10 MiB.
        const std::size_t bytes = (values + large_page - 1) / large_page * large_page;
        buffer = static_cast<T*>(platform::map_large_zeroed(bytes));
        // Set only when the mapping succeeded, since the destructor chooses how to free by this
        // value. A refused mapping falls through to the ordinary allocator.
        if (buffer)
            mapped_bytes_ = bytes;
    }
    if (!buffer)
        buffer = static_cast<T*>(zeroed ? task_safe_calloc(values) : task_safe_alloc(values));
    if (!buffer)
        throw std::bad_alloc();
    // Zeroed bitmaps are left out, because their callers rely on every byte being 0.
    if (!zeroed && bitmap8_new_fill_for_tests >= 0)
        std::memset(buffer, bitmap8_new_fill_for_tests, values);
    data = buffer + w;
    width = std::uint32_t(w);
    height = h;
    stride = w;
    stride2 = w;
}

c_bitmap<unsigned char>::~c_bitmap()
{
    if (mapped_bytes_)
        platform::free_reserved(buffer, mapped_bytes_);
    else
        task_safe_free(buffer);
}

void c_bitmap<unsigned char>::fill(T value)
{
    // Starts at data, so the spare row before the pixels keeps its contents.
    std::fill(data, data + pixel_count(), value);
}

void c_bitmap<unsigned char>::fill_rect(int x, int y, int w, int h, T value)
{
    const int left = std::max(0, x);
    const int top = std::max(0, y);
    // The sum is made in 64 bits so that a large x + w cannot overflow before it is clamped. With
    // x = -5 and w = 20, left is 0 and right is 15.
    const long long right = std::min<long long>(static_cast<long long>(x) + w, width);
    const long long bottom = std::min<long long>(static_cast<long long>(y) + h, height);
    if (left >= right || top >= bottom)
        return;
    for (int yy = top; yy < bottom; ++yy)
        set_where_different(row(yy) + left, value, std::size_t(right - left));
}

namespace {

constexpr std::size_t piece = 64;

bool all_equal(const unsigned char* p, unsigned char value, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        if (p[i] != value)
            return false;
    return true;
}

}  // namespace

// Compares before writing, so pieces that already match are only read; in a zeroed bitmap, copying
// zeros then does not make the system supply memory for untouched pages. The ranges must not
// overlap. For n = 150 the pieces are 64, 64 and 22 bytes.
void copy_where_different(unsigned char* dst, const unsigned char* src, std::size_t n)
{
    for (std::size_t i = 0; i < n; i += piece) {
        const std::size_t len = std::min(piece, n - i);
        if (std::memcmp(dst + i, src + i, len) != 0)
            std::memcpy(dst + i, src + i, len);
    }
}

void set_where_different(unsigned char* dst, unsigned char value, std::size_t n)
{
    for (std::size_t i = 0; i < n; i += piece) {
        const std::size_t len = std::min(piece, n - i);
        if (!all_equal(dst + i, value, len))
            std::memset(dst + i, value, len);
    }
}

// The view's data points at its top-left pixel: x = 10, y = 2 on a stride of 100 is 210 bytes past
// the bitmap's data. The size is taken as given, without clipping to the bitmap. A null bitmap
// gives null data and stride 0.
c_bitmap_shift<unsigned char>::c_bitmap_shift(c_bitmap<unsigned char>* bitmap, int x, int y, int w, int h, bool owns)
    : bitmap(bitmap)
    , x(x)
    , y(y)
    , data(bitmap ? bitmap->data + std::ptrdiff_t(y) * bitmap->stride + x : nullptr)
    , width(w)
    , height(h)
    , stride(bitmap ? int(bitmap->width) : 0)
    , owns(owns)
{
}

c_bitmap_shift<unsigned char>::~c_bitmap_shift()
{
    if (owns)
        delete bitmap;
}

namespace {

// Whether any byte of the block at (column, row) of a w x h area with the
// given stride is not 0.
bool block_has_data(const unsigned char* data, int stride, int w, int h, int column, int row)
{
    const int x0 = column * 64;
    const int y0 = row * 64;
    // A block wholly outside the area counts as having no data, so the tile_is_clear methods
    // return true for it.
    if (column < 0 || row < 0 || x0 >= w || y0 >= h)
        return false;
    // Blocks at the right and bottom edges are cut short: with w = 100, column 1 covers x 64 to
    // 99, which is four words and four single bytes.
    const int x1 = std::min(w, x0 + 64);
    const int y1 = std::min(h, y0 + 64);
    // Eight bytes at a time, a row's words or-ed together before the one
    // test: an empty block (outside an ellipse's outline, say) is read
    // whole, and byte by byte that was 4096 tests.
    const int words = (x1 - x0) / 8;
    for (int y = y0; y < y1; ++y) {
        const unsigned char* p = data + std::ptrdiff_t(y) * stride + x0;
        std::uint64_t any = 0;
        for (int k = 0; k < words; ++k) {
            std::uint64_t word;
            // Copying through memcpy allows a word to start at any address, as a view's rows need
            // not be aligned.
            std::memcpy(&word, p + 8 * k, 8);
            any |= word;
        }
        for (int x = 8 * words; x < x1 - x0; ++x)
            any |= p[x];
        if (any)
            return true;
    }
    return false;
}

}  // namespace

bool c_bitmap_shift<unsigned char>::tile_is_clear(int column, int row) const
{
    return !block_has_data(data, stride, width, height, column, row);
}

void c_bitmap_shift<unsigned char>::merge_max_into(c_bitmap<unsigned char>& target) const
{
    // Only the area common to both sizes is merged, top-left corner on top-left corner; the view's
    // x and y do not shift the place in the target.
    const int w = std::min(width, int(target.width));
    const int h = std::min(height, target.height);
    for (int yy = 0; yy < h; ++yy) {
        const unsigned char* src = row(yy);
        unsigned char* dst = target.row(yy);
        for (int xx = 0; xx < w; ++xx)
            dst[xx] = std::max(dst[xx], src[xx]);
    }
}

bool mask_tile_has_data(const c_bitmap_shift<unsigned char>& view, int column, int row)
{
    return block_has_data(view.data, view.stride, view.width, view.height, column, row);
}

bool c_bitmap<unsigned char>::tile_is_clear(int column, int row) const
{
    return !block_has_data(data, stride, int(width), height, column, row);
}

}  // namespace paint
