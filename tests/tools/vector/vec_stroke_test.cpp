#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <numbers>
#include <random>
#include <span>
#include <vector>

#include "foundation/settings/setting_values.h"
#include "support/debug_capture.h"
#include "support/setting_guard.h"
#include "tools/vector/vec_stroke.h"

namespace vec_stroke_test {

using paint::Pos2d;

struct pen {
    double x, y, pressure;
};

// Feeds every pen point but the last, then finishes, as the canvas does.
std::unique_ptr<vec::Path> fit(const std::vector<pen>& pts, vec::c_stroke* keep = nullptr)
{
    vec::c_stroke local;
    vec::c_stroke& s = keep ? *keep : local;
    for (std::size_t k = 0; k + 1 < pts.size(); ++k)
        s.add_point(pts[k].x, pts[k].y, pts[k].pressure);
    s.finish();
    return std::unique_ptr<vec::Path>(s.make_path());
}

std::vector<pen> sampled(int n, const std::function<Pos2d(double)>& f, double pressure = 2000)
{
    std::vector<pen> out;
    for (int k = 0; k < n; ++k) {
        const Pos2d p = f(static_cast<double>(k) / (n - 1));
        out.push_back({p.x, p.y, pressure});
    }
    return out;
}

double distance_to_polyline(const Pos2d& p, const std::vector<pen>& line)
{
    double best = 1e300;
    for (std::size_t k = 0; k + 1 < line.size(); ++k) {
        const double ax = line[k].x, ay = line[k].y, bx = line[k + 1].x, by = line[k + 1].y;
        const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
        double t = len2 > 0 ? ((p.x - ax) * dx + (p.y - ay) * dy) / len2 : 0;
        t = std::clamp(t, 0.0, 1.0);
        best = std::min(best, std::hypot(p.x - (ax + t * dx), p.y - (ay + t * dy)));
    }
    return best;
}

Pos2d cubic(const vec::c_path_item& a, const vec::c_path_item& b, double t)
{
    const double u = 1 - t;
    return {u * u * u * a.anchor.x + 3 * u * u * t * a.out.x + 3 * u * t * t * b.in.x + t * t * t * b.anchor.x,
        u * u * u * a.anchor.y + 3 * u * u * t * a.out.y + 3 * u * t * t * b.in.y + t * t * t * b.anchor.y};
}

TEST(VecStrokeFit, StraightLineKeepsControlsOnTheLine)
{
    vec::set_fit_pruning(true);
    // The line y = x / 2.
    const auto path = fit(sampled(80, [](double t) { return Pos2d{10 + 300 * t, 5 + 150 * t}; }));
    ASSERT_TRUE(path);
    ASSERT_GE(path->items.size(), 2);
    auto off_line = [](const Pos2d& p) { return std::fabs((p.y - 5) - (p.x - 10) / 2) / std::sqrt(1.25); };
    for (int k = 0; k < path->items.size(); ++k) {
        const vec::c_path_item& item = *path->items[k];
        EXPECT_LT(off_line(item.anchor), 1e-9);
        if (k > 0) {
            EXPECT_LT(off_line(item.in), 1e-9);
        }
        if (k + 1 < path->items.size()) {
            EXPECT_LT(off_line(item.out), 1e-9);
        }
    }
}

TEST(VecStrokeFit, SharpCornersGetShorterHandles)
{
    // Same step lengths; the corner at p0 is 30 degrees in the zigzag and 170
    // in the gentle bend.
    auto handle_at_corner = [](double corner_degrees) {
        const double a = corner_degrees * std::numbers::pi / 180;
        const Pos2d p0{0, 0}, p1{10, 0};
        const Pos2d previous{10 * std::cos(a), 10 * std::sin(a)};
        Pos2d c1, c2;
        vec::spline_controls(previous, p0, p1, Pos2d{20, 0}, c1, c2);
        return std::hypot(c1.x - p0.x, c1.y - p0.y);
    };
    const double zigzag = handle_at_corner(30), gentle = handle_at_corner(170);
    EXPECT_NEAR(gentle, 10 * vec::fit_spline_handle, 1e-12);
    EXPECT_NEAR(zigzag, 10 * vec::fit_spline_handle * (30.0 / 90.0), 1e-9);
}

TEST(VecStrokeFit, UnpressedEndsStayOutAndPressuresHaveAFloor)
{
    vec::set_fit_pruning(true);
    std::vector<pen> pts = sampled(60, [](double t) { return Pos2d{300 * t, 0}; });
    for (int k = 0; k < 6; ++k) {
        pts[static_cast<std::size_t>(k)].pressure = 50;
        pts[pts.size() - 1 - static_cast<std::size_t>(k)].pressure = 50;
    }
    const auto path = fit(pts);
    ASSERT_TRUE(path);
    // The resampled points from pen point j to j + 1 ramp from the pressure
    // of j + 1 to that of j + 2: the pressed run is from pen point 4
    // (x = 20.3) to 53 (x = 269.5).
    const double step = 300.0 / 59;
    EXPECT_GT(path->items.front()->anchor.x, 4 * step);
    EXPECT_LT(path->items.back()->anchor.x, 53 * step);

    const auto faint = fit(sampled(40, [](double t) { return Pos2d{200 * t, 100 * t * t}; }, 0.0));
    ASSERT_TRUE(faint);
    for (int k = 0; k + 1 < faint->items.size(); ++k)
        for (int q = 1; q <= 3; ++q)
            EXPECT_GE(faint->items[k]->pressure[q], vec::fit_pressure_floor);
}

TEST(VecStrokeFit, FewerThanThreePointsGiveNothing)
{
    // n pen points of which the canvas feeds n - 1 before finishing.
    for (int n : {0, 1, 2, 3}) {
        test::debug_capture log;
        const auto path = fit(sampled(n, [](double t) { return Pos2d{t * 50, 3}; }));
        EXPECT_FALSE(path) << n;
        EXPECT_TRUE(log.contains("...")) << n;
    }
}

TEST(VecStrokeFit, LongStraightStrokeKeepsWindowsBounded)
{
    vec::set_fit_pruning(true);
    vec::c_stroke s;
    // 600 pen points 0.5 px apart (a 300 px line): eight prepared points per
    // pen point, so a window of 2000 prepared points spans 125 px and the
    // line needs at least three.
    const auto path = fit(sampled(600, [](double t) { return Pos2d{20 + 0.4 * 599 * t, 30 + 0.3 * 599 * t}; }), &s);
    ASSERT_TRUE(path);
    const double span = 0.5 * 2000 / 8.0 + 1.0;
    for (int k = 0; k + 1 < path->items.size(); ++k) {
        const Pos2d a = path->items[k]->anchor, b = path->items[k + 1]->anchor;
        EXPECT_LE(std::hypot(b.x - a.x, b.y - a.y), span) << k;
    }
}

TEST(VecStrokeFit, PathFollowsThePenPoints)
{
    vec::set_fit_pruning(true);
    const std::vector<std::vector<pen>> cases = {
        sampled(200, [](double t) { return Pos2d{300 + 100 * std::cos(2 * std::numbers::pi * t), 300 + 100 * std::sin(2 * std::numbers::pi * t)}; }),
        sampled(200, [](double t) { return Pos2d{50 + 300 * t, 200 + 80 * std::sin(std::numbers::pi * (t - 0.5))}; }),
    };
    for (const auto& pts : cases) {
        const auto path = fit(pts);
        ASSERT_TRUE(path);
        for (int k = 0; k + 1 < path->items.size(); ++k)
            for (int q = 0; q <= 20; ++q) {
                const Pos2d p = cubic(*path->items[k], *path->items[k + 1], q / 20.0);
                EXPECT_LT(distance_to_polyline(p, pts), 2.0) << k << " " << q;
            }
    }
}

TEST(VecStrokeFit, PenPointsThatAreNotNumbersGiveNoPath)
{
    // The smoothing spreads such a point over the whole stroke, so no run
    // has a fit; the pen-up must still end.
    for (double bad : {double(NAN), double(INFINITY)}) {
        std::vector<pen> pts = sampled(50, [](double t) { return Pos2d{10 + 200 * t, 40 + 30 * t}; });
        pts[20].x = bad;
        test::debug_capture log;
        EXPECT_FALSE(fit(pts)) << bad;
        EXPECT_TRUE(log.contains("...")) << bad;
    }
}

TEST(VecStrokeFit, PressureLookupGivesThePlainScansAnswers)
{
    std::mt19937 rng(4108);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int round = 0; round < 40; ++round) {
        // Points on a coarse grid, so that distances tie, with a few repeats
        // and a few that are not finite numbers.
        std::vector<std::unique_ptr<vec::c_stroke_point>> owned;
        std::vector<vec::c_stroke_point*> points;
        const int n = 1 + round * 13;
        for (int k = 0; k < n; ++k) {
            double x = std::floor(unit(rng) * 40) * 0.5, y = std::floor(unit(rng) * 40) * 0.5;
            const double r = unit(rng);
            if (r < 0.03)
                x = NAN;
            else if (r < 0.06)
                y = -INFINITY;
            else if (r < 0.1 && k > 0)
                x = points.back()->x, y = points.back()->y;
            owned.push_back(std::make_unique<vec::c_stroke_point>(x, y, 100.0 + k));
            points.push_back(owned.back().get());
        }
        if (round % 3 != 0) {
            // Drawn toward higher or lower x: the points come sorted by x,
            // ties and all.
            std::vector<double> xs;
            for (const vec::c_stroke_point* q : points)
                if (std::isfinite(q->x) && std::isfinite(q->y))
                    xs.push_back(q->x);
            std::sort(xs.begin(), xs.end());
            if (round % 3 == 1)
                std::reverse(xs.begin(), xs.end());
            std::size_t next = 0;
            for (vec::c_stroke_point* q : points)
                if (std::isfinite(q->x) && std::isfinite(q->y))
                    q->x = xs[next++];
        }
        const vec::pressure_lookup lookup(points);
        std::vector<Pos2d> questions = {{NAN, 3}, {3, INFINITY}, {1e5, 0}, {-1e5 + 0.25, 0.5}, {1e6, 1e6}};
        for (int q = 0; q < 60; ++q)
            questions.push_back({std::floor(unit(rng) * 50 - 5) * 0.25, std::floor(unit(rng) * 50 - 5) * 0.25});
        for (const Pos2d& p : questions)
            EXPECT_EQ(lookup.pressure_near(p), vec::pressure_near(points, p)) << round << " " << p.x << " " << p.y;
    }
    // Long strokes, so that the lookup's runs and their groups are many:
    // a walk on a coarse grid that crosses itself (ties between far apart
    // points), with damaged and wild points now and then, questions on it,
    // beside it, between two of its stretches and far off, and lengths that
    // end inside a run and inside a group.
    struct walk_case {
        int n;
        double step;
        bool damaged;
    };
    constexpr int group = static_cast<int>(vec::pressure_lookup::run_size * vec::pressure_lookup::runs_per_group);
    constexpr int run = static_cast<int>(vec::pressure_lookup::run_size);
    for (const walk_case& c : {walk_case{3000, 0.5, false}, walk_case{5000, 0.25, true}, walk_case{1025, 2.0, true},
             walk_case{2 * group, 0.5, false}, walk_case{group + run - 1, 1.0, true}, walk_case{3 * group + 1, 0.5, true}}) {
        std::vector<std::unique_ptr<vec::c_stroke_point>> owned;
        std::vector<vec::c_stroke_point*> points;
        double x = 0, y = 0;
        for (int k = 0; k < c.n; ++k) {
            const double r = unit(rng);
            x += r < 0.4 ? c.step : r < 0.6 ? -c.step : 0;
            y += r < 0.3 || r > 0.9 ? c.step : r > 0.8 ? -c.step : 0;
            double qx = x, qy = y;
            if (c.damaged && k % 397 == 5)
                qx = NAN;
            else if (c.damaged && k % 503 == 7)
                qy = k % 2 ? -1e300 : INFINITY;
            owned.push_back(std::make_unique<vec::c_stroke_point>(qx, qy, 100.0 + k));
            points.push_back(owned.back().get());
        }
        const vec::pressure_lookup lookup(points);
        for (int q = 0; q < 300; ++q) {
            const vec::c_stroke_point& near = *points[static_cast<std::size_t>(unit(rng) * c.n)];
            const double off = std::floor(unit(rng) * 9 - 4) * 0.25;
            const Pos2d p = q % 10 == 0 ? Pos2d{x + 1e4 * unit(rng), -3e4 * unit(rng)}
                : q % 2               ? Pos2d{near.x + off, near.y - off}
                                      : Pos2d{near.x + 0.125, near.y};
            EXPECT_EQ(lookup.pressure_near(p), vec::pressure_near(points, p)) << c.n << " " << p.x << " " << p.y;
        }
    }
    // Exactly at the bound: a squared distance of 1e10 is not taken.
    vec::c_stroke_point far(0, 0, 7);
    std::vector<vec::c_stroke_point*> one{&far};
    EXPECT_EQ(vec::pressure_lookup(one).pressure_near({1e5, 0}), 1.0);
    EXPECT_EQ(vec::pressure_lookup(one).pressure_near({99999.5, 0}), 7.0);
}

