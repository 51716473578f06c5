/*
 * Finds the extent of the set pixels in a selection window and moves pixels between windows, 64 x
 * 64 tiles and bitmaps. The block functions share one clipping helper, so a block that hangs over
 * the window's edge is handled only in its covered part. The searches return -1 when no pixel is
 * set.
 */
#include "image/mask/selection_window.h"

#include <algorithm>
#include <cstring>

#include "image/tiles/tile_access.h"
#include "platform/core/exception.h"

namespace paint {

namespace {

using window8 = c_bitmap_shift<unsigned char>;

bool row_clear(const window8& window, int y)
{
    const unsigned char* p = window.row(y);
    for (int x = 0; x < window.width; ++x)
        if (p[x])
            return false;
    return true;
}

// The block's pixel range clipped to the window; empty when outside.
struct block_span {
    int x0, y0, x1, y1;
    bool empty() const { return x0 >= x1 || y0 >= y1; }
};

block_span clip_block(int width, int height, int column, int row)
{
    return {std::max(0, column * 64), std::max(0, row * 64), std::min(width, column * 64 + 64),
        std::min(height, row * 64 + 64)};
}

}  // namespace

int first_set_row(const window8& window)
{
    for (int y = 0; y < window.height; ++y)
        if (!row_clear(window, y))
            return y;
    return -1;
}

int last_set_row(const window8& window)
{
    for (int y = window.height - 1; y >= 0; --y)
        if (!row_clear(window, y))
            return y;
    return -1;
}

int first_set_column(const window8& window)
{
    int best = -1;
    for (int y = 0; y < window.height; ++y) {
        const unsigned char* p = window.row(y);
        // Once a column is found, later rows are searched only to its left: after a hit at 10, the
        // next row checks 0 to 9. A hit at 0 leaves nothing to check in the rows that follow.
        const int limit = best < 0 ? window.width : best;
        for (int x = 0; x < limit; ++x)
            if (p[x]) {
                best = x;
                break;
            }
    }
    return best;
}

int last_set_column(const window8& window)
{
    int best = -1;
    for (int y = 0; y < window.height; ++y) {
        const unsigned char* p = window.row(y);
        // The scan runs inward from the right edge and stops at the best column so far, as only a
        // column further right can improve it.
        for (int x = window.width - 1; x > best; --x)
            if (p[x]) {
                best = x;
                break;
            }
    }
    return best;
}

void copy_block_to_tile(const window8& window, int column, int row, t_tile<64, 1>* tile)
{
    const block_span s = clip_block(window.width, window.height, column, row);
    if (s.empty() || !tile || !tile->data)
        return;
    // The accessor stays in scope until the copy is done, since the pixels are reached through it.
    t_tile_w<64, 1> w(tile);
    if (!w.pixels)
        return;
    // Tile rows are 64 bytes apart and count from the block's corner: window pixel (70, 130) in
    // block (1, 2) lands at 2 * 64 + 6 = 134. Tile pixels beyond the window's edge keep their
    // values.
    for (int y = s.y0; y < s.y1; ++y)
        std::memcpy(w.pixels + (y - row * 64) * 64 + (s.x0 - column * 64), window.row(y) + s.x0, s.x1 - s.x0);
}

void copy_tile_to_block(window8& window, int column, int row, const t_tile<64, 1>* tile)
{
    // A missing tile throws even for a block outside the window, because this test precedes the
    // clipping; copy_block_to_tile just returns in that case.
    if (!tile || !tile->data)
        throw Exception("error", "selection_window.no_tile");
    const block_span s = clip_block(window.width, window.height, column, row);
    if (s.empty())
        return;
    t_tile_r<64, 1> r(tile);
    if (!r.pixels)
        throw Exception("error", "selection_window.tile_unreadable");
    for (int y = s.y0; y < s.y1; ++y)
        std::memcpy(window.row(y) + s.x0, r.pixels + (y - row * 64) * 64 + (s.x0 - column * 64), s.x1 - s.x0);
}

bool block_has_selection(const window8& window, int column, int row)
{
    // No empty test is needed, as the loops do not run for an empty span and the result is false.
    const block_span s = clip_block(window.width, window.height, column, row);
    for (int y = s.y0; y < s.y1; ++y) {
        const unsigned char* p = window.row(y);
        for (int x = s.x0; x < s.x1; ++x)
            if (p[x])
                return true;
    }
    return false;
}

void copy_window_at(window8& dest, int dest_w, int dest_h, int x, int y, const window8& source, int w, int h)
{
    dest_w = std::min(dest_w, dest.width);
    dest_h = std::min(dest_h, dest.height);
    w = std::min(w, source.width);
    h = std::min(h, source.height);
    // These bounds are in source coordinates. With x = -5 the copy starts at source column 5,
    // which lands on destination column 0; with x = 90 and dest_w = 100 it ends before source
    // column 10.
    const int sx0 = std::max(0, -x), sx1 = std::min(w, dest_w - x);
    const int sy0 = std::max(0, -y), sy1 = std::min(h, dest_h - y);
    // Keeps a negative width from reaching memcpy as a huge size. Rows need no such test, since
    // their loop simply does not run.
    if (sx0 >= sx1)
        return;
    for (int sy = sy0; sy < sy1; ++sy)
        std::memcpy(dest.row(sy + y) + sx0 + x, source.row(sy) + sx0, sx1 - sx0);
}

void max_bitmaps(c_bitmap<unsigned char>& target, const c_bitmap<unsigned char>& a, const c_bitmap<unsigned char>& b,
    int x0, int y0, int x1, int y1)
{
    // The rectangle is cut to the area all three bitmaps share, and target pixels outside it stay
    // as they were. Each pixel is read before it is written, so target may be a or b itself.
    const int w = std::min({int(a.width), int(b.width), int(target.width)});
    const int h = std::min({a.height, b.height, target.height});
    x0 = std::max(0, x0);
    y0 = std::max(0, y0);
    x1 = std::min(x1, w);
    y1 = std::min(y1, h);
    for (int y = y0; y < y1; ++y) {
        const unsigned char* pa = a.row(y);
        const unsigned char* pb = b.row(y);
        unsigned char* t = target.row(y);
        for (int x = x0; x < x1; ++x)
            t[x] = std::max(pa[x], pb[x]);
    }
}

}  // namespace paint
