#include "image/mask/mask_morphology.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "foundation/geometry/disc_mask.h"
#include "platform/core/exception.h"

namespace paint {

namespace {

int blocks_for(int n) { return (n + 63) / 64; }

// Block range of a rectangle x0..x1-1 (exclusive end), as dilate_rect and
// erode_rect take it.
struct block_range {
    int c0, c1, r0, r1;  // inclusive
};

block_range exclusive_range(const c_bitmap<unsigned char>& bm, int x0, int y0, int x1, int y1)
{
    const int columns = blocks_for(int(bm.width));
    const int rows = blocks_for(bm.height);
    return {std::max(0, x0 / 64), std::min((x1 - 1) / 64, columns - 1), std::max(0, y0 / 64),
        std::min((y1 - 1) / 64, rows - 1)};
}

void flag_blocks(const c_bitmap<unsigned char>& bm, const block_range& range, TileProp& flags)
{
    for (int row = range.r0; row <= range.r1; ++row)
        for (int column = range.c0; column <= range.c1; ++column)
            flags.set(column, row, bm.tile_is_clear(column, row) ? 0 : 1);
}

// Fills the pixels of a block range (clipped to the bitmap) with value.
void fill_blocks(c_bitmap<unsigned char>& bm, const block_range& range, unsigned char value)
{
    if (range.c0 > range.c1 || range.r0 > range.r1)
        return;
    bm.fill_rect(range.c0 * 64, range.r0 * 64, (range.c1 - range.c0 + 1) * 64, (range.r1 - range.r0 + 1) * 64, value);
}

void fill_whole(c_bitmap<unsigned char>& scratch, int w, int h, unsigned char value)
{
    scratch.fill_rect(0, 0, w, h, value);
}

// Only what differs is written, so the untouched parts of fresh bitmaps
// stay unwritten.
void copy_back(c_bitmap<unsigned char>& bm, const c_bitmap<unsigned char>& scratch)
{
    for (int y = 0; y < bm.height; ++y)
        copy_where_different(bm.row(y), scratch.row(y), bm.width);
}

// value over every pixel outside the block range.
void fill_outside(c_bitmap<unsigned char>& bm, const block_range& range, unsigned char value)
{
    const int w = int(bm.width), h = bm.height;
    if (range.c0 > range.c1 || range.r0 > range.r1) {
        bm.fill_rect(0, 0, w, h, value);
        return;
    }
    const int x0 = range.c0 * 64, x1 = std::min(w, (range.c1 + 1) * 64);
    const int y0 = range.r0 * 64, y1 = std::min(h, (range.r1 + 1) * 64);
    bm.fill_rect(0, 0, w, y0, value);
    bm.fill_rect(0, y1, w, h - y1, value);
    bm.fill_rect(0, y0, x0, y1 - y0, value);
    bm.fill_rect(x1, y0, w - x1, y1 - y0, value);
}

// Spreads each pixel of the block over the disk, limited by the neighbours
// that beat it on the pixel's own row and column. Better(a, b): a value a
// stops the scan of a pixel of value b.
template <class Passes, class Wins>
void spread_tile(const c_bitmap<unsigned char>& source, int r, int column, int row,
    const c_bitmap<unsigned char>& kernel, c_bitmap<unsigned char>& target, Passes passes, Wins wins,
    unsigned char inert)
{
    const int w = int(source.width);
    const int h = source.height;
    const int bx0 = column * 64;
    const int by0 = row * 64;
    const int bx1 = std::min(w, bx0 + 64);
    const int by1 = std::min(h, by0 + 64);
    for (int y = std::max(0, by0); y < by1; ++y) {
        const unsigned char* src_row = source.row(y);
        for (int x = std::max(0, bx0); x < bx1; ++x) {
            const unsigned char v = src_row[x];
            // A value no neighbour can lose to writes nothing (0 for
            // dilation, 255 for erosion).
            if (v == inert)
                continue;
            // Left and right ends on the pixel's row.
            const int xmin = std::max(0, x - r);
            int left = x - 1;
            while (left >= xmin && passes(src_row[left], v))
                --left;
            const int xmax = std::min(w - 1, x + r);
            int right = x + 1;
            while (right <= xmax && passes(src_row[right], v))
                ++right;
            // Top and bottom on the pixel's column.
            const int ymin = std::max(0, y - r);
            int top = y;
            while (top - 1 >= ymin && passes(source.at(x, top - 1), v))
                --top;
            const int ymax = std::min(h - 1, y + r);
            int bottom = y + 1;
            while (bottom <= ymax && passes(source.at(x, bottom), v))
                ++bottom;
            if (left + 1 == x && right - 1 == x && top == y && bottom == y + 1) {
                // Every neighbour beats the pixel: only the pixel itself.
                unsigned char& t = target.at(x, y);
                if (wins(v, t))
                    t = v;
                continue;
            }
            for (int yy = top; yy < bottom; ++yy) {
                const unsigned char* k = kernel.row(yy - y + r) + (r - x);
                unsigned char* t = target.row(yy);
                for (int xx = left + 1; xx < right; ++xx)
                    if (k[xx] && wins(v, t[xx]))
                        t[xx] = v;
            }
        }
    }
}

}  // namespace

bool tile_near_data(int column, int row, const TileProp& flags)
{
    if (column < 0 || row < 0 || column >= flags.columns || row >= flags.rows)
        return false;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int c = column + dx;
            const int rr = row + dy;
            if (c >= 0 && rr >= 0 && c < flags.columns && rr < flags.rows && flags.get(c, rr))
                return true;
        }
    return false;
}