// A point's fixed position is x * 256 and y * 256 truncated toward zero,
// held within +-1e9; a coordinate that is not a number goes to the lower
// end.
TEST(VecStrokeFit, FixedPositionsTruncateAndStayInRange)
{
    struct fixed_case {
        double v;
        std::int32_t want;
    };
    const double edge = 1e9 / 256;
    const fixed_case cases[] = {{0, 0}, {-0.0, 0}, {1.5, 384}, {-1.5, -384}, {0.003, 0}, {-0.003, 0},
        {1.0 / 512, 0}, {-1.0 / 512, 0}, {12.34567, 3160}, {-12.34567, -3160}, {edge, 1000000000},
        {-edge, -1000000000}, {std::nextafter(edge, 0.0), 999999999}, {std::nextafter(-edge, 0.0), -999999999},
        {edge * 2, 1000000000}, {-edge * 2, -1000000000}, {1e300, 1000000000}, {-1e300, -1000000000},
        {INFINITY, 1000000000}, {-INFINITY, -1000000000}, {NAN, -1000000000}};
    for (const fixed_case& c : cases) {
        const vec::c_stroke_point p(c.v, -c.v, 0);
        EXPECT_EQ(p.fixed_x, c.want) << c.v;
        if (!std::isnan(c.v)) {
            EXPECT_EQ(p.fixed_y, c.want == 0 ? 0 : -c.want) << -c.v;
        }
        // The segments' controls are fixed by the same rule.
        const vec::m_bezier b({c.v, 0}, {0, c.v}, {c.v, c.v}, {0, 0}, 0, 0);
        EXPECT_EQ(b.fixed->x[0], c.want) << c.v;
        EXPECT_EQ(b.fixed->y[1], c.want) << c.v;
    }
}

