/*
 * Checks the plane geometry: points and vectors, angles, straight lines, and the curve handles
 * that smooth a path. Lines are held as slope and intercept, with a separate vertical form because
 * a vertical line has no finite slope. Many cases therefore pair ordinary input with the
 * degenerate one, such as a zero vector, parallel lines or a point on the centre, and pin the
 * plain value that comes back.
 */
#include "foundation/geometry/geometry.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

using namespace paint;

constexpr double pi = 3.14159265358979323846;

TEST(Geometry, PointsAndVectors)
{
    // The first point is subtracted from the second, so the result is the vector from (1, 2) to
    // (4, 6).
    const Pos2d d = pos_sub(make_pos2d(1, 2), make_pos2d(4, 6));
    EXPECT_EQ(d.x, 3);
    EXPECT_EQ(d.y, 4);
    EXPECT_EQ(vec_length(d), 5);
    EXPECT_EQ(pos_add(d, Pos2d(1, 1)).y, 5);
    EXPECT_EQ(vec_add(d, clear_pos2d()).x, 3);
    const Pos2d n = vec_normalize(3, 4);
    EXPECT_DOUBLE_EQ(n.x, 0.6);
    EXPECT_DOUBLE_EQ(n.y, 0.8);
    // A zero vector stays zero; dividing by its length would give NaN.
    EXPECT_EQ(vec_normalize(0, 0).x, 0);
    const Pos2d r = pos_rotate(1, 0, pi / 2);
    // cos(pi / 2) is not exactly 0 in floating point, so a tolerance is needed.
    EXPECT_NEAR(r.x, 0, 1e-12);
    EXPECT_NEAR(r.y, 1, 1e-12);
    EXPECT_EQ(point_distance(0, 0, 3, 4), 5);
}

TEST(Geometry, Angles)
{
    // Angles here are signed and reach from -pi to pi, unlike the directions that angle_between
    // subtracts.
    EXPECT_DOUBLE_EQ(vector_angle(-1, 0), pi);
    EXPECT_DOUBLE_EQ(vector_angle(0, -1), -pi / 2);
    EXPECT_EQ(vector_angle(0, 0), 0);
    EXPECT_DOUBLE_EQ(vector_angle(1, 1), pi / 4);
    const Pos2d c(1, 1);
    EXPECT_DOUBLE_EQ(angle_between(Pos2d(2, 1), Pos2d(1, 2), c), pi / 2);
    // Directions are taken in [0, 2pi): from +y down to -y is +pi, not -pi.
    EXPECT_DOUBLE_EQ(angle_between(Pos2d(1, 2), Pos2d(2, 1), c), -pi / 2);
    // The directions are 0 and 3pi/2 and their difference is not reduced to the shorter way round,
    // so a result may exceed pi.
    EXPECT_DOUBLE_EQ(angle_between(Pos2d(2, 1), Pos2d(1, 0), c), 3 * pi / 2);
    // A point on the centre has no direction, so the whole result is 0 and not the pi / 4 of the
    // other point.
    EXPECT_EQ(angle_between(c, Pos2d(5, 5), c), 0);
}

TEST(Geometry, LinesAndIntersections)
{
    const ck_line diagonal = line_through_points(0, 0, 1, 1);
    const ck_line vertical = line_through_points(2, 0, 2, 7);
    EXPECT_TRUE(vertical.vertical);
    EXPECT_EQ(vertical.vertical_x, 2);
    Pos2d p = line_intersection(diagonal, vertical);
    EXPECT_EQ(p.x, 2);
    EXPECT_EQ(p.y, 2);
    // Either argument may be the vertical one, so both orders are tried.
    p = line_intersection(vertical, diagonal);
    EXPECT_EQ(p.y, 2);
    // Parallel lines give x = 0 and the first line's intercept, which looks like an ordinary
    // point; a caller who needs to know must compare the slopes.
    p = line_intersection(ck_line(2, 1), ck_line(2, 5));  // parallel
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 1);
    p = line_intersection(ck_line(1, 0), ck_line(-1, 4));
    EXPECT_EQ(p.x, 2);
    EXPECT_EQ(p.y, 2);
    // Two vertical lines give x = 0, even though both stand at x = 2.
    EXPECT_EQ(line_intersection(vertical, vertical).x, 0);

    // The usual slope of -1 / m would divide by zero for a level line, so the result switches to
    // the vertical form.
    const ck_line perp_h = perpendicular_line_through(ck_line(0, 7), Pos2d(3, 4));
    EXPECT_TRUE(perp_h.vertical);
    EXPECT_EQ(perp_h.vertical_x, 3);
    const ck_line perp_v = perpendicular_line_through(vertical, Pos2d(3, 4));
    EXPECT_FALSE(perp_v.vertical);
    EXPECT_EQ(perp_v.slope, 0);
    EXPECT_EQ(perp_v.intercept, 4);
    const ck_line perp = perpendicular_line_through(ck_line(2, 0), Pos2d(2, 1));
    EXPECT_EQ(perp.slope, -0.5);
    // Through (2, 1) with slope -0.5 the intercept is 1 + 0.5 * 2 = 2.
    EXPECT_EQ(perp.intercept, 2);

    const ck_line par = parallel_line_through(ck_line(2, 1), Pos2d(1, 1));
    EXPECT_EQ(par.slope, 2);
    EXPECT_EQ(par.intercept, -1);
    EXPECT_EQ(parallel_line_through(vertical, Pos2d(9, 0)).vertical_x, 9);
}

TEST(Geometry, SmoothHandlesFollowTheTangentsAndShortenAtSharpTurns)
{
    // A straight line: handles lie on it, 0.3889 of the shorter neighbour
    // segment from each end.
    Pos2d h1, h2;
    // The handles belong to the middle segment, from the second point to the third. At the third
    // point the neighbours are 10 and 20 long, so the shorter 10 gives 3.889 there too.
    smooth_handles_at_vertex(Pos2d(0, 0), Pos2d(10, 0), Pos2d(20, 0), Pos2d(40, 0), h1, h2);
    EXPECT_NEAR(h1.x, 10 + 3.889, 1e-9);
    EXPECT_NEAR(h1.y, 0, 1e-12);
    EXPECT_NEAR(h2.x, 20 - 3.889, 1e-9);

    // A right-angle corner at p1 keeps the full length (a = pi/2 is not
    // shortened); a sharp 45-degree spike halves it.
    smooth_handles_at_vertex(Pos2d(0, 0), Pos2d(10, 0), Pos2d(10, 10), Pos2d(10, 20), h1, h2);
    EXPECT_NEAR(vec_length(pos_sub(Pos2d(10, 0), h1)), 3.889, 1e-9);
    // The path turns back on itself, leaving 45 degrees between the segments of lengths 10 and
    // about 14.1. The handle is 10 * 0.3889 * 0.5, about 1.94.
    smooth_handles_at_vertex(Pos2d(0, 0), Pos2d(10, 0), Pos2d(0, 10), Pos2d(-10, 20), h1, h2);
    EXPECT_NEAR(vec_length(pos_sub(Pos2d(10, 0), h1)), 3.889 * 0.5, 1e-9);
}

}  // namespace
