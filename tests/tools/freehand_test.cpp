// The freehand road on a white 256 x 256 picture at zoom 1 with a size-10
// brush: drags paint and undo, clicks, the lent eraser, the Shift straight
// line, the airbrush timer, a lost release, and the vector-mode freehand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "brush/params/brush_param_table.h"
#include "foundation/settings/setting_values.h"
#include "support/setting_guard.h"
#include "tools/airbrush_timer.h"
#include "tools/conv_vec.h"
#include "tools/tools_fixture.h"

namespace paint {
namespace {

using namespace tools_fixture;

class Freehand : public tools_test {
protected:
    Freehand() { open(); }
    int count(int id) const { return int(std::count(pic->commands.begin(), pic->commands.end(), id)); }
    // The painted width of column x (pixels darker than 128).
    int width_at(int x, int y0, int y1)
    {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            n += red(x, y) < 128;
        return n;
    }
    test::setting_guard guard{use_line_eraser};
};

TEST_F(Freehand, DragPaintsTheLineAndUndoes)
{
    const int records = pic->undo_list.size();
    freehand_drag(line({20, 20}, {200, 20}, 10));
    for (int x = 40; x <= 180; ++x)
        EXPECT_LT(red(x, 20), 128) << x;
    for (int y = 0; y < 256; y += 3)
        for (int x = 0; x < 256; x += 3)
            if (std::abs(y - 20) > 10 || x < 10 || x > 210) {
                ASSERT_EQ(red(x, y), 255) << x << "," << y;
            }
    EXPECT_EQ(count(command_freehand), 1);
    EXPECT_EQ(pic->commands.back(), 0);
    EXPECT_EQ(pic->undo_list.size(), records + 1);
    EXPECT_EQ(view->freehand_active, 0);
    pic->undo();
    for (int x = 40; x <= 180; x += 7)
        EXPECT_EQ(red(x, 20), 255);
}

TEST_F(Freehand, ClickFeedsOnceAndCloses)
{
    freehand_drag({{100, 100}});
    EXPECT_EQ(view->feeds, 1);
    EXPECT_EQ(count(command_freehand), 1);
    EXPECT_EQ(pic->commands.back(), 0);
    EXPECT_EQ(view->freehand_active, 0);
    EXPECT_EQ(data->last_stroke_end.x, 100);
    EXPECT_EQ(data->last_stroke_end.valid, 1);
}

TEST_F(Freehand, CtrlLendsTheEraser)
{
    freehand_drag(line({20, 100}, {200, 100}, 10));
    ASSERT_LT(red(100, 100), 128);
    hold(17, true);
    ASSERT_EQ(get_current_tool(), tool_eraser);
    brush().set_size(10, false);  // the eraser's own brush
    brush().set_curve_interpolation(false, false);
    brush().slots[bp_correct].i = 1;
    freehand_drag(line({100, 40}, {100, 160}, 6));
    hold(17, false);
    // Erased where the lines cross; the rest of the line stays.
    EXPECT_LT(layer()->pixel_at(100, 100).alpha, 30);
    EXPECT_EQ(layer()->pixel_at(60, 100).alpha, 255);
    EXPECT_LT(red(60, 100), 128);
}

// With the line eraser on, Shift lends the eraser and the drag removes only
// the stroke its first dab lands on: a later stroke crossing under the drag
// keeps its pixels.
TEST_F(Freehand, ShiftErasesOnlyTheFirstTouchedStroke)
{
    use_line_eraser = true;
    freehand_drag(line({20, 100}, {200, 100}, 12));
    freehand_drag(line({100, 20}, {100, 200}, 12));
    ASSERT_LT(red(80, 100), 128);
    ASSERT_LT(red(100, 94), 128);
    hold(16, true);
    ASSERT_EQ(get_current_tool(), tool_eraser);
    brush().set_size(16, false);
    brush().set_curve_interpolation(false, false);
    brush().slots[bp_correct].i = 1;
    freehand_drag(line({60, 100}, {140, 100}, 10));
    hold(16, false);
    EXPECT_LT(layer()->pixel_at(80, 100).alpha, 30);
    EXPECT_LT(layer()->pixel_at(120, 100).alpha, 30);
    EXPECT_EQ(layer()->pixel_at(100, 94).alpha, 255);
    EXPECT_EQ(layer()->pixel_at(100, 106).alpha, 255);
    EXPECT_EQ(layer()->pixel_at(40, 100).alpha, 255);
}

TEST_F(Freehand, ShiftClickDrawsFromTheLastEnd)
{
    use_line_eraser = false;
    freehand_drag(line({20, 50}, {60, 50}, 4));
    brush().set_size(20, false);
    hold(16, true);
    const int records = pic->undo_list.size();
    freehand_drag({{200, 200}});
    EXPECT_EQ(pic->undo_list.size(), records + 1);
    // One straight stroke from (60, 50): thin where it starts, wide at the end.
    EXPECT_LT(red(130, 125), 128);
    EXPECT_LT(width_at(190, 180, 215), 1 + width_at(70, 45, 80) * 3);
    EXPECT_EQ(data->last_stroke_end.x, 200);
    EXPECT_EQ(data->last_stroke_end.size, 20);
    EXPECT_EQ(view->freehand_active, 0);
    EXPECT_EQ(pic->commands.back(), 0);
    // After choosing a tool the first Shift-click is a plain stroke.
    data->set_tool(tool_brush);
    freehand_drag({{30, 220}});
    EXPECT_EQ(red(100, 210), 255);
    EXPECT_EQ(data->last_stroke_end.x, 30);
    hold(16, false);
}

TEST_F(Freehand, AirbrushTimerLivesWhileHeld)
{
    brush().slots[bp_brush_type].i = 2;
    view->stroke_tool = tool_brush;
    message_now();
    tools->freehand_down(50, 50, 0);
    ASSERT_NE(tools->airbrush_timer, nullptr);
    int ticks = 0;
    struct counting : c_airbrush_timer {
        using c_airbrush_timer::c_airbrush_timer;
        void on_timer() override
        {
            ++*ticks;
            c_airbrush_timer::on_timer();
        }
        int* ticks = nullptr;
    };
    auto timer = std::make_unique<counting>(tools.get());
    timer->ticks = &ticks;
    tools->airbrush_timer = std::move(timer);
    for (int i = 0; i < 3; ++i) {
        ui.screen().advance(50);
        ui.run_pending();
    }
    EXPECT_GE(ticks, 2);
    tools->freehand_up(50, 50, 0);
    EXPECT_EQ(tools->airbrush_timer, nullptr);
}

TEST_F(Freehand, LostReleaseEndsTheStrokeAtTheNextPress)
{
    const int records = pic->undo_list.size();
    view->stroke_tool = tool_brush;
    message_now();
    tools->freehand_down(20, 150, 0);
    tools->freehand_move(50, 150, 0);
    tools->freehand_move(80, 150, 0);
    // No release: the capture went elsewhere. The next press still paints.
    freehand_drag(line({20, 200}, {120, 200}, 5));
    EXPECT_EQ(pic->undo_list.size(), records + 2);
    EXPECT_LT(red(60, 200), 128);
    EXPECT_LT(red(65, 150), 128);
    EXPECT_EQ(view->freehand_active, 0);
}

TEST_F(Freehand, StabilisedStrokeLeavesNoDoubleTail)
{
    test::setting_guard keep{correction_quality_enabled};
    brush().slots[bp_opacity].u = 128;
    freehand_drag(line({20, 60}, {220, 60}, 40));
    brush().slots[bp_fubo_correct].i = 1;
    brush().slots[bp_correct].i = 6;
    correction_quality_enabled = true;
    freehand_drag(line({20, 160}, {220, 160}, 40));
    int worst = 0;
    for (int x = 30; x < 210; ++x)
        for (int dy = -6; dy <= 6; ++dy)
            worst = std::max(worst, red(x, 60 + dy) - red(x, 160 + dy));
    EXPECT_LE(worst, 1);
    EXPECT_LT(red(120, 160), 200);
}

TEST_F(Freehand, VectorModeConvertsTheTrack)
{
    // Mouse points at full pressure and a final one at 0; an unmoved click
    // gives one point and paints nothing.
    tools->vec_freehand_down(40, 40, 0);
    tools->vec_freehand_move(40, 40, 0);
    ASSERT_EQ(tools->converter->points.size(), 1);
    EXPECT_EQ(tools->converter->points[0]->pressure, 4096);
    const int records = pic->undo_list.size();
    tools->vec_freehand_up(40, 40, 0);
    EXPECT_EQ(red(40, 40), 255);
    EXPECT_EQ(tools->converter->points.size(), 0);

    // A straight drag is as wide as a freehand stroke at full pressure.
    freehand_drag(line({20, 60}, {220, 60}, 20));
    tools->vec_freehand_down(20, 160, 0);
    for (const Pos2d& p : line({20, 160}, {220, 160}, 20))
        tools->vec_freehand_move(int(p.x), int(p.y), 0);
    ASSERT_EQ(tools->converter->points.back()->pressure, 4096);
    tools->vec_freehand_up(220, 160, 0);
    EXPECT_EQ(pic->undo_list.size(), records + 2);
    EXPECT_NEAR(width_at(120, 150, 171), width_at(120, 50, 71), 1);
    EXPECT_GT(width_at(120, 150, 171), 5);
    EXPECT_EQ(view->freehand_active, 0);
}

}  // namespace
}  // namespace paint
