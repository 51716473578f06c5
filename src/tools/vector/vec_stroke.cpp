#include "tools/vector/vec_stroke.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "brush/types/stroke_geometry.h"
#include "foundation/debug_print.h"
#include "tools/vector/vec_stroke_kernels.h"
#include "tools/vector/vec_stroke_smooth.h"
#include "tools/vector/vec_stroke_sorted_score.h"

namespace vec {

using paint::Pos2d;

namespace {

bool pruning_on = false;

// Fixed value of a coordinate; clamped so that a wild coordinate cannot
// overflow the integer scoring.
std::int32_t to_fixed(double v)
{
    // Not a number goes to the lower end: max keeps its first argument
    // unless the second is above it.
    return static_cast<std::int32_t>(std::min(1e9, std::max(-1e9, v * 256.0)));
}

Pos2d lerp(const Pos2d& a, const Pos2d& b, double t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

Pos2d unit(const Pos2d& v) { return paint::vec_normalize(v.x, v.y); }

Pos2d cubic_at(const Pos2d* p, double t)
{
    const Pos2d a = lerp(p[0], p[1], t), b = lerp(p[1], p[2], t), c = lerp(p[2], p[3], t);
    return lerp(lerp(a, b, t), lerp(b, c, t), t);
}

// The fixed positions of one run, side by side, and the lists the scoring
// collects the points inside each box in (see score_lists). The buffers only
// grow, and a window that grows from the same start loads only its new
// points, so one context serves the windows of a whole segment search.
struct score_context {
    score_context() = default;
    explicit score_context(std::span<c_stroke_point* const> run) { load(run); }

    void load(std::span<c_stroke_point* const> run)
    {
        // The points' fixed positions do not change while a stroke is fitted.
        const std::size_t from = run.data() == base && run.size() >= n ? n : 0;
        n = run.size();
        base = run.data();
        if (x.size() < n + box_list_slack) {
            // Growing by half again at least, as the windows grow by five.
            const std::size_t size = std::max(n + box_list_slack, x.size() + x.size() / 2);
            x.resize(size);
            y.resize(size);
            for (std::size_t d = 0; d < lx.size(); ++d) {
                lx[d].resize(size);
                ly[d].resize(size);
            }
        }
        for (std::size_t k = from; k < n; ++k) {
            x[k] = run[k]->fixed_x;
            y[k] = run[k]->fixed_y;
        }
        lists.x = x.data();
        lists.y = y.data();
        lists.n = n;
        for (std::size_t d = 0; d < lx.size(); ++d) {
            lists.lx[d] = lx[d].data();
            lists.ly[d] = ly[d].data();
        }
    }

    // The score of the fixed bezier; with need above 0 the leaves counted,
    // where the scoring stops once they reach need.
    std::int64_t score(const m_bezier_i& fixed, std::int64_t need)
    {
        lists.need = need;
        lists.counted = 0;
        lists.pruning = pruning_on;
        const int score = kernels.score(fixed.x, fixed.y, fit_score_depth, lists);
        return need > 0 ? lists.counted : score;
    }

    // The loaded run sorted for the scoring of many candidates against it.
    // A window that grows from the same start only adds its new points.
    void sort_run()
    {
        if (sorted_base == base && sorted.size() <= n) {
            sorted.extend(x.data(), y.data(), n);
        } else {
            sorted.build(x.data(), y.data(), n);
            sorted_base = base;
        }
    }

    // The same as score(fixed, need), from the sorted run.
    std::int64_t score_sorted(const m_bezier_i& fixed, std::int64_t need)
    {
        lists.need = need;
        lists.counted = 0;
        lists.pruning = pruning_on;
        const int score = sorted.score(fixed.x, fixed.y, fit_score_depth, lists, kernels);
        return need > 0 ? lists.counted : score;
    }

    std::size_t n = 0;
    c_stroke_point* const* base = nullptr;
    std::vector<std::int32_t> x, y;
    std::array<std::vector<std::int32_t>, fit_score_depth + 1> lx, ly;
    score_lists lists;
    box_kernels kernels = box_kernels_in_use();
    sorted_run sorted;
    c_stroke_point* const* sorted_base = nullptr;
};
static_assert(fit_score_depth <= score_lists::max_depth);

int score_fixed(m_bezier_i& fixed, score_context& ctx)
{
    fixed.result = static_cast<int>(ctx.score(fixed, 0));
    return fixed.result;
}

// The score of the bezier while it stays below need (above 0); once the
// leaves counted reach need the scoring stops and gives that count, a lower
// bound of the score.
std::int64_t score_upto(const m_bezier_i& fixed, score_context& ctx, std::int64_t need)
{
    return ctx.score(fixed, need);
}

}  // namespace

bool fit_pruning() { return pruning_on; }
void set_fit_pruning(bool on) { pruning_on = on; }

c_stroke_point::c_stroke_point(double x, double y, double pressure) : x(x), y(y), pressure(pressure)
{
    update_fixed();
}

void c_stroke_point::update_fixed()
{
    fixed_x = to_fixed(x);
    fixed_y = to_fixed(y);
}

m_bezier::m_bezier(const Pos2d& p0, const Pos2d& c1, const Pos2d& c2, const Pos2d& p3, double start_pressure,
    double end_pressure)
    : p{p0, c1, c2, p3}, start_pressure(start_pressure), end_pressure(end_pressure), fixed(new m_bezier_i)
{
    for (int k = 0; k < 4; ++k) {
        fixed->x[k] = to_fixed(p[k].x);
        fixed->y[k] = to_fixed(p[k].y);
    }
}

m_bezier::~m_bezier() { delete fixed; }

int m_bezier::score_run(std::span<c_stroke_point* const> run)
{
    score_context ctx(run);
    score = score_fixed(*fixed, ctx);
    return score;
}

void compute_tangents(std::span<c_stroke_point* const> points)
{
    const std::size_t n = points.size();
    if (n < 2)
        return;
    // The unit step into point k, the step out of point k - 1.
    auto unit_step = [&](std::size_t k) {
        const c_stroke_point& from = *points[k - 1];
        const c_stroke_point& to = *points[k];
        return paint::vec_normalize(to.x - from.x, to.y - from.y);
    };
    Pos2d in = unit_step(1);
    points[0]->straightness = 0;
    points[0]->tangent_x = in.x;
    points[0]->tangent_y = in.y;
    for (std::size_t k = 1; k + 1 < n; ++k) {
        c_stroke_point& p = *points[k];
        const Pos2d a = in;
        const Pos2d b = unit_step(k + 1);
        const Pos2d sum{a.x + b.x, a.y + b.y};
        const Pos2d t = unit(sum);
        p.tangent_x = t.x;
        p.tangent_y = t.y;
        const bool turns = a.x * b.x < 0 || a.y * b.y < 0;
        p.straightness = turns ? 0.0 : paint::vec_length(sum);
        in = b;
    }
    c_stroke_point& end = *points[n - 1];
    end.straightness = 0;
    end.tangent_x = in.x;
    end.tangent_y = in.y;
}

namespace {

// The controls of the search's candidate (i, j) for a run from P to Q with
// the handle unit u; fit_bezier and the window test build them alike.
struct candidate_controls {
    Pos2d c1, c2;
};

candidate_controls controls_for(const c_stroke_point& first, const c_stroke_point& last, double u, int i, int j)
{
    const Pos2d P{first.x, first.y}, Q{last.x, last.y};
    return {Pos2d{P.x + i * u * first.tangent_x, P.y + i * u * first.tangent_y},
        Pos2d{Q.x - j * u * last.tangent_x, Q.y - j * u * last.tangent_y}};
}

// The fixed controls of the candidate, as m_bezier makes them.
m_bezier_i fixed_controls(const Pos2d& P, const candidate_controls& c, const Pos2d& Q)
{
    m_bezier_i fixed;
    const Pos2d pts[4] = {P, c.c1, c.c2, Q};
    for (int q = 0; q < 4; ++q) {
        fixed.x[q] = to_fixed(pts[q].x);
        fixed.y[q] = to_fixed(pts[q].y);
    }
    return fixed;
}

bool finite_point(const c_stroke_point& q)
{
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.tangent_x) && std::isfinite(q.tangent_y);
}

bool all_finite(std::span<c_stroke_point* const> run)
{
    return std::all_of(run.begin(), run.end(), [](const c_stroke_point* q) { return finite_point(*q); });
}

// fit_bezier's first grid: handle steps i and j from 20 to 220 by 20.
constexpr int grid_step = 20;
constexpr int grid_side = 11;
constexpr std::size_t grid_size = grid_side * grid_side;

std::size_t grid_index(int i, int j)
{
    return static_cast<std::size_t>((i / grid_step - 1) * grid_side + (j / grid_step - 1));
}

// What the window tests of a segment learn about the grid: the order to try
// its candidates in (the latest to reach first: a growing window is mostly
// settled by the candidate that settled the window before; then those not
// tried yet, the best of the last window no candidate reached first, then
// those that fell short, the nearest first), and after a window that no
// candidate reached, every candidate's exact score. Any order gives the
// same answers.
struct grid_memory {
    grid_memory() { restart(); }
    // For the next segment: the candidates in the order the last window that
    // no candidate reached scored them, the grid's own where they tie.
    void restart()
    {
        for (std::size_t k = 0; k < grid_size; ++k) {
            order[k] = static_cast<std::uint8_t>(k);
            tried[k] = false;
        }
        std::stable_sort(order.begin(), order.end(), [&](std::uint8_t a, std::uint8_t b) { return before[a] > before[b]; });
    }
    std::array<std::uint8_t, grid_size> order{};
    std::array<int, grid_size> scores{};
    // Each candidate's score per point when it last fell short.
    std::array<double, grid_size> short_by{};
    bool tried[grid_size] = {};
    // The scores per point of the last window no candidate reached, kept
    // from segment to segment.
    std::array<double, grid_size> before{};
};

}  // namespace

// The scoring buffers of one stroke's fit and what its window tests learnt,
// kept from segment to segment.
struct fit_scratch {
    score_context ctx;
    grid_memory grid;
    // The prepared points that are not finite numbers, in order.
    std::vector<int> not_finite;
};

namespace {

// Window tests of runs of at least this many points score from the sorted
// run, kept from window to window.
constexpr std::size_t sorted_need_from = 512;

// Whether some candidate of fit_bezier's first grid scores at least f per
// point of the run, so that the best fit of the run does too (the best
// scores at least as much as any grid candidate). When none does, each
// scoring ran to its end and grid.scores holds the exact scores. Not for
// runs of fewer than three points or with a point that is not a finite
// number: fit_bezier treats those apart.
bool grid_reaches(std::span<c_stroke_point* const> run, double f, grid_memory& grid, score_context& ctx)
{
    const std::size_t m = run.size();
    const c_stroke_point& first = *run.front();
    const c_stroke_point& last = *run.back();
    const double u = paint::point_distance(first.x, first.y, last.x, last.y) / 480.0;
    ctx.load(run);
    const bool sorted = m >= sorted_need_from;
    if (sorted)
        ctx.sort_run();
    // The least score s with s > 0 whose s / m the window loop does not
    // find below f.
    const double md = static_cast<double>(m);
    std::int64_t need = std::max<std::int64_t>(1, static_cast<std::int64_t>(std::ceil(f * md)));
    while (need > 1 && !(static_cast<double>(need - 1) / md < f))
        --need;
    while (static_cast<double>(need) / md < f)
        ++need;
    for (std::size_t k = 0; k < grid_size; ++k) {
        const std::size_t g = grid.order[k];
        const int i = static_cast<int>(g / grid_side + 1) * grid_step, j = static_cast<int>(g % grid_side + 1) * grid_step;
        const candidate_controls c = controls_for(first, last, u, i, j);
        const m_bezier_i fixed = fixed_controls({first.x, first.y}, c, {last.x, last.y});
        const std::int64_t score = sorted ? ctx.score_sorted(fixed, need) : score_upto(fixed, ctx, need);
        if (score >= need) {
            std::rotate(grid.order.begin(), grid.order.begin() + static_cast<std::ptrdiff_t>(k),
                grid.order.begin() + static_cast<std::ptrdiff_t>(k) + 1);
            if (k > 0) {
                // After the one that reached: those not tried yet, then those
                // that fell short, the nearest first.
                std::stable_sort(grid.order.begin() + 1, grid.order.end(), [&](std::uint8_t a, std::uint8_t b) {
                    if (grid.tried[a] != grid.tried[b])
                        return !grid.tried[a];
                    return grid.tried[a] ? grid.short_by[a] > grid.short_by[b] : grid.before[a] > grid.before[b];
                });
            }
            grid.tried[g] = false;
            return true;
        }
        grid.scores[g] = static_cast<int>(score);
        grid.tried[g] = true;
        grid.short_by[g] = static_cast<double>(score) / md;
    }
    grid.before = grid.short_by;
    return false;
}

m_bezier* fit_bezier_in(std::span<c_stroke_point* const> run, double threshold, score_context& ctx,
    const grid_memory* known = nullptr, bool finite = false);

}  // namespace

m_bezier* fit_bezier(std::span<c_stroke_point* const> run, double threshold)
{
    score_context ctx;
    return fit_bezier_in(run, threshold, ctx);
}

namespace {

// Runs of at least this many points score their candidates from the sorted
// run: its cost hardly grows with the run (every last box is counted), the
// halving's filtering grows with it.
constexpr std::size_t sorted_scoring_from = 512;

// With known, the grid candidates take the scores a failed grid_reaches
// left there for this run rather than being scored again. finite: every
// point of the run is known to be a finite number.
m_bezier* fit_bezier_in(std::span<c_stroke_point* const> run, double threshold, score_context& ctx,
    const grid_memory* known, bool finite)
{
    const std::size_t m = run.size();
    if (m == 0)
        return nullptr;
    if (!finite && !all_finite(run))
        return nullptr;
    const c_stroke_point& first = *run.front();
    const c_stroke_point& last = *run.back();
    const Pos2d P{first.x, first.y}, Q{last.x, last.y};
    if (m < 3) {
        auto* straight = new m_bezier(P, P, Q, Q, first.pressure, last.pressure);
        straight->score_run(run);
        return straight;
    }
    const double u = paint::point_distance(P.x, P.y, Q.x, Q.y) / 480.0;
    const double floor_score = static_cast<double>(m) * threshold;
    ctx.load(run);
    const bool sorted = m >= sorted_scoring_from;
    if (sorted)
        ctx.sort_run();
    // The candidates are scored from their fixed controls alone; only the
    // best is made a segment.
    struct {
        bool found = false;
        int score = 0, i = 0, j = 0;
        candidate_controls controls;
    } best;
    auto consider = [&](int i, int j, bool on_grid) {
        const candidate_controls controls = controls_for(first, last, u, i, j);
        m_bezier_i fixed = fixed_controls(P, controls, Q);
        const int score = on_grid && known ? known->scores[grid_index(i, j)]
            : sorted                        ? static_cast<int>(ctx.score_sorted(fixed, 0))
                                            : score_fixed(fixed, ctx);
        if (score <= floor_score)
            return;
        if (!best.found || score > best.score || (score == best.score && i + j > best.i + best.j))
            best = {true, score, i, j, controls};
    };
    for (int i = grid_step; i <= grid_step * grid_side; i += grid_step)
        for (int j = grid_step; j <= grid_step * grid_side; j += grid_step)
            consider(i, j, true);
    if (!best.found)
        return nullptr;
    const int i0 = best.i, j0 = best.j;
    for (int i = i0 + 5; i <= i0 + 15; i += 5)
        for (int j = j0 + 5; j <= j0 + 15; j += 5)
            consider(i, j, false);
    auto* fitted = new m_bezier(P, best.controls.c1, best.controls.c2, Q, first.pressure, last.pressure);
    fitted->i = best.i;
    fitted->j = best.j;
    fitted->score = fitted->fixed->result = best.score;
    return fitted;
}

}  // namespace

c_stroke::c_stroke() = default;
c_stroke::~c_stroke() = default;

void c_stroke::add_point(double x, double y, double pressure)
{
    const Pos2d n{x, y};
    switch (state) {
    case 0:
        previous = {x - 1, y - 1};
        p0 = n;
        pending_pressure = pressure;
        state = 1;
        return;
    case 1:
        p1 = n;
        state = 2;
        return;
    case 2:
        previous = paint::mirror_point(p0.x, p0.y, p1.x, p1.y, x, y);
        state = 3;
        [[fallthrough]];
    default:
        emit_segment(n, pressure);
        previous = p0;
        p0 = p1;
        p1 = n;
        pending_pressure = pressure;
    }
}

void spline_controls(const Pos2d& previous, const Pos2d& p0, const Pos2d& p1, const Pos2d& n, Pos2d& c1, Pos2d& c2)
{
    const Pos2d d0{p0.x - previous.x, p0.y - previous.y};
    const Pos2d d1{p1.x - p0.x, p1.y - p0.y};
    const Pos2d d2{n.x - p1.x, n.y - p1.y};
    const Pos2d u0 = unit(d0), u1 = unit(d1), u2 = unit(d2);
    const Pos2d t0 = unit({u0.x + u1.x, u0.y + u1.y});
    const Pos2d t1 = unit({u1.x + u2.x, u1.y + u2.y});
    auto corner = [](const Pos2d& a, const Pos2d& b, const Pos2d& c) {
        double angle = std::fabs(paint::angle_between(a, b, c));
        return angle > std::numbers::pi ? 2 * std::numbers::pi - angle : angle;
    };
    const double a0 = corner(p1, previous, p0);
    const double a1 = corner(n, p0, p1);
    const double len1 = paint::vec_length(d1);
    double h0 = std::min(paint::vec_length(d0), len1) * fit_spline_handle;
    double h1 = std::min(paint::vec_length(d2), len1) * fit_spline_handle;
    // Sharp corners get short handles.
    const double quarter = std::numbers::pi / 2;
    if (a0 > 0 && a0 < quarter)
        h0 *= a0 / quarter;
    if (a1 > 0 && a1 < quarter)
        h1 *= a1 / quarter;
    c1 = {p0.x + t0.x * h0, p0.y + t0.y * h0};
    c2 = {p1.x - t1.x * h1, p1.y - t1.y * h1};
}

void c_stroke::emit_segment(const Pos2d& n, double n_pressure)
{
    Pos2d c1, c2;
    spline_controls(previous, p0, p1, n, c1, c2);

    // Halved three levels deep: the eight pieces' starts, in order.
    struct piece {
        Pos2d p[4];
        double ps, pe;
    };
    std::vector<piece> pieces{{{p0, c1, c2, p1}, pending_pressure, n_pressure}};
    for (int level = 0; level < 3; ++level) {
        std::vector<piece> next;
        next.reserve(pieces.size() * 2);
        for (const piece& s : pieces) {
            const Pos2d ab = lerp(s.p[0], s.p[1], 0.5), bc = lerp(s.p[1], s.p[2], 0.5), cd = lerp(s.p[2], s.p[3], 0.5);
            const Pos2d abc = lerp(ab, bc, 0.5), bcd = lerp(bc, cd, 0.5), m = lerp(abc, bcd, 0.5);
            const double pm = (s.ps + s.pe) / 2;
            next.push_back({{s.p[0], ab, abc, m}, s.ps, pm});
            next.push_back({{m, bcd, cd, s.p[3]}, pm, s.pe});
        }
        pieces.swap(next);
    }
    for (const piece& s : pieces)
        points.push_back(std::make_unique<c_stroke_point>(s.p[0].x, s.p[0].y, s.ps));
}

void c_stroke::finish()
{
    if (state < 3)
        return;
    const Pos2d v = paint::mirror_point(p1.x, p1.y, p0.x, p0.y, previous.x, previous.y);
    add_point(v.x, v.y, 1.0);
    points.push_back(std::make_unique<c_stroke_point>(v.x, v.y, 1.0));
    state = 0;
}

void c_stroke::smooth_points()
{
    const int n = points.size();
    if (n < 3)
        return;
    // The values sit side by side, in one block kept from stroke to stroke:
    // made anew, its first touch (page faults and zeroing) took a tenth of a
    // long stroke's pen-up.
    const auto count = static_cast<std::size_t>(n);
    thread_local std::vector<double> kept;
    if (kept.size() < 3 * count)
        kept.resize(3 * count);
    double* const xs = kept.data();
    double* const ys = xs + count;
    double* const ps = ys + count;
    for (std::size_t k = 0; k < count; ++k) {
        xs[k] = points[static_cast<int>(k)]->x;
        ys[k] = points[static_cast<int>(k)]->y;
        ps[k] = points[static_cast<int>(k)]->pressure;
    }
    smooth_relax_in_use()(xs, ys, ps, count, position_weight, pressure_weight, fit_smoothing_passes);
    for (int k = 1; k <= n - 2; ++k) {
        c_stroke_point& p = *points[k];
        p.x = xs[static_cast<std::size_t>(k)];
        p.y = ys[static_cast<std::size_t>(k)];
        p.pressure = ps[static_cast<std::size_t>(k)];
        p.update_fixed();
    }
}

void c_stroke::prepare_fit_points(int& first, int& last)
{
    const int n = points.size();
    first = last = 0;
    if (n < 3)
        return;
    compute_tangents({points.begin(), points.end()});
    int lo = -1, hi = -1;
    for (int k = 0; k < n; ++k)
        if (points[k]->pressure > fit_pressed_threshold) {
            if (lo < 0)
                lo = k;
            hi = k;
        }
    if (lo < 0) {
        first = 0;
        last = n - 1;
    } else {
        first = lo;
        last = hi;
    }
}

m_bezier* c_stroke::grow_bezier_segment(
    std::span<c_stroke_point* const> prepared, int start, int& e, fit_scratch& scratch)
{
    const int n = static_cast<int>(prepared.size());
    if (start == e)
        return nullptr;
    double f = 0.01;
    std::unique_ptr<m_bezier> fitted;
    // Only the last window's fit is returned; an earlier window only asks
    // whether its best fit falls below f. One grid candidate that reaches f
    // answers that, so those windows skip the full search (it is what made
    // a long straight stroke's pen-up take seconds).
    grid_memory& grid = scratch.grid;
    grid.restart();
    score_context& ctx = scratch.ctx;
    // The windows end before start + fit_max_window + 5.
    const auto bad = std::lower_bound(scratch.not_finite.begin(), scratch.not_finite.end(), start);
    const bool finite_points = bad == scratch.not_finite.end() || *bad - start >= std::min(n - start, fit_max_window + 5);
    while (e < n) {
        const std::span<c_stroke_point* const> run =
            prepared.subspan(static_cast<std::size_t>(start), static_cast<std::size_t>(e - start));
        const bool last_window = e - start >= fit_max_window || e + 5 >= n;
        const bool grid_tested = !last_window && finite_points && run.size() >= 3;
        if (grid_tested && grid_reaches(run, f, grid, ctx)) {
            e += 5;
            f += 2.0 / n;
            if (n - start < 40)
                f += 2.0 / n;
            continue;
        }
        fitted.reset(fit_bezier_in(run, 0, ctx, grid_tested ? &grid : nullptr, finite_points));
        if (fitted && static_cast<double>(fitted->score) / (e - start) < f)
            break;
        // The window stops growing at its bound.
        if (e - start >= fit_max_window)
            break;
        e += 5;
        f += 2.0 / n;
        if (n - start < 40)
            f += 2.0 / n;
    }
    return fitted.release();
}

void c_stroke::fit_segments()
{
    int first = 0, last = 0;
    prepare_fit_points(first, last);
    if (last - first < 1)
        return;
    const std::span<c_stroke_point* const> prepared(points.begin() + first, points.begin() + last);
    const int n = static_cast<int>(prepared.size());
    int start = 0;
    int e = std::min(100, n / 10);
    fit_scratch scratch;
    for (int k = 0; k < n; ++k)
        if (!finite_point(*prepared[static_cast<std::size_t>(k)]))
            scratch.not_finite.push_back(k);
    while (start < n - 1) {
        if (m_bezier* s = grow_bezier_segment(prepared, start, e, scratch)) {
            segments.push_back(s);
            start = e;
        } else if (e != start) {
            // No window from start gave a fit (only a run holding a point
            // that is not a finite number gives none): the same windows
            // would be tried again for ever, so the path ends with the
            // segments found so far.
            break;
        }
        e = std::min(n - 1, start + 10);
    }
}

double pressure_near(std::span<c_stroke_point* const> points, const Pos2d& p)
{
    double best = 1e10;
    double pressure = 1.0;
    for (const c_stroke_point* q : points) {
        const double dx = q->x - p.x, dy = q->y - p.y;
        const double d = dx * dx + dy * dy;
        if (d < best) {
            best = d;
            pressure = q->pressure;
        }
    }
    return pressure;
}

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();

}  // namespace

