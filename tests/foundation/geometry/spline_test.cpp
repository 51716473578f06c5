/*
 * Tests for a curve that maps an input to an output and is stored as text: pairs of x and y in
 * units of 1/4096. A curve read from text can be evaluated at once. One built with add_point, or
 * changed by insert_point and delete_point, follows its points only after solve() has rebuilt the
 * tables that evaluate() reads. The cases cover the text form, lists with too few or unusable
 * points, the shape between points, and editing.
 */
#include "foundation/geometry/spline.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>

#include "platform/core/exception.h"

namespace {

// Takes ownership of the raw pointer, so each test frees its curve even when it ends early.
std::unique_ptr<c_spline> from_text(const char* text) { return std::unique_ptr<c_spline>(spline_from_text(text)); }

TEST(Spline, TextRoundTrip)
{
    auto s = from_text("0 0 2048 1024 4096 4096");
    ASSERT_EQ(s->points.size(), 3);
    // 2048 / 4096 is 0.5 and 1024 / 4096 is 0.25, both exact in binary, so plain equality holds.
    EXPECT_EQ(s->points[1]->x, 0.5);
    EXPECT_EQ(s->points[1]->y, 0.25);
    EXPECT_EQ(spline_to_text(s.get()), "0 0 2048 1024 4096 4096");

    c_spline t;
    // 0.3 * 4096 is 1228.8 and is written as 1228: cut, not rounded. Read back it gives 1228 /
    // 4096 = 0.2998046875, so a trip through text can lose almost 1/4096.
    t.add_point(0, 0.3);
    t.add_point(1, 1);
    EXPECT_EQ(spline_to_text(&t), "0 1228 4096 4096");
    auto back = from_text("0 1228 4096 4096");
    EXPECT_EQ(back->points[0]->y, 0.2998046875);
    EXPECT_EQ(spline_to_text(nullptr), "");
    // Blanks and tabs around the numbers are accepted.
    EXPECT_EQ(spline_to_text(from_text(" \t0  0\t4096 4096 ").get()), "0 0 4096 4096");
}

TEST(Spline, NonNumericTextRaises)
{
    for (const char* text : {"0 0 -5 4096", "0 0 0.5 1", "a", "0 0 4096", "0,0"})
        EXPECT_THROW(from_text(text), EConvertError) << text;
}

TEST(Spline, EmptyTextAndSmallPointCounts)
{
    auto identity = from_text("");
    auto erase_curve = from_text("0 0 4096 0");  // the default erase curve: all zero
    c_spline one, none;
    // A single point does not bend the curve: evaluate(0.5) gives 0.5, not 0.9.
    one.add_point(0.5, 0.9);
    one.solve();
    none.solve();
    // 1/64 is exact in binary, so the sum reaches 1.0 itself and the last point is tested too.
    for (double x = 0; x <= 1.0; x += 1.0 / 64) {
        EXPECT_DOUBLE_EQ(identity->evaluate(x), x);
        EXPECT_EQ(erase_curve->evaluate(x), 0.0);
        EXPECT_EQ(one.evaluate(x), x);
        EXPECT_EQ(none.evaluate(x), x);
    }
    // Two points: the line from the first y to the second, x not used.
    c_spline two;
    two.add_point(0.3, 0.2);
    two.add_point(0.6, 0.6);
    two.solve();
    // This gives 0.4. Had the x of the points counted, 0.5 would lie two thirds of the way from
    // 0.3 to 0.6 and give about 0.467.
    EXPECT_DOUBLE_EQ(two.evaluate(0.5), 0.2 + 0.5 * 0.4);
}

TEST(Spline, PassesThroughItsPointsAndIsSmooth)
{
    auto collinear = from_text("0 0 2048 2048 4096 4096");
    // Starts below 0 and ends above 1: the line goes on past the end points and the result is not
    // cut to 0..1.
    for (double x = -0.25; x <= 1.25; x += 1.0 / 32)
        EXPECT_NEAR(collinear->evaluate(x), x, 1e-12);

    auto s = from_text("0 0 1024 2048 2048 1024 3072 3500 4096 4096");
    for (c_spline_point* p : s->points)
        EXPECT_NEAR(s->evaluate(p->x), p->y, 1e-12) << p->x;
    // The slope is continuous across an inner point.
    const double e = 1e-6;
    // The inner point 1024 lies at x = 0.25. The slopes just before and just after it are taken
    // over a step of 1e-6 and must agree.
    const double left = (s->evaluate(0.25) - s->evaluate(0.25 - e)) / e;
    const double right = (s->evaluate(0.25 + e) - s->evaluate(0.25)) / e;
    EXPECT_NEAR(left, right, 1e-3);
}

TEST(Spline, DegeneratePointListsFallBackToTheIdentity)
{
    // Points sharing an x leave a span of width zero, which would divide by zero: two inner
    // points, the first two, then all three.
    for (const char* text : {"0 0 2048 4096 2048 0 4096 4096", "0 100 0 200 4096 4096", "4096 0 4096 0 4096 0"}) {
        auto s = from_text(text);
        for (double x = 0; x <= 1.0; x += 1.0 / 16) {
            const double y = s->evaluate(x);
            EXPECT_FALSE(std::isnan(y)) << text;
            EXPECT_EQ(y, x) << text;
        }
    }
    // Points out of order still give a number everywhere.
    auto shuffled = from_text("4096 4096 0 0 2048 1000 1000 3000");
    for (double x = 0; x <= 1.0; x += 1.0 / 16)
        EXPECT_FALSE(std::isnan(shuffled->evaluate(x)));
    EXPECT_EQ(shuffled->evaluate(NAN), 0.0);
}

TEST(Spline, EditingKeepsTheEndsAndOldTablesUntilSolved)
{
    auto s = from_text("0 0 2048 1024 4096 4096");
    const double before = s->evaluate(0.5);
    // 0.9 * 4096 is 3686.4, hence 3686 in the text below.
    s->insert_point(0.75, 0.9, 2);
    EXPECT_EQ(s->evaluate(0.5), before);  // not solved again yet
    EXPECT_EQ(spline_to_text(s.get()), "0 0 2048 1024 3072 3686 4096 4096");
    // The first point, the last (index 3 of 4) and an index past the end are all refused without
    // an error; only the inner point 1 goes.
    s->delete_point(0);
    s->delete_point(3);
    s->delete_point(9);
    EXPECT_EQ(s->points.size(), 4);
    s->delete_point(1);
    s->solve();
    EXPECT_EQ(spline_to_text(s.get()), "0 0 3072 3686 4096 4096");
    // The point still holds 0.9 itself. 3686 / 4096 would be about 1e-4 off and fail this
    // tolerance.
    EXPECT_NEAR(s->evaluate(0.75), 0.9, 1e-12);
}

}  // namespace
