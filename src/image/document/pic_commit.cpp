// Writing the painted paper back into the current layer (or its mask) and
// rebuilding the changed tiles of the 24-bit composite image.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "foundation/busy_window.h"
#include "foundation/debug_print.h"
#include "foundation/dib.h"
#include "foundation/services.h"
#include "foundation/tasks/task_mgr.h"
#include "image/display/dib_cache.h"
#include "image/display/display_kernels.h"
#include "image/layer/layer.h"
#include "image/layer/layer_node.h"
#include "image/paper/paper.h"
#include "image/paper/paper_tasks.h"
#include "image/paper/stroke_merge.h"
#include "image/document/pic.h"
#include "image/blend/composite_kernels.h"
#include "image/tiles/tile_access.h"
#include "image/tiles/tile_grid.h"
#include "image/tiles/tile_memory.h"
#include "image/tiles/tile_ops.h"
#include "image/tiles/tile_prop.h"
#include "image/transfer/dib_transfer.h"
#include "image/undo/undo_records.h"
#include "platform/core/clock.h"

namespace paint {

namespace {

// A scratch tile with a four-channel buffer from the manager, given back to
// the pool when it goes.
class work_tile {
public:
    explicit work_tile(TileMgr* mgr) : mgr_(mgr) { mgr_->alloc(&tile); }
    ~work_tile() { mgr_->release(&tile); }
    work_tile(const work_tile&) = delete;
    work_tile& operator=(const work_tile&) = delete;

