// Vector stroke records: bounds, bezier flattening (point counts, pressure,
// refusal of non-finite input, the depth cap) and the picking distances.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "image/path/sub_path.h"
#include "image/vector/pen_points.h"
#include "image/vector/stroke_brush.h"
#include "image/vector/vec_path.h"

namespace paint {
namespace {

// Builds small paths by hand and checks what strokes and sub-paths make of them. A test hands its
// path to a stroke, and build_segments halves the curve into pieces and fills points and
// curve_points from their ends. Bounds and distances work on points, so they can be tested with
// points added directly. The nodes made here are raw pointers that pass to the path they are
// pushed into, and the stroke then owns the path.
vec::c_path_item* item(double ax, double ay, double inx, double iny, double outx, double outy, double pressure)
{
    auto* it = new vec::c_path_item;
    it->anchor = {ax, ay};
    it->in = {inx, iny};
    it->out = {outx, outy};
    it->pressure[0] = pressure;
    return it;
}

// A straight line from (0, 0) to (100, 0) with handles at its thirds.
vec::Path* straight_path()
{
    // With the handles at the thirds, position is linear along the curve, so halving the parameter
    // gives pieces of equal length.
    auto* path = new vec::Path;
    path->items.push_back(item(0, 0, 0, 0, 100.0 / 3, 0, 1000));
    path->items.push_back(item(100, 0, 200.0 / 3, 0, 100, 0, 3000));
    return path;
}

TEST(PenPoints, NewStroke_BoundsAndUpdate)
{
    c_pen_points s;
    // An empty stroke has its minima far above its maxima, so the first point replaces all four.
    // The limits differ between the fields.
    EXPECT_EQ(s.min_x, 1e12);
    EXPECT_EQ(s.min_y, 1e10);
    EXPECT_EQ(s.max_x, -1e7);
    EXPECT_EQ(s.max_y, -1e7);
    s.add_point(5, 7, 100, 0);
    s.update_bounds();
    EXPECT_EQ(s.min_x, 5);
    EXPECT_EQ(s.min_y, 7);
    EXPECT_EQ(s.max_x, 5);
    EXPECT_EQ(s.max_y, 7);
    // Only widened, never reset.
    s.clear_points();
    s.add_point(6, 6, 0, 0);
    s.update_bounds();
    // The old box was the point (5, 7). Adding (6, 6) moves max_x up to 6 and min_y down to 6,
    // while min_x 5 and max_y 7 remain although their point is gone.
    EXPECT_EQ(s.min_x, 5);
    EXPECT_EQ(s.max_x, 6);
    EXPECT_EQ(s.min_y, 6);
    EXPECT_EQ(s.max_y, 7);
}

TEST(PenPoints, BuildSegments_PointCounts)
{
    struct flatten_case {
        const char* what;
        double x1, y1;  // second anchor (first at the origin, straight handles)
        int items;
        int points;
    };
    // Halving 100 px passes 3.125 px, which is split again, and stops at 1.5625 px after six
    // steps: 64 pieces. The 2 px line is not split and keeps its two ends.
    const flatten_case cases[] = {
        {"one item", 0, 0, 1, 0},
        {"two items 2 px apart", 2, 0, 2, 2},
        {"100 px line: 64 pieces + the end", 100, 0, 2, 65},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c_pen_points s;
        s.path.reset(new vec::Path);
        s.path->items.push_back(item(0, 0, 0, 0, c.x1 / 3, c.y1 / 3, 0));
        if (c.items > 1)
            s.path->items.push_back(item(c.x1, c.y1, 2 * c.x1 / 3, 2 * c.y1 / 3, c.x1, c.y1, 0));
        s.add_point(-50, -50, 1, 1);  // replaced
        // A single item has no curve to flatten, yet this counts as success and the old point is
        // removed.
        EXPECT_TRUE(s.build_segments());
        EXPECT_EQ(s.points.size(), c.points);
        EXPECT_EQ(s.curve_points.size(), c.points);
    }
}

TEST(PenPoints, BuildSegments_EvenPiecesAndPressureRamp)
{
    c_pen_points s;
    s.path.reset(straight_path());
    ASSERT_TRUE(s.build_segments());
    ASSERT_EQ(s.points.size(), 65);
    for (int i = 0; i < 65; ++i) {
        EXPECT_DOUBLE_EQ(s.points[i]->x, 1.5625 * i);
        EXPECT_DOUBLE_EQ(s.points[i]->y, 0);
        // Pressure follows the curve parameter from 1000 to 3000; the middle point, i = 32, gets
        // 2000.
        EXPECT_DOUBLE_EQ(s.points[i]->pressure, 1000 + 2000.0 * i / 64);
        EXPECT_EQ(s.points[i]->time, 0);
        EXPECT_EQ(s.points[i]->tag, 0);
        EXPECT_EQ(s.curve_points[i]->x, s.points[i]->x);
    }
}

TEST(PenPoints, BuildSegments_RefusesNonFiniteInput)
{
    const double bad[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity()};
    // Each of the three bad values is tried in an anchor, in each of the two handles and in a
    // pressure.
    for (int field = 0; field < 4; ++field)
        for (double v : bad) {
            c_pen_points s;
            s.path.reset(straight_path());
            vec::c_path_item* it = s.path->items[1];
            switch (field) {
            case 0: it->anchor.x = v; break;
            case 1: it->in.y = v; break;
            case 2: s.path->items[0]->out.x = v; break;
            default: it->pressure[0] = v; break;
            }
            // This point stands for earlier content: the input has to be checked before the old
            // points are cleared.
            s.add_point(1, 2, 3, 4);
            EXPECT_FALSE(s.build_segments()) << field;
            ASSERT_EQ(s.points.size(), 1);  // left as it was
            EXPECT_EQ(s.points[0]->x, 1);
        }
}

TEST(PenPoints, BuildSegments_DepthCapBoundsHugeCoordinates)
{
    c_pen_points s;
    s.path.reset(new vec::Path);
    s.path->items.push_back(item(0, 0, 0, 0, 1e200, 0, 0));
    // These values are finite, so they pass the input check. Halving 1e300 down to about 2 px
    // would take almost a thousand levels, so the depth cap has to end it.
    s.path->items.push_back(item(1e300, -1e300, 1e250, 0, 0, 0, 0));
    ASSERT_TRUE(s.build_segments());
    // Each branch runs to the cap, which doubles the pieces at every level; the last end point
    // adds one.
    EXPECT_EQ(s.points.size(), (1 << c_pen_points::max_flatten_depth) + 1);
}

TEST(PenPoints, Distances)
{
    c_pen_points a, b;
    EXPECT_EQ(a.distance_to_point(3, 4), 1e7);
    a.add_point(0, 0, 0, 0);
    a.add_point(10, 0, 0, 0);
    // Distance is measured to the stored points, not to the line between them: (0, 0) is 5 away,
    // while the line would be 4 away.
    EXPECT_DOUBLE_EQ(a.distance_to_point(3, 4), 5);
    EXPECT_DOUBLE_EQ(a.distance_to_point(10, 1), 1);

    EXPECT_EQ(c_pen_points::distance_to_stroke(nullptr, &b), -1);
    EXPECT_EQ(c_pen_points::distance_to_stroke(&a, nullptr), -1);
    // An existing stroke without points gives a huge distance, which keeps it apart from the -1
    // for a missing stroke.
    EXPECT_EQ(c_pen_points::distance_to_stroke(&a, &b), 1e11);
    b.add_point(13, 4, 0, 0);
    b.add_point(10, 2, 0, 0);
    // The nearest pair is (10, 0) and (10, 2); (13, 4) is 5 away from (10, 0).
    EXPECT_DOUBLE_EQ(c_pen_points::distance_to_stroke(&a, &b), 2);
}

// Counts living brushes in an int owned by the test. Clones share that counter, so it must outlive
// each of them.
class counting_brush : public i_stroke_brush {
public:
    explicit counting_brush(int* alive) : alive(alive) { ++*alive; }
    ~counting_brush() override { --*alive; }
    i_stroke_brush* clone_brush() const override { return new counting_brush(alive); }
    int* alive;
};

TEST(PenPoints, Destructor_DeletesBrushPathAndPoints)
{
    int alive = 0;
    {
        c_pen_points s;
        s.brush.reset(new counting_brush(&alive));
        auto* copy = s.brush->clone_brush();
        EXPECT_EQ(alive, 2);
        // The clone comes back as a raw pointer that belongs to the caller, so it is deleted here;
        // the stroke deletes its own brush.
        delete copy;
        s.path.reset(straight_path());
        s.build_segments();
    }
    EXPECT_EQ(alive, 0);
}

TEST(SubPath, CloneCopiesEveryNodeAndTheFlag)
{
    SubPath s;
    EXPECT_EQ(s.flag, 1);
    // Differs from the initial 1, so a clone that merely kept the default would be noticed.
    s.flag = 0;
    auto* n = new c_path_item;
    n->anchor = {3, 4};
    n->in = {1, 2};
    n->out = {5, 6};
    n->pressure = 0.5;
    n->smooth = 1;
    n->placed = 0;
    n->width = 7;
    s.items.push_back(n);
    // release gives up the smart pointer's ownership, because delete_sub_path frees the copy
    // below.
    SubPath* copy = s.clone().release();
    ASSERT_EQ(copy->items.size(), 1);
    // The nodes have to be copies: with shared nodes, deleting the copy would leave s with
    // dangling pointers.
    EXPECT_NE(copy->items[0], n);
    EXPECT_EQ(copy->flag, 0);
    EXPECT_EQ(copy->items[0]->anchor.y, 4);
    EXPECT_EQ(copy->items[0]->out.x, 5);
    EXPECT_EQ(copy->items[0]->width, 7);
    EXPECT_EQ(copy->items[0]->placed, 0);
    delete_sub_path(copy);
    delete_sub_path(nullptr);

    vec::c_path_item fresh;
    EXPECT_EQ(fresh.anchor.x, 0);
    EXPECT_EQ(fresh.pressure[0], 0);
}

}  // namespace
}  // namespace paint