TEST(VecStrokeFit, DamagedRunGivesNoSegment)
{
    vec::c_stroke_point a(0, 0, 500), b(NAN, 3, 500), c(9, 9, 500);
    std::vector<vec::c_stroke_point*> run{&a, &b, &c};
    EXPECT_EQ(vec::fit_bezier(run, 0), nullptr);
    EXPECT_EQ(vec::fit_bezier({}, 0), nullptr);
}

}  // namespace vec_stroke_test

namespace vec_stroke_reference {

using paint::Pos2d;
using vec_stroke_test::pen;

// One window's search as it reads: the grid of handle steps from 20 to 220,
// then the nine steps around the best, every candidate scored by halving
// its control boxes (m_bezier::score_run); the higher score wins, and of
// equal ones the longer handles.
std::unique_ptr<vec::m_bezier> literal_fit(std::span<vec::c_stroke_point* const> run)
{
    const std::size_t m = run.size();
    if (m == 0)
        return nullptr;
    for (const vec::c_stroke_point* q : run)
        if (!std::isfinite(q->x) || !std::isfinite(q->y) || !std::isfinite(q->tangent_x) || !std::isfinite(q->tangent_y))
            return nullptr;
    const vec::c_stroke_point& first = *run.front();
    const vec::c_stroke_point& last = *run.back();
    const Pos2d P{first.x, first.y}, Q{last.x, last.y};
    if (m < 3) {
        auto straight = std::make_unique<vec::m_bezier>(P, P, Q, Q, first.pressure, last.pressure);
        straight->score_run(run);
        return straight;
    }
    const double u = paint::point_distance(P.x, P.y, Q.x, Q.y) / 480.0;
    std::unique_ptr<vec::m_bezier> best;
    auto consider = [&](int i, int j) {
        auto c = std::make_unique<vec::m_bezier>(P, Pos2d{P.x + i * u * first.tangent_x, P.y + i * u * first.tangent_y},
            Pos2d{Q.x - j * u * last.tangent_x, Q.y - j * u * last.tangent_y}, Q, first.pressure, last.pressure);
        c->i = i;
        c->j = j;
        c->score_run(run);
        if (c->score <= 0)
            return;
        if (!best || c->score > best->score || (c->score == best->score && i + j > best->i + best->j))
            best = std::move(c);
    };
    for (int i = 20; i <= 220; i += 20)
        for (int j = 20; j <= 220; j += 20)
            consider(i, j);
    if (!best)
        return nullptr;
    const int i0 = best->i, j0 = best->j;
    for (int i = i0 + 5; i <= i0 + 15; i += 5)
        for (int j = j0 + 5; j <= j0 + 15; j += 5)
            consider(i, j);
    return best;
}

// The segmenting as it reads, window by window with the full search at
// every window, on the points make_path left smoothed.
std::vector<std::unique_ptr<vec::m_bezier>> literal_segments(vec::c_stroke& s)
{
    std::vector<std::unique_ptr<vec::m_bezier>> out;
    const int count = s.points.size();
    if (count < 3)
        return out;
    std::vector<vec::c_stroke_point*> all(s.points.begin(), s.points.end());
    vec::compute_tangents(all);
    int lo = -1, hi = -1;
    for (int k = 0; k < count; ++k)
        if (all[k]->pressure > vec::fit_pressed_threshold) {
            if (lo < 0)
                lo = k;
            hi = k;
        }
    const int first = lo < 0 ? 0 : lo, last = lo < 0 ? count - 1 : hi;
    if (last - first < 1)
        return out;
    const std::span<vec::c_stroke_point* const> prepared(all.data() + first, all.data() + last);
    const int n = static_cast<int>(prepared.size());
    int start = 0;
    int e = std::min(100, n / 10);
    while (start < n - 1) {
        std::unique_ptr<vec::m_bezier> fitted;
        if (start != e) {
            double f = 0.01;
            while (e < n) {
                fitted = literal_fit(prepared.subspan(start, e - start));
                if (fitted && static_cast<double>(fitted->score) / (e - start) < f)
                    break;
                if (e - start >= vec::fit_max_window)
                    break;
                e += 5;
                f += 2.0 / n;
                if (n - start < 40)
                    f += 2.0 / n;
            }
        }
        if (fitted) {
            out.push_back(std::move(fitted));
            start = e;
        } else if (e != start) {
            break;  // the same windows again would loop for ever
        }
        e = std::min(n - 1, start + 10);
    }
    return out;
}

std::vector<pen> random_walk(unsigned seed, int n, double step, double turn)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> unit(-1, 1);
    std::vector<pen> out;
    double x = 500, y = 500, a = unit(rng) * 3;
    for (int k = 0; k < n; ++k) {
        a += unit(rng) * turn;
        x += step * std::cos(a) * (1 + 0.5 * unit(rng));
        y += step * std::sin(a) * (1 + 0.5 * unit(rng));
        // Unpressed ends now and then, as a pen lands and lifts.
        const bool end = k < 3 || k + 4 > n;
        out.push_back({x, y, end && seed % 2 ? 50.0 : 1000 + 1000 * unit(rng)});
    }
    return out;
}