    standalone_tile tile;

private:
    TileMgr* mgr_;
};

// Gives a record without a buffer one from mgr, every byte 0.
template <class Mgr, class Tile>
void ensure_cleared_buffer(Mgr* mgr, Tile* tile)
{
    if (tile->data)
        return;
    mgr->alloc(tile);
    std::memset(tile->data, 0, std::size_t(tile->data_size));
}

}  // namespace

// ---- the commit ----

t_tile<64, 4>* Pic::former_tile(int column, int row, t_tile<64, 4>* live)
{
    if (!paint_record || !paint_record->saved_flags->get(column, row))
        return live;
    auto* former = paint_record->saved->tile_at(column, row);
    former->type = live->type;
    std::memcpy(former->color, live->color, sizeof former->color);
    return former;
}

void Pic::commit_paper()
{
    if (layer_mask_mode_seen) {
        commit_paper_to_mask();
        return;
    }
    if (!current)
        return;
    // Plain stores of full-pixel tiles touch nothing but the tile's cells and
    // buffer: they wait and then run together on the workers.
    std::vector<int> plain;
    for (int r = 0; r < tile_rows; ++r, answer_windows())
        for (int c = 0; c < tile_columns; ++c) {
            c_paper_tile_info* state = paper_object->state_at(c, r);
            if (state->state != paper_state_dirty)
                continue;
            auto* tile = current->base_tile(c, r);
            const bool whole = stroke_opacity_paper || !current->protect;
            // The stores' parts gather for the next composite while nothing
            // else waits for it (see c_pic_tile_info); the plain stores
            // below add theirs.
            c_pic_tile_info* info = tile_info(c, r);
            if (info->change_bits == 0) {
                info->part_pending = 1;
                info->part_left = info->part_top = 64;
                info->part_right = info->part_bottom = 0;
            } else if (info->change_bits != 3) {
                info->part_pending = 0;
            }
            // store_tile writes every byte of a plain tile (the paper covers
            // whole tiles), so a new buffer for one needs no clearing.
            if (whole && !tile->data && tile->type == tile_type_full)
                tile_mgr->alloc(tile);
            else
                ensure_cleared_buffer(tile_mgr, tile);
            if (whole && !stroke_opacity_paper && tile->type == tile_type_full
                && (tile->kind == tile_kind_raw || tile->kind == tile_kind_raw_fixed)) {
                plain.push_back(r * tile_columns + c);
            } else if (whole) {
                info->part_pending = 0;
                paper_object->store_tile(tile, c, r);
                paper_object->store_whole_next(c, r);
                if (stroke_opacity_paper)
                    merge_stroke_tile(c, r, tile);
            } else {
                // Preserve transparency: the colour goes where the layer had
                // alpha before the edit, and that alpha stays.
                info->part_pending = 0;
                paper_object->store_tile_keep_alpha(tile, c, r, former_tile(c, r, tile));
                paper_object->store_whole_next(c, r);
            }
            state->state = paper_state_stored;
            tile_info(c, r)->change_bits = 3;
            current->set_tile_render_flag(c, r, 1);
        }
    if (busy_window_open())
        provide_new_tile_memory();
    run_paper_tasks(int(plain.size()), [&](int i) {
        const int c = plain[std::size_t(i)] % tile_columns, r = plain[std::size_t(i)] / tile_columns;
        const c_paper::stored_part part = paper_object->commit_store_tile(current->base_tile(c, r), c, r, edit_counter);
        c_pic_tile_info* info = tile_info(c, r);
        if (info->part_pending && part.right > part.left && part.bottom > part.top) {
            info->part_left = std::uint8_t(std::min<int>(info->part_left, part.left));
            info->part_top = std::uint8_t(std::min<int>(info->part_top, part.top));
            info->part_right = std::uint8_t(std::max<int>(info->part_right, part.right));
            info->part_bottom = std::uint8_t(std::max<int>(info->part_bottom, part.bottom));
        }
    });
}

void Pic::provide_new_tile_memory()
{
    // The buffers handed out new take their memory from the system as the
    // stores first write them: on a big picture's first fill hundreds of
    // megabytes of large pages, each of which may keep its writer waiting
    // on the system long, and a part of the store ends only with its
    // slowest tile. The system provides that memory first, a large page at
    // a time on each of the workers, with answers between.
    const tile_memory_run fresh = take_new_tile_memory();
    if (fresh.bytes)
        provide_memory_on_workers({fresh});
}

void Pic::commit_paper_to_mask()
{
    if (!current)
        return;
    for (int r = 0; r < tile_rows; ++r)
        for (int c = 0; c < tile_columns; ++c) {
            c_paper_tile_info* state = paper_object->state_at(c, r);
            if (state->state != paper_state_dirty)
                continue;
            if (!current->mask)
                current->mask = std::make_unique<LayerMask>(current);
            ScTiles* grid = current->mask->tiles.get();
            auto* tile = grid->tile_at(c, r);
            ensure_cleared_buffer(grid->mgr, tile);
            paper_object->store_mask_tile(tile, c, r);
            paper_object->store_whole_next(c, r);
            state->state = paper_state_stored;
            tile_info(c, r)->change_bits = 3;
            current->set_tile_render_flag(c, r, 1);
        }
}

void Pic::merge_stroke_tile(int column, int row, t_tile<64, 4>* live)
{
    stroke_opacity = std::clamp(services().current_brush_stroke_opacity(), 0, 256);
    if (!paint_record)
        return;
    auto* former = former_tile(column, row, live);
    if (former == live || !live->data)
        return;
    const stroke_merge_mode mode = to_stroke_merge_mode(services().current_brush_merge_mode());
    t_tile_w<64, 4> stroke(live);
    if (!stroke.pixels)
        return;
    if (former->data) {
        t_tile_r<64, 4> below(former);
        merge_stroke_row(stroke.pixels, below.pixels, tile_pixel_count, stroke_opacity, mode);
        if (current->protect)
            for (int i = 0; i < tile_pixel_count; ++i)
                stroke.pixels[4 * i + 3] = below.pixels[4 * i + 3];
        return;
    }
    // The layer was empty here.
    if (current->protect) {
        for (int i = 0; i < tile_pixel_count; ++i)
            stroke.pixels[4 * i + 3] = 0;
        return;
    }
    merge_stroke_row_over_empty(stroke.pixels, tile_pixel_count, stroke_opacity, mode);
}

void Pic::commit_and_recomposite()
{
    recomposite_dirty(2);
    listeners.notify([](PicListener* l) { l->on_picture_updated(); });
}

// ---- recompositing ----

void Pic::composite_tile_into(t_tile<64, 4>* work, int column, int row)
{
    std::memcpy(work->data, background.data, tile_sizes<64, 4>::full);
    if (!show_current_only) {
        tree->compose_root(this, work, column, row);
        return;
    }
    if (!current)
        return;
    auto* source = current->display_tile(column, row);
    t_tile_r<64, 4> pixels(source);
    if (pixels.pixels)
        blend_row_normal(work->data, pixels.pixels, pixels.pixels + 3, 4, tile_pixel_count);
}

namespace {

// Rows of a picture from row `first` on: the first found once, the others
// at the distance between two neighbouring rows (upwards in a picture
// stored bottom to top), instead of a call to find each one.
struct composite_rows {
    composite_rows(const c_dib_base* dib, int first, int rows)
        : start(dib_row(dib, first)), step(rows > 1 ? dib_row(dib, first + 1) - start : 0)
    {
    }
    unsigned char* at(int i) const { return start + step * i; }

