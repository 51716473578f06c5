/*
 * Copies 64 x 64 tiles of 8-bit pixels into the paper's 16-bit cells and back, clipped to the
 * paper. The loaders write their cells even when the tile has no pixels, with an empty tile's
 * values, while the stores leave such a tile alone. Whole tiles go a row at a time through the
 * paper_rows kernels; masks and single alphas go cell by cell. Where the caller marks a quarter
 * row as empty, a store writes transparent white without looking at the cells, so a bit set by
 * mistake loses paint.
 */
#include "image/paper/paper_transfer.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "image/paper/be_bitmap.h"
#include "image/paper/paper_rows.h"
#include "image/tiles/tile_access.h"

namespace paint {

namespace {

// Calls f(cell, pixel index) for every pixel of the block that lies on the
// paper.
template <class Bitmap, class F>
void for_block(Bitmap* bitmap, int x, int y, F f)
{
    // Block columns on the paper: with width 100, x = 64 gives 0 .. 35 and x = -10 gives 10 .. 63.
    // A block wholly outside gives an empty range, so f is not called.
    const int x0 = std::max(0, -x), x1 = std::min(64, bitmap->width - x);
    const int y0 = std::max(0, -y), y1 = std::min(64, bitmap->height - y);
    for (int j = y0; j < y1; ++j) {
        auto* row = bitmap->row(y + j) + x;
        for (int i = x0; i < x1; ++i)
            f(row[i], j * 64 + i);
    }
}

// Calls f(cells, first pixel index, count) for each row of the block that
// lies on the paper, with the row's first cell on the paper.
template <class Bitmap, class F>
void for_block_rows(Bitmap* bitmap, int x, int y, F f)
{
    const int x0 = std::max(0, -x), x1 = std::min(64, bitmap->width - x);
    const int y0 = std::max(0, -y), y1 = std::min(64, bitmap->height - y);
    // Leaves before a row pointer is formed, so the kernels get a count of at least 1.
    if (x1 <= x0)
        return;
    for (int j = y0; j < y1; ++j)
        f(bitmap->row(y + j) + x + x0, j * 64 + x0, x1 - x0);
}

}  // namespace

// Replaces colour, alpha and flags but not the reference bytes, so it and load_paper_alpha can run
// in either order.
void load_paper_tile(const t_tile<64, 4>* tile, int x, int y, be_bitmap* bitmap)
{
    t_tile_r<64, 4> r(tile);
    for_block_rows(bitmap, x, y, [&](paper_cell* cells, int k, int count) {
        if (r.pixels)
            paper_rows::load(r.pixels + 4 * k, cells, count);
        else
            paper_rows::load_empty(cells, count);
    });
}

void load_paper_alpha(const t_tile<64, 4>* tile, int x, int y, be_bitmap* bitmap)
{
    t_tile_r<64, 4> r(tile);
    for_block(bitmap, x, y,
        [&](paper_cell& c, int k) { c.reference = c.reference_alpha = r.pixels ? r.pixels[4 * k + 3] : 0; });
}

void load_paper_mask(const t_tile<64, 1>* tile, int x, int y, be_bitmap* bitmap, int default_value)
{
    t_tile_r<64, 1> r(tile);
    // Only the low byte counts: 255 gives 0xFF00, 256 gives 0.
    const auto fallback = std::uint16_t((default_value & 0xFF) << 8);
    for_block(bitmap, x, y,
        [&](paper_cell& c, int k) { c.a = r.pixels ? std::uint16_t(r.pixels[k] << 8) : fallback; });
}

void store_paper_tile(t_tile<64, 4>* tile, int x, int y, const be_bitmap* bitmap, std::uint64_t empty_rows)
{
    // With four equal masks a row is either wholly empty or wholly stored, so the quarter loop
    // below is not entered.
    store_paper_tile(tile, x, y, bitmap, {empty_rows, empty_rows, empty_rows, empty_rows});
}

void store_paper_tile(t_tile<64, 4>* tile, int x, int y, const be_bitmap* bitmap,
    const std::array<std::uint64_t, 4>& empty_quarters)
{
    if (!tile || !tile->data)
        return;
    t_tile_w<64, 4> w(tile);
    if (!w.pixels)
        return;
    // Bit j of all: the whole row j is empty. Bit j of any: at least one quarter is. A row with
    // only quarter 2 empty has any set and all clear, and is the one kind that has to be split.
    const std::uint64_t all = empty_quarters[0] & empty_quarters[1] & empty_quarters[2] & empty_quarters[3];
    const std::uint64_t any = empty_quarters[0] | empty_quarters[1] | empty_quarters[2] | empty_quarters[3];
    // Alpha 0, colour 0xFFFF in every word: the bytes FF FF FF 00.
    auto store_empty = [&](int k, int count) {
        const std::uint32_t white = 0x00FF'FFFFu;
        for (int i = 0; i < count; ++i)
            std::memcpy(w.pixels + 4 * (k + i), &white, sizeof white);
    };
    for_block_rows(bitmap, x, y, [&](const paper_cell* cells, int k, int count) {
        const int j = k / 64;
        if (all >> j & 1) {
            store_empty(k, count);
        } else if (!(any >> j & 1)) {
            paper_rows::store(cells, w.pixels + 4 * k, count);
        } else {
            // The row's cells from k % 64 on, a quarter at a time.
            const int first = k % 64, end = first + count;
            // Steps to the next multiple of 16, so a row clipped to columns 10 .. 63 goes as
            // 10-15, 16-31, 32-47 and 48-63. cells already points at column first, hence from -
            // first, while the tile is indexed by the full block column.
            for (int from = first; from < end;) {
                const int q = from / 16, to = std::min(16 * q + 16, end);
                if (empty_quarters[std::size_t(q)] >> j & 1)
                    store_empty(64 * j + from, to - from);
                else
                    paper_rows::store(cells + (from - first), w.pixels + 4 * (64 * j + from), to - from);
                from = to;
            }
        }
    });
}

void store_paper_tile_cells(t_tile<64, 4>* tile, int x, int y, const be_bitmap* bitmap,
    const std::array<std::uint64_t, 4>& empty_quarters, const std::array<std::uint64_t, 4>& cells)
{
    const std::uint64_t any = cells[0] | cells[1] | cells[2] | cells[3];
    // With no cells asked for, the tile is not even opened for writing.
    if (!any || !tile || !tile->data)
        return;
    t_tile_w<64, 4> w(tile);
    if (!w.pixels)
        return;
    const int x0 = std::max(0, -x), x1 = std::min(64, bitmap->width - x);
    const int y0 = std::max(0, -y), y1 = std::min(64, bitmap->height - y);
    const std::uint32_t white = 0x00FF'FFFFu;
    // Row by row, each run of neighbouring quarters to store in one call,
    // the loaded ones and the due ones (stored as transparent white) apart.
    const auto bit = [](const std::array<std::uint64_t, 4>& q, int j) {
        // Row j's four quarter bits as one number, quarter 0 lowest: quarters 0 and 3 give 9.
        return unsigned(q[0] >> j & 1) | unsigned(q[1] >> j & 1) << 1 | unsigned(q[2] >> j & 1) << 2 |
               unsigned(q[3] >> j & 1) << 3;
    };
    // Calls run(from, to) in block columns for each group of set bits, lowest first. For quarters
    // 0, 1 and 3 it finds q = 0, count = 2 and runs 0 .. 32, clears those bits, then runs 48 ..
    // 64; to is exclusive.
    const auto each_run = [](unsigned quarters, auto&& run) {
        while (quarters) {
            const int q = std::countr_zero(quarters);
            const int count = std::countr_one(quarters >> q);
            quarters &= ~(((1u << count) - 1) << q);
            run(16 * q, 16 * (q + count));
        }
    };
    // Visits only rows with a bit set; rows & (rows - 1) drops the lowest one each time.
    for (std::uint64_t rows = any; rows; rows &= rows - 1) {
        const int j = std::countr_zero(rows);
        if (j < y0 || j >= y1)
            continue;
        // An empty quarter counts only if cells asks for it too; otherwise its bytes in the tile
        // stay.
        const unsigned quarters = bit(cells, j), due = bit(empty_quarters, j) & quarters;
        const paper_cell* line = bitmap->row(y + j) + x;
        unsigned char* out = w.pixels + 4 * 64 * j;
        each_run(quarters & ~due, [&](int from, int to) {
            // Runs are cut to the paper here, as line and out both start at block column 0. A run
            // wholly outside ends with to <= from.
            from = std::max(from, x0), to = std::min(to, x1);
            if (to > from)
                paper_rows::store(line + from, out + 4 * from, to - from);
        });
        each_run(due, [&](int from, int to) {
            for (int i = std::max(from, x0); i < std::min(to, x1); ++i)
                std::memcpy(out + 4 * i, &white, sizeof white);
        });
    }
}

void store_paper_mask(t_tile<64, 1>* tile, int x, int y, const be_bitmap* bitmap)
{
    if (!tile || !tile->data)
        return;
    t_tile_w<64, 1> w(tile);
    if (!w.pixels)
        return;
    // The high byte undoes the loader's << 8, so an untouched mask value comes back as it was.
    for_block(bitmap, x, y,
        [&](const paper_cell& c, int k) { w.pixels[k] = static_cast<unsigned char>(c.a >> 8); });
}

void store_paper_colour_keep_alpha(t_tile<64, 4>* tile, int x, int y, const be_bitmap* bitmap,
    const t_tile<64, 4>* alpha_source)
{
    if (!tile || !tile->data || !alpha_source || !alpha_source->data)
        return;
    t_tile_r<64, 4> a(alpha_source);
    t_tile_w<64, 4> w(tile);
    if (!a.pixels || !w.pixels)
        return;
    for_block(bitmap, x, y, [&](const paper_cell& c, int k) {
        unsigned char* p = w.pixels + 4 * k;
        const unsigned char alpha = a.pixels[4 * k + 3];
        // Where the source is transparent the tile keeps its former colour bytes and only its
        // alpha becomes 0. The cell's own alpha is not used.
        if (alpha) {
            p[0] = static_cast<unsigned char>(c.b >> 8);
            p[1] = static_cast<unsigned char>(c.g >> 8);
            p[2] = static_cast<unsigned char>(c.r >> 8);
        }
        p[3] = alpha;
    });
}

}  // namespace paint
