// The stroke stabiliser's split computed the plain way, pass by pass over
// the packets with the turn angles from their arc cosines, as the rules
// read: the reference the tablet's own split is checked and measured
// against. It works on a tablet's packets, read index and lists.
#pragma once

#include <algorithm>
#include <cmath>

#include "brush/tablet/stroke_stabiliser.h"
#include "foundation/geometry/geometry.h"
#include "foundation/settings/setting_values.h"

namespace test::stabiliser_reference {

// The fraction of the way a position goes back to its raw input in one step; a strength of 100
// gives 0.002.
inline double weighted_pull() { return paint::stroke_correction_strength * 0.00002; }

// Moves c by the share w towards the circle through a, b and d, then draws b slightly back to its
// own input. Only b and c change; a and d are just read.
inline void correct_curve_plain(const paint::c_packet& a, paint::c_packet& b, paint::c_packet& c, const paint::c_packet& d,
                          double w)
{
    using paint::Pos2d;
    const double limit = 2.761165418194154;
    Pos2d pa(a.x, a.y), pb(b.x, b.y), pc(c.x, c.y), pd(d.x, d.y);
    const double alpha = paint::angle_between(pb, pd, pc);
    const double beta = paint::angle_between(pa, pc, pb);
    if (std::fabs(alpha) > limit / 8 && std::fabs(beta) > limit) {
        // The perpendicular bisectors of ab and bd meet at the centre of that circle.
        paint::ck_line ab = paint::line_through_points(pa.x, pa.y, pb.x, pb.y);
        paint::ck_line bd = paint::line_through_points(pb.x, pb.y, pd.x, pd.y);
        Pos2d o = paint::line_intersection(
            paint::perpendicular_line_through(ab, Pos2d((pa.x + pb.x) / 2, (pa.y + pb.y) / 2)),
            paint::perpendicular_line_through(bd, Pos2d((pb.x + pd.x) / 2, (pb.y + pd.y) / 2)));
        const double radius = paint::point_distance(o.x, o.y, pa.x, pa.y);
        const double dist = paint::point_distance(o.x, o.y, pc.x, pc.y);
        // Rules out a zero divisor and leaves c alone when its distance is far from the radius.
        // With radius 10 and distance 12 the ratio is about 0.83, so w = 0.5 brings c to distance
        // 11.
        if (dist > 0 && radius > 0 && radius / dist > 2.0 / 3.0 && radius / dist < 1.5) {
            const double sx = o.x + (pc.x - o.x) * radius / dist;
            const double sy = o.y + (pc.y - o.y) * radius / dist;
            c.x = (1 - w) * c.x + w * sx;
            c.y = (1 - w) * c.y + w * sy;
        }
    }
    // This pull runs even when the angle test left c alone.
    const double e = weighted_pull();
    b.x = (1 - e) * b.x + e * b.input_x;
    b.y = (1 - e) * b.y + e * b.input_y;
}

inline bool wait_for_more(const paint::c_tablet& t)
{
    const int n = t.packets.size();
    if (n == 0)
        return true;
    double path = 0;
    for (int i = t.read_index; i + 1 < n; ++i)
        path += paint::point_distance(t.packets[i]->x, t.packets[i]->y, t.packets[i + 1]->x, t.packets[i + 1]->y);
    if (!t.wait)
        return false;
    // With 10 packets and read_index 4 this is 3; it goes negative near the end of the list.
    const int pending = n - t.read_index - 3;
    for (const paint::c_hosei_data& h : (*t.current_set)[std::size_t(t.level_index())].thresholds)
        if (path < h.length && h.count > pending)
            return true;
    return false;
}

// Strength to (s, u, iterations).
struct strength_factors {
    // s scales the curve step and u the neighbour smoothing.
    double s, u;
    int iterations;
};
inline strength_factors factors_of(int strength)
{
    switch (strength) {
    // No iterations: positions stay as they are, but pressure is still smoothed.
    case 0: return {0.9, 1, 0};
    case 2: return {0.95, 2, 2};
    case 3: return {1.0, 4, 3};
    case 4: return {1.05, 6, 4};
    case 5: return {1.06, 8, 5};
    case 6: return {1.07, 10, 6};
    case 7: return {1.08, 8, 7};
    case 8: return {1.08, 15, 8};
    default: return {0.9, 1, 1};
    }
}

// Corrects the unread packets in place, copies the one at read_index to t.current and steps past
// it. Later calls therefore refine positions that earlier calls already changed. The first packet,
// and packets outside a stroke, go through uncorrected and without waiting.
inline bool next_corrected(paint::c_tablet& t)
{
    const int n = t.packets.size();
    auto& p = t.packets;
    if (t.read_index > 0 && t.in_stroke) {
        if (wait_for_more(t) || t.read_index >= n)
            return false;
        const strength_factors f = factors_of(t.strength);
        const double a = (*t.current_set)[std::size_t(t.level_index())].weight;
        const double w = a * a * a * a * f.s;
        const int start = std::max(0, t.read_index - 1);
        for (int it = 0; it < f.iterations; ++it) {
            // The return sweep passes the packets mirrored, so the other inner packet of each
            // window takes the role of c. The packet at start and the newest one never move.
            for (int j = n - 4; j >= start; --j)
                correct_curve_plain(*p[j], *p[j + 1], *p[j + 2], *p[j + 3], w);
            for (int j = start; j <= n - 4; ++j)
                correct_curve_plain(*p[j + 3], *p[j + 2], *p[j + 1], *p[j], w);
            for (int k = 0; k < 7; ++k) {
                const double s = a * f.u * 0.0002;
                const double e = weighted_pull();
                auto visit = [&](int j) {
                    paint::c_packet &prev = *p[j], &mid = *p[j + 1], &next = *p[j + 2];
                    mid.x = (1 - 2 * s) * mid.x + s * prev.x + s * next.x;
                    mid.y = (1 - 2 * s) * mid.y + s * prev.y + s * next.y;
                    mid.x = (1 - e) * mid.x + e * mid.input_x;
                    mid.y = (1 - e) * mid.y + e * mid.input_y;
                };
                for (int j = n - 3; j >= start; --j)
                    visit(j);
                for (int j = start; j <= n - 3; ++j)
                    visit(j);
            }
        }
        // At most two packets change pressure: with n = 10 and read_index 3 this is 6, so only
        // packets 7 and 8 do.
        const int pressure_start = std::max({0, n - 4, t.read_index - 1});
        const double s = a * 0.05;
        auto visit = [&](int j) {
            p[j + 1]->pressure = (1 - 2 * s) * p[j + 1]->pressure + s * p[j]->pressure + s * p[j + 2]->pressure;
        };
        for (int k = 0; k < 5; ++k) {
            for (int j = n - 3; j >= pressure_start; --j)
                visit(j);
            for (int j = pressure_start; j <= n - 3; ++j)
                visit(j);
        }
    } else if (t.read_index >= n) {
        return false;
    }
    const paint::c_packet& out = *p[t.read_index];
    t.current.x = out.x;
    t.current.y = out.y;
    t.current.pressure = out.pressure;
    t.current.status = out.status;
    t.current.time = out.time;
    ++t.read_index;
    return true;
}

// split_stabilized_points (collect) or advance_stabilizer (not collect).
inline void split(paint::c_tablet& t, bool collect)
{
    if (collect) {
        t.settled.clear();
        t.tentative.clear();
    }
    const int before = t.read_index;
    while (next_corrected(t))
        if (collect)
            t.settled.add(t.packets[t.read_index - 1]);
    const int r0 = t.read_index;
    const int l0 = t.level;
    // Each lower level reads on from where the one before stopped; level 0 is not tried.
    for (int l = t.level_index() - 1; l >= 1; --l) {
        t.level = l;
        while (next_corrected(t))
            if (collect)
                t.tentative.add(t.packets[t.read_index - 1]);
    }
    // Packets that no level released still end the tentative list, as they stand.
    if (collect)
        for (int i = t.read_index; i < t.packets.size(); ++i)
            t.tentative.add(t.packets[i]);
    t.level = l0;
    // Collecting keeps the settled packets consumed, while tentative ones are read again next
    // time. Otherwise nothing counts as read, though the corrected positions remain.
    t.read_index = collect ? r0 : before;
}

}  // namespace test::stabiliser_reference
