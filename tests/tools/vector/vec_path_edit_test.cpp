/*
 * Checks the geometry behind vector stroke editing: splitting a segment, finding the nearest
 * point, removing nodes, trimming ends, bounds, snapping, and the point list that joins strokes.
 * Paths come from make_path, with line_path on top of it for straight runs along x; a test edits
 * such a path and compares it with hand-worked numbers or with values copied beforehand. The tests
 * share no state and need no canvas. Damaged input counts as a normal case: a NaN coordinate must
 * be passed over, leaving the rest usable or giving a neutral result such as 0, null or an empty
 * list.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "image/vector/pen_points.h"
#include "tools/vector/c_points.h"
#include "tools/vector/vec_path_edit.h"
#include "tools/vector/vec_stroke.h"

namespace vec_path_edit_test {

using paint::Pos2d;

// The fields stand in the order the curve passes them, so a brace list of nodes reads along the
// path.
struct node_spec {
    Pos2d in, anchor, out;
};

std::unique_ptr<vec::Path> make_path(const std::vector<node_spec>& nodes)
{
    auto path = std::make_unique<vec::Path>();
    for (const node_spec& n : nodes) {
        auto* item = new vec::c_path_item;
        item->in = n.in;
        item->anchor = n.anchor;
        item->out = n.out;
        path->items.push_back(item);
    }
    return path;
}

// A straight path of n nodes along x with handles a third of the way.
std::unique_ptr<vec::Path> line_path(const std::vector<double>& xs, double y = 0)
{
    std::vector<node_spec> nodes;
    for (std::size_t k = 0; k < xs.size(); ++k) {
        // An end node takes itself as its missing neighbour, which puts its outer handle on the
        // anchor. For {0, 10, 20} the middle handles lie at 6.67 and 13.33, the first in at 0 and
        // the last out at 20.
        const double prev = k > 0 ? xs[k - 1] : xs[k];
        const double next = k + 1 < xs.size() ? xs[k + 1] : xs[k];
        nodes.push_back({{xs[k] - (xs[k] - prev) / 3, y}, {xs[k], y}, {xs[k] + (next - xs[k]) / 3, y}});
    }
    return make_path(nodes);
}

Pos2d seg_point(const vec::c_path_item& a, const vec::c_path_item& b, double t)
{
    // The segment uses only the handles facing each other, a.out and b.in; a.in and b.out belong
    // to the segments beyond.
    return vec::bezier_point(a.anchor, a.out, b.in, b.anchor, t);
}

TEST(VecPathEdit, SplitAtHalfReproducesTheSegment)
{
    auto path = make_path({{{0, 0}, {0, 0}, {30, 80}}, {{120, -40}, {150, 20}, {150, 20}}});
    vec::c_path_item a = *path->items[0], b = *path->items[1];
    vec::c_path_item n;
    // The split rewrites the handles of both end nodes, so it works on copies and a and b keep the
    // whole curve for comparison.
    vec::c_path_item a2 = a, b2 = b;
    vec::split_vector_segment(a2, n, b2, 0.5);
    for (int k = 0; k <= 20; ++k) {
        const double t = k / 20.0;
        // Each half runs over its own 0 to 1, so t maps to t / 2 in the first and 0.5 + t / 2 in
        // the second. Both meet at the new node, here (75, 17.5).
        const Pos2d first = seg_point(a2, n, t), whole1 = seg_point(a, b, t / 2);
        const Pos2d second = seg_point(n, b2, t), whole2 = seg_point(a, b, 0.5 + t / 2);
        EXPECT_NEAR(first.x, whole1.x, 1e-9);
        EXPECT_NEAR(first.y, whole1.y, 1e-9);
        EXPECT_NEAR(second.x, whole2.x, 1e-9);
        EXPECT_NEAR(second.y, whole2.y, 1e-9);
    }
}

TEST(VecPathEdit, NearestParameterFindsTheTrueParameter)
{
    const Pos2d p0{0, 0}, p1{40, 90}, p2{110, 90}, p3{150, 0};
    for (double t : {0.0, 0.123, 0.5, 0.777, 0.999}) {
        const Pos2d p = vec::bezier_point(p0, p1, p2, p3, t);
        // The point lies on the curve, and x rises steadily along it, so no other parameter gives
        // the same point and the search must come back to t.
        EXPECT_NEAR(vec::nearest_bezier_parameter(p0, p1, p2, p3, p), t, 0.001) << t;
    }
    const Pos2d r = vec::bezier_point_reversed(p0, p1, p2, p3, 0.25), f = vec::bezier_point(p0, p1, p2, p3, 0.75);
    EXPECT_DOUBLE_EQ(r.x, f.x);
}

TEST(VecPathEdit, RemovingNodes)
{
    // Inner node: neighbours keep their anchors, their controls are refitted
    // to the two segments.
    auto path = make_path({{{0, 0}, {0, 0}, {20, 40}}, {{60, 60}, {80, 60}, {100, 60}},
        {{140, 40}, {160, 0}, {160, 0}}});
    vec::c_path_item* inner = path->items[1];
    const Pos2d out_before = path->items[0]->out;
    vec::remove_node(*path, inner);
    // Removal only unlinks the node; the caller has to free it.
    delete inner;
    ASSERT_EQ(path->items.size(), 2);
    EXPECT_EQ(path->items[0]->anchor.x, 0);
    EXPECT_EQ(path->items[1]->anchor.x, 160);
    // One segment now spans what two did, so the handle has to change in length.
    EXPECT_NE(path->items[0]->out.x, out_before.x);
    // The refit keeps the directions the neighbours left and arrived in.
    const Pos2d out = path->items[0]->out, in = path->items[1]->in;
    // The first handle left (0, 0) towards (20, 40), a slope of 2; the last one came from (140,
    // 40) to (160, 0), a slope of -2.
    EXPECT_NEAR(out.y / out.x, 2.0, 1e-9);
    EXPECT_NEAR((in.y - 0) / (in.x - 160), -2.0, 1e-9);

    // End node: only unlinked, nothing else changes.
    auto line = line_path({0, 10, 20});
    vec::c_path_item* last = line->items[2];
    const Pos2d out1 = line->items[1]->out;
    vec::remove_node(*line, last);
    delete last;
    ASSERT_EQ(line->items.size(), 2);
    EXPECT_EQ(line->items[1]->out.x, out1.x);

    // A damaged neighbour: the controls stay.
    auto bad = line_path({0, 10, 20});
    // This handle belongs to the segment after the removed node, so the refit has no usable curve
    // there. The node still goes, but the first handle stays at 10 / 3.
    bad->items[2]->in.x = std::numeric_limits<double>::quiet_NaN();
    const Pos2d keep = bad->items[0]->out;
    vec::c_path_item* mid = bad->items[1];
    vec::remove_node(*bad, mid);
    delete mid;
    EXPECT_EQ(bad->items[0]->out.x, keep.x);
}

TEST(VecPathEdit, TrimmingShortEnds)
{
    struct trim_case {
        std::vector<double> xs;
        double scale;
        std::vector<double> expected;
    };
    // Lengths are judged in view pixels, path length times scale: 2 counts as short and 6 does
    // not. A node goes only while at least four are present, so trimming can leave three but never
    // fewer.
    const trim_case cases[] = {
        {{0, 1, 2}, 1.0, {0, 1, 2}},                       // three nodes: never trimmed
        {{0, 1, 2, 50, 100, 150}, 1.0, {2, 50, 100, 150}}, // short starts go one by one
        {{0, 40, 80, 81, 82}, 1.0, {0, 40, 80}},           // then the short ends while four remain
        {{0, 1, 40, 80, 82}, 1.0, {1, 40, 80}},
        {{0, 2, 40, 80}, 3.0, {0, 2, 40, 80}},             // 2 px at zoom 3 is 6 view px
    };
    for (const trim_case& c : cases) {
        auto path = line_path(c.xs);
        vec::trim_short_ends(path.get(), c.scale);
        std::vector<double> got;
        for (const vec::c_path_item* item : path->items)
            got.push_back(item->anchor.x);
        EXPECT_EQ(got, c.expected);
    }
    vec::trim_short_ends(nullptr, 1.0);
}

TEST(VecPathEdit, BoundsLeaveOutTheOuterControls)
{
    auto path = make_path({{{-500, -500}, {0, 0}, {10, -20}}, {{30, 70}, {40, 10}, {900, 900}}});
    // The box covers anchors and inner handles, not the curve itself: -20 and 70 come from handles
    // the curve never reaches. The first in and the last out shape no segment and would otherwise
    // give -500 and 900.
    EXPECT_EQ(vec::path_min_x(*path), 0);
    EXPECT_EQ(vec::path_min_y(*path), -20);
    EXPECT_EQ(vec::path_max_x(*path), 40);
    EXPECT_EQ(vec::path_max_y(*path), 70);
    vec::Path empty;
    EXPECT_EQ(vec::path_max_x(empty), 0);
    std::unique_ptr<vec::Path> copy(vec::clone_vector_path(*path));
    ASSERT_EQ(copy->items.size(), 2);
    EXPECT_NE(copy->items[0], path->items[0]);
    EXPECT_EQ(copy->items[1]->in.y, 70);

    paint::c_pen_points stroke;
    stroke.add_point(3.9, -2.5, 1, 0);
    stroke.add_point(-1.5, 7.9, 1, 0);
    // Stroke bounds are cut towards zero, not rounded down: -1.5 gives -1 and -2.5 gives -2.
    EXPECT_EQ(paint::stroke_min_x(&stroke), -1);
    EXPECT_EQ(paint::stroke_min_y(&stroke), -2);
    EXPECT_EQ(paint::stroke_max_x(&stroke), 3);
    EXPECT_EQ(paint::stroke_max_y(&stroke), 7);
    EXPECT_EQ(paint::stroke_min_x(nullptr), 0);
}

TEST(VecPathEdit, SnappingToOtherStrokes)
{
    // The own stroke runs along y = 0; another crosses it at x = 50.
    auto own = std::make_unique<paint::c_pen_points>();
    own->path = line_path({0, 100});
    auto other = std::make_unique<paint::c_pen_points>();
    other->path = make_path({{{50, -50}, {50, -50}, {50, -20}}, {{50, 20}, {50, 50}, {50, 50}}});
    ptrvector<paint::c_pen_points> strokes;
    strokes.push_back(own.get());
    strokes.push_back(other.get());
    const vec::c_path_item* a = own->path->items[0];
    const vec::c_path_item* b = own->path->items[1];

    const Pos2d near = vec::nearest_point_on_other_paths(own->path.get(), a, b, strokes, {52, 3}, 10);
    EXPECT_NEAR(near.x, 50, 0.6);
    EXPECT_NEAR(near.y, 0, 1e-9);
    // The own line is only 3 away here but does not count, although its stroke is in the list. The
    // other one is about 40 away, beyond the limit of 10, and (0, 0) means that nothing was found.
    const Pos2d none = vec::nearest_point_on_other_paths(own->path.get(), a, b, strokes, {10, 3}, 10);
    EXPECT_EQ(none.x, 0);
    EXPECT_EQ(none.y, 0);
}

TEST(VecPathEdit, EveryOperationPassesOverANaN)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    auto path = line_path({0, 10, 20, 30});
    path->items[1]->out.y = nan;  // the middle segment is damaged
    const vec::path_hit hit = vec::nearest_point(*path, {25, 1});
    // A hit names the node its segment starts at: x = 25 lies between the nodes at 20 and 30. The
    // damaged segment before it must not end the search.
    EXPECT_EQ(hit.node, path->items[2]);
    EXPECT_EQ(vec::nearest_point(*path, {nan, 0}).node, nullptr);
    EXPECT_EQ(vec::nearest_bezier_parameter({0, 0}, {nan, 0}, {1, 1}, {2, 2}, {1, 1}), 0);
    EXPECT_EQ(vec::path_max_y(*path), 0);

    auto own = std::make_unique<paint::c_pen_points>();
    own->path = line_path({0, 100});
    auto other = std::make_unique<paint::c_pen_points>();
    other->path = line_path({40, 60});
    other->path->items[0]->out.x = nan;
    ptrvector<paint::c_pen_points> strokes;
    strokes.push_back(other.get());
    const Pos2d snap = vec::nearest_point_on_other_paths(own->path.get(), own->path->items[0],
        own->path->items[1], strokes, {50, 0}, 10);
    // Undamaged, the other line would pass right through (50, 0); its only segment holds the NaN,
    // so nothing is left to snap to.
    EXPECT_EQ(snap.x, 0);

    paint::c_points list;
    paint::c_pen_points stroke;
    stroke.add_point(0, 0, 1, 0);
    stroke.add_point(nan, 0, 1, 0);
    list.append_stroke(&stroke, true, true, 1);
    // One bad point rejects the whole stroke, including the good point before it.
    EXPECT_TRUE(list.points.empty());
}

TEST(StrokeJoinPoints, AddsNearTheMiddleMergeIntoTheFirstNeighbour)
{
    paint::c_points list;
    list.points = {{0, 0, 100, 0, nullptr}, {10, 0, 100, 0, nullptr}, {20, 0, 100, 0, nullptr}};
    list.add_or_merge({5, 1, 300, 0, nullptr}, 1000, 1.0);
    ASSERT_EQ(list.points.size(), 3u);
    // The new point is equally far from the first two, and the first takes it. The position moves
    // 0.8 of the way, so x = 0.2 * 0 + 0.8 * 5 = 4.
    EXPECT_NEAR(list.points[0].x, 4.0, 1e-12);
    EXPECT_NEAR(list.points[0].y, 0.8, 1e-12);
    // The 800 + 60 is 0.8 of the 1000 passed in plus 0.2 of the point's own 300. Mixed with the
    // neighbour's 100 this gives 40 + 516 = 556.
    EXPECT_NEAR(list.points[0].pressure, 0.4 * 100 + 0.6 * (800 + 60), 1e-9);
    // Beyond the end it is appended.
    list.add_or_merge({30, 0, 300, 0, nullptr}, 1000, 1.0);
    EXPECT_EQ(list.points.size(), 4u);
    // A second point too close to a lone first one is dropped.
    paint::c_points lone;
    lone.points = {{0, 0, 1, 0, nullptr}};
    lone.add_or_merge({0.5, 0, 1, 0, nullptr}, 1, 2.0);
    EXPECT_EQ(lone.points.size(), 1u);
}

TEST(StrokeJoinPoints, SmoothingRestartsAtTheSeam)
{
    // Two strokes meeting with a kink; the smoothing moves the seam's points
    // much more than points far inside one stroke.
    paint::c_pen_points first, second;
    paint::c_points list;
    for (int k = 0; k < 30; ++k)
        list.points.push_back({static_cast<double>(k), (k % 2) * 1.0, 1000, 0, &first});
    for (int k = 30; k < 60; ++k)
        list.points.push_back({static_cast<double>(k), 10.0 + (k % 2) * 1.0, 1000, 0, &second});
    // Smoothing works in place, so the points are copied first. The seam lies between 29 and 30,
    // where y jumps from 1 to 10; 15 and 45 sit in the middle of their strokes.
    const auto before = list.points;
    list.smooth();
    auto moved = [&](int k) { return std::fabs(list.points[k].y - before[k].y); };
    EXPECT_GT(moved(30), 5 * moved(15));
    EXPECT_GT(moved(29), 5 * moved(45));

    // Pressure ramps are flattened to the peak unless kept.
    paint::c_pen_points ramp;
    const double pressures[] = {100, 500, 900, 800, 900, 400, 50};
    for (int k = 0; k < 7; ++k)
        ramp.add_point(k * 10.0, 0, pressures[k], 0);
    paint::c_points flat;
    flat.append_stroke(&ramp, false, false, 1.0);
    ASSERT_EQ(flat.points.size(), 7u);
    // The ends are raised to the peak of 900: points 0 and 1 before its first occurrence, 5 and 6
    // after its last. The dip to 800 between the two peaks is no ramp and stays.
    EXPECT_EQ(flat.points[0].pressure, 900);
    EXPECT_EQ(flat.points[1].pressure, 900);
    EXPECT_EQ(flat.points[3].pressure, 800);
    EXPECT_EQ(flat.points[6].pressure, 900);
    paint::c_points kept;
    kept.append_stroke(&ramp, true, true, 1.0);
    EXPECT_EQ(kept.points[0].pressure, 100);
    EXPECT_EQ(kept.points[6].pressure, 50);
}

}  // namespace vec_path_edit_test
