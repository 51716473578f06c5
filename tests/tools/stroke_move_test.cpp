// Reshaping and deleting pen strokes on a stroke layer, 256 x 256 at zoom 1.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "brush/tablet/stroke_stabiliser.h"
#include "image/undo/undo_data.h"
#include "image/vector/pen_points.h"
#include "tools/tools_fixture.h"

namespace paint {
namespace {

using namespace tools_fixture;

class StrokeMove : public tools_test {
protected:
    StrokeMove()
    {
        open();
        view->stroke_tool = tool_brush;
        layer()->vector_mark = 1;
        layer()->vector_flag = 1;
    }
    c_pen_points* draw(Pos2d a, Pos2d b, int steps)
    {
        const int before = layer()->strokes.size();
        freehand_drag(line(a, b, steps));
        EXPECT_EQ(layer()->strokes.size(), before + 1);
        return layer()->strokes.back();
    }
    // A straight stroke of n points along y = 100 from x = 20, 1 px apart.
    static std::unique_ptr<c_pen_points> straight(int n)
    {
        auto s = std::make_unique<c_pen_points>();
        for (int i = 0; i < n; ++i)
            s->add_point(20 + i, 100, 2000, 0);
        return s;
    }
    static std::unique_ptr<c_pen_points> copy_of(const c_pen_points& s)
    {
        auto c = std::make_unique<c_pen_points>();
        for (const c_pen_point* p : s.points)
            c->add_point(p->x, p->y, p->pressure, p->time);
        return c;
    }
    // Red of the composite (the strokes' pixels live in their own objects).
    int shown_red(int x, int y)
    {
        pic->recomposite_dirty(1);
        std::uint8_t rgb[3];
        pic->composite_color_at(x, y, rgb);
        return rgb[0];
    }
    // One pen packet at a view point with a pressure.
    void pen_packet(int x, int y, int pressure)
    {
        view->pen_in_proximity = 1;
        view->get_tablet()->add_mouse_point(x + view->origin.x, y + view->origin.y, pressure);
    }
};

TEST_F(StrokeMove, OnePullAtHardAndLightPressure)
{
    struct pull_case {
        int pressure;
        double min_off, max_off;
    };
    // The middle of a straight 101-point stroke, pulled toward a point 20 px
    // off: 20 / (500 / 4096 + 1.5) = 12.33 px before the relaxation, about
    // 11.9 after; at pressure 20 the 5 px spike relaxes to under 1 px.
    const pull_case cases[] = {{4095, 11.7, 12.1}, {20, 0.0, 1.0}};
    for (const pull_case& c : cases) {
        const auto stroke = straight(101);
        const auto copy = copy_of(*stroke);
        tools->vec_brush_move->mode = 0;
        tools->deform_stroke(*stroke, *copy, {70, 120}, c.pressure, 50);
        const double off = copy->points[50]->y - 100;
        EXPECT_GT(off, c.min_off) << c.pressure;
        EXPECT_LT(off, c.max_off) << c.pressure;
        EXPECT_EQ(stroke->points[50]->y, 100);  // the stroke itself waits for the release
    }
    // Without relaxation (two points) the pull is exactly 1 / h of the way.
    auto two = std::make_unique<c_pen_points>();
    two->add_point(0, 0, 1, 0);
    two->add_point(10, 0, 1, 0);
    auto two_copy = copy_of(*two);
    tools->deform_stroke(*two, *two_copy, {0, 20}, 4095, 0);
    EXPECT_NEAR(two_copy->points[0]->y, 20 / (500.0 / 4096 + 1.5), 1e-9);

    // Mode 1 pulls at the grabbed point wherever the pen goes.
    const auto stroke = straight(101);
    const auto copy = copy_of(*stroke);
    tools->vec_brush_move->mode = 1;
    tools->deform_stroke(*stroke, *copy, {110, 130}, 4095, 10);
    int most = 0;
    for (int i = 0; i < 101; ++i)
        if (copy->points[i]->y > copy->points[most]->y)
            most = i;
    EXPECT_LE(std::abs(most - 10), 2);
}

TEST_F(StrokeMove, ReleaseReplacesTheStrokeWithOneRecord)
{
    c_pen_points* s = draw({40, 128}, {216, 128}, 40);
    const std::size_t records = pic->undo_list.size();
    pic->commands.clear();

    // A mouse drag moves nothing, and the release still pushes one record.
    hold(16, true);
    tools->vec_brush_move->mode = 0;
    tools->activate(tools->vec_brush_move.get(), 128, 128, 0);
    tools->stroke_move_move(128, 160, 0);
    tools->stroke_move_up(128, 160, 0);
    EXPECT_EQ(pic->undo_list.size(), records + 1);
    // The replay of the stroke runs inside; the record is under 36900.
    ASSERT_GE(pic->commands.size(), 2u);
    EXPECT_EQ(pic->commands[pic->commands.size() - 2], 36900);
    ASSERT_TRUE(layer()->strokes.contains(s));
    for (const c_pen_point* p : s->points)
        EXPECT_NEAR(p->y, 128, 1e-9);

    // A pen packet pulls it.
    tools->stroke_move_down(128, 128, 0);
    pen_packet(128, 150, 4095);
    tools->stroke_move_move(128, 150, 0);
    tools->stroke_move_up(128, 150, 0);
    view->pen_in_proximity = 0;
    EXPECT_EQ(pic->undo_list.size(), records + 2);
    double most = 0;
    for (const c_pen_point* p : s->points)
        most = std::max(most, p->y - 128);
    EXPECT_GT(most, 5);

    // Releasing Shift forgets the pick.
    hold(16, false);
    tools->stroke_move_key_up(16);
    EXPECT_EQ(tools->picked_stroke, nullptr);
    EXPECT_EQ(tools->stroke_copy, nullptr);
}

TEST_F(StrokeMove, AKeptPickThatLeftTheLayerIsNotUsed)
{
    c_pen_points* a = draw({40, 60}, {216, 60}, 30);
    c_pen_points* b = draw({40, 200}, {216, 200}, 30);
    tools->vec_brush_move->mode = 1;
    tools->stroke_move_down(128, 62, 0);
    tools->stroke_move_up(128, 62, 0);
    ASSERT_EQ(tools->picked_stroke, a);
    // Delete the picked stroke meanwhile; the next press picks afresh.
    tools->pick_stroke_down(128, 50, 0);
    ASSERT_FALSE(layer()->strokes.contains(a));
    tools->stroke_move_down(128, 190, 0);
    EXPECT_EQ(tools->picked_stroke, b);
    tools->stroke_move_up(128, 190, 0);

    // A pick on another layer: the current layer changes, the pick drops.
    auto* other = new Layer(pic.get());
    pic->layers->insert(1, other);
    pic->rebuild_tree();
    pic->set_current_layer(other);
    const std::size_t records = pic->undo_list.size();
    tools->stroke_move_down(128, 190, 0);
    EXPECT_EQ(tools->picked_stroke, nullptr);
    tools->stroke_move_up(128, 190, 0);
    EXPECT_EQ(pic->undo_list.size(), records);
}

TEST_F(StrokeMove, AltClickDeletesTheNearestStrokeWithUndo)
{
    c_pen_points* far_one = draw({20, 20}, {60, 20}, 10);
    draw({40, 200}, {216, 200}, 30);
    ASSERT_LT(shown_red(40, 20), 200);
    const std::size_t records = pic->undo_list.size();
    pic->commands.clear();
    tools->pick_stroke_down(10, 0, 0);
    EXPECT_EQ(pic->undo_list.size(), records + 1);
    EXPECT_EQ(pic->commands, (std::vector<int>{36901, 0}));
    EXPECT_FALSE(layer()->strokes.contains(far_one));
    EXPECT_EQ(shown_red(40, 20), 255);
    pic->undo();
    ASSERT_EQ(layer()->strokes.size(), 2);
    EXPECT_LT(shown_red(40, 20), 200);
    bool restored = false;
    for (c_pen_points* s : layer()->strokes)
        restored = restored || (s->points.size() > 0 && s->points[0]->y == 20);
    EXPECT_TRUE(restored);
}

}  // namespace
}  // namespace paint
