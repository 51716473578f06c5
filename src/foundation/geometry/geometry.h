// 2-D points, lines, angles and the smooth-curve handle rule.
#pragma once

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
double point_distance(double x1, double y1, double x2, double y2);
// The direction of (x, y) in (-pi, pi]; 0 for the zero vector.
double vector_angle(double x, double y);
// The direction of q - c minus that of p - c, each taken in [0, 2pi); 0 when
// either point is the centre.
double angle_between(const Pos2d& p, const Pos2d& q, const Pos2d& c);

ck_line line_through_points(double x1, double y1, double x2, double y2);
ck_line parallel_line_through(const ck_line& line, const Pos2d& point);
ck_line perpendicular_line_through(const ck_line& line, const Pos2d& point);
Pos2d line_intersection(const ck_line& l1, const ck_line& l2);

// The two inner control points of the cubic bezier from p1 to p2, with p0
// before and p3 after: handles along the smoothed tangents, shortened at
// sharp turns.
void smooth_handles_at_vertex(const Pos2d& p0, const Pos2d& p1, const Pos2d& p2, const Pos2d& p3, Pos2d& handle1,
                              Pos2d& handle2);

}  // namespace paint