TEST(VecStrokeFit, SegmentsEqualTheWindowByWindowSearch)
{
    vec::set_fit_pruning(true);
    test::setting_guard keep{paint::simd_level};
    struct stroke_case {
        const char* name;
        std::vector<pen> pts;
    };
    auto circle = [](int n, double r) {
        return vec_stroke_test::sampled(n, [r](double t) {
            return Pos2d{600 + r * std::cos(2 * std::numbers::pi * t), 600 + r * std::sin(2 * std::numbers::pi * t)};
        });
    };
    auto zigzag = [](int n) {
        std::vector<pen> pts;
        for (int i = 0; i < n; ++i)
            pts.push_back({100 + 1.0 * i, 300 + ((i / 10) % 2 ? 10.0 * (i % 10) : 100 - 10.0 * (i % 10)), 3000});
        return pts;
    };
    std::vector<stroke_case> cases = {
        {"straight", vec_stroke_test::sampled(100, [](double t) { return Pos2d{100 + 0.5 * 99 * t, 200 + 0.25 * 99 * t}; })},
        {"circle", circle(120, 300)},
        {"small circle", circle(100, 20)},
        {"zigzag", zigzag(120)},
        {"long zigzag", zigzag(200)},
        {"few points", vec_stroke_test::sampled(5, [](double t) { return Pos2d{10 + 3 * t, 10 + 2 * t * t}; })},
        // Points closer than a fixed step: many candidates tie.
        {"ties", vec_stroke_test::sampled(30, [](double t) { return Pos2d{50 + 0.002 * t, 50 + 0.001 * (t > 0.5)}; })},
        {"standing still", std::vector<pen>(12, pen{70, 80, 2000})},
        // Long enough for windows of several hundred points, drawn toward
        // lower x, and nearly upright.
        {"right to left", vec_stroke_test::sampled(80, [](double t) { return Pos2d{900 - 60 * t, 300 + 25 * t + 3 * t * t}; })},
        {"upright", vec_stroke_test::sampled(80, [](double t) { return Pos2d{400 + 0.01 * t, 100 + 70 * t}; })},
    };
    for (double bad : {double(NAN), double(INFINITY), -1e300}) {
        std::vector<pen> pts = circle(80, 100);
        pts[40].y = bad;
        cases.push_back({"not finite or wild", pts});
    }
    for (unsigned seed = 1; seed <= 6; ++seed)
        cases.push_back({"random", random_walk(seed, 30 + 15 * static_cast<int>(seed), seed * 1.5, 0.05 * seed)});
    // Sharp turns one after another: windows that reach past a turn are
    // settled by candidates far apart in the grid, tried in a changing order.
    for (unsigned seed = 7; seed <= 8; ++seed)
        cases.push_back({"turning", random_walk(seed, 150, 6, 0.9)});
    for (const stroke_case& c : cases) {
        vec::c_stroke reference_stroke;
        vec_stroke_test::fit(c.pts, &reference_stroke);
        const auto expected = literal_segments(reference_stroke);
        // The search with the plain box tests and with the processor's own.
        for (int level : {0, 4}) {
            paint::simd_level = level;
            vec::c_stroke s;
            vec_stroke_test::fit(c.pts, &s);
            ASSERT_EQ(s.segments.size(), static_cast<int>(expected.size())) << c.name << " level " << level;
            for (std::size_t k = 0; k < expected.size(); ++k) {
                const vec::m_bezier& a = *s.segments[static_cast<int>(k)];
                const vec::m_bezier& b = *expected[k];
                for (int q = 0; q < 4; ++q) {
                    EXPECT_EQ(a.p[q].x, b.p[q].x) << c.name << " segment " << k << " level " << level;
                    EXPECT_EQ(a.p[q].y, b.p[q].y) << c.name << " segment " << k << " level " << level;
                }
                EXPECT_EQ(a.score, b.score) << c.name << " segment " << k << " level " << level;
                EXPECT_EQ(a.start_pressure, b.start_pressure) << c.name << " level " << level;
                EXPECT_EQ(a.end_pressure, b.end_pressure) << c.name << " level " << level;
            }
        }
    }
}

