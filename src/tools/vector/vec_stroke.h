// Fitting a vector stroke's pen points to a chain of cubic beziers.
// c_stroke resamples the pen points along a smooth spline through them,
// fits as few cubics as it can to the resampled points (a search over
// handle lengths, each candidate scored by counting points inside the
// control boxes of its subdivided curve), and builds the stroke's vec::Path
// with pressures at the anchors and at three inner positions per segment.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "foundation/geometry/geometry.h"
#include "foundation/ptrvector.h"
#include "image/vector/vec_path.h"

namespace vec {

// One resampled point.
struct c_stroke_point {
    c_stroke_point() = default;
    c_stroke_point(double x, double y, double pressure);
    // Recomputes the fixed position from x and y.
    void update_fixed();

    std::int32_t fixed_x = 0, fixed_y = 0;  // x * 256, y * 256, truncated
    double x = 0, y = 0;
    double pressure = 0;
    double tangent_x = 0, tangent_y = 0;  // unit tangent
    // Length of the sum of the unit steps to the neighbours: 2 on a straight
    // run, toward 0 at a turn-back, 0 at the ends.
    double straightness = 0;
};

// A segment's control points as fixed values, for the integer scoring.
class m_bezier_i {
public:
    std::int32_t x[4] = {0, 0, 0, 0};
    std::int32_t y[4] = {0, 0, 0, 0};
    std::int32_t result = 0;
};

// One candidate or fitted segment.
class m_bezier {
public:
    m_bezier(const paint::Pos2d& p0, const paint::Pos2d& c1, const paint::Pos2d& c2, const paint::Pos2d& p3,
        double start_pressure, double end_pressure);
    virtual ~m_bezier();
    m_bezier(const m_bezier&) = delete;
    m_bezier& operator=(const m_bezier&) = delete;

    // Scores the segment against a run of points: the number of points that
    // lie in the control boxes of its halves, 9 halvings deep. Stores and
    // returns the score.
    int score_run(std::span<c_stroke_point* const> run);

    paint::Pos2d p[4];  // start, first control, second control, end
    double start_pressure = 0;
    double end_pressure = 0;
    m_bezier_i* fixed = nullptr;  // owned
    int score = 0;
    int i = 0, j = 0;  // handle steps that made it
};

// Fitting tuning.
inline constexpr int fit_smoothing_passes = 100;
inline constexpr int fit_score_depth = 9;
inline constexpr double fit_spline_handle = 0.3889;
// Pen pressure above which a point counts as pressed; unpressed points at
// the ends stay out of the fit.
inline constexpr double fit_pressed_threshold = 100.0;
inline constexpr double fit_pressure_floor = 0.02;
// A fitting window grows no further than this many prepared points, so the
// scoring buffers stay bounded and a pen-up stays linear in the stroke's
// length.
inline constexpr int fit_max_window = 2000;

// The scoring's pruned form, switched on for the rest of the run by the
// first make_path. Tests that compare fits set it first.
bool fit_pruning();
void set_fit_pruning(bool on);

// Tangents and straightness of a point list; the end tangents are the unit
// vectors of the first and the last step.
void compute_tangents(std::span<c_stroke_point* const> points);

// The best segment for a run of points (caller owns it), or null for an
// empty run or when no candidate scores above run size x threshold. A run
// of fewer than three points gives the straight segment; a run holding a
// point that is not a finite number gives null.
m_bezier* fit_bezier(std::span<c_stroke_point* const> run, double threshold);

// The inner controls of the resampling spline from p0 to p1, with previous
// before and n after: handles of 0.3889 x the shorter neighbouring step
// along the smoothed tangents, scaled down at corners sharper than 90
// degrees.
void spline_controls(const paint::Pos2d& previous, const paint::Pos2d& p0, const paint::Pos2d& p1,
    const paint::Pos2d& n, paint::Pos2d& c1, paint::Pos2d& c2);

// The pressure of the point nearest to p, the first of equally near ones;
// 1 when none lies nearer than a squared distance of 1e10.
double pressure_near(std::span<c_stroke_point* const> points, const paint::Pos2d& p);

// The same answers, from boxes around runs of consecutive points: a
// question scans only the runs whose box is not farther than a point it
// found first. For the many questions of a stroke with many segments; it
// holds a few bytes per run, where a copy of every point would have to be
// paged in afresh for each pen-up.
class pressure_lookup {
public:
    explicit pressure_lookup(std::span<c_stroke_point* const> points);
    double pressure_near(const paint::Pos2d& p) const;

    // Points in a run, and runs under one outer box.
    static constexpr std::size_t run_size = 32;
    static constexpr std::size_t runs_per_group = 32;

private:
    struct box {
        double x0, x1, y0, y1;  // of the run's points with finite x and y; empty when none
    };
    // The squared distance from p to the box as the points' distances are
    // computed, never above that of a point inside it but for rounding.
    static double reach(const box& b, const paint::Pos2d& p);
    // Scans the points of run r as the plain scan does, from best.
    void scan(std::size_t r, const paint::Pos2d& p, double& best, double& pressure) const;

    std::span<c_stroke_point* const> points_;
    std::vector<box> runs_, groups_;
};

struct fit_scratch;

// The fitter for one stroke: feed every pen point but the last to
// add_point, call finish, then make_path.
class c_stroke {
public:
    c_stroke();
    virtual ~c_stroke();
    c_stroke(const c_stroke&) = delete;
    c_stroke& operator=(const c_stroke&) = delete;

    void add_point(double x, double y, double pressure);
    // Ends the input: emits the last segment toward a mirrored end point.
    // Nothing when fewer than three points came in.
    void finish();
    // A new path owned by the caller, or null (with "..." on the debug
    // output) when no segment could be fitted.
    Path* make_path();

    owned_ptrvector<c_stroke_point> points;  // resampled
    owned_ptrvector<m_bezier> segments;      // fitted
    int state = 0;
    paint::Pos2d previous, p0, p1;
    double pending_pressure = 0;
    double position_weight = 0.0001;
    double pressure_weight = 0.00001;

private:
    void emit_segment(const paint::Pos2d& n, double n_pressure);
    void smooth_points();
    void fit_segments();
    // The prepared run: [first, last) of the resampled points.
    void prepare_fit_points(int& first, int& last);
    m_bezier* grow_bezier_segment(
        std::span<c_stroke_point* const> prepared, int start, int& e, fit_scratch& scratch);
};

}  // namespace vec
