// The document's paper operations: handing paper tiles out for painting
// (the layer's former tile moves into the open edit's record the first time),
// loading tiles for reading, preparing rectangles, and saving selection
// tiles into an open selection edit.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <exception>
#include <memory>
#include <utility>
#include <vector>

#include <emmintrin.h>

#include "foundation/busy_window.h"
#include "image/layer/layer.h"
#include "image/paper/be_bitmap.h"
#include "image/paper/paper.h"
#include "image/paper/paper_rows.h"
#include "image/paper/paper_tasks.h"
#include "image/paper/paper_transfer.h"
#include "image/document/pic.h"
#include "image/tiles/tile_access.h"
#include "image/tiles/tile_grid.h"
#include "image/tiles/tile_ops.h"
#include "image/tiles/tile_prop.h"
#include "image/undo/undo_records.h"
#include "platform/core/exception.h"
#include "platform/core/reserved_memory.h"

namespace paint {

namespace {

// The record's slot takes the live tile's buffer and the live tile is left
// without one (keeping its type and colour). An occupied slot raises "error"
// before anything moves.
void move_into_slot(tile_record* live, tile_record* slot)
{
    if (slot->data)
        throw Exception("error", "pic.paper_slot_taken");
    slot->type = live->type;
    std::memcpy(slot->color, live->color, sizeof slot->color);
    std::swap(*live, *slot);
}

// Whether every byte of the selection's 64 x 64 block at (column, row), the
// margin past the canvas included, is 0.
bool selection_block_clear(const c_bitmap_shift<unsigned char>& selection, int column, int row)
{
    __m128i any = _mm_setzero_si128();
    for (int y = 0; y < 64; ++y) {
        const auto* line = reinterpret_cast<const __m128i*>(selection.row(64 * row + y) + 64 * column);
        any = _mm_or_si128(any, _mm_or_si128(_mm_or_si128(_mm_loadu_si128(line), _mm_loadu_si128(line + 1)),
                                             _mm_or_si128(_mm_loadu_si128(line + 2), _mm_loadu_si128(line + 3))));
    }
    return _mm_movemask_epi8(_mm_cmpeq_epi8(any, _mm_setzero_si128())) == 0xFFFF;
}

}  // namespace

void Pic::paper_tile(int column, int row)
{
    paper_object->load_due_rows(column, row);
    write_table_cells(column, row);
    if (layer_mask_mode_seen) {
        mask_paper_tile(column, row);
        return;
    }
    if (!current)
        return;
    const t_tile<64, 4>* source = nullptr;
    unsigned char load = 0;
    take_for_later_load(column, row, source, load);
    paper_object->store_whole_next(column, row);
    if (load)
        load_paper_cells(column, row, source);
}

void Pic::load_paper_cells(int column, int row, const t_tile<64, 4>* source)
{
    load_paper_tile(source, 64 * column, 64 * row, paper_object->bitmap.get());
    paper_object->set_rows_due(column, row, 0);
    if (column == 0)
        paper_object->clear_left_border(64 * row, 64);
    if (row == 0)
        paper_object->clear_top_border(64 * column, 64);
}

void Pic::paper_tile_rows(int column, int row, int first, int count, int from, int width)
{
    // Only the plain route leaves rows due: the mask, a stroke painted apart
    // and merged at the commit, and kept transparency read whole tiles.
    if (layer_mask_mode_seen || !current || stroke_opacity_paper || current->protect) {
        paper_tile(column, row);
        return;
    }
    const t_tile<64, 4>* source = nullptr;
    unsigned char load = 0;
    take_for_later_load(column, row, source, load, true);
    paper_object->note_changed_cells(column, row, first, count, from, width);
    if (!load) {
        paper_object->load_due_cells(column, row, first, count, from, width);
        return;
    }
    if (t_tile_r<64, 4>(source).pixels) {
        load_paper_cells(column, row, source);
        return;
    }
    // A tile without pixels: each of its cells loads alike, so a small dab
    // need not load (and fault in) the whole 64 x 64 cells, nor whole rows
    // of them.
    paper_object->set_rows_due(column, row, ~std::uint64_t(0));
    paper_object->load_due_cells(column, row, first, count, from, width);
    if (column == 0)
        paper_object->clear_left_border(64 * row, 64);
    if (row == 0)
        paper_object->clear_top_border(64 * column, 64);
}

void Pic::paper_tiles(const int* columns, const int* rows, int count, const paper_row_paint& paint,
                      const paper_row_repeats& repeats)
{
    paper_object->load_all_due_rows();
    be_bitmap* cells = paper_object->bitmap.get();
    if (layer_mask_mode_seen || !current) {
        for (int i = 0; i < count; ++i) {
            paper_tile(columns[i], rows[i]);
            for (int y = 64 * rows[i]; y < 64 * rows[i] + 64; ++y)
                paint(i, y, cells->row(y) + 64 * columns[i]);
        }
        return;
    }
    // What paper_tile does, with the loading of the cells kept back: a tile
    // that needs it reads its pixels from wherever its buffer went (the open
    // edit's record, or the layer). A clean tile of plain pixels goes past
    // the paper: its cells would only be loaded, painted and stored again
    // at the commit, some 190 KB of memory traffic against 32 KB. So does a
    // tile the paper holds as a cell table (a fill over the last fill): its
    // cells come from the table as each row is loaded, on the workers,
    // instead of being written into the paper here first (on 8000 x 8000
    // 750 MB of cells, most of it memory new to the process). Where such a
    // tile goes through the paper, the workers write its cells from the
    // table in the same way.
    const bool past = paint_past_paper && !stroke_opacity_paper && !current->protect;
    std::vector<const t_tile<64, 4>*> sources(std::size_t(count), nullptr);
    std::vector<unsigned char> load(std::size_t(count), 0), route(std::size_t(count), 0);
    std::vector<unsigned char> tabled(std::size_t(count), 0);
    // The tables made for tiles that go past the paper as tables, and those
    // the tabled tiles held when taken, kept only for such tiles: an array
    // of a table for every tile took more than a megabyte of new memory at
    // every fill over a large picture.
    std::vector<std::unique_ptr<paper_rows::cell_table>> tables(static_cast<std::size_t>(count)),
        former(static_cast<std::size_t>(count));
    enum : unsigned char { through_paper, past_paper, past_kept, past_table };
    int taken = 0;
    auto finish = [&](int n) {
        std::exception_ptr failure;
        try {
            run_paper_tasks(n, [&](int i) {
                const std::size_t k = std::size_t(i);
                const paper_rows::cell_table* held = tabled[k] ? former[k].get() : nullptr;
                if (route[k] == through_paper) {
                    load_and_paint_rows(i, columns[i], rows[i], sources[k], load[k] != 0, held, paint);
                    return;
                }
                // Made before any row is written, so that a failure leaves
                // the tile untouched.
                auto made = std::make_unique<paper_rows::cell_table>();
                switch (paint_rows_past_paper(i, columns[i], rows[i], sources[k], held, paint, repeats, *made)) {
                case past_paper_result::plain: break;
                case past_paper_result::table:
                    tables[k] = std::move(made);
                    route[k] = past_table;
                    break;
                case past_paper_result::kept: route[k] = past_kept; break;
                }
            });
        } catch (...) {
            failure = std::current_exception();
        }
        // The tiles past the paper are in the layer now: they count as
        // changed as the commit counts its tiles, and the paper holds the
        // kept ones as written back.
        for (int i = 0; i < n; ++i) {
            if (route[std::size_t(i)] == through_paper)
                continue;
            if (route[std::size_t(i)] == past_kept) {
                paper_object->mark_taken(columns[i], rows[i], edit_counter);
                paper_object->state_at(columns[i], rows[i])->state = paper_state_stored;
            } else if (route[std::size_t(i)] == past_table) {
                // The cells are written when something takes the tile.
                c_paper_tile_info* info = paper_object->state_at(columns[i], rows[i]);
                info->edit_counter = edit_counter;
                info->state = paper_state_table;
                *paper_object->cell_table_at(columns[i], rows[i]) = std::move(*tables[std::size_t(i)]);
            }
            tile_info(columns[i], rows[i])->change_bits = 3;
            tile_info(columns[i], rows[i])->part_pending = 0;
            current->set_tile_render_flag(columns[i], rows[i], 1);
        }
        if (failure)
            std::rethrow_exception(failure);
    };
    provide_record_slots(columns, rows, count);
    try {
        for (; taken < count; ++taken) {
            if (taken % 256 == 0)
                answer_windows();
            const std::size_t k = std::size_t(taken);
            const int c = columns[taken], r = rows[taken];
            paper_object->store_whole_next(c, r);
            // In stroke-opacity paper mode take_for_later_load writes a
            // table's cells itself (the mode's edits begin with every state
            // reset, so none is met there).
            if (!stroke_opacity_paper && holds_cell_table(c, r)) {
                former[k] = std::make_unique<paper_rows::cell_table>();
                tabled[k] = take_cell_table(c, r, *former[k]) ? 1 : 0;
            }
            if (past && take_past_paper(c, r, sources[k])) {
                route[k] = past_paper;
                continue;
            }
            if (tabled[k]) {
                // As write_table_cells leaves it, the cells still to come.
                paper_object->state_at(c, r)->state = paper_state_stored;
                paper_object->mark_in_use(c, r);
            }
            take_for_later_load(c, r, sources[k], load[k]);
        }
    } catch (...) {
        // A take that failed changed nothing: a table it was handed goes
        // back. The tiles taken so far are dirty and must hold their
        // pixels, as one by one they would.
        if (taken < count && tabled[std::size_t(taken)]) {
            paper_object->state_at(columns[taken], rows[taken])->state = paper_state_table;
            *paper_object->cell_table_at(columns[taken], rows[taken]) = std::move(*former[std::size_t(taken)]);
        }
        finish(taken);
        throw;
    }
    if (busy_window_open()) {
        std::vector<int> paper_rows_wanted;
        for (int i = 0; i < count; ++i)
            if (route[std::size_t(i)] == through_paper)
                paper_rows_wanted.push_back(rows[i]);
        provide_cell_rows(paper_rows_wanted.data(), int(paper_rows_wanted.size()));
        provide_new_tile_memory();
    }
    finish(count);
}

void Pic::provide_cell_rows(const int* rows, int count)
{
    // The cells of a big picture's first fill take their memory from the
    // system as the workers first write them, a part of the work ending only
    // with its slowest tile: the system provides the memory of the tile rows
    // first, 2 MiB at a time on the workers with answers between (pages held
    // already cost a look). Neighbouring tile rows make one run.
    be_bitmap* cells = paper_object->bitmap.get();
    std::vector<bool> wanted(std::size_t(tile_rows), false);
    for (int i = 0; i < count; ++i)
        wanted[std::size_t(rows[i])] = true;
    std::vector<tile_memory_run> runs;
    for (int r = 0; r < tile_rows;) {
        if (!wanted[std::size_t(r)]) {
            ++r;
            continue;
        }
        const int first = r;
        while (r < tile_rows && wanted[std::size_t(r)])
            ++r;
        const int last = std::min(height, 64 * r) - 1;
        auto* from = reinterpret_cast<unsigned char*>(cells->row(64 * first) - 1);
        auto* to = reinterpret_cast<unsigned char*>(cells->row(last) + width + 1);
        if (from < to)
            runs.push_back({from, std::size_t(to - from)});
    }
    provide_memory_on_workers(runs);
}

void Pic::load_and_paint_rows(int i, int column, int row, const t_tile<64, 4>* source, bool load,
                              const paper_rows::cell_table* held, const paper_row_paint& paint)
{
    be_bitmap* cells = paper_object->bitmap.get();
    const int x = 64 * column, top = 64 * row;
    if (!load && !held) {
        for (int y = top; y < top + 64; ++y)
            paint(i, y, cells->row(y) + x);
        return;
    }
    // A tile's cells outgrow the first-level cache, so loading the whole
    // tile before painting it would read every cell from memory twice.
    t_tile_r<64, 4> pixels(source);
    if (column == 0)
        paper_object->clear_left_border(top, 64);
    if (row == 0)
        paper_object->clear_top_border(x, 64);
    const int width = std::min(64, cells->width - x);
    for (int j = 0; j < 64; ++j) {
        const int y = top + j;
        if (width > 0 && y < cells->height) {
            paper_cell* line = cells->row(y) + x;
            if (!pixels.pixels)
                paper_rows::load_empty(line, width);
            else if (held)
                paper_rows::cells_from(pixels.pixels + 4 * 64 * j, line, width, *held, 64 * j);
            else
                paper_rows::load(pixels.pixels + 4 * 64 * j, line, width);
        }
        paint(i, y, cells->row(y) + x);
    }
}

bool Pic::take_past_paper(int column, int row, const t_tile<64, 4>*& source)
{
    // A tile the paper holds already is painted there: its cells may carry
    // more than the layer's 8 bits.
    c_paper_tile_info* info = paper_object->state_at(column, row);
    auto* tile = current->base_tile(column, row);
    if (!info || !tile || info->state != paper_state_clean || tile->type != tile_type_full)
        return false;
    auto plain = [](const tile_record* t) { return t->kind == tile_kind_raw || t->kind == tile_kind_raw_fixed; };
    if (tile->data && !plain(tile))
        return false;
    const t_tile<64, 4>* holder = tile->data ? tile : nullptr;
    if (paint_record && !paint_record->saved_flags->get(column, row)) {
        auto* slot = paint_record->saved->tile_at(column, row);
        move_into_slot(tile, slot);
        paint_record->saved_flags->set(column, row, 1);
        if (holder)
            holder = slot;
    }
    if (!tile->data) {
        tile_mgr->alloc(tile);
        if (!plain(tile))
            tile->kind = tile_kind_raw;
    }
    source = holder;
    return true;
}

Pic::past_paper_result Pic::paint_rows_past_paper(int i, int column, int row, const t_tile<64, 4>* source,
                                                  const paper_rows::cell_table* held, const paper_row_paint& paint,
                                                  const paper_row_repeats& repeats,
                                                  paper_rows::cell_table& table)
{
    // The live tile's buffer holds plain pixels; source, when it is the
    // live tile itself, is read a row ahead of the writing.
    t_tile_r<64, 4> pixels(source);
    // The tile is built here and streamed into the layer's buffer at the
    // end: mostly memory new to the process that nothing reads before the
    // commit, whose lines are then written without first being read from
    // memory, while the rows taken from rows above and compared with them
    // are read from the first-level cache. Whatever rows were built go out
    // even when painting a row fails, as they would have been written.
    unsigned char* const layer_pixels = current->base_tile(column, row)->data;
    alignas(64) unsigned char built[tile_sizes<64, 4>::full];
    unsigned char* const out = built;
    // While every row is plain, a row taken from a row above is not copied
    // in built: it streams from the row that holds it (a shape's tile inside
    // the shape is one row painted and 63 taken).
    struct streamed_rows {
        streamed_rows(unsigned char* layer, const unsigned char* tile) : to(layer), built(tile) {}
        ~streamed_rows()
        {
            if (taken)
                stream_rows(to, from, 4 * 64, std::size_t(rows));
            else
                stream_bytes(to, built, std::size_t(rows) * 4 * 64);
        }
        unsigned char* to;
        const unsigned char* built;
        const unsigned char* from[64];
        int rows = 0;
        // Whether a row is not in built.
        bool taken = false;
    } written(layer_pixels, built);
    be_bitmap* paper = paper_object->bitmap.get();
    const int x = 64 * column, top = 64 * row;
    // Three rows of scratch cells, the last two painted kept for the next
    // row to compare with; spare cells past each row's end for kernels that
    // read ahead.
    constexpr int stride = 64 + 16;
    paper_cell scratch[3 * stride] = {};
    auto load_row = [&](int j, paper_cell* cells) {
        if (!pixels.pixels)
            paper_rows::load_empty(cells, 64);
        else if (held)
            paper_rows::cells_from(pixels.pixels + 4 * 64 * j, cells, 64, *held, 64 * j);
        else
            paper_rows::load(pixels.pixels + 4 * 64 * j, cells, 64);
    };
    // Whether every row so far loads again from its pixels as it is, and
    // whether table holds every cell so far once a row does not (a fill
    // over a few opaque colours leaves cells with more than their pixels,
    // one for each colour, and others where it covers less, as along the
    // picture's edge).
    bool plain = true, follows = true;
    table = {};
    std::size_t odd_in_row[3] = {};
    int kept_from = 64;
    // The row each scratch row holds the cells of (rows taken from a row
    // above while every row is plain hold none).
    int scratch_row[3] = {-1, -1, -1};
    // Rows where the held table has cells of their own place: such a row
    // loads otherwise than the row above, even from the same pixels.
    std::uint64_t odd_rows = 0;
    if (held)
        for (const auto& [place, cell] : held->odd)
            odd_rows |= std::uint64_t(1) << (place / 64);
    for (int j = 0; j < 64; written.rows = ++j) {
        const int y = top + j;
        if (kept_from < 64) {
            paper_cell* line = paper->row(y) + x;
            load_row(j, line);
            paint(i, y, line);
            paper_rows::store(line, out + 4 * 64 * j, 64);
            written.from[j] = out + 4 * 64 * j;
            continue;
        }
        // The cells the row above, or the one above that (a grating's rows
        // repeat so), loaded, painted as they were: that row's result. Neither
        // row may have cells of its own place in the held table. While every
        // row is plain, the result went into its pixels whole; once the
        // table is made, it is that row's pixels and cells, which followed
        // the table with no odd cell, and so do this row's.
        int above = 0;
        for (int a = 1; a <= 2 && !above && repeats && j >= a; ++a) {
            if ((odd_rows >> (j - a) & ((1u << a) | 1u)) == 0 &&
                (plain || (scratch_row[(j - a) % 3] == j - a && odd_in_row[(j - a) % 3] == 0)) &&
                repeats_row_above(pixels.pixels, layer_pixels, j, a) && repeats(i, y, a))
                above = a;
        }
        if (above && plain) {
            written.from[j] = written.from[j - above];
            written.taken = true;
            continue;
        }
        paper_cell* cells = scratch + stride * (j % 3);
        if (above) {
            std::memcpy(out + 4 * 64 * j, out + 4 * 64 * (j - above), 4 * 64);
            written.from[j] = out + 4 * 64 * j;
            std::memcpy(cells, scratch + stride * ((j - above) % 3), 64 * sizeof(paper_cell));
            scratch_row[j % 3] = j;
            odd_in_row[j % 3] = 0;
            continue;
        }
        load_row(j, cells);
        scratch_row[j % 3] = j;
        paint(i, y, cells);
        unsigned char* stored = out + 4 * 64 * j;
        written.from[j] = stored;
        paper_rows::store(cells, stored, 64);
        if (plain && paper_rows::round_trips(cells, stored, 64))
            continue;
        // The table is made only once a row does not round-trip, from the
        // rows above loaded again from their pixels, which are built now.
        const bool above_plain = plain;
        if (written.taken)
            for (int k = 0; k < j; ++k)
                if (written.from[k] != out + 4 * 64 * k) {
                    std::memcpy(out + 4 * 64 * k, written.from[k], 4 * 64);
                    written.from[k] = out + 4 * 64 * k;
                }
        written.taken = false;
        plain = false;
        if (above_plain && follows) {
            paper_cell again[64] = {};
            for (int k = 0; k < j && follows; ++k) {
                const std::size_t odd_before = table.odd.size();
                paper_rows::load(out + 4 * 64 * k, again, 64);
                follows = paper_rows::cells_follow(again, out + 4 * 64 * k, 64, table, 64 * k);
                odd_in_row[k % 3] = table.odd.size() - odd_before;
            }
        }
        // A row that repeats the one two above, pixels and cells, follows
        // the table as that one did when that one had no odd cells (a
        // grating's rows repeat so).
        const std::size_t odd_before = table.odd.size();
        follows = follows && ((j >= 2 && scratch_row[(j + 1) % 3] == j - 2 && odd_in_row[(j + 1) % 3] == 0 &&
                               std::memcmp(stored, stored - 2 * 4 * 64, 4 * 64) == 0 &&
                               std::memcmp(cells, scratch + stride * ((j + 1) % 3), 64 * sizeof(paper_cell)) == 0) ||
                              paper_rows::cells_follow(cells, stored, 64, table, 64 * j));
        odd_in_row[j % 3] = table.odd.size() - odd_before;
        if (follows)
            continue;
        // The cells carry more than their pixels: from here on the paper
        // keeps the tile as loading and painting it there would have left
        // it, the rows above written as they were (loaded from their pixels,
        // which hold all their cells did, or else from the table), this
        // one's first ten bytes of each cell copied (the reference and spare
        // bytes stay the paper's).
        kept_from = j;
        if (column == 0)
            paper_object->clear_left_border(top, 64);
        if (row == 0)
            paper_object->clear_top_border(x, 64);
        for (int k = 0; k < j; ++k) {
            if (above_plain)
                paper_rows::load(out + 4 * 64 * k, paper->row(top + k) + x, 64);
            else
                paper_rows::cells_from(out + 4 * 64 * k, paper->row(top + k) + x, 64, table, 64 * k);
        }
        paper_cell* line = paper->row(y) + x;
        for (int k = 0; k < 64; ++k)
            std::memcpy(&line[k], &cells[k], offsetof(paper_cell, reference));
    }
    if (kept_from < 64)
        return past_paper_result::kept;
    return plain ? past_paper_result::plain : past_paper_result::table;
}

bool Pic::repeats_row_above(const unsigned char* pixels, const unsigned char* out, int j, int above)
{
    // A tile written in place has lost the rows above's pixels by now.
    if (!pixels)
        return true;
    return pixels != out && std::memcmp(pixels + 4 * 64 * j, pixels + 4 * 64 * (j - above), 4 * 64) == 0;
}

void Pic::write_table_cells(int column, int row)
{
    c_paper_tile_info* info = paper_object->state_at(column, row);
    if (!info || info->state != paper_state_table)
        return;
    be_bitmap* paper = paper_object->bitmap.get();
    const int x = 64 * column, top = 64 * row;
    const paper_rows::cell_table& table = *paper_object->cell_table_at(column, row);
    t_tile_r<64, 4> pixels(current ? current->base_tile(column, row) : nullptr);
    paper_object->mark_in_use(column, row);
    for (int j = 0; j < 64 && top + j < paper->height; ++j) {
        if (pixels.pixels)
            paper_rows::cells_from(pixels.pixels + 4 * 64 * j, paper->row(top + j) + x, 64, table, 64 * j);
        else
            paper_rows::load_empty(paper->row(top + j) + x, 64);
    }
    if (column == 0)
        paper_object->clear_left_border(top, 64);
    if (row == 0)
        paper_object->clear_top_border(x, 64);
    info->state = paper_state_stored;
    paper_object->store_whole_next(column, row);
}

void Pic::provide_record_slots(const int* columns, const int* rows, int count)
{
    // The open edit's record takes a slot for each tile taken: its grid is
    // memory new to the process at every edit, and written slot by slot,
    // each 4 KiB page of it was a fault of its own (a hundred on 8000 x
    // 8000). Asked for at once, the system provides the pages in one call,
    // on a virtual machine in a twentieth of the time. A few tiles' slots
    // are left to their faults.
    constexpr int fewest_tiles = 64;
    if (!paint_record || count < fewest_tiles)
        return;
    const auto at = [&](int k) { return rows[k] * tile_columns + columns[k]; };
    int first = 0, last = 0;
    for (int i = 1; i < count; ++i) {
        if (at(i) < at(first))
            first = i;
        if (at(i) > at(last))
            last = i;
    }
    t_tile<64, 4>* from = paint_record->saved->tile_at(columns[first], rows[first]);
    t_tile<64, 4>* to = paint_record->saved->tile_at(columns[last], rows[last]);
    if (from && to && from <= to)
        platform::populate_pages(from, std::size_t(to + 1 - from) * sizeof(*from));
}

bool Pic::holds_cell_table(int column, int row)
{
    const c_paper_tile_info* info = paper_object->state_at(column, row);
    return info && info->state == paper_state_table;
}

bool Pic::take_cell_table(int column, int row, paper_rows::cell_table& table)
{
    c_paper_tile_info* info = paper_object->state_at(column, row);
    if (!info || info->state != paper_state_table)
        return false;
    table = std::move(*paper_object->cell_table_at(column, row));
    *paper_object->cell_table_at(column, row) = {};
    info->state = paper_state_clean;
    return true;
}

void Pic::take_for_later_load(int column, int row, const t_tile<64, 4>*& source, unsigned char& load,
                              bool rows_only)
{
    write_table_cells(column, row);
    c_paper_tile_info* info = paper_object->state_at(column, row);
    if (!info)
        return;
    const int state = info->state;
    auto* tile = current->base_tile(column, row);
    const t_tile<64, 4>* holder = tile;
    if (state == paper_state_clean) {
        paper_object->mark_in_use(column, row);
        load = 1;
    }
    paper_object->mark_taken(column, row, edit_counter);
    if (state != paper_state_dirty) {
        if (paint_record && !paint_record->saved_flags->get(column, row)) {
            auto* slot = paint_record->saved->tile_at(column, row);
            move_into_slot(tile, slot);
            paint_record->saved_flags->set(column, row, 1);
            holder = slot;
        }
        // Only a tile the commit stored, whose cells agree with the layer
        // since, may have its changed cells alone stored.
        if (!rows_only || state != paper_state_stored || holder != tile)
            paper_object->store_whole_next(column, row);
        info->state = paper_state_dirty;
    }
    // In stroke-opacity paper mode the stroke is painted on an empty
    // paper and laid over the layer at the commit.
    source = stroke_opacity_paper ? nullptr : holder;
}

void Pic::mask_paper_tile(int column, int row)
{
    paper_object->load_due_rows(column, row);
    write_table_cells(column, row);
    c_paper_tile_info* info = paper_object->state_at(column, row);
    if (!info || !current)
        return;
    const int state = info->state;
    if (!current->mask)
        current->mask = std::make_unique<LayerMask>(current);
    auto* tile = current->mask->tiles->tile_at(column, row);
    if (state == paper_state_clean) {
        paper_object->load_mask_tile(tile, column, row, 255);
        if (column == 0)
            paper_object->clear_left_border(64 * row, 64);
        if (row == 0)
            paper_object->clear_top_border(64 * column, 64);
    }
    paper_object->store_whole_next(column, row);
    if (state == paper_state_dirty)
        return;
    if (paint_record) {
        paint_record->ensure_mask_store();
        if (!paint_record->saved_mask_flags->get(column, row)) {
            move_into_slot(tile, paint_record->saved_mask->tile_at(column, row));
            paint_record->saved_mask_flags->set(column, row, 1);
        }
    }
    info->state = paper_state_dirty;
}

void Pic::preload_paper_tile(int column, int row)
{
    paper_object->load_due_rows(column, row);
    write_table_cells(column, row);
    c_paper_tile_info* info = paper_object->state_at(column, row);
    if (!info || (info->state & 0xFF) != paper_state_clean || !current)
        return;
    paper_object->load_tile(current->base_tile(column, row), column, row);
}

void Pic::backup_selection_tile(int column, int row)
{
    c_pic_tile_info* info = tile_info(column, row);
    if (!info)
        return;
    auto* record = open_edit && open_edit->kind == undo_kind_select ? static_cast<UndoSelectData*>(open_edit) : nullptr;
    if (record && !record->saved_flags->get(column, row)) {
        // A block of nothing but 0 (all of it where there was no selection)
        // is saved as a slot without a buffer, which the undo clears: the
        // first wand click on a large picture backed up tens of megabytes
        // of zeros, every page of them new memory.
        if (!selection_block_clear(*selection, column, row)) {
            auto* slot = record->saved->tile_at(column, row);
            record->saved->mgr->alloc(slot);
            for (int y = 0; y < 64; ++y)
                std::memcpy(slot->data + 64 * y, selection->row(64 * row + y) + 64 * column, 64);
        }
        record->saved_flags->set(column, row, 1);
    }
    ++info->change_count;
}

// The tiles a rectangle covers, after clipping it to the canvas: an empty or
// wholly outside rectangle still covers the tile at its clipped corner.
void Pic::paper_tile_range(int x, int y, int w, int h, int& c0, int& r0, int& c1, int& r1) const
{
    const int x0 = std::max(0, std::min(x, width));
    const int y0 = std::max(0, std::min(y, height));
    const int x1 = std::max(0, std::min(x + w, width));
    const int y1 = std::max(0, std::min(y + h, height));
    c0 = x0 / 64;
    r0 = y0 / 64;
    // Divisions truncate toward zero: an empty rectangle at the origin still
    // covers tile (0, 0).
    c1 = std::min(tile_columns - 1, (x1 - 1) / 64);
    r1 = std::min(tile_rows - 1, (y1 - 1) / 64);
}

void Pic::load_reference_tile(int column, int row)
{
    Layer* reference = secondary_layer();
    c_pic_tile_info* info = tile_info(column, row);
    if (!reference || !info)
        return;
    const LayerTileInfo* state = reference->tile_states->at(column, row);
    const int count = state ? state->change_count : 0;
    if (info->reference_layer == reference && info->reference_change_count == count)
        return;
    paper_object->load_reference_alpha(reference->base_tile(column, row), column, row);
    info->reference_layer = reference;
    info->reference_change_count = count;
}

int Pic::reference_value(int x, int y)
{
    if (!secondary_layer() || x < 0 || y < 0 || x >= width || y >= height)
        return 0;
    load_reference_tile(x / 64, y / 64);
    return paper_object->bitmap->at(x, y).reference_alpha;
}

void Pic::prepare_paper_rect(int x, int y, int w, int h)
{
    int c0, r0, c1, r1;
    paper_tile_range(x, y, w, h, c0, r0, c1, r1);
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) {
            load_reference_tile(c, r);
            preload_paper_tile(c, r);
            // A tile taken for painting stays dirty, so the commit still
            // writes it back: its layer tile may already lie in the open
            // edit's record.
            c_paper_tile_info* info = paper_object->state_at(c, r);
            if (info->state != paper_state_dirty)
                info->state = paper_state_stored;
            paper_object->mark_in_use(c, r);
        }
}

void Pic::prepare_paper_rect_undo(int x, int y, int w, int h)
{
    int c0, r0, c1, r1;
    paper_tile_range(x, y, w, h, c0, r0, c1, r1);
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) {
            load_reference_tile(c, r);
            switch (edit_tool_id) {
            case 2: case 3: case 8: case 33: {  // tools that paint layer pixels
                // A rectangle to the picture's last row or column takes the
                // tile's rows below it or columns right of it too, as a
                // whole tile would: nothing that covers the picture leaves
                // cells due.
                const int first = std::max(y - 64 * r, 0);
                const int last = y + h >= height ? 64 : std::min(y + h - 64 * r, 64);
                const int from = std::max(x - 64 * c, 0);
                const int to = x + w >= width ? 64 : std::min(x + w - 64 * c, 64);
                paper_tile_rows(c, r, first, last - first, from, to - from);
                break;
            }
            case 5: case 6: case 7: case 34:  // selection tools
                paper_object->load_due_rows(c, r);
                backup_selection_tile(c, r);
                // The tool draws into these cells without loading them.
                paper_object->mark_in_use(c, r);
                break;
            default:
                break;
            }
        }
}

}  // namespace paint
