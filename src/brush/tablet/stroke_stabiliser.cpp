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

void correct_curve(const c_packet& a, c_packet& b, c_packet& c, const c_packet& d, double w)
{
    Pos2d pa(a.x, a.y), pb(b.x, b.y), pc(c.x, c.y), pd(d.x, d.y);
    double alpha = angle_between(pb, pd, pc);
    double beta = angle_between(pa, pc, pb);
    if (std::fabs(alpha) > corner_limit / 8 && std::fabs(beta) > corner_limit) {
        ck_line ab = line_through_points(pa.x, pa.y, pb.x, pb.y);
        ck_line bd = line_through_points(pb.x, pb.y, pd.x, pd.y);
        Pos2d o = line_intersection(perpendicular_line_through(ab, Pos2d((pa.x + pb.x) / 2, (pa.y + pb.y) / 2)),
                                    perpendicular_line_through(bd, Pos2d((pb.x + pd.x) / 2, (pb.y + pd.y) / 2)));
        double radius = point_distance(o.x, o.y, pa.x, pa.y);
        double dist = point_distance(o.x, o.y, pc.x, pc.y);
        if (dist > 0 && radius > 0 && radius / dist > 2.0 / 3.0 && radius / dist < 1.5) {
            double sx = o.x + (pc.x - o.x) * radius / dist;
            double sy = o.y + (pc.y - o.y) * radius / dist;
            c.x = (1 - w) * c.x + w * sx;
            c.y = (1 - w) * c.y + w * sy;
        }
    }
    double e = weighted_pull();
    b.x = (1 - e) * b.x + e * b.input_x;
    b.y = (1 - e) * b.y + e * b.input_y;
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
    int n = packets.size();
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
    int n = packets.size();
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
    int n = packets.size();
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

void c_tablet::run_split(bool collect)
{
    if (collect) {
        settled.clear();
        tentative.clear();
    }
    std::int32_t before = read_index;
    while (next_corrected())
        if (collect)
            settled.add(packets[read_index - 1]);
    std::int32_t r0 = read_index;
    std::int32_t l0 = level;
    for (int l = level_index() - 1; l >= 1; --l) {
        level = l;
        while (next_corrected())
            if (collect)
                tentative.add(packets[read_index - 1]);
    }
    if (collect)
        for (int i = read_index; i < packets.size(); ++i)
            tentative.add(packets[i]);
    level = l0;
    read_index = collect ? r0 : before;
}

void c_tablet::split_stabilized_points() { run_split(true); }

void c_tablet::advance_stabilizer() { run_split(false); }

}  // namespace paint