// The tangents as they read: each inner point's from the unit steps from
// its neighbour before and to its neighbour after, the ends' from their one
// step.
void literal_tangents(std::vector<vec::c_stroke_point>& q)
{
    const std::size_t n = q.size();
    if (n < 2)
        return;
    for (std::size_t k = 0; k < n; ++k) {
        vec::c_stroke_point& p = q[k];
        p.straightness = 0;
        if (k == 0 || k + 1 == n) {
            const vec::c_stroke_point& a = q[k == 0 ? 0 : n - 2];
            const vec::c_stroke_point& b = q[k == 0 ? 1 : n - 1];
            const Pos2d t = paint::vec_normalize(b.x - a.x, b.y - a.y);
            p.tangent_x = t.x;
            p.tangent_y = t.y;
            continue;
        }
        const Pos2d a = paint::vec_normalize(p.x - q[k - 1].x, p.y - q[k - 1].y);
        const Pos2d b = paint::vec_normalize(q[k + 1].x - p.x, q[k + 1].y - p.y);
        const Pos2d sum{a.x + b.x, a.y + b.y};
        const Pos2d t = paint::vec_normalize(sum.x, sum.y);
        p.tangent_x = t.x;
        p.tangent_y = t.y;
        const bool turns = a.x * b.x < 0 || a.y * b.y < 0;
        p.straightness = turns ? 0.0 : paint::vec_length(sum);
    }
}

