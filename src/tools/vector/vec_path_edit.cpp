/*
 * Works on the cubic segments between neighbouring path nodes, and on the raw pen points of
 * strokes. Searches and bounds read the path without changing it, while splitting, removing and
 * trimming rewrite nodes in place. Nearest-point searches compare sampled positions rather than
 * solve for the exact one, so their results are approximate. Checks for finite coordinates come
 * before the sampling in those searches, because a NaN would defeat the distance comparisons. The
 * functions keep no state between calls.
 */
#include "tools/vector/vec_path_edit.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "image/vector/pen_points.h"
#include "tools/vector/vec_stroke.h"

namespace vec {

using paint::Pos2d;

namespace {

bool finite(const Pos2d& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

bool finite_segment(const Pos2d& a, const Pos2d& b, const Pos2d& c, const Pos2d& d)
{
    return finite(a) && finite(b) && finite(c) && finite(d);
}

bool finite_segment(const c_path_item& a, const c_path_item& b)
{
    return finite_segment(a.anchor, a.out, b.in, b.anchor);
}

double dist(const Pos2d& a, const Pos2d& b) { return std::hypot(b.x - a.x, b.y - a.y); }

Pos2d mid(const Pos2d& a, const Pos2d& b) { return {(a.x + b.x) * 0.5, (a.y + b.y) * 0.5}; }

// Recursive halving search. The caller sets node before visiting each segment, while best carries
// over from one to the next, so the final hit is the nearest over the whole path and the earlier
// candidate wins a tie.
struct nearest_search {
    double best = 1e12;
    path_hit hit;
    c_path_item* node = nullptr;
    Pos2d target;

    void visit(const Pos2d& a, const Pos2d& b, const Pos2d& c, const Pos2d& d, int depth)
    {
        // A piece whose ends lie less than one unit apart in x and in y counts as a point, and its
        // start stands for it. The depth limit ends the recursion for coordinates too large to
        // shrink that far.
        if ((std::fabs(d.x - a.x) < 1 && std::fabs(d.y - a.y) < 1) || depth >= nearest_point_max_depth) {
            const double dd = dist(a, target);
            if (dd < best) {
                best = dd;
                hit.node = node;
                hit.point = a;
            }
            return;
        }
        const Pos2d ab = mid(a, b), bc = mid(b, c), cd = mid(c, d);
        // Repeated midpoints cut the curve at t = 0.5: m lies on it, and the two sets of four
        // points describe exactly the two halves.
        const Pos2d abc = mid(ab, bc), bcd = mid(bc, cd), m = mid(abc, bcd);
        visit(a, ab, abc, m, depth + 1);
        visit(m, bcd, cd, d, depth + 1);
    }
};

// Bounds over the points that take part in a segment; nodes of segments
// that are not finite are passed over.
template <class Pick, class Better>
double path_bound(const Path& path, Pick pick, Better better)
{
    const int n = path.items.size();
    bool any = false;
    double v = 0;
    auto take = [&](const Pos2d& p) {
        const double x = pick(p);
        if (!std::isfinite(x))
            return;
        // The first finite value is taken outright; comparing it with the initial 0 would give a
        // path spanning 50 to 80 a minimum of 0.
        if (!any || better(x, v))
            v = x;
        any = true;
    };
    for (int k = 0; k < n; ++k) {
        const c_path_item& item = *path.items[k];
        const bool leaves = k + 1 < n && finite_segment(item, *path.items[k + 1]);
        const bool arrives = k > 0 && finite_segment(*path.items[k - 1], item);
        // A lone node has no segment, yet its anchor still counts, so a path of one point has
        // bounds.
        if (n == 1 || leaves || arrives)
            take(item.anchor);
        if (arrives)
            take(item.in);
        if (leaves)
            take(item.out);
    }
    return v;
}

double get_x(const Pos2d& p) { return p.x; }
double get_y(const Pos2d& p) { return p.y; }
bool less(double a, double b) { return a < b; }
bool more(double a, double b) { return a > b; }

struct int_box {
    int x0, y0, x1, y1;
};

// A cubic curve stays within the hull of its four control points, so this box encloses it up to
// the truncation, with no need to sample the curve.
int_box control_box(const Pos2d& a, const Pos2d& b, const Pos2d& c, const Pos2d& d)
{
    const double x0 = std::min({a.x, b.x, c.x, d.x}), x1 = std::max({a.x, b.x, c.x, d.x});
    const double y0 = std::min({a.y, b.y, c.y, d.y}), y1 = std::max({a.y, b.y, c.y, d.y});
    // Clamped first, because converting a double outside the range of int is undefined.
    auto trunc = [](double v) { return static_cast<int>(std::clamp(v, -1e9, 1e9)); };
    return {trunc(x0), trunc(y0), trunc(x1), trunc(y1)};
}

// Multiplies the sampling step by how far apart the two curves are at the moment: offsets of 12
// and 3 give 5, and anything within 5 on both axes keeps the finest step.
double step_factor(double dx, double dy)
{
    if (dx > 20 || dy > 20)
        return 10;
    if (dx > 10 || dy > 10)
        return 5;
    if (dx > 5 || dy > 5)
        return 2;
    return 1;
}

}  // namespace

Pos2d bezier_point(const Pos2d& p0, const Pos2d& p1, const Pos2d& p2, const Pos2d& p3, double t)
{
    const double u = 1 - t;
    const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    return {a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y};
}

Pos2d bezier_point_reversed(const Pos2d& p0, const Pos2d& p1, const Pos2d& p2, const Pos2d& p3, double t)
{
    return bezier_point(p0, p1, p2, p3, 1 - t);
}

double nearest_bezier_parameter(const Pos2d& p0, const Pos2d& p1, const Pos2d& p2, const Pos2d& p3, const Pos2d& pt)
{
    if (!finite_segment(p0, p1, p2, p3) || !finite(pt))
        return 0;
    double best = 1e12, best_t = 0;
    // Scans the whole range instead of descending from a guess, since the distance to a cubic can
    // have several local minima.
    for (double t = 0; t <= 1; t += 0.001) {
        const double d = dist(bezier_point(p0, p1, p2, p3, t), pt);
        if (d < best) {
            best = d;
            best_t = t;
        }
    }
    return best_t;
}

void split_vector_segment(c_path_item& a, c_path_item& n, c_path_item& b, double t)
{
    const double u = 1 - t;
    auto mix = [u, t](const Pos2d& p, const Pos2d& q) { return Pos2d{u * p.x + t * q.x, u * p.y + t * q.y}; };
    // All the new points are worked out before any is stored, because a.out and b.in are both
    // inputs and outputs.
    const Pos2d q1 = mix(a.anchor, a.out), q2 = mix(a.out, b.in), q3 = mix(b.in, b.anchor);
    const Pos2d r1 = mix(q1, q2), r2 = mix(q2, q3), s = mix(r1, r2);
    a.out = q1;
    n.in = r1;
    n.anchor = s;
    n.out = r2;
    b.in = q3;
    // A node holds four pressures for the segment leaving it. With 0, 10, 20, 30 the first half
    // gets 0, 5, 10, 15 and the second 15, 20, 25, 30, so the halves meet at the same value. This
    // does not depend on t.
    const double p0 = a.pressure[0], p1 = a.pressure[1], p2 = a.pressure[2], p3 = a.pressure[3];
    n.pressure[0] = (p1 + p2) / 2;
    n.pressure[1] = p2;
    n.pressure[2] = (p2 + p3) / 2;
    n.pressure[3] = p3;
    a.pressure[1] = (p0 + p1) / 2;
    a.pressure[2] = p1;
    a.pressure[3] = (p1 + p2) / 2;
}

path_hit nearest_point(const Path& path, const Pos2d& pt)
{
    nearest_search search;
    search.target = pt;
    // The hit returned here has a null node, as it has for a path without a usable segment, so
    // callers must test it.
    if (!finite(pt))
        return search.hit;
    const int n = path.items.size();
    for (int k = 0; k + 1 < n; ++k) {
        c_path_item& a = *path.items[k];
        const c_path_item& b = *path.items[k + 1];
        if (!finite_segment(a, b))
            continue;
        search.node = &a;
        search.visit(a.anchor, a.out, b.in, b.anchor, 0);
    }
    return search.hit;
}

void remove_node(Path& path, c_path_item* node)
{
    const int k = path.items.index_of(node);
    if (k < 0)
        return;
    // An end node joins no two segments, so it is taken out without a refit.
    if (k > 0 && k + 1 < path.items.size()) {
        c_path_item& prev = *path.items[k - 1];
        c_path_item& next = *path.items[k + 1];
        owned_ptrvector<c_stroke_point> samples;
        auto sample = [&samples](const c_path_item& a, const c_path_item& b) {
            // Reversing 1 - s evaluates the segment at s, from a toward b. Ten additions of 0.1 in
            // doubles sum to just under 1, so eleven samples are taken, the last practically on
            // b's anchor.
            for (double s = 0; s < 1; s += 0.1) {
                const Pos2d p = bezier_point_reversed(a.anchor, a.out, b.in, b.anchor, 1 - s);
                samples.push_back(std::make_unique<c_stroke_point>(p.x, p.y, 1.0));
            }
        };
        sample(prev, *node);
        sample(*node, next);
        const std::span<c_stroke_point* const> run(samples.begin(), samples.end());
        compute_tangents(run);
        // Set after compute_tangents so that these values stand: the ends of the run take the
        // directions of the outer handles, both pointing along the path from prev to next.
        const Pos2d t0 = paint::vec_normalize(prev.out.x - prev.anchor.x, prev.out.y - prev.anchor.y);
        const Pos2d t1 = paint::vec_normalize(next.anchor.x - next.in.x, next.anchor.y - next.in.y);
        samples.front()->tangent_x = t0.x;
        samples.front()->tangent_y = t0.y;
        samples.back()->tangent_x = t1.x;
        samples.back()->tangent_y = t1.y;
        const std::unique_ptr<m_bezier> fit(fit_bezier(run, 0));
        // Without a fit the neighbours keep their old controls, and the node is still removed.
        if (fit) {
            prev.out = fit->p[1];
            next.in = fit->p[2];
        }
    }
    // Comes last because the sampling above still reads the node.
    path.items.remove(node);
}

void trim_short_ends(Path* path, double scale)
{
    if (!path)
        return;
    auto& items = path->items;
    // Compares the straight distance between anchors: at scale 2, ends 2 units apart measure 4 and
    // the outer node goes. A NaN distance compares false and stops the loop. Three nodes are
    // always left of a path that had more.
    while (items.size() >= 4 && dist(items[0]->anchor, items[1]->anchor) * scale < 5) {
        delete items[0];
        items.erase(0);
    }
    while (items.size() >= 4
        && dist(items[items.size() - 2]->anchor, items[items.size() - 1]->anchor) * scale < 5) {
        delete items.back();
        items.pop_back();
    }
}

Path* clone_vector_path(const Path& path)
{
    auto copy = std::make_unique<Path>();
    for (const c_path_item* item : path.items) {
        auto n = std::make_unique<c_path_item>();
        n->in = item->in;
        n->out = item->out;
        n->anchor = item->anchor;
        std::copy(item->pressure, item->pressure + 4, n->pressure);
        n->flag = item->flag;
        // The list takes over the raw pointer. The copy has nodes of its own, so editing one path
        // leaves the other alone.
        copy->items.push_back(n.release());
    }
    return copy.release();
}

double path_min_x(const Path& path) { return path_bound(path, get_x, less); }
double path_min_y(const Path& path) { return path_bound(path, get_y, less); }
double path_max_x(const Path& path) { return path_bound(path, get_x, more); }
double path_max_y(const Path& path) { return path_bound(path, get_y, more); }

Pos2d nearest_point_on_other_paths(const Path* own, const c_path_item* node, const c_path_item* next,
    const ptrvector<paint::c_pen_points>& strokes, const Pos2d& c, double r)
{
    Pos2d result{0, 0};
    if (!node || !next || !finite_segment(*node, *next) || !finite(c))
        return result;
    double best = 1e13;
    const Pos2d a0 = node->anchor, a1 = node->out, a2 = next->in, a3 = next->anchor;
    const int_box own_box = control_box(a0, a1, a2, a3);
    const double l1 = dist(a0, a3);
    for (const paint::c_pen_points* stroke : strokes) {
        // Skips the stroke's own path, so a segment cannot snap to its own neighbours.
        if (!stroke || !stroke->path || stroke->path.get() == own)
            continue;
        const auto& items = stroke->path->items;
        for (int k = 0; k + 1 < items.size(); ++k) {
            const c_path_item& b = *items[k];
            const c_path_item& e = *items[k + 1];
            if (&b == node || !finite_segment(b, e))
                continue;
            const int_box other = control_box(b.anchor, b.out, e.in, e.anchor);
            // Only segments whose control boxes overlap or touch are sampled, which spares the
            // costly double loop for the rest.
            if (other.x1 < own_box.x0 || other.x0 > own_box.x1 || other.y1 < own_box.y0 || other.y0 > own_box.y1)
                continue;
            const double l2 = dist(b.anchor, e.anchor);
            // The steps below divide by these chord lengths.
            if (l1 == 0 || l2 == 0)
                continue;
            // Half a unit along the chord: a length of 100 gives a step of 0.005, about 200
            // samples.
            const double b1 = 0.5 / l1, b2 = 0.5 / l2;
            double s1 = b1, s2 = b2;
            for (double v = 0; v <= 1; v += s2) {
                const Pos2d q = bezier_point_reversed(b.anchor, b.out, e.in, e.anchor, v);
                // The two axis tests reject most far points before the square root in dist. Moving
                // on still advances v by s2.
                if (std::fabs(q.x - c.x) >= r || std::fabs(q.y - c.y) >= r || dist(q, c) >= r)
                    continue;
                for (double w = 0; w <= 1; w += s1) {
                    const Pos2d p = bezier_point_reversed(a0, a1, a2, a3, w);
                    const double dx = std::fabs(p.x - q.x), dy = std::fabs(p.y - q.y);
                    const double f = step_factor(dx, dy);
                    // Both steps follow the latest pair of points: a gap of 30 strides ten times
                    // as far, and the stride shrinks again as the curves close in. The outer loop
                    // uses whatever s2 the last inner sample left.
                    s1 = b1 * f;
                    s2 = b2 * f;
                    const double d2 = dx * dx + dy * dy;
                    // Squared distances are enough for comparing, and the point kept is the one on
                    // the own segment, not on the other stroke.
                    if (d2 < best) {
                        best = d2;
                        result = p;
                    }
                }
            }
        }
    }
    return result;
}

}  // namespace vec

namespace paint {

namespace {

template <class Pick, class Better>
int stroke_bound(const c_pen_points* stroke, Pick pick, Better better)
{
    if (!stroke || stroke->points.empty())
        return 0;
    bool any = false;
    int v = 0;
    for (const c_pen_point* p : stroke->points) {
        const double c = pick(*p);
        if (!std::isfinite(c))
            continue;
        // The clamp keeps the value within int before the conversion. Values are truncated before
        // they are compared, so 3.2 and 3.9 count as equal.
        const int t = static_cast<int>(std::clamp(c, -2e9, 2e9));
        if (!any || better(t, v))
            v = t;
        any = true;
    }
    // Still 0 when no coordinate was finite, the same answer as for a stroke without points.
    return v;
}

double pen_x(const c_pen_point& p) { return p.x; }
double pen_y(const c_pen_point& p) { return p.y; }
bool int_less(int a, int b) { return a < b; }
bool int_more(int a, int b) { return a > b; }

}  // namespace

int stroke_min_x(const c_pen_points* stroke) { return stroke_bound(stroke, pen_x, int_less); }
int stroke_min_y(const c_pen_points* stroke) { return stroke_bound(stroke, pen_y, int_less); }
int stroke_max_x(const c_pen_points* stroke) { return stroke_bound(stroke, pen_x, int_more); }
int stroke_max_y(const c_pen_points* stroke) { return stroke_bound(stroke, pen_y, int_more); }

double distance_to_pen_point(const Pos2d& p, const c_pen_point& q) { return std::hypot(q.x - p.x, q.y - p.y); }

}  // namespace paint
