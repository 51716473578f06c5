// The curve modes and the curve ruler on a 256 x 256 view at zoom 1.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "brush/types/stroke_geometry.h"
#include "image/path/path.h"
#include "image/path/sub_path.h"
#include "image/vector/pen_points.h"
#include "tools/tools_fixture.h"

namespace paint {
namespace {

using namespace tools_fixture;

class CurveTools : public tools_test {
protected:
    CurveTools()
    {
        open();
        view->stroke_tool = tool_brush;
        data->brush_sub_mode = 4;
    }
    // Pairs each press with a release at the same point, so no node stays grabbed when the next
    // click comes.
    void clicks(std::initializer_list<Pos2d> points)
    {
        for (const Pos2d& p : points) {
            tools->curve_down(int(p.x), int(p.y), 0);
            tools->curve_up(int(p.x), int(p.y), 0);
        }
    }
    // Null while no curve is being edited. Finishing a curve clears it, so the tests ask again
    // after each step instead of keeping the pointer.
    SubPath* curve() { return pic->work_subpath; }
    static bool same(const Pos2d& a, const Pos2d& b) { return std::abs(a.x - b.x) < 1e-9 && std::abs(a.y - b.y) < 1e-9; }
};

TEST_F(CurveTools, HoverBendsTheLastSegmentTowardThePointer)
{
    clicks({{40, 128}, {140, 128}});
    ASSERT_EQ(curve()->items.size(), 2);
    tools->curve_pen_hover(200, 60, 0);
    const c_path_item& m = *curve()->items[0];
    const c_path_item& l = *curve()->items[1];
    // As if a third node lay at the pointer, the previous point mirrored.
    const Pos2d p(200, 60);
    const Pos2d previous = mirror_point(40, 128, 140, 128, p.x, p.y);
    Pos2d out, in;
    smooth_handles_at_vertex(previous, m.anchor, l.anchor, p, out, in);
    EXPECT_TRUE(same(m.out, out));
    EXPECT_TRUE(same(l.in, in));
    // Both nodes lie at y = 128, so handles on the straight line would add up to 0 here.
    EXPECT_GT(std::abs(m.out.y - 128) + std::abs(l.in.y - 128), 1);  // it bends
    ASSERT_NE(view->overlay_path, nullptr);
    EXPECT_EQ(view->overlay_path->sub_paths.size(), 1);
}

// A segment of length zero is where dividing by the length would give NaN. The first hover puts
// the pointer on the nodes as well, so all three points coincide; the second leaves just the two
// nodes together.
TEST_F(CurveTools, TwoNodesAtOnePointGiveFiniteHandles)
{
    clicks({{100, 100}, {100, 100}});
    tools->curve_pen_hover(100, 100, 0);
    tools->curve_pen_hover(150, 90, 0);
    for (const c_path_item* n : curve()->items)
        for (const Pos2d& q : {n->in, n->out})
            EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y));
}

TEST_F(CurveTools, RefitTouchesOnlySegmentsEndingInASmoothNode)
{
    SubPath path;
    // Handles start on their anchors, so a handle that has left its anchor shows that the segment
    // was refitted.
    for (Pos2d p : {Pos2d(20, 20), Pos2d(80, 60), Pos2d(140, 20), Pos2d(200, 60)})
        path.add_item(p, p, p, 1.0, 2.0)->smooth = 1;
    path.items[2]->smooth = 0;
    // Segment 1 runs from node 1 to node 2. Node 2 is a corner, so both handles of the segment
    // stay where they were.
    smooth_path_segment(&path, 1, {0, 0});
    EXPECT_TRUE(same(path.items[1]->out, path.items[1]->anchor));
    EXPECT_TRUE(same(path.items[2]->in, path.items[2]->anchor));
    // Segment 2 starts at the corner but ends in smooth node 3, and the end decides: the corner's
    // outgoing handle moves too.
    smooth_path_segment(&path, 2, {0, 0});
    EXPECT_FALSE(same(path.items[2]->out, path.items[2]->anchor));
    // Out of range does nothing.
    smooth_path_segment(&path, 3, {0, 0});
    smooth_path_segment(&path, -1, {0, 0});
}

TEST_F(CurveTools, ShiftInsertsAltMovesDragMovesEnterFinishes)
{
    // Below two nodes Shift appends.
    hold(16, true);
    clicks({{30, 200}, {120, 60}});
    hold(16, false);
    ASSERT_EQ(curve()->items.size(), 2);
    clicks({{220, 200}});
    ASSERT_EQ(curve()->items.size(), 3);
    EXPECT_EQ(pic->command_id, command_curve);

    // Shift inserts on the nearest segment and grabs the new node.
    hold(16, true);
    // (170, 130) is the midpoint of the straight line from (120, 60) to (220, 200). The new node
    // therefore becomes index 2 and the third click's node moves on to index 3.
    tools->curve_down(170, 130, 0);
    hold(16, false);
    ASSERT_EQ(curve()->items.size(), 4);
    EXPECT_EQ(tools->grabbed_node, 2);
    EXPECT_EQ(curve()->items[2]->anchor.x, 170);
    EXPECT_TRUE(curve()->items[2]->smooth);
    tools->curve_move(180, 140, 0);
    EXPECT_EQ(curve()->items[2]->anchor.x, 180);
    tools->curve_up(180, 140, 0);
    EXPECT_EQ(tools->grabbed_node, -1);
    tools->curve_move(10, 10, 0);  // nothing grabbed
    EXPECT_EQ(curve()->items[2]->anchor.x, 180);

    // Alt moves the nearest node.
    hold(18, true);
    // About 11 pixels from the first node at (30, 200). The press alone already brings the node to
    // the pointer, before any move arrives.
    tools->curve_down(35, 190, 0);
    hold(18, false);
    EXPECT_EQ(curve()->items.size(), 4);
    EXPECT_EQ(curve()->items[0]->anchor.x, 35);
    EXPECT_EQ(curve()->items[0]->anchor.y, 190);
    tools->curve_up(35, 190, 0);

    // The pixel under the second node is still white, because the curve reaches the layer only
    // when Enter (13) finishes it.
    EXPECT_EQ(red(120, 60), 255);
    tools->curve_key_down(13);
    EXPECT_EQ(curve(), nullptr);
    EXPECT_LT(red(120, 60), 255);
    EXPECT_EQ(pic->commands.back(), 0);
}