// Random walks with repeated points (steps of zero), turn-backs and points
// that are not finite numbers, of two points and more.
TEST(VecStrokeFit, TangentsAreThoseOfTheStepsAround)
{
    std::mt19937 rng(2291);
    std::uniform_real_distribution<double> unit(-1, 1);
    for (int n : {2, 3, 4, 17, 500}) {
        std::vector<vec::c_stroke_point> expected;
        double x = 10, y = 20;
        for (int k = 0; k < n; ++k) {
            const double r = unit(rng);
            if (r > -0.8)
                x += unit(rng) * 3, y += unit(rng) * 3;
            expected.emplace_back(r > 0.97 ? NAN : x, r < -0.97 ? INFINITY : y, 1000);
        }
        std::vector<vec::c_stroke_point> got = expected;
        std::vector<vec::c_stroke_point*> view;
        for (vec::c_stroke_point& q : got)
            view.push_back(&q);
        vec::compute_tangents(view);
        literal_tangents(expected);
        for (std::size_t k = 0; k < expected.size(); ++k) {
            const auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
            EXPECT_TRUE(same(got[k].tangent_x, expected[k].tangent_x)) << n << " point " << k;
            EXPECT_TRUE(same(got[k].tangent_y, expected[k].tangent_y)) << n << " point " << k;
            EXPECT_TRUE(same(got[k].straightness, expected[k].straightness)) << n << " point " << k;
        }
    }
}

