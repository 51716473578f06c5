// Freehand-to-bezier conversion: repeated points, short ranges, straight
// drags and the order of the handle candidates.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tools/conv_vec.h"

namespace paint {
namespace {

struct cv_track_point {
    double x, y;
};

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

TEST(ConvVec, TiesKeepTheEarlierCandidateAndStraightHandlesComeLast)
{
    // The search runs the handle lengths from 100 % down; (0 %, 0 %) is the
    // last candidate. Every candidate of the three-point tracks scores the
    // same; of the four points' track, (100 %, 20 %) and the later
    // (95 %, 5 %) share the best score.
    struct track {
        const char* name;
        std::vector<cv_track_point> points;
        int i, j;
    } tracks[] = {
        {"three in line", {{10, 50}, {17.3, 50}, {30, 50}}, 100, 100},
        {"a vee", {{10, 10}, {20, 30}, {30, 10}}, 100, 100},
        {"four in line", {{10, 50}, {13, 50}, {21, 50}, {30, 50}}, 100, 20},
    };
    for (const track& t : tracks) {
        SCOPED_TRACE(t.name);
        c_conv_vec c;
        for (const cv_track_point& p : t.points)
            c.add_point(p.x, p.y, 4096);
        c.convert();
        ASSERT_EQ(c.result.size(), 1);
        EXPECT_EQ(c.result[0]->i, t.i);
        EXPECT_EQ(c.result[0]->j, t.j);
    }
}

}  // namespace
}  // namespace paint
