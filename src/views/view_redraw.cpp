// The redraw pipeline of the picture view: screen tiles with their flags,
// the one drawing path draw_rect, the tracking of the picture's tile change
// counters, the idle-time update with a time budget, the window paint and
// the animated selection outline.
#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <vector>

#include "foundation/busy_window.h"
#include "foundation/dib.h"
#include "foundation/services.h"
#include "foundation/settings/setting_values.h"
#include "foundation/tasks/task_mgr.h"
#include "foundation/tool_kinds.h"
#include "image/document/pic.h"
#include "platform/core/clock.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/pen_brush.h"
#include "platform/gdi/raster.h"
#include "platform/vcl/canvas.h"
#include "views/pic_view.h"
#include "views/view_tasks.h"

namespace paint {

namespace {

constexpr int tile_side = 64;
// The smoothing pass waits this long after the last zoom or view change, so
// a zoom sequence is not refined at every step.
constexpr std::uint32_t refine_delay_ms = 500;
// A row of the direct pass with this many tiles to render goes to the
// workers: a view change renders whole rows (25 tiles across 1600 pixels),
// where the workers pay for waking; a stroke's few tiles per row stay here.
constexpr int direct_pass_worker_tiles = 8;
// Tiles a worker smooths in one run (a 1600-pixel row of 25 in four runs).
constexpr int smoothing_run_tiles = 7;

int floor_div(int v, int d) { return v / d; }

// A memory context with a bitmap selected, released at the end of the scope.
class memory_dc_scope {
public:
    explicit memory_dc_scope(HBITMAP bitmap)
    {
        dc_ = services().create_memory_dc();
        old_ = dc_ ? SelectObject(dc_, bitmap) : nullptr;
    }
    ~memory_dc_scope()
    {
        if (!dc_)
            return;
        SelectObject(dc_, old_);
        DeleteDC(dc_);
    }
    memory_dc_scope(const memory_dc_scope&) = delete;
    memory_dc_scope& operator=(const memory_dc_scope&) = delete;
    HDC dc() const { return dc_; }

private:
    HDC dc_ = nullptr;
    HGDIOBJ old_ = nullptr;
};

// A run of neighbouring tiles of one row of the smoothing pass on the
// workers, run with the other rows of the pass in one batch. Its row's
// smoothing is decided, as the pass decides it row by row, by the row's
// first run to start: smoothed while the budget lasts. Runs are queued last
// first, so they start top to bottom. A thread renders its run's tiles one
// after the other, so the source rows one tile read are still in its own
// cache for the next; tile by tile, each thread found the source of its
// tile in the other's cache (two processors, 30 degrees smoothed: 36 ms of
// processor time against 27 on one thread).
class c_blt_rot_aa_timed : public c_blt_rot_aa {
public:
    c_blt_rot_aa_timed(int column, int end, int row, PicView* view, std::atomic<unsigned char>* choice,
        std::uint32_t t0, int budget_ms)
        : c_blt_rot_aa(column, row, true, view), end_(end), choice_(choice), t0_(t0), budget_ms_(budget_ms)
    {
    }
    void run() override
    {
        unsigned char decided = choice_->load();
        if (!decided) {
            const unsigned char mine = timeGetTime() - t0_ < std::uint32_t(std::max(0, budget_ms_)) ? 1 : 2;
            choice_->compare_exchange_strong(decided, mine);
            decided = choice_->load();
        }
        smooth = decided == 1;
        for (; column < end_; ++column)
            c_blt_rot_aa::run();
    }

private:
    int end_;  // one past the run's last column
    std::atomic<unsigned char>* choice_;  // 0 undecided, 1 smoothed, 2 not
    std::uint32_t t0_;
    int budget_ms_;
};

}  // namespace

screen_tile* PicView::tile_at(int column, int row)
{
    if (column < 0 || row < 0 || column >= tiles_x || row >= tiles_y)
        return nullptr;
    return &tiles[std::size_t(row) * tiles_x + column];
}

void PicView::mark_all_tiles_dirty()
{
    for (screen_tile& t : tiles) {
        t.dirty = 1;
        t.part = 0;
        t.unrefined = 1;
    }
}

void PicView::mark_render_rect(int x, int y, int w, int h)
{
    int c0 = std::max(0, floor_div(x, tile_side)), c1 = std::min(tiles_x - 1, floor_div(x + w, tile_side));
    int r0 = std::max(0, floor_div(y, tile_side)), r1 = std::min(tiles_y - 1, floor_div(y + h, tile_side));
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) {
            screen_tile* t = tile_at(c, r);
            t->dirty = 1;
            t->part = 0;
            t->unrefined = 1;
        }
}