    unsigned char* start;
    std::ptrdiff_t step;
};

}  // namespace

void Pic::copy_to_composite(const t_tile<64, 4>* work, int column, int row)
{
    const int x0 = 64 * column;
    const int count = std::min(64, width - x0);
    if (count <= 0)
        return;
    const int rows = std::min(64, height - 64 * row);
    // The path is chosen once for the tile's rows, and the rows are found
    // from the first one and the distance between two.
    const copy_kernel copy = copy_row_rgb_path();
    const composite_rows lines(composite.get(), 64 * row + 1, rows);
    for (int i = 0; i < rows; ++i)
        copy(lines.at(i) + 3 * (x0 + 1), work->data + 4 * 64 * i, count);
}

namespace {

// Asks memory for the composite image's rows of tile (column, row) ahead of
// their writing (nothing outside the canvas): a run of neighbouring tiles is
// finished on one thread, so this is mostly the thread's next tile, and its
// rows lie 15 KB and more apart in a composite that outgrows the cache, too
// far for the processor to see them coming. Asked for so, the copy into
// the composite took two fifths less time in a large shape fill.
void ask_for_composite_rows(const Pic* pic, int column, int row)
{
    const int x0 = 64 * column;
    const int count = std::min(64, pic->width - x0);
    if (count <= 0 || row >= pic->tile_rows)
        return;
    const int rows = std::min(64, pic->height - 64 * row);
    const composite_rows lines(pic->composite.get(), 64 * row + 1, rows);
    for (int i = 0; i < rows; ++i) {
        const unsigned char* line = lines.at(i) + 3 * (x0 + 1);
        for (int k = 0; k < 3 * count; k += 64)
            __builtin_prefetch(line + k, 1);
        __builtin_prefetch(line + 3 * count - 1, 1);
    }
}

// What follows the compositing of a tile into the work tile: the copy into
// the composite image, the tile's record, the 1/2 copy (the 1/4 and 1/8
// copies follow when a view is to read them: update_reduced_copies). Touches
// only what belongs to the tile, so tiles may be finished on several
// threads.
void finish_tile(Pic* pic, const t_tile<64, 4>* work, int column, int row)
{
    pic->copy_to_composite(work, column, row);
    ask_for_composite_rows(pic, column + 1, row);
    c_pic_tile_info* info = pic->tile_info(column, row);
    info->part_known = info->change_bits == 3 && info->part_pending;
    info->part_count = info->change_count;
    info->part_pending = 0;
    info->change_bits = 0;
    ++info->change_count;
    // The 1/2 copy from the work tile's pixels, still in the cache, rather
    // than from the composite's rows just written; at an odd edge of the
    // picture from the composite, whose frame it reads.
    if (pic->reduced[0] && !pic->reduced[0]->update_tile_from_pixels(column, row, work->data))
        pic->reduced[0]->update_tile(column, row);
}

}  // namespace

void Pic::recomposite_tile(int column, int row, int mask)
{
    if (!tree)
        rebuild_tree();
    c_pic_tile_info* info = tile_info(column, row);
    if (!info || !(info->change_bits & mask))
        return;
    work_tile work(tile_mgr);
    composite_tile_into(&work.tile, column, row);
    finish_tile(this, &work.tile, column, row);
}

void Pic::recomposite_dirty(int mask)
{
    commit_paper();
    if (!tree)
        rebuild_tree();
    if (show_current_only) {
        for (int r = 0; r < tile_rows; ++r)
            for (int c = 0; c < tile_columns; ++c)
                recomposite_tile(c, r, mask);
        return;
    }
    composite_in_batches([&](int c, int r) { return (tile_info(c, r)->change_bits & mask) != 0; },
        [this](const t_tile<64, 4>* work, int c, int r) { finish_tile(this, work, c, r); });
}

bool Pic::recomposite_range(int c0, int r0, int c1, int r1, int mask, int budget_ms, int band_tiles)
{
    if (!tree)
        rebuild_tree();
    c0 = std::max(c0, 0), r0 = std::max(r0, 0);
    c1 = std::min(c1, tile_columns), r1 = std::min(r1, tile_rows);
    if (show_current_only) {
        for (int r = r0; r < r1; ++r)
            for (int c = c0; c < c1; ++c)
                recomposite_tile(c, r, mask);
        return true;
    }
    // Bands short enough to stop between them on time. A band whose tiles
    // are all done costs only the look at them.
    const int band = std::max(1, band_tiles / std::max(1, c1 - c0));
    const auto start = std::chrono::steady_clock::now();
    bool composited = false;
    for (int top = r0; top < r1; top += band) {
        const int bottom = std::min(r1, top + band);
        bool wanted = false;
        for (int r = top; r < bottom && !wanted; ++r)
            for (int c = c0; c < c1 && !wanted; ++c)
                wanted = (tile_info(c, r)->change_bits & mask) != 0;
        if (!wanted)
            continue;
        if (composited
            && (budget_ms < 0
                || (budget_ms > 0 && std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(budget_ms))))
            return false;
        composited = true;
        composite_in_batches(
            [&](int c, int r) {
                return c >= c0 && c < c1 && r >= top && r < bottom && (tile_info(c, r)->change_bits & mask);
            },
            [this](const t_tile<64, 4>* work, int c, int r) { finish_tile(this, work, c, r); });
    }
    return true;
}

void Pic::composite_in_batches(const std::function<bool(int, int)>& wanted,
    const std::function<void(const t_tile<64, 4>*, int, int)>& finish)
{
    // The same as compositing tile by tile. Where tiles may be composited
    // apart, every wanted tile goes into one pool run in runs of neighbouring
    // tiles (each run with a work tile of its own), so the wake-up is paid
    // once and threads take runs as they come free; on one thread the tiles
    // go one after the other, the next one's layers asked for ahead.
    // Otherwise the wanted tiles go through the tree in batches, one pool
    // run per batch: each task fills a work tile with the background, blends
    // it and finishes it; eight tiles per processor keep every worker busy.
    // Measured in bench/page_recomposite_bench.
    c_task_mgr* pool = get_task_mgr("blend");
    if (LayerNode::tiles_compose_apart(this)) {
        std::vector<int> all_columns, all_rows;
        for (int r = 0; r < tile_rows; ++r)
            for (int c = 0; c < tile_columns; ++c)
                if (wanted(c, r)) {
                    all_columns.push_back(c);
                    all_rows.push_back(r);
                }
        const int n = int(all_columns.size());
        if (n == 0)
            return;
        if (!pool || n >= pool->worker_count() + 1) {
            // A busy window answers between slices of a big picture.
            in_answering_parts(n, paper_answer_slice, [&](int from, int to) {
                tree->compose_root_tiles_apart(pool, this, all_columns.data() + from, all_rows.data() + from,
                                               to - from, background.data, finish);
            });
            return;
        }
    }
    const int batch = pool ? std::max(32, 8 * (pool->worker_count() + 1)) : 32;
    std::vector<std::unique_ptr<work_tile>> work;
    std::vector<t_tile<64, 4>*> tiles;
    std::vector<int> columns, rows;
    const std::function<void(int)> finish_one = [&](int i) {
        finish(tiles[std::size_t(i)], columns[std::size_t(i)], rows[std::size_t(i)]);
    };
    auto flush = [&] {
        const int n = int(columns.size());
        if (n == 0)
            return;
        tree->compose_root_tiles(this, tiles.data(), columns.data(), rows.data(), n, background.data, &finish_one);
        columns.clear();
        rows.clear();
        answer_windows();
    };
    for (int r = 0; r < tile_rows; ++r)
        for (int c = 0; c < tile_columns; ++c) {
            if (!wanted(c, r))
                continue;
            if (work.size() == columns.size()) {
                work.push_back(std::make_unique<work_tile>(tile_mgr));
                tiles.push_back(&work.back()->tile);
            }
            columns.push_back(c);
            rows.push_back(r);
            if (int(columns.size()) == batch)
                flush();
        }
    flush();
}

void Pic::update_reduced_copies(int divisor, int c0, int r0, int c1, int r1)
{
    c0 = std::max(c0, 0), r0 = std::max(r0, 0);
    c1 = std::min(c1, tile_columns), r1 = std::min(r1, tile_rows);
    // The copies wanted, finest first; the 1/2 copy is up to date already.
    std::vector<c_dib_cache*> copies;
    for (const std::unique_ptr<c_dib_cache>& cache : reduced) {
        if (!cache || cache->divisor > divisor)
            break;
        if (cache->divisor > 2)
            copies.push_back(cache.get());
    }
    if (copies.empty())
        return;
    // A block of a copy is made from the same tile's block of the copy
    // above it (the picture's last column and row reach into the frame
    // beside that block, which no other tile writes), so tiles go to the
    // workers apart, each one's copies in order, in runs of neighbours in a
    // row. A tile whose change count has not moved costs a look.
    constexpr int run = 8;
    std::vector<int> runs;  // first tile of each run, as row * tile_columns + column
    for (int r = r0; r < r1; ++r)
        for (int c = c0; c < c1; ++c) {
            const int count = tile_change_count(c, r);
            bool behind = false;
            for (const c_dib_cache* cache : copies)
                behind = behind || cache->versions->get(c, r) != count;
            if (!behind)
                continue;
            const int at = r * tile_columns + c;
            if (runs.empty() || runs.back() / tile_columns != r || at - runs.back() >= run)
                runs.push_back(at);
        }
    run_paper_tasks(int(runs.size()), [&](int i) {
        const int first = runs[std::size_t(i)], r = first / tile_columns;
        const int last = std::min(first % tile_columns + run, c1);
        for (int c = first % tile_columns; c < last; ++c)
            for (c_dib_cache* cache : copies)
                cache->update_tile(c, r);
    });
}

int Pic::recomposite_all()
{
    // One timed pass that composites every tile and copies it into the
    // composite image; the time is that of the whole pass.
    if (!tree)
        rebuild_tree();
    const std::uint32_t start = timeGetTime();
    if (show_current_only) {
        work_tile work(tile_mgr);
        for (int r = 0; r < tile_rows; ++r)
            for (int c = 0; c < tile_columns; ++c) {
                composite_tile_into(&work.tile, c, r);
                copy_to_composite(&work.tile, c, r);
            }
    } else {
        composite_in_batches([](int, int) { return true; },
            [this](const t_tile<64, 4>* work, int c, int r) { copy_to_composite(work, c, r); });
    }
    const int elapsed = int(timeGetTime() - start);
    debug_print(AnsiString("blend time:") + AnsiString(elapsed));
    return elapsed;
}

void Pic::set_background_color(std::uint32_t color)
{
    unsigned char* p = background.data;
    for (int i = 0; i < tile_pixel_count; ++i, p += 4) {
        p[0] = static_cast<unsigned char>(color >> 16);
        p[1] = static_cast<unsigned char>(color >> 8);
        p[2] = static_cast<unsigned char>(color);
    }
    mark_all_for_rebuild();
}

// ---- marking ----

void Pic::mark_all_for_rebuild()
{
    // Painted tiles are written back first: once their state is 0 the commit
    // would pass them by, and their layer tiles may already lie in the open
    // edit's record.
    commit_paper();
    for (int i = 0; i < tile_records->count; ++i) {
        tile_records->records[i].change_bits = 1;
        ++tile_records->records[i].change_count;
    }
    paper_object->set_all_states(paper_state_clean);
    recomposite_dirty(2);
    if (edit_tool_id == 0)
        paper_object->release_unused_rows_beyond(idle_paper_bytes);
}

void Pic::set_current_layer_only(bool flag)
{
    show_current_only = flag ? 1 : 0;
    mark_all_for_rebuild();
}

void Pic::reset_paper_states(int value) { paper_object->set_all_states(value); }

void Pic::drop_composite_tile(Layer* layer, int column, int row)
{
    c_pic_tile_info* info = tile_info(column, row);
    auto* cached = cached_composite->tile_at(column, row);
    if (!info || !cached)
        return;
    const int level = info->cached_layer ? layer_index(info->cached_layer) : -1;
    if (layer_index(layer) > level)
        return;
    info->cached_layer = nullptr;
    if (cached->data)
        tile_mgr->release(cached);
}

void Pic::drop_all_composite_tiles()
{
    for (int r = 0; r < tile_rows; ++r)
        for (int c = 0; c < tile_columns; ++c) {
            tile_info(c, r)->cached_layer = nullptr;
            auto* cached = cached_composite->tile_at(c, r);
            if (cached->data)
                tile_mgr->release(cached);
        }
}

}  // namespace paint
