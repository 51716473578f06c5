/*
 * Implements point, vector and angle arithmetic, and on top of it the handles that turn a polyline
 * into cubic curves. Directions come from the acos of x over the length, mirrored when y is
 * negative. The handle rule combines these pieces: differences give lengths and unit tangents,
 * angle_between the sharpness of each bend. No state is kept between calls.
 */
#include "foundation/geometry/geometry.h"

#include <algorithm>
#include <cmath>

namespace paint {

namespace {

constexpr double pi = 3.14159265358979323846;

// acos that never sees a quotient pushed past +-1 by rounding.
double safe_acos(double c) { return std::acos(std::clamp(c, -1.0, 1.0)); }

// The direction of (x, y) in [0, 2pi).
double full_direction(double x, double y)
{
    // The vector must not be zero, or this is 0 / 0; angle_between checks that first.
    const double a = safe_acos(x / std::sqrt(x * x + y * y));
    return y < 0 ? 2 * pi - a : a;
}

}  // namespace

Pos2d make_pos2d(double x, double y) { return Pos2d(x, y); }
Pos2d clear_pos2d() { return Pos2d(0, 0); }
Pos2d pos_add(const Pos2d& p1, const Pos2d& p2) { return Pos2d(p1.x + p2.x, p1.y + p2.y); }
Pos2d pos_sub(const Pos2d& p1, const Pos2d& p2) { return Pos2d(p2.x - p1.x, p2.y - p1.y); }

Pos2d pos_rotate(double x, double y, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    return Pos2d(x * c - y * s, x * s + y * c);
}

double vec_length(const Pos2d& v) { return std::sqrt(v.x * v.x + v.y * v.y); }
Pos2d vec_add(const Pos2d& a, const Pos2d& b) { return Pos2d(a.x + b.x, a.y + b.y); }

Pos2d vec_normalize(double x, double y)
{
    if (x == 0 && y == 0)
        return Pos2d(0, 0);
    const double len = std::sqrt(x * x + y * y);
    return Pos2d(x / len, y / len);
}

double vector_angle(double x, double y)
{
    const double len = std::sqrt(x * x + y * y);
    if (len == 0)
        return 0;
    const double a = safe_acos(x / len);
    return y < 0 ? -a : a;
}

double angle_between(const Pos2d& p, const Pos2d& q, const Pos2d& c)
{
    const double px = p.x - c.x, py = p.y - c.y;
    const double qx = q.x - c.x, qy = q.y - c.y;
    if ((px == 0 && py == 0) || (qx == 0 && qy == 0))
        return 0;
    // The difference is not wrapped: directions of 270 degrees for p and 0 for q give -270, which
    // the turn lambda below folds to 90.
    return full_direction(qx, qy) - full_direction(px, py);
}

ck_line parallel_line_through(const ck_line& line, const Pos2d& point)
{
    ck_line result;
    if (line.vertical) {
        result.vertical = 1;
        result.vertical_x = point.x;
        return result;
    }
    result.slope = line.slope;
    result.intercept = point.y - line.slope * point.x;
    return result;
}

void smooth_handles_at_vertex(const Pos2d& p0, const Pos2d& p1, const Pos2d& p2, const Pos2d& p3, Pos2d& handle1,
                              Pos2d& handle2)
{
    const Pos2d d1 = pos_sub(p0, p1), d2 = pos_sub(p1, p2), d3 = pos_sub(p2, p3);
    const Pos2d u1 = vec_normalize(d1.x, d1.y), u2 = vec_normalize(d2.x, d2.y), u3 = vec_normalize(d3.x, d3.y);
    // The sum of two unit vectors bisects them, so the longer segment does not pull the tangent
    // its way.
    const Pos2d t1 = vec_normalize(u1.x + u2.x, u1.y + u2.y);
    const Pos2d t2 = vec_normalize(u2.x + u3.x, u2.y + u3.y);

    auto turn = [](double a) {
        a = std::fabs(a);
        return a > pi ? 2 * pi - a : a;
    };
    // pi means the path runs straight on at p1, a value near 0 that it doubles back.
    const double a1 = turn(angle_between(p0, p2, p1));
    const double a2 = turn(angle_between(p3, p1, p2));

    // 0.3889: the handle fraction that makes a polyline's bends read as
    // smooth curves without overshoot.
    double h1 = std::min(vec_length(d1), vec_length(d2)) * 0.3889;
    double h2 = std::min(vec_length(d3), vec_length(d2)) * 0.3889;
    // Below a right angle the handle shrinks in proportion: pi / 4 halves it. An angle of 0 from
    // coincident points needs no scaling, as h1 is already 0.
    if (a1 > 0 && a1 < pi / 2)
        h1 = a1 * h1 / (pi / 2);
    if (a2 > 0 && a2 < pi / 2)
        h2 = a2 * h2 / (pi / 2);

    handle1 = Pos2d(p1.x + t1.x * h1, p1.y + t1.y * h1);
    // t2 points onward along the path, so the handle lying before p2 is reached by subtracting.
    handle2 = Pos2d(p2.x - t2.x * h2, p2.y - t2.y * h2);
}

}  // namespace paint
