// The 8-bit bitmap: masks, fills, the selection, magic-wand results. The
// block has one spare row before row 0. Memory comes through the task
// manager's lock-safe allocation, so worker tasks may create and drop bitmaps
// while a pool runs. (The 16- and 32-bit bitmaps of the brush engine are
// their own specialisations of the same template name.)
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

namespace paint {

template <class T>
class c_bitmap;

template <>
class c_bitmap<unsigned char> {
public:
    using T = unsigned char;

    // Allocates width x (height + 1) bytes; the pixels are not cleared.
    // Negative sizes raise "error"; a failed allocation std::bad_alloc.
    c_bitmap(int width, int height);
    // The same with every value 0 (a large cleared bitmap takes memory only
    // where it is later written).
    struct zeroed_t {};
    static constexpr zeroed_t zeroed{};
    c_bitmap(int width, int height, zeroed_t);
    // The same, a large bitmap (from 8 MiB) in memory of its own, aligned to
    // and advised for the system's large pages: written over most of a
    // large picture, all of it takes a fault per 2 MiB (a block from the
    // heap starts inside a large page, whose first megabytes took one a
    // 4 KiB page).
    struct zeroed_large_pages_t {};
    static constexpr zeroed_large_pages_t zeroed_large_pages{};
    c_bitmap(int width, int height, zeroed_large_pages_t);
    virtual ~c_bitmap();
    c_bitmap(const c_bitmap&) = delete;
    c_bitmap& operator=(const c_bitmap&) = delete;

    T* row(int y) const { return data + std::ptrdiff_t(y) * stride; }
    T& at(int x, int y) const { return data[std::ptrdiff_t(y) * stride + x]; }
    std::size_t pixel_count() const { return std::size_t(width) * std::size_t(height); }

    // Every value of the bitmap := value.
    void fill(T value);
    // Every value of the rectangle, clipped to the bitmap, := value.
    void fill_rect(int x, int y, int w, int h, T value);

    // True when every pixel of the 64 x 64 block (column, row), clipped to
    // the bitmap, is 0.
    bool tile_is_clear(int column, int row) const;

    // Rectangle operations over columns left..right-1 and rows top..bottom-1,
    // clipped to this bitmap (and to the second bitmap where one is read).
    // Every value := value.
    void fill_box(int left, int top, int right, int bottom, T value);
    // The values of source.
    void copy_rect(const c_bitmap& source, int left, int top, int right, int bottom);
    // 0 wherever other holds 0.
    void clear_where_zero(const c_bitmap& other, int left, int top, int right, int bottom);
    // 0 becomes 255, anything else 0.
    void invert_rect(int left, int top, int right, int bottom);
    // The non-zero values of source; the others stay.
    void overlay_nonzero(const c_bitmap& source, int left, int top, int right, int bottom);
    // Every value v := (v x t x 257 + 1024) >> 16, t the texture byte at
    // (x mod texture width, y mod texture height): the texture tiled from
    // (0, 0). Nothing for a null or empty texture.
    void multiply_by_texture(const unsigned char* texture, int texture_width, int texture_height,
                             int texture_stride);

    // Grey dilation by a disk of radius r (maximum over the disk). The
    // scratch is at least this bitmap's size.
    void dilate(int r, c_bitmap& scratch);
    // As dilate, but only the blocks of the tile range that covers the
    // rectangle x0..x1-1, y0..y1-1 are dilated; every other pixel becomes 0.
    void dilate_rect(int r, c_bitmap& scratch, int x0, int y0, int x1, int y1);
    // This bitmap := dilation of source over the blocks that cover x0..x1,
    // y0..y1 (inclusive ends); nothing else is touched. Sizes must agree,
    // else "error".
    void dilate_from(const c_bitmap& source, int r, int x0, int y0, int x1, int y1);
    // Grey erosion (minimum over the disk) over the blocks of the tile range
    // of x0..x1-1, y0..y1-1; empty blocks of the range become 0 and pixels
    // outside the range 255. The border of the bitmap does not count as 0.
    void erode_rect(int r, c_bitmap& scratch, int x0, int y0, int x1, int y1);
    // This bitmap := input grown by one pixel over x0..x1-1, y0..y1-1, with
    // anti-aliased ramps along the new rim. Sizes must agree, else "error".
    void grow_one_pixel(const c_bitmap& input, int x0, int y0, int x1, int y1);

    T* buffer = nullptr;  // owned: the spare row, then the rows
    T* data = nullptr;    // row 0
    std::uint32_t width = 0;
    std::int32_t height = 0;
    std::int32_t stride = 0;   // values per row (= width)
    std::int32_t stride2 = 0;  // the same

private:
    void allocate(int width, int height, bool zeroed, bool large_pages = false);
    std::size_t mapped_bytes_ = 0;  // the buffer's own mapping; 0 for a block from the heap
};

template <class T>
class c_bitmap_shift;

// A window onto an 8-bit bitmap at an offset: the document's selection is one
// (a window at (1, 1) into a bitmap with a margin, which it owns).
template <>
class c_bitmap_shift<unsigned char> {
public:
    // The window of w x h pixels whose pixel (0, 0) is the bitmap's (x, y).
    // With owns set the window deletes the bitmap when it goes.
    c_bitmap_shift(c_bitmap<unsigned char>* bitmap, int x, int y, int w, int h, bool owns);
    virtual ~c_bitmap_shift();
    c_bitmap_shift(const c_bitmap_shift&) = delete;
    c_bitmap_shift& operator=(const c_bitmap_shift&) = delete;

    unsigned char* row(int y) const { return data + std::ptrdiff_t(y) * stride; }
    unsigned char& at(int x, int y) const { return data[std::ptrdiff_t(y) * stride + x]; }

    // True when every pixel of the window's 64 x 64 block (column, row),
    // clipped to the window, is 0.
    bool tile_is_clear(int column, int row) const;
    // multiply_by_texture over the window, the texture tiled from the
    // window's (0, 0).
    void modulate_by_texture(const unsigned char* texture, int texture_width, int texture_height,
                             int texture_stride);
    // target := max(target, window) over the rows and columns both have.
    void merge_max_into(c_bitmap<unsigned char>& target) const;

    c_bitmap<unsigned char>* bitmap;
    std::int32_t x;
    std::int32_t y;
    unsigned char* data;
    std::int32_t width;
    std::int32_t height;
    std::int32_t stride;
    bool owns;
};

// dst := src, and every byte of dst := value, writing only the 64-byte
// pieces that differ: parts of a fresh zeroed bitmap that stay zero are
// never written, so they take no memory.
void copy_where_different(unsigned char* dst, const unsigned char* src, std::size_t n);
void set_where_different(unsigned char* dst, unsigned char value, std::size_t n);

// Test hook: from 0 to 255, every bitmap made by the constructor that does
// not clear starts with that value in every byte, so that a test can show
// what depends on leftovers. -1 (the default) leaves the memory as it comes.
extern int bitmap8_new_fill_for_tests;

// A whole 8-bit bitmap seen as a window at (0, 0); never owns it.
inline c_bitmap_shift<unsigned char> whole_bitmap_view(c_bitmap<unsigned char>& bitmap)
{
    return c_bitmap_shift<unsigned char>(&bitmap, 0, 0, int(bitmap.width), bitmap.height, false);
}

// True when the window's block (column, row) holds a non-zero pixel.
bool mask_tile_has_data(const c_bitmap_shift<unsigned char>& view, int column, int row);

}  // namespace paint
