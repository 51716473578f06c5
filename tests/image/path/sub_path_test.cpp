// Sub paths and paths: ellipses, subdivision, nearest segment and node, the
// curve distance (also on coordinates that are not finite), segment
// notifications and deep copies.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "image/document/doc_fixture.h"
#include "image/document/pic.h"
#include "image/document/pic_listener.h"
#include "image/path/path.h"
#include "image/path/sub_path.h"

namespace paint {
namespace {

// The point of segment i at parameter t.
Pos2d curve_at(const SubPath& s, int i, double t)
{
    // Segment i is the cubic from node i's anchor and out handle to node i + 1's in handle and
    // anchor, so i may be at most items.size() - 2.
    const Pos2d a = s.items[i]->anchor, b = s.items[i]->out, c = s.items[i + 1]->in, d = s.items[i + 1]->anchor;
    const double u = 1 - t;
    return {u * u * u * a.x + 3 * u * u * t * b.x + 3 * u * t * t * c.x + t * t * t * d.x,
            u * u * u * a.y + 3 * u * u * t * b.y + 3 * u * t * t * c.y + t * t * t * d.y};
}

std::unique_ptr<SubPath> wavy(int nodes)
{
    auto s = std::make_unique<SubPath>();
    for (int i = 0; i < nodes; ++i) {
        const double x = 40.0 * i;
        // Anchors stand 40 apart at heights 0 and 25 in turn. The uneven handles bend the
        // segments, so a mistake in the subdivision cannot hide behind straight lines.
        s->add_item({x - 10, 30}, {x, (i % 2) * 25.0}, {x + 15, -20}, 0.3, 2.0);
    }
    return s;
}

TEST(SubPath, OneNodeHasNoSegment)
{
    SubPath s;
    s.add_item({1, 2}, {3, 4}, {5, 6}, 0.4, 3.0);
    EXPECT_EQ(s.nearest_segment(3, 4), -1);
    EXPECT_EQ(s.nearest_node(100, 100), 0);
    // With no segment to split, the copy holds just the one node, in a new object and with its own
    // pressure. Longer paths get pressure 1.0 instead, as SubdivisionKeepsTheCurve checks.
    auto copy = s.subdivide(4);
    ASSERT_EQ(copy->items.size(), 1);
    EXPECT_EQ(copy->items[0]->anchor.x, 3);
    EXPECT_EQ(copy->items[0]->pressure, 0.4);
    EXPECT_NE(copy->items[0], s.items[0]);

    doc_fixture::fake_app app;
    // The former services are put back at the end of the test. From here on only EXPECT checks are
    // used, which do not return early, so the restore is reached even after a failure.
    app_services* previous = install_services(&app);
    {
        Pic pic(&app.mgr, 64, 64);
        struct listener : PicListener {
            listener() : PicListener("segments") {}
            int segments = 0;
            void on_path_segment_changed(c_path_item*, c_path_item*, int, unsigned char) override { ++segments; }
        } heard;
        pic.add_listener(&heard);
        // Neither index 0 nor -1 names a segment of a one-node path, so the listener must hear
        // nothing. The two-node path below does have a segment 0.
        notify_segment(&pic, &s, 0, 2, 1);
        notify_segment(&pic, &s, -1, 2, 1);
        EXPECT_EQ(heard.segments, 0);
        auto two = wavy(2);
        notify_segment(&pic, two.get(), 0, 2, 1);
        EXPECT_EQ(heard.segments, 1);
        // The listener is declared after pic and so is destroyed before it; it has to be removed
        // while both are alive.
        pic.remove_listener(&heard);
    }
    install_services(previous);
}

TEST(SubPath, EllipseIsTheSameForCornersInAnyOrder)
{
    // Handle length as a share of the full width or height, about 0.276. It is half the usual
    // circle constant 4/3 * (sqrt(2) - 1), which is a share of the radius.
    const double k = 2 * (std::sqrt(2.0) - 1) / 3;
    SubPath reference;
    reference.set_ellipse(10, 20, 110, 70);
    // Four quarter arcs need five nodes, because the top node is repeated to close the curve.
    ASSERT_EQ(reference.items.size(), 5);
    // Top, left, bottom, right, top.
    const Pos2d anchors[] = {{60, 20}, {10, 45}, {60, 70}, {110, 45}, {60, 20}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(reference.items[i]->anchor.x, anchors[i].x);
        EXPECT_EQ(reference.items[i]->anchor.y, anchors[i].y);
        EXPECT_EQ(reference.items[i]->pressure, 4095);
    }
    // The width is 100, so the handle reaches about 27.6 to the right of the top anchor, to x =
    // 87.6. The left node's handle uses the height 50 and ends near y = 58.8.
    EXPECT_NEAR(reference.items[0]->in.x, 60 + 100 * k, 1e-9);
    EXPECT_NEAR(reference.items[1]->out.y, 45 + 50 * k, 1e-9);
    const double corners[][4] = {{110, 70, 10, 20}, {10, 70, 110, 20}, {110, 20, 10, 70}};
    for (const auto& c : corners) {
        SubPath s;
        s.add_item({}, {}, {}, 1, 2);  // replaced
        s.set_ellipse(c[0], c[1], c[2], c[3]);
        ASSERT_EQ(s.items.size(), 5);
        for (int i = 0; i < 5; ++i) {
            const c_path_item &a = *s.items[i], &b = *reference.items[i];
            // Compared exactly and not within a tolerance: the order of the corners may not even
            // change the rounding.
            EXPECT_TRUE(a.anchor.x == b.anchor.x && a.anchor.y == b.anchor.y && a.in.x == b.in.x &&
                        a.in.y == b.in.y && a.out.x == b.out.x && a.out.y == b.out.y)
                << i;
        }
    }
    // With zero width the ellipse collapses to a vertical line, and the handles must stay on it as
    // well.
    SubPath flat;
    flat.set_ellipse(30, 5, 30, 50);
    for (const c_path_item* item : flat.items) {
        EXPECT_EQ(item->anchor.x, 30);
        EXPECT_EQ(item->in.x, 30);
        EXPECT_EQ(item->out.x, 30);
    }
}

TEST(SubPath, SubdivisionKeepsTheCurve)
{
    for (int nodes : {2, 3, 5}) {
        auto path = wavy(nodes);
        const SubPath& s = *path;
        auto d = s.subdivide(4);
        // Four halvings cut each segment into 2^4 = 16 pieces that share their end nodes, so 3
        // nodes become 16 * 2 + 1 = 33.
        ASSERT_EQ(d->items.size(), 16 * (nodes - 1) + 1) << nodes;
        for (int k = 0; k < d->items.size(); ++k) {
            // The source nodes have pressure 0.3; subdividing does not carry it over.
            EXPECT_EQ(d->items[k]->pressure, 1.0);
            // Anchor k lies on segment k / 16 at t = (k % 16) / 16.
            const int seg = std::min(k / 16, nodes - 2);
            // The last anchor has no segment of its own, so seg is held at nodes - 2 and t becomes
            // 1. With 3 nodes, k = 32 gives seg 1 and t = (32 - 16) / 16 = 1.
            const Pos2d want = curve_at(s, seg, (k - 16 * seg) / 16.0);
            EXPECT_NEAR(d->items[k]->anchor.x, want.x, 1e-9) << nodes << " " << k;
            EXPECT_NEAR(d->items[k]->anchor.y, want.y, 1e-9) << nodes << " " << k;
        }
        // The pieces are the curve itself: midpoints of pieces agree too.
        const Pos2d mid = curve_at(*d, 5, 0.5);
        // Halfway along piece 5 is t = 5.5 / 16 = 0.34375 on the first source segment. This checks
        // the new handles, which the anchors alone would not.
        const Pos2d want = curve_at(s, 0, (5 + 0.5) / 16);
        EXPECT_NEAR(mid.x, want.x, 1e-9);
        EXPECT_NEAR(mid.y, want.y, 1e-9);
    }
}

TEST(SubPath, NearestSegmentAndNode)
{
    // Handles placed on their anchors make the segments straight, so the expected answers can be
    // worked out by hand.
    SubPath s;
    // Two straight segments meeting at (50, 0), and a third far away.
    s.add_item({0, 0}, {0, 0}, {0, 0}, 1, 2);
    s.add_item({50, 0}, {50, 0}, {50, 0}, 1, 2);
    s.add_item({100, 0}, {100, 0}, {100, 0}, 1, 2);
    s.add_item({100, 90}, {100, 90}, {100, 90}, 1, 2);
    struct probe {
        double x, y;
        int segment, node;
    } probes[] = {
        {20, 5, 0, 0}, {50, 3, 0, 1},  // the joint: a tie, the lower index wins
        {80, -4, 1, 2}, {104, 60, 2, 3}, {50, 0, 0, 1},
    };
    for (const probe& p : probes) {
        // Segment and node are judged separately. The probe (104, 60) is 4 away from segment 2,
        // and its nearest node is 3, about 30 away, against about 60 for node 2.
        EXPECT_EQ(s.nearest_segment(p.x, p.y), p.segment) << p.x << "," << p.y;
        EXPECT_EQ(s.nearest_node(p.x, p.y), p.node) << p.x << "," << p.y;
    }
    // An empty path has no node to return and answers -1, as a path without segments does.
    EXPECT_EQ(SubPath().nearest_node(0, 0), -1);
}

TEST(SubPath, BezierDistance)
{
    // The nearer end decides: (1.5, 1.5) is about 12.02 away from q and (0, 0) about 14.14.
    const Pos2d q{10, 10};
    // Ends within 2 units: only the ends count, however far the controls go.
    EXPECT_DOUBLE_EQ(bezier_distance(q, {0, 0}, {500, 500}, {-500, 900}, {1.5, 1.5}),
                     std::hypot(10 - 1.5, 10 - 1.5));
    // A straight segment through the point.
    EXPECT_LT(bezier_distance({50, 0.5}, {0, 0}, {0, 0}, {100, 0}, {100, 0}), 1.01);
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A coordinate that is not finite: an infinite distance, at once.
    for (const Pos2d& b : {Pos2d{inf, 0}, Pos2d{0, -inf}, Pos2d{nan, 0}}) {
        // The bad point is tried as a control and then as an end, since either one spoils the
        // curve.
        EXPECT_EQ(bezier_distance(q, {0, 0}, b, {30, 30}, {60, 0}), inf);
        EXPECT_EQ(bezier_distance(q, b, {0, 0}, {30, 30}, {60, 0}), inf);
    }
    // Huge but finite coordinates end too.
    EXPECT_TRUE(std::isfinite(bezier_distance(q, {-1e12, 0}, {0, 0}, {30, 30}, {1e12, 1e12})));
    // Picking on such a path ends and prefers the finite segment.
    SubPath s;
    s.add_item({}, {0, 0}, {}, 1, 2);
    s.add_item({}, {inf, 5}, {}, 1, 2);
    s.add_item({}, {0, 0}, {}, 1, 2);
    s.add_item({}, {0, 40}, {0, 40}, 1, 2);
    // Segments 0 and 1 both touch the node at infinity and so are infinitely far. Segment 2 runs
    // along x = 0, at distance 1 from the probe.
    EXPECT_EQ(s.nearest_segment(1, 30), 2);
}

TEST(Path, AppendCopiesIsDeep)
{
    auto a = new_path();
    auto b = new_path();
    auto one = std::make_unique<SubPath>();
    one->set_ellipse(0, 0, 10, 10);
    b->add_sub_path(std::move(one));
    // A sub path without nodes is copied like any other and counts in the size.
    b->add_sub_path(std::make_unique<SubPath>());
    a->append_copies(*b);
    ASSERT_EQ(a->sub_paths.size(), 2);
    EXPECT_EQ(b->sub_paths.size(), 2);
    EXPECT_NE(a->sub_paths[0], b->sub_paths[0]);
    EXPECT_NE(a->sub_paths[0]->items[0], b->sub_paths[0]->items[0]);
    // With the source destroyed, nodes still shared with it would now dangle. The reads below work
    // only on real copies.
    b.reset();
    EXPECT_EQ(a->sub_paths[0]->items.size(), 5);
    EXPECT_EQ(a->sub_paths[0]->items[3]->anchor.x, 10);
    // Appending a path to itself must copy just the two sub paths it had at the start; a loop that
    // followed the growing list would not end.
    a->append_copies(*a);
    EXPECT_EQ(a->sub_paths.size(), 4);
}

}  // namespace
}  // namespace paint