pressure_lookup::pressure_lookup(std::span<c_stroke_point* const> points) : points_(points)
{
    const std::size_t runs = (points.size() + run_size - 1) / run_size;
    runs_.assign(runs, box{inf, -inf, inf, -inf});
    groups_.assign((runs + runs_per_group - 1) / runs_per_group, box{inf, -inf, inf, -inf});
    // A point whose x or y is not a finite number is never below the
    // starting bound, whatever p is, so it stays out of the boxes.
    for (std::size_t k = 0; k < points.size(); ++k) {
        const c_stroke_point& q = *points[k];
        if (!std::isfinite(q.x) || !std::isfinite(q.y))
            continue;
        box& b = runs_[k / run_size];
        b.x0 = std::min(b.x0, q.x);
        b.x1 = std::max(b.x1, q.x);
        b.y0 = std::min(b.y0, q.y);
        b.y1 = std::max(b.y1, q.y);
    }
    for (std::size_t r = 0; r < runs; ++r) {
        box& g = groups_[r / runs_per_group];
        const box& b = runs_[r];
        g.x0 = std::min(g.x0, b.x0);
        g.x1 = std::max(g.x1, b.x1);
        g.y0 = std::min(g.y0, b.y0);
        g.y1 = std::max(g.y1, b.y1);
    }
}