void PicView::mark_blit_rect(int x, int y, int w, int h)
{
    int c0 = std::max(0, floor_div(x, tile_side)), c1 = std::min(tiles_x - 1, floor_div(x + w, tile_side));
    int r0 = std::max(0, floor_div(y, tile_side)), r1 = std::min(tiles_y - 1, floor_div(y + h, tile_side));
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c)
            tile_at(c, r)->show = 1;
    paint();
}

void PicView::invalidate()
{
    mark_all_tiles_dirty();
    paint();
}

void PicView::redraw_all()
{
    for (screen_tile& t : tiles)
        t.show = 1;
    paint();
}

void PicView::blit_to_window(HDC memory_dc, int x, int y, int w, int h)
{
    if (!canvas || !memory_dc)
        return;
    HDC window_dc = canvas->Handle();
    if (window_dc) {
        BitBlt(window_dc, x, y, w, h, memory_dc, x, y, SRCCOPY);
        ++window_blits;
    }
}

void PicView::draw_rect(int x, int y, int w, int h, int budget_ms)
{
    if (!render_buffer || !blit_buffer || !render_buffer->bits || tiles.empty())
        return;
    const std::uint32_t t0 = timeGetTime();
    memory_dc_scope blit_dc(blit_buffer->bitmap);
    prepare_levels();

    int c0 = std::max(0, floor_div(x, tile_side)), c1 = std::min(floor_div(x + w, tile_side), tiles_x - 1);
    int r0 = std::max(0, floor_div(y, tile_side)), r1 = std::min(floor_div(y + h, tile_side), tiles_y - 1);
    bool smoothing_allowed = refine && !(t0 - last_change_time < refine_delay_ms);

    // Rows of a direct pass queued on the workers, run together after the
    // last row: once a row is past the smoothing budget every later row is
    // too, so no time check waits on them, and one run instead of one per
    // row spares the workers a wake-up and a wait for the slowest each row.
    // The paper view prepares its cells row by row and runs each row first.
    c_task_mgr* deferred = nullptr;
    for (int r = r0; r <= r1; ++r) {
        if (show_paper && pic) {
            for (int c = c0; c <= c1; ++c) {
                double xs[4], ys[4];
                for (int k = 0; k < 4; ++k) {
                    Pos2d p = view_to_pic((c + (k & 1)) * tile_side, (r + (k >> 1)) * tile_side);
                    xs[k] = p.x;
                    ys[k] = p.y;
                }
                int bx0 = int(*std::min_element(xs, xs + 4)), bx1 = int(*std::max_element(xs, xs + 4));
                int by0 = int(*std::min_element(ys, ys + 4)), by1 = int(*std::max_element(ys, ys + 4));
                pic->prepare_paper_rect(bx0, by0, bx1 - bx0, by1 - by0);
            }
        }
        bool smooth_now = (timeGetTime() - t0 < std::uint32_t(std::max(0, budget_ms))) && smoothing_allowed;
        int pending = 0;
        for (int c = c0; c <= c1; ++c) {
            const screen_tile* t = tile_at(c, r);
            pending += t->dirty || (t->unrefined && smooth_now);
        }
        // With use_workers a row's tiles go to the workers, each tile wholly
        // to one of them, so the pixels are those of one thread. The
        // smoothing pass's tiles are dear; a direct pass goes to them only
        // when it has a full view's worth of tiles (a view change), as
        // waking the workers costs more than a few cheap tiles (one dab's
        // tiles: 45 us alone, over 1 ms with them).
        // Exact zooms at angle 0 copy pixels even in the smoothing pass.
        const bool copies = angle == 0.0 && (zoom == 1.0 || zoom == 0.5 || zoom == 0.25 || zoom == 0.125);
        const bool dear = smooth_now || (!copies && pending >= direct_pass_worker_tiles);
        c_task_mgr* pool =
            use_workers && dear && !copies && !fast_draw && pending > 1 ? get_task_mgr("blend") : nullptr;
        if (pool && smooth_now && !show_paper) {
            // The smoothing pass's rows from here on go to the workers in
            // one run: a run per row woke them 16 times for a 1000-pixel
            // view and left all but one waiting on each row's last tile.
            if (deferred)
                deferred->execute();
            deferred = nullptr;
            std::vector<std::atomic<unsigned char>> choices(std::size_t(r1 - r + 1));
            choices[0].store(1);  // this row's turn was taken above
            // A run starts at a tile to render, so the row's choice is
            // taken when its first such tile starts, as tile by tile.
            for (int rr = r1; rr >= r; --rr)
                for (int c = c0; c <= c1; c += smoothing_run_tiles) {
                    const int end = std::min(c + smoothing_run_tiles, c1 + 1);
                    int first = c;
                    while (first < end && !(tile_at(first, rr)->dirty || tile_at(first, rr)->unrefined))
                        ++first;
                    if (first < end)
                        pool->add_task(new c_blt_rot_aa_timed(first, end, rr, this, &choices[rr - r], t0, budget_ms));
                }
            pool->execute();
            break;
        }
        for (int c = c0; c <= c1; ++c) {
            if (pool)
                pool->add_task(new c_blt_rot_aa(c, r, smooth_now, this));
            else
                c_blt_rot_aa(c, r, smooth_now, this).run();
        }
        if (pool && !smooth_now && !show_paper)
            deferred = pool;
        else if (pool)
            pool->execute();
    }
    if (deferred)
        deferred->execute();
    // Neighbouring tiles of a row to show go as one rectangle: a stroke at
    // 400 % shows rows of about 13 tiles each pointer event, and the blit's
    // own work per call (clipping, the drawn area) fell from 2.4 % of its
    // samples to 0.3 %.
    const auto to_show = [&](int c, int r) {
        const screen_tile* t = tile_at(c, r);
        return t->dirty || t->show || t->rendered;
    };
    const auto for_each_run = [&](auto&& run) {
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1;) {
                if (!to_show(c, r)) {
                    ++c;
                    continue;
                }
                int end = c + 1;
                while (end <= c1 && to_show(end, r))
                    ++end;
                run(c, end, r);
                c = end;
            }
    };
    // A run's rectangle covers its tiles' parts (a tile shown as it is or
    // rendered whole counts whole); the rest of the run's tiles already
    // shows what the render buffer holds there.
    struct run_rect {
        int left, top, right, bottom;  // in the view
    };
    const auto rect_of = [&](int c, int end, int r) {
        run_rect box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
        for (int k = c; k < end; ++k) {
            const screen_tile* t = tile_at(k, r);
            const bool part = t->part && t->dirty && !t->show;
            const int x = k * tile_side, y = r * tile_side;
            box.left = std::min(box.left, x + (part ? t->left : 0));
            box.right = std::max(box.right, x + (part ? t->right : tile_side));
            box.top = std::min(box.top, y + (part ? t->top : 0));
            box.bottom = std::max(box.bottom, y + (part ? t->bottom : tile_side));
        }
        return box;
    };
    for_each_run([&](int c, int end, int r) {
        const run_rect box = rect_of(c, end, r);
        if (box.right > box.left && box.bottom > box.top)
            blit_buffer->copy_rect_from(*render_buffer, box.left, box.top, box.right - box.left, box.bottom - box.top);
    });
    draw_overlays(blit_buffer);
    draw_overlay_paths(blit_buffer);
    for_each_run([&](int c, int end, int r) {
        const run_rect box = rect_of(c, end, r);
        const int w = std::min(box.right, width) - box.left, h = std::min(box.bottom, height) - box.top;
        if (w > 0 && h > 0)
            blit_to_window(blit_dc.dc(), box.left, box.top, w, h);
    });
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) {
            screen_tile* t = tile_at(c, r);
            t->dirty = t->show = t->rendered = t->part = 0;
        }
}

