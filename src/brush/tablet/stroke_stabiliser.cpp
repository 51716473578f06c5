#include "brush/tablet/stroke_stabiliser.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "brush/brush.h"
#include "brush/params/brush_param_table.h"
#include "foundation/geometry/geometry.h"
#include "foundation/settings/setting_values.h"

namespace paint {

namespace {

constexpr double plain_lengths[] = {10, 20, 30, 50, 70, 100, 150, 200, 300, 400, 500, 600, 700, 800};
// Level 3 of the weighted set waits over shorter paths.
constexpr double weighted_level3_lengths[] = {10, 20, 30, 40, 50};
// The smallest turn the curve correction straightens: 158.203125 degrees.
constexpr double corner_limit = 2.761165418194154;
// Passes of the simple smoothing per packet handed out.
constexpr int simple_iterations = 50;
constexpr int weighted_smoothing_passes = 7;
constexpr int pressure_passes = 5;

struct level_row {
    double weight;
    std::initializer_list<int> counts;
};

const level_row plain_rows[stabiliser_level_count] = {
    {1.0, {}},
    {1.0, {1}},
    {1.0, {3, 2, 1}},
    {1.0, {5, 3, 2, 1}},
    {1.0, {7, 5, 3, 2, 1}},
    {1.0, {10, 7, 5, 3, 2}},
    {1.0, {15, 10, 8, 6, 4, 2}},
    {1.0, {20, 15, 10, 8, 5, 3, 2}},
    {1.0, {25, 18, 14, 12, 9, 7, 5, 4}},
    {1.0, {40, 30, 20, 15, 10, 8, 6, 5, 4}},
    {1.0, {60, 40, 30, 20, 15, 10, 8, 6, 5, 4}},
    {1.0, {80, 60, 40, 30, 20, 15, 10, 8, 6, 5, 4}},
    {1.0, {100, 80, 60, 40, 30, 20, 15, 10, 8, 6, 5, 4}},
    {1.0, {120, 100, 80, 60, 40, 30, 20, 15, 10, 8, 6, 5, 4}},
    {1.0, {150, 120, 100, 80, 60, 40, 30, 20, 15, 10, 8, 6, 5, 4}},
};

const level_row weighted_rows[stabiliser_level_count] = {
    {1.0, {}},
    {1.0, {1}},
    {1.0, {3, 2, 1}},
    {0.9, {9, 6, 4, 2, 1}},
    {0.76, {14, 9, 5, 2, 1}},
    {0.62, {22, 16, 10, 5, 2}},
    {0.5, {30, 22, 16, 10, 5, 2}},
    {0.42, {40, 30, 22, 16, 10, 5, 2}},
    {0.35, {53, 40, 30, 22, 16, 10, 5, 4}},
    {0.3, {70, 53, 40, 30, 22, 16, 10, 5, 4}},
    {0.26, {90, 70, 53, 40, 30, 22, 16, 10, 5, 4}},
    {0.23, {120, 90, 70, 53, 40, 30, 22, 16, 10, 5, 4}},
    {0.21, {150, 120, 90, 70, 53, 40, 30, 22, 16, 10, 5, 4}},
    {0.195, {180, 150, 120, 90, 70, 53, 40, 30, 22, 16, 10, 5, 4}},
    {0.17, {220, 180, 150, 120, 90, 70, 53, 40, 30, 22, 16, 10, 5, 4}},
};

void build_set(c_hosei_set& set, const level_row (&rows)[stabiliser_level_count], bool weighted)
{
    for (int level = 0; level < stabiliser_level_count; ++level) {
        const level_row& row = rows[level];
        const double* lengths = weighted && level == 3 ? weighted_level3_lengths : plain_lengths;
        set[level].weight = row.weight;
        int i = 0;
        for (int count : row.counts)
            set[level].thresholds.push_back(c_hosei_data{lengths[i++], count});
    }
}

// The pull back toward the input position, per smoothing step.
double pull() { return stroke_correction_strength * 0.0003; }
double weighted_pull() { return stroke_correction_strength * 0.00002; }

void smooth_triple(const c_packet& prev, c_packet& mid, const c_packet& next)
{
    mid.x = 0.98 * mid.x + 0.01 * prev.x + 0.01 * next.x;
    mid.y = 0.98 * mid.y + 0.01 * prev.y + 0.01 * next.y;
    mid.pressure = 0.98 * mid.pressure + 0.01 * prev.pressure + 0.01 * next.pressure;
    double d = pull();
    mid.x = (1 - d) * mid.x + d * mid.input_x;
    mid.y = (1 - d) * mid.y + d * mid.input_y;
}

void smooth_triple_weighted(const c_packet& prev, c_packet& mid, const c_packet& next, double x)
{
    double a = x * 0.0002;
    mid.x = (1 - 2 * a) * mid.x + a * prev.x + a * next.x;
    mid.y = (1 - 2 * a) * mid.y + a * prev.y + a * next.y;
    double e = weighted_pull();
    mid.x = (1 - e) * mid.x + e * mid.input_x;
    mid.y = (1 - e) * mid.y + e * mid.input_y;
}

void smooth_pressure(const c_packet& prev, c_packet& mid, const c_packet& next, double x)
{
    double a = x * 0.05;
    mid.pressure = (1 - 2 * a) * mid.pressure + a * prev.pressure + a * next.pressure;
}

}  // namespace

namespace {

// Whether |angle_between (p, q, c)| > limit, without its two arc cosines:
// the cosine of the turn against the limit's, the halves of the plane the
// two directions lie in and the sign of their cross product decide as the
// angles would. Where the answer is close to flipping, or a direction lies
// so near the x axis that its arc cosine carries more rounding than the
// margin below, the angles themselves are taken, so the answer is always
// the one the angles give. (It and correct_curve_values are always inlined:
// out of line, the moved values of every curve visit went through the stack.)
[[gnu::always_inline]] inline bool turn_exceeds(const Pos2d& p, const Pos2d& q, const Pos2d& c, double limit,
                                                double cos_limit)
{
    const double px = p.x - c.x, py = p.y - c.y;
    const double qx = q.x - c.x, qy = q.y - c.y;
    if ((px == 0 && py == 0) || (qx == 0 && qy == 0))
        return false;  // the turn is taken as 0
    // A margin of 1e-9 in the cosine is some 3e-9 radians at either limit;
    // away from the axis (sine above 1e-4) the arc cosines are good to
    // about 1e-11.
    constexpr double margin = 1e-9, axis = 1e-8;
    const double lp = px * px + py * py, lq = qx * qx + qy * qy;
    const double norm = std::sqrt(lp * lq);
    const bool near_axis = (py != 0 && py * py < axis * lp) || (qy != 0 && qy * qy < axis * lq);
    if (near_axis || !std::isfinite(norm))
        return std::fabs(angle_between(p, q, c)) > limit;
    const double dot = px * qx + py * qy, cross = px * qy - py * qx;
    if ((py < 0) != (qy < 0)) {
        // One direction in [0, pi], the other in (pi, 2pi): the turn from
        // the smaller to the larger runs counter-clockwise and exceeds pi
        // exactly when it bends the other way.
        if (std::fabs(cross) <= margin * norm)
            return std::fabs(angle_between(p, q, c)) > limit;
        if (qy < 0 ? cross < 0 : cross > 0)
            return true;
    }
    // Otherwise the turn lies in [0, pi], where its cosine decides.
    const double m = dot - cos_limit * norm;
    if (std::fabs(m) <= margin * norm)
        return std::fabs(angle_between(p, q, c)) > limit;
    return m < 0;
}

const double cos_corner_limit = std::cos(corner_limit);
const double cos_bend_limit = std::cos(corner_limit / 8);

// correct_curve on bare values: a, c and d's working positions, b's working
// and input position; c and b move.
[[gnu::always_inline]] inline void correct_curve_values(double ax, double ay, double& bx, double& by, double bix,
                                                        double biy, double& cx, double& cy, double dx, double dy,
                                                        double w, double e)
{
    Pos2d pa(ax, ay), pb(bx, by), pc(cx, cy), pd(dx, dy);
    if (turn_exceeds(pb, pd, pc, corner_limit / 8, cos_bend_limit) &&
        turn_exceeds(pa, pc, pb, corner_limit, cos_corner_limit)) {
        ck_line ab = line_through_points(pa.x, pa.y, pb.x, pb.y);
        ck_line bd = line_through_points(pb.x, pb.y, pd.x, pd.y);
        Pos2d o = line_intersection(perpendicular_line_through(ab, Pos2d((pa.x + pb.x) / 2, (pa.y + pb.y) / 2)),
                                    perpendicular_line_through(bd, Pos2d((pb.x + pd.x) / 2, (pb.y + pd.y) / 2)));
        double radius = point_distance(o.x, o.y, pa.x, pa.y);
        double dist = point_distance(o.x, o.y, pc.x, pc.y);
        if (dist > 0 && radius > 0 && radius / dist > 2.0 / 3.0 && radius / dist < 1.5) {
            double sx = o.x + (pc.x - o.x) * radius / dist;
            double sy = o.y + (pc.y - o.y) * radius / dist;
            cx = (1 - w) * cx + w * sx;
            cy = (1 - w) * cy + w * sy;
        }
    }
    bx = (1 - e) * bx + e * bix;
    by = (1 - e) * by + e * biy;
}

}  // namespace

void correct_curve(const c_packet& a, c_packet& b, c_packet& c, const c_packet& d, double w)
{
    correct_curve_values(a.x, a.y, b.x, b.y, b.input_x, b.input_y, c.x, c.y, d.x, d.y, w, weighted_pull());
}

namespace {

struct strength_row {
    double s;
    double u;
    int iterations;
};

strength_row strength_factors(int strength)
{
    switch (strength) {
    case 0:
        return {0.9, 1, 0};
    case 2:
        return {0.95, 2, 2};
    case 3:
        return {1.0, 4, 3};
    case 4:
        return {1.05, 6, 4};
    case 5:
        return {1.06, 8, 5};
    case 6:
        return {1.07, 10, 6};
    case 7:
        return {1.08, 8, 7};
    case 8:
        return {1.08, 15, 8};
    default:
        return {0.9, 1, 1};
    }
}

// A backward pass from top down to start, then a forward pass back up.
template <class F>
void both_passes(int start, int top, F visit)
{
    for (int j = top; j >= start; --j)
        visit(j);
    for (int j = start; j <= top; ++j)
        visit(j);
}

}  // namespace

c_tablet::c_tablet(window* hwnd) : c_tablet_base(hwnd)
{
    build_set(plain_set, plain_rows, false);
    build_set(weighted_set, weighted_rows, true);
    current_set = &weighted_set;
}

int c_tablet::level_index() const { return std::clamp<int>(level, 0, stabiliser_level_count - 1); }

void c_tablet::configure(const c_brush& brush)
{
    level = brush.iparam(bp_correct) - 1;
    strength = brush.iparam(bp_correct_strength);
    current_set = brush.iparam(bp_fubo_correct) ? &weighted_set : &plain_set;
    wait = 1;
}

bool c_tablet::wait_for_more()
{
    int n = visible_packets();
    if (n == 0)
        return true;
    double path = 0;
    for (int i = read_index; i + 1 < n; ++i)
        path += point_distance(packets[i]->x, packets[i]->y, packets[i + 1]->x, packets[i + 1]->y);
    if (!wait)
        return false;
    int pending = n - read_index - 3;
    for (const c_hosei_data& t : (*current_set)[static_cast<std::size_t>(level_index())].thresholds)
        if (path < t.length && t.count > pending)
            return true;
    return false;
}

bool c_tablet::next_packet()
{
    int n = visible_packets();
    if (read_index > 0 && in_stroke) {
        if (wait_for_more() || read_index >= n)
            return false;
        int start = std::max(0, read_index - 1);
        auto visit = [&](int j) { smooth_triple(*packets[j], *packets[j + 1], *packets[j + 2]); };
        for (int i = 0; i < simple_iterations; ++i)
            both_passes(start, n - 3, visit);
    } else if (read_index >= n) {
        return false;
    }
    hand_out(*packets[read_index]);
    ++read_index;
    return true;
}

bool c_tablet::next_corrected()
{
    int n = visible_packets();
    if (read_index > 0 && in_stroke) {
        if (wait_for_more() || read_index >= n)
            return false;
        strength_row f = strength_factors(strength);
        double a = (*current_set)[static_cast<std::size_t>(level_index())].weight;
        double w = a * a * a * a * f.s;
        int start = std::max(0, read_index - 1);
        auto& p = packets;
        for (int it = 0; it < f.iterations; ++it) {
            for (int j = n - 4; j >= start; --j)
                correct_curve(*p[j], *p[j + 1], *p[j + 2], *p[j + 3], w);
            for (int j = start; j <= n - 4; ++j)
                correct_curve(*p[j + 3], *p[j + 2], *p[j + 1], *p[j], w);
            for (int k = 0; k < weighted_smoothing_passes; ++k)
                both_passes(start, n - 3,
                            [&](int j) { smooth_triple_weighted(*p[j], *p[j + 1], *p[j + 2], a * f.u); });
        }
        // Only the newest packets' pressures are smoothed.
        int pressure_start = std::max({0, n - 4, read_index - 1});
        for (int k = 0; k < pressure_passes; ++k)
            both_passes(pressure_start, n - 3, [&](int j) { smooth_pressure(*p[j], *p[j + 1], *p[j + 2], a); });
    } else if (read_index >= n) {
        return false;
    }
    hand_out(*packets[read_index]);
    ++read_index;
    return true;
}

bool c_tablet::window_waits(const window_values& v, int base, int n) const
{
    if (n == 0)
        return true;
    if (!wait)
        return false;
    // Summed in the order wait_for_more sums, so that it compares the same
    // value against the thresholds.
    double path = 0;
    for (int i = read_index - base; i + 1 < n - base; ++i)
        path += point_distance(v.x[i], v.y[i], v.x[i + 1], v.y[i + 1]);
    int pending = n - read_index - 3;
    for (const c_hosei_data& t : (*current_set)[static_cast<std::size_t>(level_index())].thresholds)
        if (path < t.length && t.count > pending)
            return true;
    return false;
}

namespace {

// One backward and one forward pass of the curve correction over the
// quadruples from start to top + 3. Visit by visit the quadruple slides one
// packet on, and the c and d of the next visit are the b and c this one has
// just moved: they are carried in registers, and a value is stored once the
// pass has left it behind. The visits are correct_curve_values' in the order
// next_corrected takes them.
void curve_both_passes(double* x, double* y, const double* ix, const double* iy, int start, int top, double w,
                       double e)
{
    if (top < start)
        return;
    double cx = x[top + 2], cy = y[top + 2], dx = x[top + 3], dy = y[top + 3];
    for (int j = top; j >= start; --j) {
        double bx = x[j + 1], by = y[j + 1];
        correct_curve_values(x[j], y[j], bx, by, ix[j + 1], iy[j + 1], cx, cy, dx, dy, w, e);
        x[j + 2] = dx = cx;
        y[j + 2] = dy = cy;
        cx = bx;
        cy = by;
    }
    // The forward pass starts where the backward one ended: its c is the b
    // just moved, its d the packet before, which no visit moves.
    x[start + 1] = cx;
    y[start + 1] = cy;
    dx = x[start];
    dy = y[start];
    for (int j = start; j <= top; ++j) {
        double bx = x[j + 2], by = y[j + 2];
        correct_curve_values(x[j + 3], y[j + 3], bx, by, ix[j + 2], iy[j + 2], cx, cy, dx, dy, w, e);
        x[j + 1] = dx = cx;
        y[j + 1] = dy = cy;
        cx = bx;
        cy = by;
    }
    x[top + 2] = cx;
    y[top + 2] = cy;
}

// One backward and one forward pass of the weighted smoothing over the
// middles start + 1 .. top + 1. Each value is carried to the next visit in
// a register: a pass is one long chain of dependent multiplies and adds, and
// a round trip through memory would lengthen every link; x and y are two
// chains side by side. The arithmetic and its order are
// smooth_triple_weighted's, with e times the input position taken once per
// split (pulled) rather than once per visit.
void smooth_both_passes(double* x, double* y, const double* pulled_x, const double* pulled_y, int start, int top,
                        double keep, double smooth, double hold)
{
    double next_x = x[top + 2], next_y = y[top + 2];
    for (int j = top; j >= start; --j) {
        double mx = keep * x[j + 1] + smooth * x[j] + smooth * next_x;
        double my = keep * y[j + 1] + smooth * y[j] + smooth * next_y;
        mx = hold * mx + pulled_x[j + 1];
        my = hold * my + pulled_y[j + 1];
        x[j + 1] = next_x = mx;
        y[j + 1] = next_y = my;
    }
    double prev_x = x[start], prev_y = y[start];
    for (int j = start; j <= top; ++j) {
        double mx = keep * x[j + 1] + smooth * prev_x + smooth * x[j + 2];
        double my = keep * y[j + 1] + smooth * prev_y + smooth * y[j + 2];
        mx = hold * mx + pulled_x[j + 1];
        my = hold * my + pulled_y[j + 1];
        x[j + 1] = prev_x = mx;
        y[j + 1] = prev_y = my;
    }
}

}  // namespace

bool c_tablet::next_corrected_in(window_values& v, int base, int n)
{
    if (read_index > 0 && in_stroke) {
        if (window_waits(v, base, n) || read_index >= n)
            return false;
        strength_row f = strength_factors(strength);
        double a = (*current_set)[static_cast<std::size_t>(level_index())].weight;
        double w = a * a * a * a * f.s;
        // The passes of next_corrected with the same factors in the same
        // order, on indexes relative to base.
        const int start = std::max(0, read_index - 1) - base;
        const int top3 = n - 3 - base, top4 = n - 4 - base;
        double* x = v.x.data();
        double* y = v.y.data();
        const double* ix = v.input_x.data();
        const double* iy = v.input_y.data();
        const double e = weighted_pull();
        const double smooth = a * f.u * 0.0002;
        const double keep = 1 - 2 * smooth;
        for (int it = 0; it < f.iterations; ++it) {
            curve_both_passes(x, y, ix, iy, start, top4, w, e);
            for (int k = 0; k < weighted_smoothing_passes; ++k)
                smooth_both_passes(x, y, v.pulled_x.data(), v.pulled_y.data(), start, top3, keep, smooth, 1 - e);
        }
        double* p = v.pressure.data();
        const double pa = a * 0.05;
        const int pressure_start = std::max({0, n - 4, read_index - 1}) - base;
        for (int k = 0; k < pressure_passes; ++k)
            both_passes(pressure_start, top3,
                        [&](int j) { p[j + 1] = (1 - 2 * pa) * p[j + 1] + pa * p[j] + pa * p[j + 2]; });
    } else if (read_index >= n) {
        return false;
    }
    ++read_index;
    return true;
}

void c_tablet::run_split(bool collect)
{
    if (collect) {
        settled.clear();
        tentative.clear();
    }
    // The walk reads nothing before the packet ahead of the read index.
    const int n = visible_packets();
    const int base = std::min(std::max(0, read_index - 1), n);
    window_values& v = window_;
    for (std::vector<double>* values : {&v.x, &v.y, &v.pressure, &v.input_x, &v.input_y, &v.pulled_x, &v.pulled_y})
        values->resize(static_cast<std::size_t>(n - base));
    const double e = weighted_pull();
    for (int i = base; i < n; ++i) {
        const c_packet& p = *packets[i];
        const auto k = static_cast<std::size_t>(i - base);
        v.x[k] = p.x;
        v.y[k] = p.y;
        v.pressure[k] = p.pressure;
        v.input_x[k] = p.input_x;
        v.input_y[k] = p.input_y;
        v.pulled_x[k] = e * p.input_x;
        v.pulled_y[k] = e * p.input_y;
    }
    std::int32_t before = read_index;
    while (next_corrected_in(v, base, n))
        if (collect)
            settled.add(packets[read_index - 1]);
    std::int32_t r0 = read_index;
    std::int32_t l0 = level;
    for (int l = level_index() - 1; l >= 1; --l) {
        level = l;
        while (next_corrected_in(v, base, n))
            if (collect)
                tentative.add(packets[read_index - 1]);
    }
    if (collect)
        for (int i = read_index; i < n; ++i)
            tentative.add(packets[i]);
    for (int i = base; i < n; ++i) {
        c_packet& p = *packets[i];
        const auto k = static_cast<std::size_t>(i - base);
        p.x = v.x[k];
        p.y = v.y[k];
        p.pressure = v.pressure[k];
    }
    // The last packet handed out is the tablet's current point, as when
    // next_corrected hands them out one by one: nothing moves a packet once
    // it is behind the read index.
    if (read_index > before)
        hand_out(*packets[read_index - 1]);
    level = l0;
    read_index = collect ? r0 : before;
}

void c_tablet::split_stabilized_points() { run_split(true); }

void c_tablet::advance_stabilizer() { run_split(false); }

}  // namespace paint