double pressure_lookup::reach(const box& b, const Pos2d& p)
{
    // An empty box is infinitely far. Rounding keeps the order of the exact
    // differences, so a point's difference is never below the box edge's.
    const double dx = std::max({b.x0 - p.x, p.x - b.x1, 0.0});
    const double dy = std::max({b.y0 - p.y, p.y - b.y1, 0.0});
    return dx * dx + dy * dy;
}

void pressure_lookup::scan(std::size_t r, const Pos2d& p, double& best, double& pressure) const
{
    const std::size_t end = std::min(points_.size(), (r + 1) * run_size);
    for (std::size_t k = r * run_size; k < end; ++k) {
        const c_stroke_point& q = *points_[k];
        const double dx = q.x - p.x, dy = q.y - p.y;
        const double d = dx * dx + dy * dy;
        if (d < best) {
            best = d;
            pressure = q.pressure;
        }
    }
}

double pressure_lookup::pressure_near(const Pos2d& p) const
{
    // With p not finite, no distance is a number below the bound.
    if (!std::isfinite(p.x) || !std::isfinite(p.y))
        return 1.0;
    // A bound first: the nearest point of the run whose box is nearest, in
    // the group whose box is nearest.
    double bound = 1e10;
    {
        std::size_t g_near = 0, r_near = 0;
        double g_reach = inf, r_reach = inf;
        for (std::size_t g = 0; g < groups_.size(); ++g)
            if (const double d = reach(groups_[g], p); d < g_reach) {
                g_reach = d;
                g_near = g;
            }
        const std::size_t r_end = std::min(runs_.size(), (g_near + 1) * runs_per_group);
        for (std::size_t r = g_near * runs_per_group; r < r_end; ++r)
            if (const double d = reach(runs_[r], p); d < r_reach) {
                r_reach = d;
                r_near = r;
            }
        double unused = 1.0;
        if (r_reach < inf)
            scan(r_near, p, bound, unused);
    }
    // Then the plain scan in point order over the runs that may hold a
    // point not farther than the bound: the nearest point, the first of
    // equally near ones, lies in one of them, and a run left out holds only
    // points farther than it. A box counts as farther only with room for
    // the rounding of its distance.
    auto beyond = [](double reach, double bound) { return reach > bound + bound * 1e-9 + 1e-300; };
    double best = 1e10;
    double pressure = 1.0;
    for (std::size_t g = 0; g < groups_.size(); ++g) {
        if (beyond(reach(groups_[g], p), bound))
            continue;
        const std::size_t r_end = std::min(runs_.size(), (g + 1) * runs_per_group);
        for (std::size_t r = g * runs_per_group; r < r_end; ++r) {
            if (beyond(reach(runs_[r], p), bound))
                continue;
            scan(r, p, best, pressure);
            bound = std::min(bound, best);
        }
    }
    return pressure;
}

Path* c_stroke::make_path()
{
    smooth_points();
    set_fit_pruning(true);
    fit_segments();
    if (segments.empty()) {
        debug_print("...");
        return nullptr;
    }
    auto path = std::make_unique<Path>();
    auto first = std::make_unique<c_path_item>();
    first->anchor = segments[0]->p[0];
    first->pressure[0] = segments[0]->start_pressure;
    path->items.push_back(first.release());
    const pressure_lookup pressures({points.begin(), points.end()});
    for (const m_bezier* s : segments) {
        c_path_item& tail = *path->items.back();
        tail.out = s->p[1];
        for (int k = 1; k <= 3; ++k)
            tail.pressure[k] = std::max(fit_pressure_floor, pressures.pressure_near(cubic_at(s->p, k / 4.0)));
        auto item = std::make_unique<c_path_item>();
        item->in = s->p[2];
        item->anchor = s->p[3];
        item->pressure[0] = s->end_pressure;
        path->items.push_back(item.release());
    }
    return path.release();
}

}  // namespace vec