// ---- change tracking ----

void PicView::mark_pic_tile_footprint(int column, int row, int left, int top, int right, int bottom)
{
    if (right <= left || bottom <= top)
        return;
    double xs[4], ys[4];
    for (int k = 0; k < 4; ++k) {
        Pos2d p = pic_to_view(column * 64.0 + ((k & 1) ? right : left), row * 64.0 + ((k >> 1) ? bottom : top));
        xs[k] = p.x;
        ys[k] = p.y;
    }
    double x0 = *std::min_element(xs, xs + 4), x1 = *std::max_element(xs, xs + 4) + 1;
    double y0 = *std::min_element(ys, ys + 4), y1 = *std::max_element(ys, ys + 4) + 1;
    // Clamp before converting: a footprint far off screen marks nothing.
    auto column_of = [](double v, int last) {
        double t = std::trunc(v / tile_side);
        return int(std::clamp(t, -1.0, double(last) + 1));
    };
    int c0 = std::max(0, column_of(x0, tiles_x)), c1 = std::min(tiles_x - 1, column_of(x1, tiles_x));
    int r0 = std::max(0, column_of(y0, tiles_y)), r1 = std::min(tiles_y - 1, column_of(y1, tiles_y));
    const bool parts = zoom == 1.0 && angle == 0.0 && !show_paper;
    const auto within = [](double v, int origin) {
        return std::uint8_t(std::clamp(v - origin, 0.0, double(tile_side)));
    };
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) {
            screen_tile* t = tile_at(c, r);
            const std::uint8_t left = within(std::floor(x0), c * tile_side);
            const std::uint8_t right = within(std::ceil(x1), c * tile_side);
            const std::uint8_t top = within(std::floor(y0), r * tile_side);
            const std::uint8_t bottom = within(std::ceil(y1), r * tile_side);
            if (!parts || (t->dirty && !t->part)) {
                t->part = 0;
            } else if (!t->dirty) {
                t->part = 1;
                t->left = left, t->right = right, t->top = top, t->bottom = bottom;
            } else {
                t->left = std::min(t->left, left), t->right = std::max(t->right, right);
                t->top = std::min(t->top, top), t->bottom = std::max(t->bottom, bottom);
            }
            t->dirty = 1;
            t->unrefined = 1;
        }
}