// The smoothing before the fit as it reads, relaxing the points in place:
// each pass runs forward, every point from its just relaxed left neighbour
// and its right one as the pass found it, then backward the same way.
void literal_smoothing(std::vector<vec::c_stroke_point>& q, double w, double wp)
{
    const std::size_t n = q.size();
    if (n < 3)
        return;
    for (int pass = 0; pass < vec::fit_smoothing_passes; ++pass) {
        for (std::size_t k = 1; k + 1 < n; ++k) {
            q[k].x = w * q[k - 1].x + (1 - 2 * w) * q[k].x + w * q[k + 1].x;
            q[k].y = w * q[k - 1].y + (1 - 2 * w) * q[k].y + w * q[k + 1].y;
            q[k].pressure = wp * q[k - 1].pressure + (1 - 2 * wp) * q[k].pressure + wp * q[k + 1].pressure;
        }
        // The backward pass reads its left neighbour as the forward pass
        // left it.
        std::vector<vec::c_stroke_point> forward = q;
        for (std::size_t k = n - 2; k >= 1; --k) {
            q[k].x = w * forward[k - 1].x + (1 - 2 * w) * forward[k].x + w * q[k + 1].x;
            q[k].y = w * forward[k - 1].y + (1 - 2 * w) * forward[k].y + w * q[k + 1].y;
            q[k].pressure =
                wp * forward[k - 1].pressure + (1 - 2 * wp) * forward[k].pressure + wp * q[k + 1].pressure;
        }
    }
}

// The points make_path leaves are those of the literal smoothing, to the
// bit, stroke after stroke of other lengths (the smoothing keeps its
// working memory between strokes).
TEST(VecStrokeFit, SmoothedPointsAreThoseOfTheLiteralRelaxation)
{
    std::mt19937 rng(17);
    std::uniform_real_distribution<double> step(-3, 3), pressure(500, 4000);
    for (int n : {900, 40, 2, 3, 1500, 300}) {
        std::vector<pen> pts;
        double x = 400, y = 300;
        for (int k = 0; k < n; ++k) {
            x += step(rng);
            y += step(rng);
            pts.push_back({x, y, pressure(rng)});
        }
        vec::c_stroke s;
        s.position_weight = n % 2 ? 0.0001 : 0.003;
        for (std::size_t k = 0; k + 1 < pts.size(); ++k)
            s.add_point(pts[k].x, pts[k].y, pts[k].pressure);
        s.finish();
        std::vector<vec::c_stroke_point> expected;
        for (const vec::c_stroke_point* q : s.points)
            expected.push_back(*q);
        literal_smoothing(expected, s.position_weight, s.pressure_weight);
        std::unique_ptr<vec::Path> path(s.make_path());
        ASSERT_EQ(s.points.size(), static_cast<int>(expected.size())) << n << " pen points";
        for (std::size_t k = 0; k < expected.size(); ++k) {
            const vec::c_stroke_point& got = *s.points[static_cast<int>(k)];
            ASSERT_EQ(got.x, expected[k].x) << "point " << k << " of " << expected.size();
            ASSERT_EQ(got.y, expected[k].y) << "point " << k << " of " << expected.size();
            ASSERT_EQ(got.pressure, expected[k].pressure) << "point " << k << " of " << expected.size();
            expected[k].update_fixed();
            ASSERT_EQ(got.fixed_x, expected[k].fixed_x) << "point " << k;
            ASSERT_EQ(got.fixed_y, expected[k].fixed_y) << "point " << k;
        }
    }
}

}  // namespace vec_stroke_reference
