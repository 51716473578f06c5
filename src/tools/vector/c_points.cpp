/*
 * Joins pen strokes into one list of points. Each appended stroke is checked, has its end
 * pressures adjusted, and is then fed in point by point: a point either pulls a listed neighbour
 * toward itself or goes on the end. Every listed point remembers its stroke, and the smoothing
 * uses that to find the seams, so it belongs after the strokes have been appended.
 */
#include "tools/vector/c_points.h"

#include <algorithm>
#include <cmath>

#include "image/vector/pen_points.h"

namespace paint {

namespace {

double dist(double ax, double ay, double bx, double by) { return std::hypot(bx - ax, by - ay); }

}  // namespace

void c_points::append_stroke(c_pen_points* stroke, bool keep_start, bool keep_end, double scale)
{
    if (!stroke || stroke->points.empty())
        return;
    const int n = stroke->points.size();
    std::vector<double> pressure(static_cast<std::size_t>(n));
    double maxp = 0;
    for (int k = 0; k < n; ++k) {
        const c_pen_point& p = *stroke->points[k];
        // Checked before anything is added, so a rejected stroke leaves the list as it was.
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.pressure))
            return;
        pressure[static_cast<std::size_t>(k)] = p.pressure;
        maxp = std::max(maxp, p.pressure);
    }
    // The pressure ramps of the pen going down and up are flattened to
    // their peaks, so the join does not thin at the seam.
    if (!keep_start) {
        int k = 0;
        // Climbs to the first peak: 1, 3, 5, 4 stops at k = 2 and becomes 5, 5, 5, 4. A stroke
        // rising to its very last point is left unchanged.
        while (k + 1 < n && pressure[k + 1] > pressure[k])
            ++k;
        if (k + 1 < n)
            std::fill(pressure.begin(), pressure.begin() + k, pressure[k]);
    }
    if (!keep_end) {
        int k = n - 1;
        while (k > 0 && pressure[k - 1] > pressure[k])
            --k;
        if (k > 0)
            std::fill(pressure.begin() + k + 1, pressure.end(), pressure[k]);
    }
    for (int k = 0; k < n; ++k) {
        const c_pen_point& p = *stroke->points[k];
        add_or_merge({p.x, p.y, pressure[static_cast<std::size_t>(k)], p.time, stroke}, maxp, scale);
    }
}

int c_points::find_merge_segment(const c_point& p) const
{
    if (points.empty())
        return -1;
    // The last point sets the bar: merging must beat simply continuing from there. The pair ending
    // in it can never win, since its sum includes a.
    const double a = dist(p.x, p.y, points.back().x, points.back().y);
    double best = a;
    int found = -1;
    for (std::size_t k = 0; k + 1 < points.size(); ++k) {
        const c_point& r = points[k];
        const c_point& s = points[k + 1];
        const double c = dist(p.x, p.y, r.x, r.y);
        const double f = dist(p.x, p.y, s.x, s.y);
        const double l = dist(r.x, r.y, s.x, s.y);
        const double m = c + f;
        // Both ends are at least the pair's own length away, so both must also be nearer than the
        // last point.
        const bool beyond = f >= l && l <= c;
        const bool qualifies = beyond ? (c < a && f < a && m < best) : m < best;
        if (qualifies) {
            best = m;
            found = static_cast<int>(k);
        }
    }
    return found;
}

void c_points::add_or_merge(const c_point& p, double max_pressure, double scale)
{
    const int k = find_merge_segment(p);
    if (k >= 0) {
        c_point& q = points[static_cast<std::size_t>(k)];
        q.x = (1 - 0.8) * q.x + 0.8 * p.x;
        q.y = (1 - 0.8) * q.y + 0.8 * p.y;
        // Leans toward the stroke's peak: old 100, peak 200 and new 50 give 40 + 0.6 * 170 = 142.
        q.pressure = 0.4 * q.pressure + (1 - 0.4) * (0.8 * max_pressure + 0.2 * p.pressure);
        return;
    }
    if (points.size() == 1 && dist(p.x, p.y, points[0].x, points[0].y) * scale < 2)
        return;
    points.push_back(p);
}

void c_points::smooth()
{
    for (const c_point& p : points)
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.pressure))
            return;
    const int n = static_cast<int>(points.size());
    double d = 0.02, e = 0.05;
    auto step = [&](int j, double restart_d) {
        c_point& a = points[static_cast<std::size_t>(j)];
        c_point& m = points[static_cast<std::size_t>(j + 1)];
        c_point& b = points[static_cast<std::size_t>(j + 2)];
        if (a.stroke == m.stroke && m.stroke == b.stroke) {
            // Away from a seam the position weight fades 0.2, 0.18, 0.162 down to 0.03; the
            // pressure weight has no floor.
            e = std::max(0.03, 0.9 * e);
            d = 0.9 * d;
        } else {
            // A seam between strokes: smooth it hardest.
            e = 0.2;
            d = restart_d;
        }
        m.x = e * a.x + (1 - 2 * e) * m.x + e * b.x;
        m.y = e * a.y + (1 - 2 * e) * m.y + e * b.y;
        m.pressure = d * a.pressure + (1 - 2 * d) * m.pressure + d * b.pressure;
    };
    // Triples are changed in place, so each step sees its neighbour already moved; going both ways
    // spreads the seam's smoothing to either side. The first and last points never move.
    for (int pass = 0; pass < 30; ++pass) {
        for (int j = 0; j <= n - 3; ++j)
            step(j, 0.1);
        for (int j = n - 3; j >= 0; --j)
            step(j, 0.05);
    }
}

}  // namespace paint