void PicView::check_pic_tile(int column, int row)
{
    if (column < 0 || row < 0 || column >= pic->tile_columns || row >= pic->tile_rows)
        return;
    std::int32_t& seen = pic_tile_counts[std::size_t(row) * pic->tile_columns + column];
    int now = pic->tile_change_count(column, row);
    if (now == seen)
        return;
    // One composite since this view looked, after commits that stored
    // part of the tile: only that part changed. (At 100 % without a turn
    // alone: elsewhere a view pixel may read picture pixels around the
    // one it shows, as the whole tile's footprint allows for.)
    const c_pic_tile_info* info = pic->tile_info(column, row);
    if (info && info->part_known && info->part_count == seen && now == seen + 1 && zoom == 1.0 && angle == 0.0) {
        seen = now;
        mark_pic_tile_footprint(column, row, info->part_left, info->part_top, info->part_right, info->part_bottom);
        return;
    }
    seen = now;
    mark_pic_tile_footprint(column, row);
}

void PicView::visible_pic_tiles(int& c0, int& r0, int& c1, int& r1)
{
    double xs[4], ys[4];
    for (int k = 0; k < 4; ++k) {
        Pos2d p = view_to_pic((k & 1) ? width : 0, (k >> 1) ? height : 0);
        xs[k] = p.x;
        ys[k] = p.y;
    }
    auto clamp_tile = [](double v, int count) {
        return int(std::clamp(std::trunc(v), -64.0, double(count) * 64.0 + 64.0)) / 64;
    };
    c0 = std::max(0, clamp_tile(*std::min_element(xs, xs + 4), pic->tile_columns));
    c1 = std::min(pic->tile_columns, clamp_tile(*std::max_element(xs, xs + 4), pic->tile_columns) + 1);
    r0 = std::max(0, clamp_tile(*std::min_element(ys, ys + 4), pic->tile_rows));
    r1 = std::min(pic->tile_rows, clamp_tile(*std::max_element(ys, ys + 4), pic->tile_rows) + 1);
}

void PicView::update_changed_tiles()
{
    if (!pic || (pic->edit_owner && pic->edit_owner != this))
        return;
    for (int r = 0; r < pic->tile_rows; ++r)
        for (int c = 0; c < pic->tile_columns; ++c)
            check_pic_tile(c, r);
    draw_rect(0, 0, width, height, 0);
}

void PicView::render_visible()
{
    if (!pic)
        return;
    int c0, r0, c1, r1;
    visible_pic_tiles(c0, r0, c1, r1);
    for (int r = r0; r < r1; ++r)
        for (int c = c0; c < c1; ++c)
            check_pic_tile(c, r);
    draw_rect(0, 0, width, height, 0);
}

