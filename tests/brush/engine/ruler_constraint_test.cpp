#include "brush/engine/ruler_constraint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace paint {
namespace {

TEST(RulerConstraint, FootOnStraightLines)
{
    double x = 3, y = 7;
    foot_on_ruler_line(5, 0, 5, 100, x, y);  // vertical: only x
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 7);
    foot_on_ruler_line(0, 2, 100, 2, x, y);  // horizontal: only y
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 2);
    x = 0;
    y = 10;
    foot_on_ruler_line(0, 0, 10, 10, x, y);  // the diagonal: foot at (5, 5)
    EXPECT_NEAR(x, 5, 1e-9);
    EXPECT_NEAR(y, 5, 1e-9);
}

TEST(RulerConstraint, NearestPointOnACurve)
{
    // A straight cubic from (0, 0) to (100, 0): the nearest point to
    // (40, 30) lies within the 0.05 resolution of (40, 0).
    Pos2d best;
    double distance = 1e10;
    nearest_point_on_bezier(Pos2d(0, 0), Pos2d(100.0 / 3, 0), Pos2d(200.0 / 3, 0), Pos2d(100, 0), Pos2d(40, 30), best,
                            distance);
    EXPECT_NEAR(best.x, 40, 0.05);
    EXPECT_EQ(best.y, 0);
    EXPECT_NEAR(distance, 900, 3);

    // A point nearer than the curve already found stays.
    Pos2d kept(1, 1);
    double kept_distance = 4;
    nearest_point_on_bezier(Pos2d(0, 0), Pos2d(100.0 / 3, 0), Pos2d(200.0 / 3, 0), Pos2d(100, 0), Pos2d(40, 30),
                            kept, kept_distance);
    EXPECT_EQ(kept.x, 1);
    EXPECT_EQ(kept_distance, 4);
}

TEST(RulerConstraint, NanPointsAreIgnored)
{
    Pos2d best(2, 2);
    double distance = 1e10;
    double nan = std::numeric_limits<double>::quiet_NaN();
    nearest_point_on_bezier(Pos2d(0, 0), Pos2d(nan, 0), Pos2d(1, 1), Pos2d(5, 5), Pos2d(1, 1), best, distance);
    EXPECT_EQ(distance, 1e10);
    EXPECT_EQ(best.x, 2);
}

}  // namespace
}  // namespace paint
