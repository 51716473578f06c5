#include "image/paper/paper.h"

#include <algorithm>
#include <bit>

#include "image/layer/layer.h"
#include "image/paper/paper_transfer.h"
#include "image/document/pic.h"
#include "image/tiles/tile_grid.h"
#include "platform/core/exception.h"
#include "platform/core/reserved_memory.h"

namespace paint {

namespace {

// The largest canvas side a document may have.
constexpr int max_canvas_side = 30000;

// The part of a tile that rows first .. first + count - 1 and columns
// from .. from + width - 1 of it cover: those rows as a quarter's row mask
// and the quarters they reach. False when they miss the tile.
struct tile_cells {
    std::uint64_t rows;
    int first_quarter, last_quarter;
};

bool cells_in_tile(int first, int count, int from, int width, tile_cells& cells)
{
    const int top = std::max(first, 0), bottom = std::min(first + count, 64);
    const int left = std::max(from, 0), right = std::min(from + width, 64);
    if (bottom <= top || right <= left)
        return false;
    cells.rows = (bottom - top == 64 ? ~std::uint64_t(0) : ((std::uint64_t(1) << (bottom - top)) - 1)) << top;
    cells.first_quarter = left / 16;
    cells.last_quarter = (right - 1) / 16;
    return true;
}

}  // namespace

c_paper::c_paper(Pic* doc, int width, int height) : doc(doc)
{
    if (width < 1 || height < 1 || width > max_canvas_side || height > max_canvas_side)
        throw Exception("error", "paper.side_out_of_range");
    columns = tiles_for(width);
    rows = tiles_for(height);
    snapshots = std::make_unique<CanvasTile[]>(std::size_t(columns) * std::size_t(rows));
    bitmap = std::make_unique<be_bitmap>(64 * columns, 64 * rows);
    // The first wand click or selection over a large picture reads and
    // writes most of the mask: in huge pages that is one fault per 2 MiB
    // instead of one per 4 KiB page (16,000 on 8000 x 8000, each tens of
    // microseconds on a virtual machine; 200 ms of a first wand click).
    auto mask = std::make_unique<c_bitmap<unsigned char>>(64 * columns + 15, 64 * rows + 15,
                                                          c_bitmap<unsigned char>::zeroed_large_pages);
    // The window owns the mask from here on.
    selection = std::make_unique<c_bitmap_shift<unsigned char>>(mask.get(), 1, 1, 64 * columns, 64 * rows, true);
    mask.release();
    states = std::make_unique<c_paper_tiles_info>(columns, rows);
    in_use_.assign(std::size_t(columns) * std::size_t(rows), 0);
    due_.assign(std::size_t(columns) * std::size_t(rows), due_quarters{});
    row_loaded_.assign(std::size_t(rows), 0);
    stores_.assign(std::size_t(columns) * std::size_t(rows), commit_store{});
}

void c_paper::make_cell_tables(std::size_t tiles)
{
    // The grid is made when a fill first leaves a table and is written
    // whole: on a large picture its new pages come from the system in one
    // call first (one by one, each fault took some twenty times as long on
    // a virtual machine).
    tables_.reserve(tiles);
    platform::populate_pages(tables_.data(), tiles * sizeof(paper_rows::cell_table));
    tables_.resize(tiles);
}

CanvasTile* c_paper::canvas_tile(int column, int row)
{
    if (unsigned(column) >= unsigned(columns) || unsigned(row) >= unsigned(rows))
        return nullptr;
    return &snapshots[std::size_t(row) * std::size_t(columns) + std::size_t(column)];
}

bool c_paper::tile_has_selection(int column, int row) { return selection && mask_tile_has_data(*selection, column, row); }

int c_paper::set_all_states(int value)
{
    for (commit_store& s : stores_)
        s.edit = no_edit;
    for (int i = 0; i < states->count; ++i)
        states->records[i].state = value;
    return states->count;
}

void c_paper::check_size(int width, int height) const
{
    const int c = tiles_for(width);
    const int r = tiles_for(height);
    const bool ok = columns == c && rows == r && bitmap && bitmap->width == 64 * c && bitmap->height == 64 * r
        && states && states->columns == c && states->rows == r && selection && selection->bitmap
        && int(selection->bitmap->width) == 64 * c + 15 && int(selection->bitmap->height) == 64 * r + 15;
    if (!ok)
        throw Exception("error", "paper.sizes_mismatch");
}

void c_paper::invalidate_for_layer(Layer* layer)
{
    if (layer != source_layer)
        set_all_states(paper_state_clean);
}

void c_paper::clear_left_border(int first_row, int count)
{
    const int from = std::max(first_row, 0);
    const int to = std::min(first_row + count, bitmap->height);
    for (int y = from; y < to; ++y) {
        paper_cell& c = bitmap->at(-1, y);
        c.a = c.b = c.g = c.r = 0;
    }
}

void c_paper::clear_top_border(int first_column, int count)
{
    const int from = std::max(first_column, 0);
    const int to = std::min(first_column + count, bitmap->width);
    paper_cell* border = bitmap->row(-1);
    for (int x = from; x < to; ++x) {
        paper_cell& c = border[x];
        c.a = c.b = c.g = c.r = 0;
    }
}

void c_paper::set_rows_due(int column, int row, std::uint64_t due)
{
    if (unsigned(column) >= unsigned(columns) || unsigned(row) >= unsigned(rows))
        return;
    const bool had = rows_due(column, row) != 0;
    due_[std::size_t(row) * std::size_t(columns) + std::size_t(column)] = {due, due, due, due};
    store_whole_next(column, row);
    tiles_due_ += std::size_t(due != 0) - std::size_t(had);
}

void c_paper::load_due_rows(int column, int row, int first, int count) { load_due_cells(column, row, first, count, 0, 64); }

void c_paper::load_due_cells(int column, int row, int first, int count, int from, int width)
{
    if (!rows_due(column, row))
        return;
    tile_cells part;
    if (!cells_in_tile(first, count, from, width, part))
        return;
    const std::uint64_t range = part.rows;
    due_quarters& due = due_[std::size_t(row) * std::size_t(columns) + std::size_t(column)];
    const int q0 = part.first_quarter, q1 = part.last_quarter;
    std::uint64_t any = 0;
    for (int q = q0; q <= q1; ++q)
        any |= due[std::size_t(q)];
    // The rows' lines asked for first, all of them: a new paper's rows were
    // cleared long before and lie far apart, and loaded one after the other
    // each row's first loads waited on memory.
    const std::size_t first_byte = sizeof(paper_cell) * std::size_t(64 * column + 16 * q0);
    const std::size_t span_bytes = sizeof(paper_cell) * std::size_t(16 * (q1 - q0 + 1));
    for (std::uint64_t left_rows = any & range; left_rows; left_rows &= left_rows - 1) {
        const char* from = reinterpret_cast<const char*>(bitmap->row(64 * row + std::countr_zero(left_rows))) + first_byte;
        for (std::size_t at = 0; at < span_bytes; at += 64)
            __builtin_prefetch(from + at, 1);
        __builtin_prefetch(from + span_bytes - 1, 1);
    }
    // Row by row, each run of neighbouring due quarters in one call.
    for (std::uint64_t left_rows = any & range; left_rows; left_rows &= left_rows - 1) {
        const int j = std::countr_zero(left_rows);
        unsigned quarters = 0;  // bit q: quarter q of row j is due
        for (int q = q0; q <= q1; ++q)
            quarters |= unsigned(due[std::size_t(q)] >> j & 1) << q;
        paper_cell* cells = bitmap->row(64 * row + j) + 64 * column;
        while (quarters) {
            const int q = std::countr_zero(quarters);
            const int run = std::countr_one(quarters >> q);
            paper_rows::load_empty(cells + 16 * q, 16 * run);
            quarters &= ~(((1u << run) - 1) << q);
        }
    }
    for (int q = q0; q <= q1; ++q)
        due[std::size_t(q)] &= ~range;
    if (!rows_due(column, row))
        --tiles_due_;
}

void c_paper::load_all_due_rows()
{
    for (int r = 0; r < rows && tiles_due_; ++r)
        for (int c = 0; c < columns && tiles_due_; ++c)
            load_due_rows(c, r);
}

void c_paper::load_tile(const t_tile<64, 4>* tile, int column, int row)
{
    store_whole_next(column, row);
    mark_in_use(column, row);
    load_paper_tile(tile, 64 * column, 64 * row, bitmap.get());
    set_rows_due(column, row, 0);
}

void c_paper::load_mask_tile(const t_tile<64, 1>* tile, int column, int row, int fill)
{
    store_whole_next(column, row);
    load_due_rows(column, row);
    mark_in_use(column, row);
    load_paper_mask(tile, 64 * column, 64 * row, bitmap.get(), fill);
}

void c_paper::load_reference_alpha(const t_tile<64, 4>* tile, int column, int row)
{
    // The cells of a tile nobody has written since the paper was made or its
    // row handed back hold zero reference bytes already: an empty tile needs no writing, so
    // choosing a mostly empty secondary layer does not touch the whole paper.
    if ((!tile || !tile->data) && !in_use(column, row))
        return;
    mark_in_use(column, row);
    load_paper_alpha(tile, 64 * column, 64 * row, bitmap.get());
}

void c_paper::store_tile(t_tile<64, 4>* tile, int column, int row) const
{
    store_paper_tile(tile, 64 * column, 64 * row, bitmap.get(), quarters_due(column, row));
}

c_paper::stored_part c_paper::commit_store_tile(t_tile<64, 4>* tile, int column, int row, std::int32_t edit)
{
    stored_part part;
    if (unsigned(column) >= unsigned(columns) || unsigned(row) >= unsigned(rows))
        return part;
    commit_store& s = stores_[std::size_t(row) * std::size_t(columns) + std::size_t(column)];
    if (changed_only_stores && s.edit == edit && tile && tile->data && s.buffer == tile->data) {
        store_paper_tile_cells(tile, 64 * column, 64 * row, bitmap.get(), quarters_due(column, row), s.changed);
        const std::uint64_t any = s.changed[0] | s.changed[1] | s.changed[2] | s.changed[3];
        if (!any) {
            part = {0, 0, 0, 0};
        } else {
            int q0 = 0, q1 = 3;
            while (!s.changed[std::size_t(q0)])
                ++q0;
            while (!s.changed[std::size_t(q1)])
                --q1;
            part = {16 * q0, std::countr_zero(any), 16 * q1 + 16, 64 - std::countl_zero(any)};
        }
    } else {
        store_tile(tile, column, row);
    }
    s.edit = edit;
    s.buffer = tile ? tile->data : nullptr;
    s.changed = {};
    return part;
}

void c_paper::note_changed_cells(int column, int row, int first, int count, int from, int width)
{
    if (unsigned(column) >= unsigned(columns) || unsigned(row) >= unsigned(rows))
        return;
    tile_cells cells;
    if (!cells_in_tile(first, count, from, width, cells))
        return;
    commit_store& s = stores_[std::size_t(row) * std::size_t(columns) + std::size_t(column)];
    for (int q = cells.first_quarter; q <= cells.last_quarter; ++q)
        s.changed[std::size_t(q)] |= cells.rows;
}

// A tile is taken through the mask or with its transparency kept only with
// its rows loaded (Pic::paper_tile_rows, Pic::mask_paper_tile): these stores
// find no due rows.
void c_paper::store_mask_tile(t_tile<64, 1>* tile, int column, int row) const
{
    store_paper_mask(tile, 64 * column, 64 * row, bitmap.get());
}

void c_paper::store_tile_keep_alpha(t_tile<64, 4>* tile, int column, int row, const t_tile<64, 4>* alpha_source) const
{
    store_paper_colour_keep_alpha(tile, 64 * column, 64 * row, bitmap.get(), alpha_source);
}

c_paper_tile_info* c_paper::mark_taken(int column, int row, int edit_counter)
{
    c_paper_tile_info* info = states->at(column, row);
    if (info && info->edit_counter != edit_counter)
        info->edit_counter = edit_counter;
    mark_in_use(column, row);
    return info;
}

bool c_paper::row_in_use(int row) const
{
    for (int c = 0; c < columns; ++c)
        if (in_use(c, row))
            return true;
    return false;
}

bool c_paper::row_releasable(int row) const
{
    for (int c = 0; c < columns; ++c)
        if (states->at(c, row)->state != paper_state_clean)
            return false;
    // Tiles nobody wrote into hold zero reference bytes; only the others
    // are read.
    for (int c = 0; c < columns; ++c) {
        if (!in_use(c, row))
            continue;
        for (int y = 64 * row; y < 64 * row + 64; ++y) {
            const paper_cell* cells = bitmap->row(y) + 64 * c;
            for (int x = 0; x < 64; ++x)
                if (cells[x].reference)
                    return false;
        }
    }
    return true;
}

std::size_t c_paper::release_unused_rows() { return release_unused_rows_beyond(0); }

std::size_t c_paper::release_unused_rows_beyond(std::size_t keep_bytes)
{
    // Rows loaded into whose tiles are all clean, the newest first.
    std::vector<int> idle;
    for (int r = 0; r < rows; ++r) {
        if (!row_in_use(r))
            continue;
        bool clean = true;
        for (int c = 0; c < columns && clean; ++c)
            clean = states->at(c, r)->state == paper_state_clean;
        if (clean)
            idle.push_back(r);
    }
    std::stable_sort(idle.begin(), idle.end(),
                     [&](int a, int b) { return row_loaded_[std::size_t(a)] > row_loaded_[std::size_t(b)]; });
    const std::size_t row_bytes = std::size_t(64) * std::size_t(bitmap->cells_per_row) * sizeof(paper_cell);
    std::size_t kept = 0, released = 0;
    for (int r : idle) {
        if (kept + row_bytes <= keep_bytes) {
            kept += row_bytes;
            continue;
        }
        if (!row_releasable(r))
            continue;
        // The border rows above the first and below the last tile row go
        // with them.
        const int first = r == 0 ? -1 : 64 * r;
        const int last = r == rows - 1 ? bitmap->height : 64 * r + 63;
        released += bitmap->release_rows(first, last - first + 1);
        std::fill_n(in_use_.begin() + std::ptrdiff_t(r) * columns, columns, std::uint8_t(0));
    }
    return released;
}

std::uint8_t current_layer_visible(Pic* doc)
{
    if (!doc || !doc->current_layer())
        return 0;
    return doc->current_layer()->visible;
}

}  // namespace paint
