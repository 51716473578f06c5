/*
 * Builds a perspective grid from four placed points and turns the line nearest the pointer into
 * the active ruler. A make function fills quad and the vanishing points, adds the four edges, then
 * passes each fraction to bisect, which halves the quad through the crossing of its diagonals
 * until one edge lies on that fraction. bisect reads quad and the vanishing points, so both must
 * be set before divisions are added. snap_to_nearest_line applies a line to engine, picture and
 * view and remembers what it left there, so the next hover can skip the work.
 */
#include "tools/perspective_grid.h"

#include <algorithm>
#include <cmath>

#include "brush/engine/brush_engine.h"
#include "foundation/settings/setting_values.h"
#include "foundation/text_utils.h"
#include "image/document/pic.h"
#include "image/path/sub_path.h"
#include "image/vector/brush_engine_base.h"
#include "tools/canvas_ui.h"

namespace paint {

AnsiString grid_ratio_text1 = "2 3 2";
AnsiString grid_ratio_text2 = "4 4 4 4";
bool grid_custom_ratios = false;

namespace {

constexpr double drawn_line_width = 10.0;
constexpr double ruler_line_width = 3.0;
// A fraction is reached when the interval's lower end is this close.
constexpr double bisection_tolerance = 0.00001;
// Each halving halves the interval; 64 are far more than any fraction in
// 0..1 needs, and stop a fraction the bisection cannot reach.
constexpr int max_halvings = 64;

ck_line through(const Pos2d& a, const Pos2d& b) { return line_through_points(a.x, a.y, b.x, b.y); }

Pos2d cross(const Pos2d& a, const Pos2d& b, const Pos2d& c, const Pos2d& d)
{
    return line_intersection(through(a, b), through(c, d));
}

}  // namespace

// ---- lines ----

double c_grid_sline::distance(const Pos2d& p) const
{
    // The foot of the perpendicular may fall beyond the ends: for a line from (0, 0) to (10, 0)
    // and the point (20, 3) it is (20, 0), and the distance is 3.
    const ck_line line = through(a, b);
    const Pos2d foot = line_intersection(line, perpendicular_line_through(line, p));
    return std::hypot(p.x - foot.x, p.y - foot.y);
}

void c_grid_sline::apply_as_ruler(Pic* pic, CBrushEngine* engine, CCanvasUI* view) const
{
    if (engine) {
        engine->ruler_mode = 1;
        engine->ruler_x1 = a.x, engine->ruler_y1 = a.y;
        engine->ruler_x2 = b.x, engine->ruler_y2 = b.y;
    }
    if (pic) {
        if (pic->guide_subpath) {
            pic->notify_subpath(pic->guide_subpath, -2, 0);
            pic->delete_work_subpath();
        }
        std::unique_ptr<SubPath> line = new_line_sub_path(a.x, a.y, b.x, b.y, ruler_line_width);
        pic->add_work_subpath(line.get());
        pic->notify_subpath(pic->guide_subpath, 2, 1);
    }
    if (view) {
        view->clear_path_overlay();
        // release() gives up ownership here, so the overlay's side answers for this sub path.
        view->add_path_overlay(new_line_sub_path(a.x, a.y, b.x, b.y, ruler_line_width).release());
        view->redraw_all();
    }
}

// ---- the grid ----

Grid::Grid() : drawn_lines(std::make_unique<Path>())
{
    families.push_back(std::make_unique<c_grid_lines>());
    families.push_back(std::make_unique<c_grid_lines>());
}

void Grid::add_line(int family, const Pos2d& a, const Pos2d& b)
{
    // family must be 0 or 1, as the index is not checked. drawn_lines gets the same line but mixes
    // both families in the order they were added, so its indices do not match those of lines.
    families[std::size_t(family)]->lines.push_back(std::make_unique<c_grid_sline>(a, b));
    drawn_lines->sub_paths.push_back(new_line_sub_path(a.x, a.y, b.x, b.y, drawn_line_width));
}

void Grid::snap_to_nearest_line(Pic* pic, CCanvasUI* view, CBrushEngine* engine, const Pos2d& p)
{
    const auto& lines = families[std::size_t(selected_family & 1)]->lines;
    const c_grid_line* nearest = nullptr;
    double best = 0;
    for (const auto& line : lines) {
        // Only a strictly nearer line wins, so of two equally near ones the line added first is
        // kept.
        const double d = line->distance(p);
        if (!nearest || d < best) {
            nearest = line.get();
            best = d;
        }
    }
    if (!nearest)
        return;
    // Being the same line is not enough: something else may have replaced the ruler or the overlay
    // since, and then it is applied afresh.
    if (nearest == applied_line_ && still_applied(pic, view, engine))
        return;
    nearest->apply_as_ruler(pic, engine, view);
    applied_line_ = nearest;
    applied_sub_path_ = pic ? pic->guide_subpath : nullptr;
    const Path* overlay = view ? view->path_overlay() : nullptr;
    // An overlay with any other number of sub paths is remembered as null, so still_applied fails
    // next time and the line is applied again.
    applied_overlay_ = overlay && overlay->sub_paths.size() == 1 ? overlay->sub_paths[0] : nullptr;
}

bool Grid::still_applied(const Pic* pic, const CCanvasUI* view, const CBrushEngine* engine) const
{
    // add_line creates c_grid_sline objects, which is what makes this cast valid; another kind of
    // line in the families would need its own comparison.
    const auto* line = static_cast<const c_grid_sline*>(applied_line_);
    if (!line || !pic || !view || pic->guide_subpath != applied_sub_path_)
        return false;
    if (engine && (engine->ruler_mode != 1 || engine->ruler_x1 != line->a.x || engine->ruler_y1 != line->a.y ||
                   engine->ruler_x2 != line->b.x || engine->ruler_y2 != line->b.y))
        return false;
    const Path* overlay = view->path_overlay();
    return overlay && overlay->sub_paths.size() == 1 && overlay->sub_paths[0] == applied_overlay_;
}

void Grid::add_first_family_line(double t) { bisect(bisection::first, t); }
void Grid::add_second_family_line(double t) { bisect(bisection::second, t); }
void Grid::add_parallel_family_line(double t) { bisect(bisection::parallel, t); }

void Grid::bisect(bisection kind, double t)
{
    // A fraction outside the grid, or none at all, gives no line.
    if (!std::isfinite(t) || t < 0 || t > 1)
        return;
    // Works on a copy, so quad stays whole for the next fraction. p bounds the part between lo and
    // hi; its edge at lo is p[0]-p[3] for the first family and p[0]-p[1] for the others.
    Pos2d p[4] = {quad[0], quad[1], quad[2], quad[3]};
    double lo = 0, hi = 1;
    for (int halving = 0; halving <= max_halvings; ++halving) {
        // t = 0 ends here at once with the quad's own edge; t = 1 is approached from below and
        // ends after 17 halvings, when 1 - lo is 1/131072.
        if (std::abs(t - lo) < bisection_tolerance) {
            if (kind == bisection::first)
                add_line(0, p[0], p[3]);
            else
                add_line(1, p[0], p[1]);
            return;
        }
        // The diagonals cross at the perspective middle: with a front edge (0, 0)-(10, 0) and a
        // back edge (7.5, 5)-(2.5, 5) they meet at (5, 3.33), nearer the back than the plain
        // middle at 2.5.
        const Pos2d centre = cross(p[0], p[2], p[1], p[3]);
        ck_line split;
        if (kind == bisection::first)
            split = through(vanishing1, centre);
        else if (kind == bisection::second)
            split = through(vanishing2, centre);
        else
            split = parallel_line_through(through(p[0], p[1]), centre);
        const double mid = (lo + hi) / 2;
        // A tie goes to the upper half, so a fraction such as 0.75 is hit exactly: lo goes 0, 0.5,
        // 0.75 and the third test ends the loop.
        const bool upper = std::abs(hi - t) <= std::abs(lo - t);
        if (kind == bisection::first) {
            const Pos2d q = line_intersection(split, through(p[0], p[1]));
            const Pos2d r = line_intersection(split, through(p[2], p[3]));
            if (upper)
                p[0] = q, p[3] = r;
            else
                p[1] = q, p[2] = r;
        } else {
            const Pos2d q = line_intersection(split, through(p[1], p[2]));
            const Pos2d r = line_intersection(split, through(p[0], p[3]));
            if (upper)
                p[0] = r, p[1] = q;
            else
                p[2] = q, p[3] = r;
        }
        (upper ? lo : hi) = mid;
    }
}

// ---- building ----

namespace {

using family_adder = void (Grid::*)(double);

// Lines at i / n for i = 1 .. n - 1, or at the running sums of the custom
// ratio list over its total.
void add_divisions(Grid& grid, family_adder add, int count, const AnsiString& ratios)
{
    if (!grid_custom_ratios) {
        // The edges at 0 and 1 are already in the grid, so only the inner lines are added: a count
        // of 4 gives 0.25, 0.5 and 0.75, a count of 1 or less gives nothing.
        for (int i = 1; i < count; ++i)
            (grid.*add)(double(i) / count);
        return;
    }
    const std::vector<AnsiString> items = split_ratio_text(ratios);
    const double total = sum_ratio_items(items);
    if (!(total > 0))
        return;
    double running = 0;
    // The last item is left out because its running sum would be the far edge: "2 3 2" gives lines
    // at 2/7 and 5/7.
    for (std::size_t k = 0; k + 1 < items.size(); ++k) {
        running += str_to_float(items[k]);
        (grid.*add)(running / total);
    }
}

}  // namespace

std::unique_ptr<Grid> make_one_point_grid(const Pos2d& v, const Pos2d& a, const Pos2d& b, const Pos2d& d)
{
    auto grid = std::make_unique<Grid>();
    const ck_line back = parallel_line_through(through(a, b), d);
    const Pos2d s2 = line_intersection(back, through(v, b));
    const Pos2d s3 = line_intersection(back, through(v, a));
    grid->vanishing1 = v;
    grid->quad[0] = a, grid->quad[1] = b, grid->quad[2] = s2, grid->quad[3] = s3;
    grid->add_line(0, a, s3);
    grid->add_line(0, b, s2);
    grid->add_line(1, a, b);
    grid->add_line(1, s3, s2);
    add_divisions(*grid, &Grid::add_parallel_family_line, perspective_divisions2, grid_ratio_text2);
    add_divisions(*grid, &Grid::add_first_family_line, perspective_divisions1, grid_ratio_text1);
    return grid;
}

std::unique_ptr<Grid> make_two_point_grid(const Pos2d& a, const Pos2d& b, const Pos2d& c, const Pos2d& d)
{
    auto grid = std::make_unique<Grid>();
    grid->vanishing1 = cross(a, d, b, c);
    grid->vanishing2 = cross(a, b, c, d);
    grid->quad[0] = a, grid->quad[1] = b, grid->quad[2] = c, grid->quad[3] = d;
    grid->add_line(0, a, d);
    grid->add_line(0, b, c);
    grid->add_line(1, a, b);
    grid->add_line(1, d, c);
    add_divisions(*grid, &Grid::add_second_family_line, perspective_divisions2, grid_ratio_text2);
    add_divisions(*grid, &Grid::add_first_family_line, perspective_divisions1, grid_ratio_text1);
    return grid;
}

void set_ruler_type(int type)
{
    ruler_type = std::clamp(type, 0, 255);
    if (type == 0)
        if (CBrushEngine* engine = get_brush_engine())
            engine->ruler_mode = 0;
}

std::vector<AnsiString> split_ratio_text(const AnsiString& text)
{
    std::vector<AnsiString> items;
    const std::string& s = text.str();
    std::size_t i = 0;
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (i < s.size() && blank(s[i]))
        ++i;
    // i stands on a non-blank each time round, so no item is empty and the loop always moves on.
    while (i < s.size()) {
        std::size_t end = i;
        while (end < s.size() && !blank(s[end]))
            ++end;
        items.emplace_back(s.substr(i, end - i));
        i = end;
        while (i < s.size() && blank(s[i]))
            ++i;
    }
    return items;
}

double sum_ratio_items(const std::vector<AnsiString>& items)
{
    double total = 0;
    for (const AnsiString& item : items)
        total += str_to_float(item);
    return total;
}

}  // namespace paint