TEST_F(CurveTools, CtrlShiftCopiesTheNearestPenStroke)
{
    auto* stroke = new c_pen_points();
    // Eleven points from x = 20 to x = 220, with pressure rising from 100 to 110, so position and
    // pressure both tell which end a copied node came from.
    for (int i = 0; i <= 10; ++i)
        stroke->points.push_back(std::make_unique<c_pen_point>(20 + 20 * i, 100, 100 + i, 0));
    layer()->strokes.push_back(stroke);
    hold(17, true);
    hold(16, true);
    tools->curve_down(230, 110, 0);  // nearer the stroke's last point
    hold(16, false);
    hold(17, false);
    ASSERT_NE(curve(), nullptr);
    // The copy starts at the end nearer the pointer, so the order is reversed: node 0 is the
    // stroke's last point at x = 220 with pressure 110. The nodes are corners, one for each pen
    // point.
    ASSERT_EQ(curve()->items.size(), 11);
    EXPECT_EQ(curve()->items[0]->anchor.x, 220);
    EXPECT_EQ(curve()->items[10]->anchor.x, 20);
    EXPECT_DOUBLE_EQ(curve()->items[0]->pressure, 110);
    EXPECT_FALSE(curve()->items[0]->smooth);
}

TEST_F(CurveTools, VectorCurveCtrlClickWithoutACurveDoesNothing)
{
    view->stroke_tool = tool_vector;
    hold(17, true);
    tools->vec_curve_down(100, 100, 0);
    hold(17, false);
    EXPECT_EQ(curve(), nullptr);
    EXPECT_TRUE(pic->commands.empty());
    // The same click without Ctrl starts a curve, which shows that the key was what held the first
    // one back.
    tools->vec_curve_down(100, 100, 0);
    ASSERT_NE(curve(), nullptr);
    EXPECT_EQ(curve()->items.size(), 1);
}

TEST_F(CurveTools, CurveRulerEditsAndFinishesIntoWorkPathA)
{
    // Shift stays down for the whole edit, since its release is what finishes the ruler. That is
    // why inserting a node is on Ctrl here and not on Shift as in the curve tool.
    hold(16, true);
    for (Pos2d p : {Pos2d(30, 128), Pos2d(128, 40), Pos2d(226, 128)}) {
        tools->curve_ruler_down(int(p.x), int(p.y), 0);
        tools->curve_ruler_up(int(p.x), int(p.y), 0);
    }
    EXPECT_EQ(tools->curve_ruler_edit, 1);
    EXPECT_EQ(tools->command.ruler_mode, 1);
    ASSERT_EQ(curve()->items.size(), 3);
    // Ctrl inserts, a drag moves the inserted node, Alt moves the nearest.
    hold(17, true);
    // Lies close to the line from (128, 40) to (226, 128), so the node goes in between them at
    // index 2.
    tools->curve_ruler_down(180, 80, 0);
    hold(17, false);
    EXPECT_EQ(curve()->items.size(), 4);
    EXPECT_EQ(tools->grabbed_node, 2);
    tools->curve_ruler_move(185, 75, 0);
    EXPECT_EQ(curve()->items[2]->anchor.x, 185);
    tools->curve_ruler_up(185, 75, 0);
    hold(18, true);
    tools->curve_ruler_down(32, 126, 0);
    hold(18, false);
    EXPECT_EQ(curve()->items[0]->anchor.x, 32);
    tools->curve_ruler_up(32, 126, 0);
    ASSERT_NE(view->ruler_path, nullptr);
    // The hover preview goes to the ruler overlay.
    view->clear_ruler_overlay();
    // The overlay was cleared just before, so the path found below must come from this hover.
    tools->curve_ruler_hover(240, 200, 0);
    ASSERT_NE(view->ruler_path, nullptr);
    EXPECT_EQ(view->ruler_path->sub_paths.size(), 1);
    // Another key changes nothing; releasing Shift finishes.
    tools->curve_ruler_key_up(17);
    EXPECT_NE(curve(), nullptr);
    hold(16, false);
    // The key state is released before the handler is told, in the order real input has. The four
    // edited nodes then move from the work path to the guide path, and both ruler flags drop to 0.
    tools->curve_ruler_key_up(16);
    EXPECT_EQ(tools->curve_ruler_edit, 0);
    EXPECT_EQ(tools->command.ruler_mode, 0);
    EXPECT_EQ(curve(), nullptr);
    ASSERT_NE(pic->guide_subpath, nullptr);
    EXPECT_EQ(pic->guide_subpath->items.size(), 4);
    EXPECT_EQ(red(128, 42), 255);  // a ruler is not painted
}

}  // namespace
}  // namespace paint
