/*
 * Stores guide lines and derives their pairwise crossings, which a search then offers as places
 * for a view point to jump to. Adding a line rebuilds the whole crossing list, so callers need no
 * separate update. Crossings stay in picture coordinates and are converted to the view at each
 * search, so scrolling, zooming or rotating does not make them out of date.
 */
#include "tools/koma_guide.h"

#include <climits>
#include <cmath>

#include "tools/canvas_ui.h"

namespace paint {

namespace {

// Whether a view coordinate can be truncated into an int.
bool fits_int(double v) { return std::isfinite(v) && v > double(INT_MIN) - 1.0 && v < double(INT_MAX) + 1.0; }

}  // namespace

void c_koma_guide_data::add_segment(const Pos2d& start, const Pos2d& end)
{
    segments.push_back({start, end});
    update_snap_points();
}

void c_koma_guide_data::update_snap_points()
{
    snap_points.clear();
    // j starts past i, so a pair is taken once and no line is crossed with itself: three lines
    // give at most three points.
    for (std::size_t i = 0; i < segments.size(); ++i)
        for (std::size_t j = i + 1; j < segments.size(); ++j)
            add_crossing(segments[i], segments[j]);
}

void c_koma_guide_data::add_crossing(const c_guide_segment& first, const c_guide_segment& second)
{
    const bool v1 = first.start.x == first.end.x, h1 = first.start.y == first.end.y;
    const bool v2 = second.start.x == second.end.x, h2 = second.start.y == second.end.y;
    if ((v1 && v2) || (h1 && h2))
        return;
    // Upright and level lines cross at coordinates they already hold: x = 5 and y = 8 give (5, 8).
    if (v1 && h2) {
        add_snap_point({first.start.x, second.start.y});
        return;
    }
    if (h1 && v2) {
        add_snap_point({second.start.x, first.start.y});
        return;
    }
    const ck_line a = line_through_points(first.start.x, first.start.y, first.end.x, first.end.y);
    const ck_line b = line_through_points(second.start.x, second.start.y, second.end.x, second.end.y);
    add_snap_point(line_intersection(a, b));
}

void c_koma_guide_data::add_snap_point(const Pos2d& p) { snap_points.push_back(p); }

void c_koma_guide_data::snap_point(CCanvasUI* view, int& x, int& y) const
{
    if (!view)
        return;
    double best = 1e12;
    Pos2d chosen;
    bool found = false;
    for (const Pos2d& p : snap_points) {
        const Pos2d v = view->pic_to_view(p.x, p.y);
        if (!fits_int(v.x) || !fits_int(v.y))
            continue;
        const double d = std::hypot(v.x - x, v.y - y);
        // The !found test accepts the first usable point even when it lies 1e12 or more away.
        if (d < best || !found) {
            best = d;
            chosen = v;
            found = true;
        }
    }
    if (!found)
        return;
    x = int(chosen.x);
    y = int(chosen.y);
}

void c_koma_guide_data::clear()
{
    segments.clear();
    snap_points.clear();
}

std::unique_ptr<c_koma_guide_data> new_koma_guide_data(c_ctools* owner)
{
    return std::make_unique<c_koma_guide_data>(owner);
}

}  // namespace paint