void PicView::render_step(int flag, int* budget, bool* done)
{
    if (!pic || pic->tile_rows <= 0)
        return;
    const std::uint32_t t0 = timeGetTime();
    int c0, r0, c1, r1;
    visible_pic_tiles(c0, r0, c1, r1);
    int start = std::clamp(next_update_row, 0, pic->tile_rows - 1);
    // The columns of the start row before this were done by the last step,
    // as the rows before it were.
    int first_column = start == next_update_row ? std::max(0, next_update_column) : 0;
    int row = start;
    auto out_of_time = [&] { return std::int64_t(timeGetTime() - t0) > *budget; };
    auto stop_at = [&](int next_row, int next_column) {
        draw_rect(0, 0, width, height, 0);
        next_update_row = next_row;
        next_update_column = next_column;
        *budget = 0;
        *done = false;
    };
    for (;;) {
        if (row >= r0 && row < r1)
            for (int j = std::max(c0, first_column); j < c1; ++j) {
                const int cells[4][2] = {{j, row}, {j + 1, row}, {j + 1, row + 1}, {j, row + 1}};
                for (const auto& cell : cells)
                    if (cell[0] < pic->tile_columns && cell[1] < pic->tile_rows)
                        pic->recomposite_tile(cell[0], cell[1], flag);
                check_pic_tile(j, row);
                // A whole row of a big picture's tiles to composite can
                // outlast the step by far: the step may end between tiles.
                if (j + 1 < c1 && out_of_time()) {
                    stop_at(row, j + 1);
                    return;
                }
            }
        first_column = 0;
        if (out_of_time()) {
            stop_at((row + 1) % pic->tile_rows, 0);
            return;
        }
        row = (row + 1) % pic->tile_rows;
        if (row == start || pic->tile_rows == 1) {
            *budget -= int(timeGetTime() - t0);
            draw_rect(0, 0, width, height, std::max(0, *budget));
            next_update_row = row;
            next_update_column = 0;
            return;
        }
    }
}

bool PicView::is_fully_drawn() const
{
    if (!pic)
        return true;
    for (int r = 0; r < pic->tile_rows; ++r)
        for (int c = 0; c < pic->tile_columns; ++c)
            if (pic->tile_change_count(c, r) != pic_tile_counts[std::size_t(r) * pic->tile_columns + c])
                return false;
    for (const screen_tile& t : tiles)
        if (t.dirty || t.show)
            return false;
    return true;
}

void PicView::paint()
{
    if (!pic || !render_buffer || !render_buffer->bits) {
        if (canvas && width > 0 && height > 0) {
            if (HDC dc = canvas->Handle()) {
                HBRUSH grey = CreateSolidBrush(RGB(187, 187, 187));
                RECT all{0, 0, width, height};
                FillRect(dc, &all, grey);
                DeleteObject(grey);
            }
        }
        return;
    }
    if (pic->edit_owner && pic->edit_owner != this)
        return;
    // While a long operation changes the picture, the window shows what
    // it showed before, not a half-changed picture.
    if (is_fully_drawn() || (busy_window_open() && blit_buffer && blit_buffer->bits)) {
        memory_dc_scope blit_dc(blit_buffer->bitmap);
        blit_to_window(blit_dc.dc(), 0, 0, width, height);
        return;
    }
    draw_rect(0, 0, width, height, 0);
}

// ---- the selection outline ----

bool PicView::shows_selection_outline() const
{
    return pic && pic->selection_exists && !is_selection_edit_tool(tool) && selection_outline_shown;
}

void PicView::render_next_rows(int phase)
{
    if (popup_shown || ants_row >= height)
        return;
    ants_phase = phase;
    int end = std::min(ants_row + 100, height);
    render_rows(0, ants_row, width, end - ants_row);
    ants_row += 100;
}

void PicView::render_rows(int x, int y, int w, int h)
{
    if (!blit_buffer || !blit_buffer->bits)
        return;
    int x0 = std::max(0, x), y0 = std::max(0, y);
    int x1 = std::min(width, x + w), y1 = std::min(height, y + h);
    if (x1 <= x0 || y1 <= y0)
        return;
    if (shows_selection_outline())
        draw_selection_outline(blit_buffer, x0, y0, x1 - x0, y1 - y0, ants_phase);
    memory_dc_scope blit_dc(blit_buffer->bitmap);
    blit_to_window(blit_dc.dc(), x0, y0, x1 - x0, y1 - y0);
}

}  // namespace paint
