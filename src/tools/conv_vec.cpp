/*
 * Turns a run of points into cubic segments by trial. add_point collects the points, and convert
 * gives them unit tangents, then asks fit_range for the best segment between start and end.
 * fit_range varies the handle lengths through try_candidate, which scores a curve by halving it
 * and counting the points its leaf boxes hold. convert appends to result, so clear must come
 * between two drags.
 */
#include "tools/conv_vec.h"

#include <algorithm>
#include <cmath>

namespace paint {

namespace {

// A unit vector; the zero vector stays zero.
void normalize_in_place(double& x, double& y)
{
    const double l = std::hypot(x, y);
    if (l > 0) {
        x /= l;
        y /= l;
    }
}

}  // namespace

c_cv_bezier::~c_cv_bezier()
{
    delete first_half;
    delete second_half;
}

int c_cv_bezier::leaf_score() const
{
    if (!first_half || !second_half)
        return int(points.size());
    return first_half->leaf_score() + second_half->leaf_score();
}

bool c_cv_bezier::box_holds(const c_cv_point& p) const
{
    // The curve lies in the hull of its control points, so this box encloses it, and the boxes of
    // shorter halves close in on it.
    const auto [x0, x1] = std::minmax({x[0], x[1], x[2], x[3]});
    const auto [y0, y1] = std::minmax({y[0], y[1], y[2], y[3]});
    return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1;
}

void c_cv_bezier::split(int level)
{
    if (level == 0)
        return;
    if (std::abs(y[3] - y[0]) <= 2 && std::abs(x[3] - x[0]) < 3)
        return;
    if (!first_half) {
        // De Casteljau at the middle, in whole fixed units.
        auto halves = [](const std::int32_t* v, std::int32_t* a, std::int32_t* b) {
            const std::int32_t m01 = (v[0] + v[1]) / 2, m12 = (v[1] + v[2]) / 2, m23 = (v[2] + v[3]) / 2;
            const std::int32_t m012 = (m01 + m12) / 2, m123 = (m12 + m23) / 2;
            const std::int32_t m = (m012 + m123) / 2;
            a[0] = v[0], a[1] = m01, a[2] = m012, a[3] = m;
            b[0] = m, b[1] = m123, b[2] = m23, b[3] = v[3];
        };
        first_half = new c_cv_bezier();
        second_half = new c_cv_bezier();
        halves(x, first_half->x, second_half->x);
        halves(y, first_half->y, second_half->y);
        // A point in both boxes, such as one on the shared middle, goes to both halves, so a score
        // can exceed the number of points.
        for (c_cv_bezier* half : {first_half, second_half}) {
            half->i = i;
            half->j = j;
            for (c_cv_point* p : points)
                if (half->box_holds(*p))
                    half->points.push_back(p);
        }
    }
    first_half->subdivide_and_score(level - 1);
    second_half->subdivide_and_score(level - 1);
}

// Later rounds go deeper and reuse the halves already made. From k = 6 the last round is split(5),
// whose halves get 4 and theirs 2, so there are at most three halvings and eight leaves.
void c_cv_bezier::subdivide_and_score(int k)
{
    score = int(points.size());
    for (int level = 1; level < k; ++level) {
        split(level);
        score = leaf_score();
        if (2 * score < int(points.size()))
            break;
    }
}

void c_conv_vec::add_point(double x, double y, double pressure)
{
    auto p = std::make_unique<c_cv_point>();
    p->x = std::int32_t(x * 256);
    p->y = std::int32_t(y * 256);
    p->pressure = pressure;
    if (!points.empty() && points.back()->x == p->x && points.back()->y == p->y)
        return;
    points.push_back(std::move(p));
}

void c_conv_vec::clear()
{
    points.clear();
    result.clear();
    start = end = 0;
}

void c_conv_vec::convert()
{
    const int n = points.size();
    if (n <= 1)
        return;
    for (int k = 0; k < n; ++k) {
        c_cv_point& p = *points[k];
        const c_cv_point& prev = *points[std::max(k - 1, 0)];
        const c_cv_point& next = *points[std::min(k + 1, n - 1)];
        double ax = double(p.x) - prev.x, ay = double(p.y) - prev.y;
        double bx = double(next.x) - p.x, by = double(next.y) - p.y;
        normalize_in_place(ax, ay);
        normalize_in_place(bx, by);
        // The ends take their one neighbour's direction (the other vector
        // is zero there).
        p.tx = ax + bx;
        p.ty = ay + by;
        // Where the drag turns straight back the two directions cancel, the tangent stays zero and
        // the handle collapses onto the point.
        normalize_in_place(p.tx, p.ty);
    }
    start = 0;
    end = n;
    while (start < n - 1) {
        c_cv_bezier* segment = fit_range(100);
        if (!segment)
            break;
        const int c = end - start;
        // Six points need a score of 5 and forty need 38, as the division rounds down. Halving six
        // or more points leaves at least the three that fit_range needs.
        if (c > 5 && segment->leaf_score() < c * 19 / 20) {
            delete segment;
            end = (end + start) / 2;
            continue;
        }
        result.push_back(segment);
        // The next segment starts on this one's last point, so the two join.
        start = end - 1;
        end = n;
    }
}

c_cv_bezier* c_conv_vec::fit_range(int a)
{
    if (end - start < 3)
        return nullptr;
    c_cv_bezier* best = nullptr;
    while (a >= 0) {
        best = try_candidate(a, a, best);
        if (best->i == a && best->j == a) {
            int inside = 0;
            for (int k = start; k < end; ++k)
                inside += best->box_holds(*points[k]);
            // When a symmetric pair takes the lead but its box misses over a tenth of the points,
            // shorter handles are not tried: of 20 points, 17 inside end the search.
            if (inside < (end - start) * 9 / 10)
                break;
        }
        for (int s = 0; s < a; s += 5) {
            best = try_candidate(a, s, best);
            best = try_candidate(s, a, best);
        }
        a -= 5;
    }
    return best;
}

// Takes over best and either returns or deletes it, so the caller must replace its pointer with
// the result.
c_cv_bezier* c_conv_vec::try_candidate(int i, int j, c_cv_bezier* best)
{
    const c_cv_point& p = *points[start];
    const c_cv_point& q = *points[end - 1];
    const double d = std::hypot(double(q.x) - p.x, double(q.y) - p.y);
    auto candidate = std::make_unique<c_cv_bezier>();
    candidate->i = i;
    candidate->j = j;
    candidate->x[0] = p.x;
    candidate->y[0] = p.y;
    candidate->x[1] = std::int32_t(p.x + i * d * p.tx * 0.01);
    candidate->y[1] = std::int32_t(p.y + i * d * p.ty * 0.01);
    // Tangents point along the drag, so the end handle is subtracted: with a chord of 1000 units,
    // j = 50 and a tangent along x, it lies 500 before the end.
    candidate->x[2] = std::int32_t(q.x - j * d * q.tx * 0.01);
    candidate->y[2] = std::int32_t(q.y - j * d * q.ty * 0.01);
    candidate->x[3] = q.x;
    candidate->y[3] = q.y;
    for (int k = start; k < end; ++k)
        candidate->points.push_back(points[k]);
    candidate->subdivide_and_score(6);
    if (best) {
        // Earlier candidates win ties.
        if (best->leaf_score() >= candidate->leaf_score())
            return best;
        delete best;
    }
    return candidate.release();
}

}  // namespace paint
