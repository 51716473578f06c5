// The selection as a whole: its bounds, growing and shrinking it by a disk,
// and moving it to and from alpha channels with undo.
#include <algorithm>
#include <cstring>
#include <memory>

#include "image/mask/alpha_channel.h"
#include "image/bitmap/bitmap.h"
#include "image/mask/mask_morphology.h"
#include "image/mask/selection_window.h"
#include "image/paper/paper.h"
#include "image/document/pic.h"
#include "image/tiles/tile_access.h"
#include "image/tiles/tile_grid.h"
#include "image/undo/resize_records.h"
#include "platform/core/exception.h"

namespace paint {

namespace {

using bitmap8 = c_bitmap<unsigned char>;

// Whether every pixel of the block (column, row), clipped to the bitmap, is
// 255.
bool block_is_full(const bitmap8& bm, int column, int row)
{
    // A block cut by the right or bottom edge is judged only on the pixels it has: in a bitmap 100
    // wide, column 1 tests x 64 to 99.
    const int x0 = column * 64, x1 = std::min(int(bm.width), x0 + 64);
    const int y1 = std::min(bm.height, row * 64 + 64);
    for (int y = row * 64; y < y1; ++y) {
        const unsigned char* p = bm.row(y);
        for (int x = x0; x < x1; ++x)
            if (p[x] != 255)
                return false;
    }
    return true;
}

// Per byte, target tile := the larger of itself and the source tile; a
// target without buffer gets a copy of the source.
void merge_tile_max(ScTiles& target, int column, int row, const t_tile<64, 1>* source)
{
    t_tile<64, 1>* tile = target.tile_at(column, row);
    if (!tile || !source || !source->data)
        return;
    t_tile_r<64, 1> r(source);
    if (!r.pixels)
        return;
    // The new buffer is overwritten whole, 64 * 64 bytes, so nothing it held after alloc survives
    // into the result.
    if (!tile->data) {
        tile->type = 0;
        target.mgr->alloc(tile);
        std::memcpy(tile->data, r.pixels, 64 * 64);
        return;
    }
    t_tile_w<64, 1> w(tile);
    if (!w.pixels)
        return;
    for (int i = 0; i < 64 * 64; ++i)
        w.pixels[i] = std::max(w.pixels[i], r.pixels[i]);
}

}  // namespace

// ---- bounds ----

int Pic::selection_left()
{
    // The selection bitmap may differ in size from the canvas, so the scan stops at the smaller of
    // the two. Going column by column makes the first hit the smallest x. A value of 1 counts as
    // selected as much as 255, and -1 means nothing is selected.
    const c_bitmap_shift<unsigned char>& sel = *selection_bitmap();
    const int h = std::min(height, sel.height);
    for (int x = 0; x < std::min(width, sel.width); ++x)
        for (int y = 0; y < h; ++y)
            if (sel.at(x, y))
                return x;
    return -1;
}

int Pic::selection_top()
{
    // Rows are scanned from the top, so the search ends at the first row with a nonzero pixel.
    const c_bitmap_shift<unsigned char>& sel = *selection_bitmap();
    const int w = std::min(width, sel.width);
    for (int y = 0; y < std::min(height, sel.height); ++y) {
        const unsigned char* p = sel.row(y);
        for (int x = 0; x < w; ++x)
            if (p[x])
                return y;
    }
    return -1;
}

// The result is one past the last selected column: pixels at x 10 to 19 give left 10 and right 20,
// so right minus left is the width. With nothing selected both are -1.
int Pic::selection_right()
{
    const c_bitmap_shift<unsigned char>& sel = *selection_bitmap();
    const int h = std::min(height, sel.height);
    for (int x = std::min(width, sel.width) - 1; x >= 0; --x)
        for (int y = 0; y < h; ++y)
            if (sel.at(x, y))
                return x + 1;
    return -1;
}

int Pic::selection_bottom()
{
    const c_bitmap_shift<unsigned char>& sel = *selection_bitmap();
    const int w = std::min(width, sel.width);
    for (int y = std::min(height, sel.height) - 1; y >= 0; --y) {
        const unsigned char* p = sel.row(y);
        for (int x = 0; x < w; ++x)
            if (p[x])
                return y + 1;
    }
    return -1;
}

// ---- growth ----

bitmap8* Pic::grown_selection(int radius, bool expand) const
{
    if (radius < 0)
        throw Exception("error", "pic.grow_negative_radius");
    const c_bitmap_shift<unsigned char>& sel = *selection_bitmap();
    // The canvas part of the selection, and the result over the canvas:
    // pixels beyond the canvas are neither read nor written.
    bitmap8 source(width, height);
    // The row copies are not clamped as the bounds scans are, so the selection bitmap must be at
    // least as large as the canvas.
    for (int y = 0; y < height; ++y)
        std::memcpy(source.row(y), sel.row(y), std::size_t(width));
    // The result over the whole window; every write stays inside the
    // source's (the canvas's) bounds.
    auto out = std::make_unique<bitmap8>(sel.width, sel.height);
    // Each mode starts from the value its skipped blocks must end with: 0 when growing, 255 over
    // the canvas when shrinking. The area beyond the canvas stays 0 in both, so the result selects
    // nothing there.
    out->fill(0);
    if (!expand)
        out->fill_rect(0, 0, width, height, 255);
    std::unique_ptr<bitmap8> kernel(make_disc_kernel(radius));
    for (int row = 0; row < tile_rows; ++row)
        for (int column = 0; column < tile_columns; ++column) {
            // A block of zeros spreads nothing, nor does one of 255s shrink
            // anything.
            if (expand) {
                if (!source.tile_is_clear(column, row))
                    dilate_tile(source, radius, column, row, *kernel, *out);
            } else if (!block_is_full(source, column, row)) {
                erode_tile(source, radius, column, row, *kernel, *out);
            }
        }
    // Ownership passes to the caller.
    return out.release();
}

// Without a selection the radius is not even checked. Otherwise a negative one throws in
// grown_selection before set_selection runs, so the selection stays as it was.
void Pic::expand_selection(int radius)
{
    if (!selection_exists)
        return;
    std::unique_ptr<bitmap8> grown(grown_selection(radius, true));
    set_selection(*grown);
}

void Pic::contract_selection(int radius)
{
    if (!selection_exists)
        return;
    std::unique_ptr<bitmap8> shrunk(grown_selection(radius, false));
    set_selection(*shrunk);
}

// ---- channels ----

void Pic::copy_selection_to_tile(t_tile<64, 1>* tile, int column, int row)
{
    copy_block_to_tile(*selection_bitmap(), column, row, tile);
}

void Pic::copy_selection_to_tiles(ScTiles* grid)
{
    if (!grid)
        return;
    for (int row = 0; row < tile_rows; ++row)
        for (int column = 0; column < tile_columns; ++column) {
            t_tile<64, 1>* tile = grid->tile_at(column, row);
            if (!tile)
                continue;
            // This comes before the copy because copy_selection_to_tile is given only the tile,
            // not the grid whose manager allocates buffers.
            ensure_tile(*grid, column, row);
            copy_selection_to_tile(tile, column, row);
        }
}

void Pic::grid_to_bitmap(const ScTiles* grid, bitmap8* bitmap) const
{
    if (!grid || !bitmap)
        return;
    const int bw = int(bitmap->width);
    for (int row = 0; row < tile_rows; ++row)
        for (int column = 0; column < tile_columns; ++column) {
            const int x0 = column * 64, y0 = row * 64;
            // Edge blocks are cut to the bitmap: at a width of 100, column 1 copies 36 bytes per
            // row, while the tile's own rows stay 64 bytes apart.
            const int x1 = std::min(bw, x0 + 64), y1 = std::min(bitmap->height, y0 + 64);
            if (x0 >= x1 || y0 >= y1)
                continue;
            const t_tile<64, 1>* tile = grid->find(column, row);
            // A missing tile or one without a buffer stands for zeros, and its block is cleared
            // rather than skipped, so old bitmap contents do not show through.
            t_tile_r<64, 1> r(tile && tile->data ? tile : nullptr);
            for (int y = y0; y < y1; ++y) {
                unsigned char* p = bitmap->row(y) + x0;
                if (r.pixels)
                    std::memcpy(p, r.pixels + (y - y0) * 64, std::size_t(x1 - x0));
                else
                    std::memset(p, 0, std::size_t(x1 - x0));
            }
        }
}

// Builds the new grid completely before touching the channel, so a failure while copying or
// merging leaves the channel's tiles in place. The caller owns the returned record and has to push
// it.
UndoAlphaSaveSelect* Pic::apply_selection_to_channel(AlphaChannel* channel, bool add)
{
    if (!channel)
        throw Exception("error", "pic.selection_to_no_channel");
    auto fresh = std::make_unique<ScTiles>(sc_tile_mgr, tile_columns, tile_rows);
    copy_selection_to_tiles(fresh.get());
    // Merging keeps the larger value per pixel: selection 100 over channel 180 leaves 180. A
    // channel without tiles simply receives the selection.
    if (add && channel->tiles)
        for (int row = 0; row < tile_rows; ++row)
            for (int column = 0; column < tile_columns; ++column)
                merge_tile_max(*fresh, column, row, channel->tiles->tile_at(column, row));
    // The old grid moves into the record, not copied, and must do so before the channel takes the
    // fresh one, or undo would have nothing to restore.
    auto* record = new UndoAlphaSaveSelect(channel, std::move(channel->tiles));
    channel->tiles = std::move(fresh);
    return record;
}

void Pic::load_selection_from_channel(AlphaChannel* channel)
{
    if (!channel)
        return;
    // Sized in whole tiles, so two columns give 128 pixels even if the canvas is narrower.
    bitmap8 bitmap(64 * tile_columns, 64 * tile_rows);
    grid_to_bitmap(channel->tiles.get(), &bitmap);
    set_selection(bitmap);
}

void Pic::add_channel_to_selection(AlphaChannel* channel)
{
    if (!channel)
        return;
    bitmap8 a(64 * tile_columns, 64 * tile_rows);
    grid_to_bitmap(channel->tiles.get(), &a);
    bitmap8 b(64 * tile_columns, 64 * tile_rows);
    // The merge keeps the larger value, so b has to start at 0 to end up as the selection alone.
    b.fill(0);
    selection_bitmap()->merge_max_into(b);
    // Both inputs have the same size here, and a serves as input and target, so it holds the union
    // that replaces the selection.
    max_bitmaps(a, a, b, 0, 0, int(a.width), a.height);
    set_selection(a);
}

// A null channel throws in apply_selection_to_channel, before anything reaches the undo list.
void Pic::save_selection_to_channel(AlphaChannel* channel)
{
    push_undo(apply_selection_to_channel(channel, false));
}

void Pic::add_selection_to_channel(AlphaChannel* channel)
{
    push_undo(apply_selection_to_channel(channel, true));
}

}  // namespace paint
