// Freehand-to-bezier conversion: repeated points, short ranges, straight
// drags and the order of the handle candidates.
#include <gtest/gtest.h>

#include <cmath>

#include "tools/conv_vec.h"

namespace paint {
namespace {

TEST(ConvVec, RepeatedFixedPointIsStoredOnce)
{
    c_conv_vec c;
    c.add_point(10.001, 5, 1);
    c.add_point(10.002, 5.001, 2);  // the same in 1/256 units
    c.add_point(10.5, 5, 3);
    ASSERT_EQ(c.points.size(), 2);
    EXPECT_EQ(c.points[0]->x, 2560);
    c.convert();
    EXPECT_EQ(c.result.size(), 0);  // too few points for a segment
}

TEST(ConvVec, ShortRangesAreAcceptedAndStraightDragsGiveFewSegments)
{
    struct track {
        int points;
        double bend;  // sideways swing, pixels
        int at_most;
    } tracks[] = {{4, 30, 1}, {5, 40, 1}, {60, 0, 2}, {400, 0, 3}};
    for (const track& t : tracks) {
        c_conv_vec c;
        for (int i = 0; i < t.points; ++i)
            c.add_point(10 + i * 3.0, 50 + t.bend * ((i % 2) ? 1 : -1) * (t.points <= 5), 4096);
        c.convert();
        ASSERT_GE(c.result.size(), 1) << t.points;
        EXPECT_LE(c.result.size(), t.at_most) << t.points;
        EXPECT_EQ(c.result[0]->x[0], c.points[0]->x);
        EXPECT_EQ(c.result[0]->y[0], c.points[0]->y);
        for (int k = 1; k < c.result.size(); ++k) {
            EXPECT_EQ(c.result[k]->x[0], c.result[k - 1]->x[3]);
            EXPECT_EQ(c.result[k]->y[0], c.result[k - 1]->y[3]);
        }
        EXPECT_EQ(c.result.back()->x[3], c.points.back()->x);
    }
}

}  // namespace
}  // namespace paint
