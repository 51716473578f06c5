// The straight line, polyline, four-click quadrilateral and path tools on a
// 256 x 256 picture in a 256 x 256 view at zoom 1, where view points are
// picture points.
#include <gtest/gtest.h>

#include <vector>

#include "foundation/settings/setting_values.h"
#include "image/path/path.h"
#include "image/path/sub_path.h"
#include "platform/user/window.h"
#include "support/setting_guard.h"
#include "tools/shape_tools.h"
#include "tools/tools_fixture.h"

namespace paint {
namespace {

using namespace tools_fixture;

// Drives the click-and-drag line tools through their handlers and checks the painted pixels, the
// rubber band or overlay preview, the pending path and the command log. The straight line paints
// on release, while the polyline and quadrilateral tools gather points in work_subpath and stroke
// them when Enter, a Ctrl-click, another command or the fourth corner finishes the shape. The path
// tool instead builds nodes in current_path. Tests choose the tool variant with brush_sub_mode
// before the first press.
class LineTools : public tools_test {
protected:
    LineTools()
    {
        open();
        view->stroke_tool = tool_brush;
    }
    // The window's pixels above the painted line's row.
    std::vector<COLORREF> window_pixels()
    {
        std::vector<COLORREF> out;
        // Stopping at row 117 keeps a stroke along row 128 out of the comparison, so only the
        // rubber band can make a difference during that drag.
        for (int y = 0; y < 118; ++y)
            for (int x = 0; x < 256; ++x)
                out.push_back(platform::read_window_pixel(host->Handle(), x, y));
        return out;
    }
    bool painted(int x, int y) { return red(x, y) < 200; }
    // Sends presses alone, with no move or release, because the tools used with it place a point
    // on each press.
    void press(void (c_ctools::*down)(int, int, int), std::initializer_list<Pos2d> points)
    {
        for (const Pos2d& p : points)
            (tools.get()->*down)(int(p.x), int(p.y), 0);
    }
};

// The shorter of the two distances wins and each axis keeps its own sign: (-3, 8) becomes (-3, 3),
// and (5, -9) becomes (5, -5).
TEST(ConstrainSquare, ShiftMakesTheBoxSquare)
{
    struct Case {
        int x, y, want_x, want_y;
    } cases[] = {{10, 4, 4, 4}, {-3, 8, -3, 3}, {5, -9, 5, -5}, {-10, -4, -4, -4}};
    key_state[key_state_shift] = 1;
    for (const Case& c : cases) {
        int x = c.x, y = c.y;
        constrain_square(0, 0, x, y);
        EXPECT_EQ(x, c.want_x) << c.x << "," << c.y;
        EXPECT_EQ(y, c.want_y) << c.x << "," << c.y;
    }
    // Besides setting up the case without Shift, this keeps the held key from leaking into later
    // tests, since key_state is shared.
    key_state[key_state_shift] = 0;
    int x = 10, y = 4;
    constrain_square(0, 0, x, y);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 4);
}

TEST_F(LineTools, StraightLine)
{
    data->brush_sub_mode = 2;
    // A press and release at one point draws nothing and still closes.
    tools->line_down(100, 100, 0);
    EXPECT_EQ(view->popup_shown, 1);
    tools->line_up(100, 100, 0);
    EXPECT_EQ(red(100, 100), 255);
    // The log holds the command's id followed by 0, the mark that it was closed.
    EXPECT_EQ(pic->commands, (std::vector<int>{command_line, 0}));
    EXPECT_EQ(view->popup_shown, 0);

    // A drag: the rubber band comes and goes, the line is painted on release.
    ui.run_pending();
    const std::vector<int> commands = pic->commands;
    // Taken after the pending window work has run, so that a late repaint from the click above
    // cannot pass for the rubber band.
    const std::vector<COLORREF> before = window_pixels();
    tools->line_down(20, 128, 0);
    tools->line_move(120, 100, 0);
    EXPECT_EQ(tools->rubber_shown, 1);
    // The band now runs from (20, 128) up to (120, 100), so part of it crosses the compared rows.
    EXPECT_NE(window_pixels(), before);
    tools->line_move(220, 128, 0);
    tools->line_up(220, 128, 0);
    EXPECT_EQ(tools->rubber_shown, 0);
    EXPECT_EQ(window_pixels(), before);
    EXPECT_TRUE(painted(40, 128));
    EXPECT_TRUE(painted(200, 128));
    EXPECT_FALSE(painted(120, 100));  // the rubber band was never painted
    EXPECT_FALSE(painted(120, 150));
    EXPECT_EQ(pic->commands.back(), 0);
}

TEST_F(LineTools, LinePressureFollowsTheShapePressureSetting)
{
    data->brush_sub_mode = 2;
    brush().set_size(20, false);
    // Puts shape_pressure back when the test ends, as the lambda below overwrites it.
    test::setting_guard keep{shape_pressure};
    // The width of the painted band across the line grows with the pressure.
    auto width_at = [&](int row, int pressure) {
        shape_pressure = pressure;
        tools->line_down(20, row, 0);
        tools->line_up(230, row, 0);
        // Counts down column 128 over 31 rows centred on the line. The lines at rows 60 and 180
        // are far enough apart that neither count sees the other.
        int n = 0;
        for (int y = row - 15; y <= row + 15; ++y)
            n += painted(128, y);
        return n;
    };
    const int light = width_at(60, 10);
    const int full = width_at(180, 100);
    EXPECT_GT(light, 0);
    EXPECT_GT(full, light);
}

TEST_F(LineTools, PolylineStrokesOnEnter)
{
    data->brush_sub_mode = 3;
    press(&c_ctools::polyline_down, {{20, 220}, {128, 40}, {236, 220}});
    ASSERT_NE(pic->work_subpath, nullptr);
    EXPECT_EQ(pic->work_subpath->items.size(), 3);
    // The setting is a percentage while a node stores a fraction, so 100 becomes 1.0.
    EXPECT_DOUBLE_EQ(pic->work_subpath->items[1]->pressure, shape_pressure * 0.01);
    EXPECT_NE(view->overlay_path, nullptr);
    EXPECT_EQ(red(74, 130), 255);  // nothing painted before Enter
    tools->polyline_key_down(13);
    // Both segments, near their shared vertex and along them.
    EXPECT_TRUE(painted(122, 50));
    EXPECT_TRUE(painted(134, 50));
    // (74, 130) and (182, 130) are the midpoints of the two segments.
    EXPECT_TRUE(painted(74, 130));
    EXPECT_TRUE(painted(182, 130));
    EXPECT_FALSE(painted(128, 200));  // between the segments
    EXPECT_EQ(pic->work_subpath, nullptr);
    EXPECT_EQ(pic->work_path->sub_paths.size(), 0);
    EXPECT_EQ(pic->commands.back(), 0);
}

TEST_F(LineTools, PolylineEnterAfterOneClickAndOtherCommands)
{
    data->brush_sub_mode = 3;
    const int records = pic->undo_list.size();
    tools->polyline_down(50, 50, 0);
    tools->polyline_key_down(13);
    EXPECT_EQ(pic->work_subpath, nullptr);
    // A single point has no segment to stroke, so Enter drops the path without adding an undo
    // record.
    EXPECT_EQ(pic->undo_list.size(), records);
    EXPECT_EQ(red(50, 50), 255);

    // The curve command keeps the path; the rectangle command strokes it.
    press(&c_ctools::polyline_down, {{20, 128}, {236, 128}});
    pic->begin_command(command_curve, nullptr);
    EXPECT_EQ(red(230, 128), 255);
    press(&c_ctools::polyline_down, {{236, 200}});
    // The third point joins the two placed before the curve command, which shows that the path
    // survived it.
    EXPECT_EQ(pic->work_subpath->items.size(), 3);
    pic->begin_command(command_rectangle, nullptr);
    EXPECT_TRUE(painted(230, 128));
    EXPECT_EQ(pic->work_subpath, nullptr);

    // Ctrl-click finishes too.
    press(&c_ctools::polyline_down, {{20, 60}, {128, 60}, {236, 60}});
    hold(17, true);
    // The Ctrl-click only finishes the path. Were its position added as a point, the stroke would
    // run on to (100, 100) and darken it.
    tools->polyline_down(100, 100, 0);
    hold(17, false);
    EXPECT_TRUE(painted(128, 60));
    EXPECT_EQ(red(100, 100), 255);
}

TEST_F(LineTools, QuadrilateralClosesOnTheFourthClick)
{
    data->brush_sub_mode = 9;
    press(&c_ctools::quad_down, {{40, 40}, {216, 40}, {216, 216}});
    // The hover preview: the placed corners and a side to the pointer.
    tools->quad_hover(100, 230, 0);
    ASSERT_NE(view->overlay_path, nullptr);
    ASSERT_EQ(view->overlay_path->sub_paths.size(), 1);
    const SubPath* preview = view->overlay_path->sub_paths[0];
    // Three placed corners plus the pointer make four items; the last is only a preview, and the
    // real fourth corner comes from the next press.
    ASSERT_EQ(preview->items.size(), 4);
    EXPECT_EQ(preview->items[3]->anchor.x, 100);
    EXPECT_EQ(preview->items[3]->anchor.y, 230);
    EXPECT_EQ(red(128, 40), 255);

    tools->quad_down(40, 216, 0);
    EXPECT_EQ(pic->work_subpath, nullptr);
    EXPECT_TRUE(painted(128, 40));
    EXPECT_TRUE(painted(216, 128));
    EXPECT_TRUE(painted(128, 216));
    EXPECT_TRUE(painted(40, 128));  // the closing side
    EXPECT_FALSE(painted(128, 128));
}

TEST_F(LineTools, QuadrilateralCtrlClickStrokesTheOpenOutline)
{
    data->brush_sub_mode = 9;
    press(&c_ctools::quad_down, {{40, 40}, {216, 40}, {216, 216}});
    hold(17, true);
    tools->quad_down(100, 100, 0);
    hold(17, false);
    EXPECT_EQ(pic->work_subpath, nullptr);
    EXPECT_TRUE(painted(128, 40));
    EXPECT_TRUE(painted(216, 128));
    // A closing side from (216, 216) back to (40, 40) would run straight through this pixel.
    EXPECT_FALSE(painted(128, 128));  // no closing side
}

TEST_F(LineTools, PathToolNodesHandlesAndSubPaths)
{
    tools->path_down(50, 60, 0);
    ASSERT_NE(pic->current_path, nullptr);
    EXPECT_EQ(pic->current_path->name, "temp");
    ASSERT_NE(pic->current_subpath, nullptr);
    ASSERT_EQ(pic->current_subpath->items.size(), 1);
    const c_path_item* node = pic->current_subpath->items[0];
    EXPECT_EQ(node->anchor.x, 50);
    EXPECT_DOUBLE_EQ(node->pressure, 1.0);
    // Dragging after the press pulls the out handle to the pointer and mirrors the in handle about
    // the anchor: 2 * 50 - 70 = 30 and 2 * 60 - 90 = 30.
    tools->path_move(70, 90, 0);
    EXPECT_EQ(node->out.x, 70);
    EXPECT_EQ(node->out.y, 90);
    EXPECT_EQ(node->in.x, 30);
    EXPECT_EQ(node->in.y, 30);
    EXPECT_EQ(node->anchor.x, 50);

    tools->path_down(120, 60, 0);
    EXPECT_EQ(pic->current_subpath->items.size(), 2);
    // Ctrl ends the current sub-path but leaves current_path set, so the next press starts a
    // second sub-path in the same "temp" path rather than a new path.
    tools->path_key_down(17);
    EXPECT_EQ(pic->current_subpath, nullptr);
    tools->path_down(200, 200, 0);
    Path* path = pic->current_path;
    EXPECT_EQ(path->name, "temp");
    ASSERT_EQ(path->sub_paths.size(), 2);
    EXPECT_EQ(path->sub_paths[1]->items.size(), 1);
    EXPECT_EQ(pic->paths.size(), 1);
}

}  // namespace
}  // namespace paint
