/*
 * Flattens a stroke's bezier path into pen points and measures how far strokes lie apart.
 * build_segments checks the path, empties both point lists and lets flatten refill them through
 * add_point, which keeps the lists equal. Distances run from the points of one stroke to the
 * curve_points of the other, so both lists have to be filled first.
 */
#include "image/vector/pen_points.h"

#include <algorithm>
#include <cmath>

#include "image/vector/stroke_brush.h"
#include "image/vector/vec_path.h"

namespace paint {

c_pen_points::c_pen_points() = default;

c_pen_points::~c_pen_points()
{
    clear_points();
}

void c_pen_points::update_bounds()
{
    for (const c_pen_point* p : points) {
        min_x = std::min(p->x, min_x);
        min_y = std::min(p->y, min_y);
        max_x = std::max(p->x, max_x);
        max_y = std::max(p->y, max_y);
    }
}

void c_pen_points::add_point(double x, double y, double pressure, double time)
{
    // Two separate objects, because each list deletes its own points.
    points.push_back(new c_pen_point(x, y, pressure, time));
    curve_points.push_back(new c_pen_point(x, y, pressure, time));
}

void c_pen_points::clear_points()
{
    points.clear();
    curve_points.clear();
}

namespace {

bool finite_point(const Pos2d& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

bool finite_item(const vec::c_path_item& item)
{
    return finite_point(item.in) && finite_point(item.out) && finite_point(item.anchor)
        && std::isfinite(item.pressure[0]);
}

}  // namespace

bool c_pen_points::build_segments()
{
    if (!path)
        return true;
    // The whole path is checked before anything is cleared, so a refusal keeps the old points.
    // Only pressure[0] is tested because flattening reads no other pressure.
    for (const vec::c_path_item* item : path->items)
        if (!item || !finite_item(*item))
            return false;
    clear_points();
    const int n = path->items.size();
    for (int i = 0; i + 1 < n; ++i) {
        const vec::c_path_item& p = *path->items[i];
        const vec::c_path_item& q = *path->items[i + 1];
        // Emits the segment's start but not its end, which the next segment supplies; the last
        // anchor is added below. A path with one node yields no points.
        flatten({p.anchor.x, p.anchor.y}, {p.out.x, p.out.y}, {q.in.x, q.in.y}, {q.anchor.x, q.anchor.y},
            p.pressure[0], q.pressure[0], 0);
        if (i + 2 == n)
            add_point(q.anchor.x, q.anchor.y, q.pressure[0], 0);
    }
    return true;
}

void c_pen_points::flatten(flat_point a, flat_point b, flat_point c, flat_point d, double p, double q, int depth)
{
    // Stops once the ends are less than 3 apart on both axes. An even straight segment from x 0 to
    // 8 is halved twice and emits 0, 2, 4 and 6.
    if ((std::fabs(d.x - a.x) < 3 && std::fabs(d.y - a.y) < 3) || depth >= max_flatten_depth) {
        add_point(a.x, a.y, p, 0);
        return;
    }
    auto avg = [](flat_point u, flat_point v) { return flat_point{(u.x + v.x) * 0.5, (u.y + v.y) * 0.5}; };
    const flat_point ab = avg(a, b), bc = avg(b, c), cd = avg(c, d);
    const flat_point abc = avg(ab, bc), bcd = avg(bc, cd);
    const flat_point m = avg(abc, bcd);
    const double mp = (p + q) * 0.5;
    flatten(a, ab, abc, m, p, mp, depth + 1);
    flatten(m, bcd, cd, d, mp, q, depth + 1);
}

double c_pen_points::distance_to_point(double x, double y) const
{
    double best = 1e7;
    bool any = false;
    for (const c_pen_point* p : curve_points) {
        const double d = std::hypot(p->x - x, p->y - y);
        // The first point is taken whatever its distance, so a result above 1e7 is possible.
        if (!any || d < best)
            best = d;
        any = true;
    }
    return best;
}

double c_pen_points::distance_to_stroke(const c_pen_points* a, const c_pen_points* b)
{
    if (!a || !b)
        return -1;
    if (b->points.empty())
        return 1e11;
    double best = 0;
    bool any = false;
    for (const c_pen_point* p : b->points) {
        const double d = a->distance_to_point(p->x, p->y);
        if (!any || d < best)
            best = d;
        any = true;
    }
    return best;
}

}  // namespace paint
