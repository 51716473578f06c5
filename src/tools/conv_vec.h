// Freehand-to-bezier conversion: the points of a drag become a short chain
// of cubic segments. Greedy: from the current start point one segment is
// fitted to as many following points as the control boxes of its
// subdivisions hold, the range halving toward the start when the fit is
// poor. Positions are fixed values (picture pixels x 256).
#pragma once

#include <cstdint>

#include <vector>

#include "foundation/ptrvector.h"

namespace paint {

class c_cv_point {
public:
    virtual ~c_cv_point() = default;
    std::int32_t x = 0, y = 0;  // fixed
    double tx = 0, ty = 0;      // unit tangent
    double pressure = 0;
};

class c_cv_bezier {
public:
    c_cv_bezier() = default;
    virtual ~c_cv_bezier();
    c_cv_bezier(const c_cv_bezier&) = delete;
    c_cv_bezier& operator=(const c_cv_bezier&) = delete;

    // Halves and assigns points down to the given level; nothing at level
    // 0 or for a tiny segment.
    void split(int level);
    // Splits level by level below k until the leaves hold fewer than half
    // of the segment's points.
    void subdivide_and_score(int k);
    // The sum of the leaves' point counts (its own count when never split).
    int leaf_score() const;
    // Whether a point lies in the box of the four control points, bounds
    // included.
    bool box_holds(const c_cv_point& p) const;

    std::int32_t x[4] = {0, 0, 0, 0};
    std::int32_t y[4] = {0, 0, 0, 0};
    std::vector<c_cv_point*> points;  // not owned
    c_cv_bezier* first_half = nullptr;   // owned
    c_cv_bezier* second_half = nullptr;  // owned
    int score = 0;
    int i = 0, j = 0;  // handle lengths in per cent of the chord
};

class c_conv_vec {
public:
    c_conv_vec() = default;
    virtual ~c_conv_vec() = default;
    c_conv_vec(const c_conv_vec&) = delete;
    c_conv_vec& operator=(const c_conv_vec&) = delete;

    // A point in picture pixels; dropped when its fixed position equals the
    // last point's.
    void add_point(double x, double y, double pressure);
    // Fits the segments; the result holds them in order.
    void convert();
    void clear();

    owned_ptrvector<c_cv_point> points;
    owned_ptrvector<c_cv_bezier> result;
    int start = 0;
    int end = 0;

private:
    c_cv_bezier* fit_range(int a);
    // Candidate (i, j) against the best so far; returns the new best.
    c_cv_bezier* try_candidate(int i, int j, c_cv_bezier* best);
};

}  // namespace paint
