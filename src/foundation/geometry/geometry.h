// 2-D points, lines, angles and the smooth-curve handle rule.
#pragma once

#include <cmath>

namespace paint {

// A point or a vector.
struct Pos2d {
    Pos2d() = default;
    Pos2d(double x, double y) : x(x), y(y) {}
    double x = 0, y = 0;
};

// A line: y = slope * x + intercept, or, when vertical, x = vertical_x.
struct ck_line {
    ck_line() = default;
    ck_line(double slope, double intercept) : slope(slope), intercept(intercept) {}
    double slope = 0;
    double intercept = 0;
    unsigned char vertical = 0;
    double vertical_x = 0;
};

Pos2d make_pos2d(double x, double y);
Pos2d clear_pos2d();
Pos2d pos_add(const Pos2d& p1, const Pos2d& p2);
// p2 - p1: the second minus the first.
Pos2d pos_sub(const Pos2d& p1, const Pos2d& p2);
// (x, y) rotated about the origin by angle radians.
Pos2d pos_rotate(double x, double y, double angle);
double vec_length(const Pos2d& v);
Pos2d vec_add(const Pos2d& a, const Pos2d& b);
// (x, y) over its length; (0, 0) for the zero vector.
Pos2d vec_normalize(double x, double y);
// The direction of (x, y) in (-pi, pi]; 0 for the zero vector.
double vector_angle(double x, double y);
// The direction of q - c minus that of p - c, each taken in [0, 2pi); 0 when
// either point is the centre.
double angle_between(const Pos2d& p, const Pos2d& q, const Pos2d& c);

ck_line parallel_line_through(const ck_line& line, const Pos2d& point);

// The distance and the line helpers below are inline: the stroke
// stabiliser's curve correction runs them hundreds of thousands of times per
// pen packet, each one waiting on the last, and a call returning a line
// through memory lengthens every step of that chain.
inline double point_distance(double x1, double y1, double x2, double y2)
{
    const double dx = x2 - x1, dy = y2 - y1;
    return std::sqrt(dx * dx + dy * dy);
}

inline ck_line line_through_points(double x1, double y1, double x2, double y2)
{
    ck_line line;
    if (x1 == x2) {
        line.vertical = 1;
        line.vertical_x = x1;
        return line;
    }
    line.slope = (y2 - y1) / (x2 - x1);
    line.intercept = y1 - x1 * line.slope;
    return line;
}

inline ck_line perpendicular_line_through(const ck_line& line, const Pos2d& point)
{
    ck_line result;
    if (line.vertical) {
        result.slope = 0;
        result.intercept = point.y;
    } else if (line.slope == 0) {
        result.vertical = 1;
        result.vertical_x = point.x;
    } else {
        result.slope = -1 / line.slope;
        result.intercept = point.y - result.slope * point.x;
    }
    return result;
}

inline Pos2d line_intersection(const ck_line& l1, const ck_line& l2)
{
    if (l1.vertical && l2.vertical)
        return Pos2d(0, 0);
    if (l1.vertical)
        return Pos2d(l1.vertical_x, l2.slope * l1.vertical_x + l2.intercept);
    if (l2.vertical)
        return Pos2d(l2.vertical_x, l1.slope * l2.vertical_x + l1.intercept);
    if (l1.slope != l2.slope) {
        const double x = -(l1.intercept - l2.intercept) / (l1.slope - l2.slope);
        return Pos2d(x, l1.intercept + l1.slope * x);
    }
    return Pos2d(0, l1.intercept);
}

// The two inner control points of the cubic bezier from p1 to p2, with p0
// before and p3 after: handles along the smoothed tangents, shortened at
// sharp turns.
void smooth_handles_at_vertex(const Pos2d& p0, const Pos2d& p1, const Pos2d& p2, const Pos2d& p3, Pos2d& handle1,
                              Pos2d& handle2);

}  // namespace paint