c_bitmap<unsigned char>* make_disc_kernel(int r)
{
    auto* kernel = new c_bitmap<unsigned char>(2 * r + 1, 2 * r + 1);
    fill_disc(kernel->data, kernel->stride, r);
    return kernel;
}

void dilate_tile(const c_bitmap<unsigned char>& source, int r, int column, int row,
    const c_bitmap<unsigned char>& kernel, c_bitmap<unsigned char>& target)
{
    spread_tile(source, r, column, row, kernel, target,
        [](unsigned char neighbour, unsigned char v) { return neighbour < v; },
        [](unsigned char v, unsigned char t) { return t < v; }, 0);
}

void erode_tile(const c_bitmap<unsigned char>& source, int r, int column, int row,
    const c_bitmap<unsigned char>& kernel, c_bitmap<unsigned char>& target)
{
    spread_tile(source, r, column, row, kernel, target,
        [](unsigned char neighbour, unsigned char v) { return neighbour > v; },
        [](unsigned char v, unsigned char t) { return t > v; }, 255);
}

void c_bitmap<unsigned char>::dilate_rect(int r, c_bitmap& scratch, int x0, int y0, int x1, int y1)
{
    if (r < 0 || int(scratch.width) < int(width) || scratch.height < height)
        throw Exception("error", "mask.dilate_bad_scratch");
    fill_whole(scratch, int(width), height, 0);
    const block_range range = exclusive_range(*this, x0, y0, x1, y1);
    TileProp flags(blocks_for(int(width)), blocks_for(height));
    flag_blocks(*this, range, flags);
    std::unique_ptr<c_bitmap> kernel(make_disc_kernel(r));
    for (int row = range.r0; row <= range.r1; ++row)
        for (int column = range.c0; column <= range.c1; ++column)
            if (tile_near_data(column, row, flags))
                dilate_tile(*this, r, column, row, *kernel, scratch);
    copy_back(*this, scratch);
}

void c_bitmap<unsigned char>::dilate(int r, c_bitmap& scratch)
{
    dilate_rect(r, scratch, 0, 0, int(width), height);
}

void c_bitmap<unsigned char>::dilate_from(const c_bitmap& source, int r, int x0, int y0, int x1, int y1)
{
    if (source.width != width || source.height != height || r < 0)
        throw Exception("error", "mask.dilate_from_bad_source");
    const int columns = blocks_for(int(width));
    const int rows = blocks_for(height);
    // x1 and y1 are inclusive here.
    const block_range range{std::max(0, x0 / 64), std::min(x1 / 64 + 1, columns) - 1, std::max(0, y0 / 64),
        std::min(y1 / 64 + 1, rows) - 1};
    fill_blocks(*this, range, 0);
    TileProp flags(columns, rows);
    flag_blocks(source, range, flags);
    std::unique_ptr<c_bitmap> kernel(make_disc_kernel(r));
    for (int row = range.r0; row <= range.r1; ++row)
        for (int column = range.c0; column <= range.c1; ++column)
            if (tile_near_data(column, row, flags))
                dilate_tile(source, r, column, row, *kernel, *this);
}

void c_bitmap<unsigned char>::erode_rect(int r, c_bitmap& scratch, int x0, int y0, int x1, int y1)
{
    if (r < 0 || int(scratch.width) < int(width) || scratch.height < height)
        throw Exception("error", "mask.erode_bad_scratch");
    const block_range range = exclusive_range(*this, x0, y0, x1, y1);
    TileProp flags(blocks_for(int(width)), blocks_for(height));
    flag_blocks(*this, range, flags);
    // The minimum starts from 255 wherever it is taken: outside the range
    // and over the blocks near data (the disc reaches no further than the
    // next block). The other blocks of the range become 0 below, so a fresh
    // scratch is never written there.
    fill_outside(scratch, range, 255);
    for (int row = range.r0; row <= range.r1; ++row)
        for (int column = range.c0; column <= range.c1; ++column)
            if (tile_near_data(column, row, flags))
                fill_blocks(scratch, {column, column, row, row}, 255);
    std::unique_ptr<c_bitmap> kernel(make_disc_kernel(r));
    for (int row = range.r0; row <= range.r1; ++row)
        for (int column = range.c0; column <= range.c1; ++column) {
            if (tile_near_data(column, row, flags))
                erode_tile(*this, r, column, row, *kernel, scratch);
            else
                fill_blocks(scratch, {column, column, row, row}, 0);
        }
    copy_back(*this, scratch);
}

}  // namespace paint
