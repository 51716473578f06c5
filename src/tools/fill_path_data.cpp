#include "tools/fill_path_data.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <exception>
#include <utility>

#include "brush/brush.h"
#include "brush/engine/brush_engine.h"
#include "brush/engine/paint_scope.h"
#include "brush/params/brush_param_table.h"
#include "brush/stamp/dab_views.h"
#include "image/document/pic.h"
#include "image/fill/fill_work_bitmaps.h"
#include "image/mask/selection_combine.h"
#include "image/path/sub_path.h"
#include "image/tiles/tile_mgr.h"
#include "tools/canvas_ui.h"

namespace paint {

const char* const brush_texture_pattern_name = "ﾌﾞﾗｼﾃｸｽﾁｬ";

namespace {

constexpr int no_row = -10000;

bool finite_point(const Pos2d& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// trunc(v) kept inside the int range.
int clamped_trunc(double v)
{
    if (v <= double(INT_MIN))
        return INT_MIN;
    if (v >= double(INT_MAX))
        return INT_MAX;
    return int(v);
}

int saturating_add(int a, int b)
{
    const long long s = (long long)a + b;
    return int(std::clamp<long long>(s, INT_MIN, INT_MAX));
}

Pos2d mid(const Pos2d& a, const Pos2d& b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

// The brush's texture plane when the pattern asks for it and the brush has one.
texture_plane_view pattern_texture(const AnsiString& pattern)
{
    if (pattern != brush_texture_pattern_name)
        return {};
    BrushEngine* engine = get_brush_engine();
    const c_brush* brush = engine ? engine->get_stroke_brush() : nullptr;
    return brush ? brush_texture_plane(*brush) : texture_plane_view{};
}

// The antialias pass: an edge cell's coverage by which of its neighbours
// above, below, left and right are filled (bits 3 to 0 of the index), as a
// factor of the mean horizontal and of the mean vertical position of the
// outline inside it (0 none, 1 f, 2 1 - f). Cells whose neighbours match no
// rule (all, none, only left and right, only above and below) keep their
// value.
struct edge_rule {
    bool applies;
    int x_factor, y_factor;
};
constexpr edge_rule edge_rules[16] = {
    {false, 0, 0},  // 0000
    {true, 2, 0},   // 0001 right only: 1 - fx
    {true, 1, 0},   // 0010 left only: fx
    {false, 0, 0},  // 0011
    {true, 0, 2},   // 0100 below only: 1 - fy
    {true, 2, 2},   // 0101 below, right
    {true, 1, 2},   // 0110 below, left
    {true, 0, 2},   // 0111 all but above
    {true, 0, 1},   // 1000 above only: fy
    {true, 2, 1},   // 1001 above, right
    {true, 1, 1},   // 1010 above, left
    {true, 0, 1},   // 1011 all but below
    {false, 0, 0},  // 1100
    {true, 2, 0},   // 1101 all but left
    {true, 1, 0},   // 1110 all but right
    {false, 0, 0},  // 1111
};

double edge_factor(int kind, double f) { return kind == 0 ? 1.0 : kind == 1 ? f : 1.0 - f; }

}  // namespace

c_fill_path_data::c_fill_path_data(CCanvasUI* view) : view(view), pic(view ? view->get_picture() : nullptr)
{
    if (pic) {
        width = pic->width;
        height = pic->height;
    }
    bottom_bound = height + 1;
    min_x = width;
    min_y = height;
    lines.resize(std::size_t(height + 2));
}

c_fill_path_data::~c_fill_path_data() = default;

void c_fill_path_data::grow_box(const Pos2d& p)
{
    const int x = clamped_trunc(p.x), y = clamped_trunc(p.y);
    min_x = std::min(min_x, x);
    min_y = std::min(min_y, y);
    max_x = std::max(max_x, saturating_add(x, 1));
    max_y = std::max(max_y, saturating_add(y, 1));
}

void c_fill_path_data::add_sub_path(const SubPath* sub_path)
{
    if (!sub_path)
        return;
    const auto& items = sub_path->items;
    // A point that is not finite never meets the half-pixel stop of the
    // sampling: such an outline adds nothing at all.
    for (const c_path_item* item : items)
        if (!finite_point(item->in) || !finite_point(item->anchor) || !finite_point(item->out))
            return;
    first_run = -1;
    current_run = -1;
    const int n = int(items.size());
    for (int i = 0; i + 1 < n; ++i)
        add_bezier(items[i]->anchor, items[i]->out, items[i + 1]->in, items[i + 1]->anchor);
    if (n >= 2)
        add_bezier(items[n - 1]->anchor, items[n - 1]->out, items[0]->in, items[0]->anchor);
    for (const c_path_item* item : items) {
        grow_box(item->in);
        grow_box(item->anchor);
        grow_box(item->out);
    }
    if (first_run < 0)
        return;
    // Close the ring of runs.
    c_fill_path_points& first = runs[std::size_t(first_run)];
    c_fill_path_points& last = runs[std::size_t(current_run)];
    if (first_run != current_run && first.row == last.row) {
        // One run cut in two: the last part becomes a touch.
        first.prev_row = last.prev_row;
        last.prev_row = no_row;
        last.next_row = no_row;
    } else {
        first.prev_row = last.row;
        last.next_row = first.row;
    }
}

void c_fill_path_data::add_bezier(Pos2d p0, Pos2d p1, Pos2d p2, Pos2d p3)
{
    // An explicit stack of pieces keeps deep splits off the call stack.
    struct piece {
        Pos2d p[4];
    };
    std::vector<piece> pending;
    pending.push_back({{p0, p1, p2, p3}});
    const double left_limit = -2.0, right_limit = width + 1.0;
    while (!pending.empty()) {
        piece c = pending.back();
        pending.pop_back();
        Pos2d* p = c.p;
        if (p[0].y < top_bound && p[1].y < top_bound && p[2].y < top_bound && p[3].y < top_bound)
            continue;
        if (p[0].y > bottom_bound && p[1].y > bottom_bound && p[2].y > bottom_bound && p[3].y > bottom_bound)
            continue;
        // A piece wholly left or right of the picture only tells which rows
        // the outline passes there: its columns are flattened onto one
        // column outside, so that its sampling follows its rows alone.
        if (p[0].x > right_limit && p[1].x > right_limit && p[2].x > right_limit && p[3].x > right_limit)
            for (int i = 0; i < 4; ++i)
                p[i].x = right_limit;
        else if (p[0].x < left_limit && p[1].x < left_limit && p[2].x < left_limit && p[3].x < left_limit)
            for (int i = 0; i < 4; ++i)
                p[i].x = left_limit;
        if (std::fabs(p[3].y - p[0].y) < 0.5 && std::fabs(p[3].x - p[0].x) < 0.5) {
            add_sample(p[0].x, p[0].y);
            continue;
        }
        const Pos2d a = mid(p[0], p[1]), b = mid(p[1], p[2]), cc = mid(p[2], p[3]);
        const Pos2d ab = mid(a, b), bc = mid(b, cc), m = mid(ab, bc);
        // Second half below the first, so the first half is sampled first.
        pending.push_back({{m, bc, cc, p[3]}});
        pending.push_back({{p[0], a, ab, m}});
    }
}

void c_fill_path_data::add_sample(double x, double y)
{
    ++sample_count;
    // Rows -1 .. height keep samples; trunc(-1.5) is row -1.
    if (!(y > -2.0) || !(y < double(height) + 1.0))
        return;
    const int row = int(y);
    const int column = clamped_trunc(x);
    if (current_run < 0 || row != last_row) {
        new_run(row, column);
        add_cell(column);
    } else if (column != last_column) {
        add_cell(column);
    }
    c_fill_path_points& run = runs[std::size_t(current_run)];
    run.min_x = std::min(run.min_x, column);
    run.max_x = std::max(run.max_x, column);
    if (column >= 0 && column < width && run.cell_count > 0 && cells.back().x == column) {
        c_fill_path_point& cell = cells.back();
        cell.sum_x += x;
        cell.sum_y += y;
        ++cell.count;
    }
    last_row = row;
    last_column = column;
}

void c_fill_path_data::new_run(int row, int column)
{
    c_fill_path_points run;
    run.first_x = column;
    run.row = row;
    run.min_x = run.max_x = column;
    run.first_cell = int(cells.size());
    if (current_run >= 0) {
        runs[std::size_t(current_run)].next_row = row;
        run.prev_row = runs[std::size_t(current_run)].row;
    }
    runs.push_back(std::move(run));
    current_run = int(runs.size()) - 1;
    line(row).runs.push_back(current_run);
    if (first_run < 0)
        first_run = current_run;
}

void c_fill_path_data::add_cell(int column)
{
    // Only the cells the antialias pass can reach are kept.
    if (column < 0 || column >= width)
        return;
    c_fill_path_point cell;
    cell.x = column;
    cells.push_back(cell);
    ++runs[std::size_t(current_run)].cell_count;
}

c_fill_path_data::written_rows c_fill_path_data::rows_written(int w, int h) const
{
    if (w <= 0 || h <= 0)
        return {0, -1, 0, -1};
    return {int(std::max<long long>(-1, (long long)min_x - 2)), int(std::min<long long>(w, (long long)max_x - 1)),
            int(std::max<long long>(-1, (long long)min_y - 2)), int(std::min<long long>(h, (long long)max_y - 1))};
}

void c_fill_path_data::rasterize(c_bitmap_shift<unsigned char>& mask, bool antialias)
{
    const int w = std::min(width, mask.width), h = std::min(height, mask.height);
    if (w <= 0 || h <= 0)
        return;
    // What the steps below write is cleared first, within the mask and its
    // border: columns x0..x1 of rows y0..y1. A row of the picture is written
    // once, its spans 255 and the rest of x0..x1 0, rather than cleared and
    // then filled (inside a large shape that was twice the mask's memory).
    const written_rows rows = rows_written(w, h);
    const int x0 = rows.x0, x1 = rows.x1, y0 = rows.y0, y1 = rows.y1;
    auto clears = [&](int y) { return x1 >= x0 && y >= y0 && y <= y1; };
    for (int y : {-1, h})
        if (clears(y))
            std::fill(mask.row(y) + x0, mask.row(y) + x1 + 1, 0);
    // The row's spans, from..to-1 each, cut to the picture's columns.
    std::vector<std::pair<int, int>> spans;
    auto span = [&](int from, int to) {
        from = std::max(0, from);
        to = std::min(to, w);
        if (to > from)
            spans.emplace_back(from, to);
    };
    for (int j = 0; j < h; ++j) {
        std::vector<std::int32_t>& order = line(j).runs;
        unsigned char* row = mask.row(j);
        if (order.empty()) {
            if (clears(j))
                std::fill(row + x0, row + x1 + 1, 0);
            continue;
        }
        std::stable_sort(order.begin(), order.end(), [&](std::int32_t a, std::int32_t b) {
            return runs[std::size_t(a)].first_x < runs[std::size_t(b)].first_x;
        });
        spans.clear();
        const c_fill_path_points* left = nullptr;
        for (std::int32_t index : order) {
            const c_fill_path_points& run = runs[std::size_t(index)];
            if (!run.is_crossing())
                continue;
            if (!left) {
                left = &run;
                continue;
            }
            span(left->min_x, run.max_x + 1);
            left = nullptr;
        }
        for (std::int32_t index : order) {
            const c_fill_path_points& run = runs[std::size_t(index)];
            if (!run.is_crossing())
                span(run.min_x, run.max_x + 1);
        }
        if (!clears(j)) {
            for (auto [from, to] : spans)
                std::fill(row + from, row + to, 255);
            continue;
        }
        // Left to right: the gap before each span (within x0..x1) 0, the
        // span 255; spans may overlap.
        std::sort(spans.begin(), spans.end());
        int cleared = x0;      // x0..cleared-1 are written
        int reach = INT_MIN;   // the spans so far end here
        for (auto [from, to] : spans) {
            if (from > cleared && cleared <= x1)
                std::fill(row + cleared, row + std::min(from, x1 + 1), 0);
            if (to > std::max(from, reach))
                std::fill(row + std::max(from, reach), row + to, 255);
            cleared = std::max(cleared, to);
            reach = std::max(reach, to);
        }
        if (cleared <= x1)
            std::fill(row + cleared, row + x1 + 1, 0);
    }
    if (!antialias)
        return;
    for (int j = 0; j < h; ++j)
        for (std::int32_t index : line(j).runs) {
            const c_fill_path_points& run = runs[std::size_t(index)];
            for (int k = run.first_cell; k < run.first_cell + run.cell_count; ++k) {
                const c_fill_path_point& cell = cells[std::size_t(k)];
                const int x = cell.x;
                if (x < 0 || x >= w || cell.count == 0)
                    continue;
                const double fx = cell.sum_x / cell.count - x;
                const double fy = cell.sum_y / cell.count - j;
                const bool U = mask.at(x, j - 1) != 0, D = mask.at(x, j + 1) != 0;
                const bool L = mask.at(x - 1, j) != 0, R = mask.at(x + 1, j) != 0;
                const edge_rule& rule = edge_rules[U << 3 | D << 2 | L << 1 | int(R)];
                if (rule.applies) {
                    const double value = edge_factor(rule.x_factor, fx) * edge_factor(rule.y_factor, fy) * 255;
                    mask.at(x, j) = (unsigned char)std::clamp(int(value), 0, 255);
                }
            }
        }
}

namespace {

// The mask window onto a bitmap borrowed from the fills' kept ones: a fresh
// picture-sized bitmap would fault in every page the shape covers. The
// bitmap goes back with the window, its written rows to be cleared.
class kept_mask : public c_bitmap_shift<unsigned char> {
public:
    kept_mask(std::unique_ptr<c_bitmap<unsigned char>> bitmap, int w, int h)
        : c_bitmap_shift(bitmap.get(), 1, 1, w, h, false), kept(std::move(bitmap)), bottom(kept->height)
    {
    }
    ~kept_mask() override { fill_bitmaps().give_back(std::move(kept), 0, top, int(kept->width), bottom); }
    kept_mask(const kept_mask&) = delete;
    kept_mask& operator=(const kept_mask&) = delete;

    std::unique_ptr<c_bitmap<unsigned char>> kept;
    int top = 0, bottom;  // rows of the bitmap that may hold values other than 0
};

}  // namespace

std::unique_ptr<c_bitmap_shift<unsigned char>> c_fill_path_data::make_mask(bool antialias, const AnsiString& pattern,
                                                                           bool modulate)
{
    if (!pic)
        return nullptr;
    // The rows the rasteriser writes whole (the window lies one pixel in)
    // need not come cleared.
    const written_rows rows = rows_written(width, height);
    fill_work_bitmaps::box written;
    if (rows.x1 >= rows.x0 && rows.y1 >= rows.y0)
        written = {rows.x0 + 1, rows.y0 + 1, rows.x1 + 2, rows.y1 + 2};
    auto mask = std::make_unique<kept_mask>(fill_bitmaps().take(width + 2, height + 2, false, written), width, height);
    rasterize(*mask, antialias);
    // The rasteriser writes the rows it clears and the rows that hold
    // outline samples (window rows, the bitmap's are one lower).
    int first = int(std::max<long long>(-1, (long long)min_y - 2));
    int last = int(std::min<long long>(height, (long long)max_y - 1));
    for (int j = -1; j <= height; ++j)
        if (!line(j).runs.empty()) {
            first = std::min(first, j);
            last = std::max(last, j);
        }
    mask->top = std::max(0, first + 1);
    mask->bottom = std::clamp(last + 2, mask->top, mask->kept->height);
    if (modulate) {
        const texture_plane_view plane = pattern_texture(pattern);
        if (!plane.empty())
            mask->modulate_by_texture(plane.data, plane.width, plane.height, plane.stride);
    }
    return mask;
}

namespace {

// begin_paint on the view's picture with the engine tool; end_paint when the
// scope closes.
class fill_paint_scope : public brush_paint_scope {
public:
    fill_paint_scope(CCanvasUI* view, Pic* pic, std::int16_t tool)
        : brush_paint_scope(get_brush_engine(), pic, view->edit_owner(), tool)
    {
    }
};

}  // namespace

void c_fill_path_data::fill_with_brush(int opacity, bool antialias, const AnsiString& pattern)
{
    BrushEngine* engine = get_brush_engine();
    if (!pic || !engine)
        return;
    const c_brush* brush = engine->get_stroke_brush();
    texture_plane_view plane;
    if (brush && brush->iparam(bp_texture_effect) == texture_effect_colour)
        plane = brush_texture_plane(*brush);
    auto mask = make_mask(antialias, pattern, plane.empty());
    fill_paint_scope paint(view, pic, 33);
    if (!plane.empty())
        engine->fill_mask_textured_with_brush(*mask, min_x, min_y, max_x, max_y, opacity, plane);
    else
        engine->fill_mask_with_brush(*mask, min_x, min_y, max_x, max_y, opacity);
}

void c_fill_path_data::erase_area(int opacity, bool antialias, const AnsiString& pattern)
{
    BrushEngine* engine = get_brush_engine();
    if (!pic || !engine)
        return;
    auto mask = make_mask(antialias, pattern);
    fill_paint_scope paint(view, pic, 3);
    engine->fill_mask_with_kernel(*mask, min_x, min_y, max_x, max_y, opacity,
                                  dab_kernel_function(dab_kernel_id::dab_erase));
}

void c_fill_path_data::select_area(int opacity, bool antialias, const AnsiString& pattern, bool replace)
{
    if (!pic || !get_brush_engine())
        return;
    // A replacing selection needs the whole mask zero before the outline is
    // rasterised: the fresh mask is.
    auto mask = make_mask(antialias, pattern);
    fill_paint_scope paint(view, pic, 5);
    selection_add_mask(pic, *mask, min_x, min_y, max_x, max_y, opacity, replace);
}

void c_fill_path_data::deselect_area(int opacity, bool antialias, const AnsiString& pattern)
{
    if (!pic || !get_brush_engine())
        return;
    auto mask = make_mask(antialias, pattern);
    fill_paint_scope paint(view, pic, 5);
    selection_subtract_mask(pic, *mask, min_x, min_y, max_x, max_y, opacity);
}

void c_fill_path_data::fill_into_tiles(t_tiles<64, 4>& tiles, COLORREF colour, int opacity, bool antialias)
{
    if (!pic)
        return;
    auto mask = make_mask(antialias, AnsiString(), false);
    const int c0 = std::max(0, min_x) / 64, c1 = std::min(tiles.columns, (std::min(width, max_x) + 63) / 64);
    const int r0 = std::max(0, min_y) / 64, r1 = std::min(tiles.rows, (std::min(height, max_y) + 63) / 64);
    const unsigned char red = GetRValue(colour), green = GetGValue(colour), blue = GetBValue(colour);
    for (int r = r0; r < r1; ++r)
        for (int c = c0; c < c1; ++c) {
            if (mask->tile_is_clear(c, r))
                continue;
            t_tile<64, 4>* tile = tiles.tile_at(c, r);
            if (!tile || !tiles.mgr)
                continue;
            if (tile->data)
                tiles.mgr->release(tile);
            tiles.mgr->alloc(tile);
            tile->kind = tile_kind_raw;
            tile->type = tile_type_full;
            std::fill(tile->data, tile->data + 64 * 64 * 4, 0);
            const int x0 = std::max({c * 64, min_x, 0}), x1 = std::min({c * 64 + 64, max_x, width});
            const int y0 = std::max({r * 64, min_y, 0}), y1 = std::min({r * 64 + 64, max_y, height});
            for (int y = y0; y < y1; ++y) {
                unsigned char* p = tile->data + ((y - r * 64) * 64 + (x0 - c * 64)) * 4;
                const unsigned char* m = mask->row(y);
                for (int x = x0; x < x1; ++x, p += 4) {
                    p[0] = blue;
                    p[1] = green;
                    p[2] = red;
                    p[3] = (unsigned char)((opacity * m[x]) / 256);
                }
            }
        }
}

}  // namespace paint
