/*
 * Copies pixel rectangles between grids of 64 x 64 tiles, four bytes a pixel, and 8-, 24- or
 * 32-bit DIBs. A copy first clips its rectangle into a copy_rect, which pairs a start in the grid
 * with one in the DIB, then walks the touched tiles and converts each tile's part row by row.
 * Copies into a grid give tiles without a buffer a new one, while copies out leave the grid as it
 * is and write a fill value for such tiles. The formats differ in the small functions they pass to
 * the two shared loops.
 */
#include "image/transfer/dib_transfer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "foundation/busy_window.h"
#include "foundation/dib.h"
#include "image/tiles/tile_access.h"
#include "image/tiles/tile_grid.h"
#include "image/transfer/clip_rows.h"
#include "platform/core/exception.h"

namespace paint {

unsigned char* dib_row(const c_dib_base* dib, int y)
{
    // A height of 0 or more means the bottom row is stored first: with height 10, row 0 starts 9
    // strides into bits and row 9 at bits itself. y is not checked here, so callers keep it within
    // 0 .. dib_rows - 1.
    if (dib->height >= 0)
        return dib->bits + std::ptrdiff_t(dib->stride) * (dib->height - y - 1);
    return dib->bits + std::ptrdiff_t(dib->stride) * y;
}

int dib_rows(const c_dib_base* dib) { return std::abs(dib->height); }

namespace {

// A copy rectangle after clipping: grid pixel (gx, gy) <-> DIB pixel (dx, dy),
// w x h pixels.
struct copy_rect {
    int gx, gy, dx, dy, w, h;
    // Clipping can leave w or h zero or negative when nothing overlaps, so this must be asked
    // before the tiles are walked.
    bool empty() const { return w <= 0 || h <= 0; }
};

// Clips a copy from (sx, sy) in a source of sw x sh to (tx, ty) in a target
// of tw x th. Returns source and target starts and the size.
void clip(int& sx, int& sy, int sw, int sh, int& tx, int& ty, int tw, int th, int& w, int& h)
{
    // What is cut off one start moves the other by as much: tx = -5, sx = 0, w = 20 become tx = 0,
    // sx = 5, w = 15.
    if (tx < 0) {
        sx -= tx;
        w += tx;
        tx = 0;
    }
    if (ty < 0) {
        sy -= ty;
        h += ty;
        ty = 0;
    }
    // tx is at least 0 by now and only grows here, so the target needs no second look.
    if (sx < 0) {
        tx -= sx;
        w += sx;
        sx = 0;
    }
    if (sy < 0) {
        ty -= sy;
        h += sy;
        sy = 0;
    }
    // Both starts are inside on the near side, which leaves the far ends. A start past its end
    // gives a negative size: tx = 120 with tw = 100 makes w at most -20.
    w = std::min({w, tw - tx, sw - sx});
    h = std::min({h, th - ty, sh - sy});
}

// Into a grid: DIB is the source.
copy_rect clip_into(const t_tiles<64, 4>* grid, int x, int y, int width, int height, const c_dib_base* dib, int sx,
    int sy)
{
    int w = width, h = height;
    clip(sx, sy, dib->width, dib_rows(dib), x, y, grid->columns * 64, grid->rows * 64, w, h);
    // clip has changed x, y, sx and sy in place, so these are the clipped starts.
    return {x, y, sx, sy, w, h};
}

// Out of a grid: the grid is the source.
copy_rect clip_out(const t_tiles<64, 4>* grid, int x, int y, int width, int height, const c_dib_base* dib, int sx,
    int sy)
{
    int w = width, h = height;
    clip(sx, sy, grid->columns * 64, grid->rows * 64, x, y, dib->width, dib_rows(dib), w, h);
    // The source pair goes first here, because the grid is now the source.
    return {sx, sy, x, y, w, h};
}

// Walks the tiles the rectangle touches; f(tile record, grid x0, grid y0,
// x1, y1) gets each tile's part (exclusive ends, grid coordinates).
template <class F>
void for_each_tile_part(const copy_rect& r, F f)
{
    // The last tile is the one holding the last pixel, hence the - 1: gx = 60 and w = 10 touch
    // columns 0 and 1, with parts 60 .. 64 and 64 .. 70.
    for (int ty = r.gy / 64; ty <= (r.gy + r.h - 1) / 64; ++ty)
        for (int tx = r.gx / 64; tx <= (r.gx + r.w - 1) / 64; ++tx) {
            const int x0 = std::max(r.gx, tx * 64), x1 = std::min(r.gx + r.w, tx * 64 + 64);
            const int y0 = std::max(r.gy, ty * 64), y1 = std::min(r.gy + r.h, ty * 64 + 64);
            f(tx, ty, x0, y0, x1, y1);
        }
}

template <class Pixel>
void draw_into(TileMgr* mgr, t_tiles<64, 4>* grid, const copy_rect& r, const c_dib_base* dib, Pixel pixel)
{
    if (r.empty())
        return;
    for_each_tile_part(r, [&](int tx, int ty, int x0, int y0, int x1, int y1) {
        t_tile<64, 4>* tile = grid->tile_at(tx, ty);
        if (!tile)
            return;
        if (!tile->data) {
            mgr->alloc(tile);
            // The rectangle may cover only part of the tile; the pixels around it must read as 0,
            // not as whatever the new buffer held.
            std::memset(tile->data, 0, tile->data_size);
        }
        t_tile_w<64, 4> w(tile);
        if (!w.pixels)
            return;
        for (int gy = y0; gy < y1; ++gy) {
            const unsigned char* src
                = dib_row(dib, r.dy + gy - r.gy) + std::ptrdiff_t(r.dx + x0 - r.gx) * dib->bytes_per_pixel;
            // A tile row takes 64 * 4 = 256 bytes: grid pixel (70, 3) lies in tile column 1 at 3 *
            // 256 + 6 * 4 = 792.
            unsigned char* dst = w.pixels + (gy - ty * 64) * 256 + (x0 - tx * 64) * 4;
            for (int gx = x0; gx < x1; ++gx, src += dib->bytes_per_pixel, dst += 4)
                pixel(dst, src);
        }
    });
}

// row(dst, src, n) writes n pixels of a tile row into the DIB.
template <class Row, class Empty>
void blit_out(c_dib_base* dib, const t_tiles<64, 4>* grid, const copy_rect& r, Row row, Empty empty)
{
    if (r.empty())
        return;
    // Checked before the first write, so a rectangle that does not fit throws with the DIB
    // untouched.
    if (r.dx < 0 || r.dy < 0 || r.dx + r.w > dib->width || r.dy + r.h > dib_rows(dib))
        throw Exception("error", "dib_transfer.outside_dib");
    for_each_tile_part(r, [&](int tx, int ty, int x0, int y0, int x1, int y1) {
        answer_windows();
        t_tile_r<64, 4> rd(grid->find(tx, ty));
        for (int gy = y0; gy < y1; ++gy) {
            unsigned char* dst
                = dib_row(dib, r.dy + gy - r.gy) + std::ptrdiff_t(r.dx + x0 - r.gx) * dib->bytes_per_pixel;
            // The DIB may hold older pixels, so a tile without any is still written out.
            if (!rd.pixels) {
                for (int gx = x0; gx < x1; ++gx, dst += dib->bytes_per_pixel)
                    empty(dst);
                continue;
            }
            row(dst, rd.pixels + (gy - ty * 64) * 256 + (x0 - tx * 64) * 4, x1 - x0);
        }
    });
}

}  // namespace

void draw_dib8_into_tiles(TileMgr* mgr, t_tiles<64, 4>* grid, int x, int y, int width, int height,
    const c_dib8b_base* dib, int src_x, int src_y)
{
    draw_into(mgr, grid, clip_into(grid, x, y, width, height, dib, src_x, src_y), dib,
        [](unsigned char* d, const unsigned char* s) {
            d[0] = d[1] = d[2] = s[0];
            d[3] = 255;
        });
}

void draw_dib24_into_tiles(TileMgr* mgr, t_tiles<64, 4>* grid, int x, int y, int width, int height,
    const c_dib24_base* dib, int src_x, int src_y)
{
    draw_into(mgr, grid, clip_into(grid, x, y, width, height, dib, src_x, src_y), dib,
        [](unsigned char* d, const unsigned char* s) {
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
            d[3] = 255;
        });
}

void draw_dib32_into_tiles(TileMgr* mgr, t_tiles<64, 4>* grid, int x, int y, int width, int height,
    const c_dib32b_base* dib, int src_x, int src_y, bool keep_alpha)
{
    draw_into(mgr, grid, clip_into(grid, x, y, width, height, dib, src_x, src_y), dib,
        [keep_alpha](unsigned char* d, const unsigned char* s) {
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
            d[3] = keep_alpha ? s[3] : 255;
        });
}

void blit_tiles(c_dib32b_base* dib, int x, int y, int width, int height, const t_tiles<64, 4>* grid, int src_x,
    int src_y)
{
    blit_out(dib, grid, clip_out(grid, x, y, width, height, dib, src_x, src_y),
        [](unsigned char* d, const unsigned char* s, int n) { std::memcpy(d, s, std::size_t(n) * 4); },
        [](unsigned char* d) { std::memset(d, 0, 4); });
}

void blit_tiles(c_dib24_base* dib, int x, int y, int width, int height, const t_tiles<64, 4>* grid, int src_x,
    int src_y)
{
    // White is also what compositing gives for alpha 0: (255 * 255 + 0) / 255 = 255.
    blit_out(dib, grid, clip_out(grid, x, y, width, height, dib, src_x, src_y), over_white_row_path(),
        [](unsigned char* d) { std::memset(d, 255, 3); });
}

}  // namespace paint
