// The panel-layout guide: snap points from guide lines, the line and shape
// tools snapping to them, and the guide tool's drag.
#include <gtest/gtest.h>

#include <vector>

#include "image/path/path.h"
#include "tools/koma_guide.h"
#include "tools/tools_fixture.h"

namespace paint {
namespace {

using namespace tools_fixture;

// Checks how guide lines turn into snap points and how those points pull in the drawing tools.
// Lines come in either through add_koma_guide_line or by dragging the guide tool; their crossings
// collect in snap_points, and snap_to_guide moves a view point onto one of them. The line,
// polyline, rectangle and ellipse tools are driven by bare down, move and up calls, after which
// the tests read back the snapped coordinates and the painted pixels.
class KomaGuide : public tools_test {
protected:
    KomaGuide()
    {
        open();
        view->stroke_tool = tool_brush;
    }
    c_koma_guide_data& guide() { return *tools->koma_guide; }
    // Blank paper reads 255, so a pixel counts once its red value has dropped by at least 26.
    bool painted(int x, int y) { return red(x, y) < 230; }
};

TEST_F(KomaGuide, SnapPointsOfLineSets)
{
    struct Line {
        Pos2d a, b;
    };
    struct Case {
        const char* name;
        std::vector<Line> lines;
        std::vector<Pos2d> points;
        // Where the view point (7, 9) snaps to.
        int snapped_x, snapped_y;
    } cases[] = {
        {"one line", {{{10, 10}, {200, 60}}}, {}, 7, 9},
        {"vertical and horizontal", {{{40.5, 0}, {40.5, 200}}, {{0, 30.75}, {100, 30.75}}}, {{40.5, 30.75}}, 40, 30},
        {"horizontal and vertical", {{{0, 30.75}, {100, 30.75}}, {{40.5, 0}, {40.5, 200}}}, {{40.5, 30.75}}, 40, 30},
        {"parallel verticals", {{{40, 0}, {40, 200}}, {{90, 0}, {90, 200}}}, {}, 7, 9},
        {"parallel slanted", {{{10, 10}, {50, 30}}, {{10, 40}, {50, 60}}}, {{0, 5}}, 0, 5},
        {"three crossing",
         {{{0, 0}, {100, 100}}, {{0, 100}, {100, 0}}, {{20, 0}, {20, 100}}},
         {{50, 50}, {20, 20}, {20, 80}},
         20,
         20},
        {"crossing beyond the int range", {{{0, 0}, {100, 0}}, {{0, 1}, {100, 1 - 1e-9}}}, {{1e11, 0}}, 7, 9},
    };
    for (const Case& c : cases) {
        // The cases share one fixture, so the previous case's lines must go first or their
        // crossings would be counted again.
        tools->clear_koma_guide();
        for (const Line& l : c.lines)
            tools->add_koma_guide_line(l.a, l.b);
        ASSERT_EQ(guide().snap_points.size(), c.points.size()) << c.name;
        // Points are compared by index, so their order matters too: three lines give the crossings
        // 1-2, 1-3, then 2-3.
        for (std::size_t i = 0; i < c.points.size(); ++i) {
            // The tolerance grows with x because nearly parallel lines magnify rounding: at x =
            // 1e11 it allows about 1e5.
            EXPECT_NEAR(guide().snap_points[i].x, c.points[i].x, 1e-6 * (1 + std::abs(c.points[i].x))) << c.name;
            EXPECT_NEAR(guide().snap_points[i].y, c.points[i].y, 1e-6) << c.name;
        }
        int x = 7, y = 9;
        // The snapped point loses its fraction, so (40.5, 30.75) gives 40, 30. A crossing at x =
        // 1e11 does not fit an int and must leave 7, 9 alone.
        tools->snap_to_guide(x, y);
        EXPECT_EQ(x, c.snapped_x) << c.name;
        EXPECT_EQ(y, c.snapped_y) << c.name;
    }
}

TEST_F(KomaGuide, LineAndShapeToolsLandOnTheSnapPoints)
{
    // Corners at (50.5, 100.25), (200.5, 100.25), (50.5, 180.75), (200.5, 180.75).
    tools->add_koma_guide_line({50.5, 0}, {50.5, 10});
    tools->add_koma_guide_line({200.5, 0}, {200.5, 10});
    tools->add_koma_guide_line({0, 100.25}, {10, 100.25});
    tools->add_koma_guide_line({0, 180.75}, {10, 180.75});
    // The four segments are only 10 long and never touch, so each must act as an endless line: two
    // verticals times two horizontals give 4 crossings.
    ASSERT_EQ(guide().snap_points.size(), 4);

    data->brush_sub_mode = 2;
    tools->line_down(40, 90, 0);
    EXPECT_EQ(tools->rubber_start.x, 50);
    EXPECT_EQ(tools->rubber_start.y, 100);
    tools->line_move(150, 95, 0);
    tools->line_up(210, 110, 0);
    EXPECT_EQ(tools->rubber_end.x, 200);
    EXPECT_EQ(tools->rubber_end.y, 100);
    EXPECT_TRUE(painted(128, 100));

    data->brush_sub_mode = 3;
    // The pull has no short reach: the nearest corner, (50.5, 180.75), is about 83 pixels from
    // this click.
    tools->polyline_down(5, 250, 0);
    ASSERT_NE(pic->work_subpath, nullptr);
    EXPECT_EQ(pic->work_subpath->items[0]->anchor.x, 50);
    EXPECT_EQ(pic->work_subpath->items[0]->anchor.y, 180);
    // Enter ends the one-point path, so it is not still pending when the rectangle tool starts.
    tools->polyline_key_down(13);

    data->brush_sub_mode = 6;
    // The corners snap to (50, 100) and (200, 180), so the samples below lie on the bottom side,
    // on the right side and inside.
    tools->rect_down(70, 120, 0);
    tools->rect_move(150, 150, 0);
    tools->rect_up(190, 170, 0);
    EXPECT_TRUE(painted(125, 180));
    EXPECT_TRUE(painted(200, 140));
    EXPECT_FALSE(painted(125, 140));

    data->brush_sub_mode = 5;
    tools->ellipse_down(240, 250, 0);  // snaps to (200, 180)
    tools->ellipse_move(150, 150, 0);
    tools->ellipse_up(60, 90, 0);  // snaps to (50, 100)
    EXPECT_EQ(tools->rubber_start.x, 200);
    EXPECT_EQ(tools->rubber_end.y, 100);
    EXPECT_TRUE(painted(50, 140));  // the ellipse's left end
}

TEST_F(KomaGuide, GuideToolDragsAddLinesAndClicksDoNot)
{
    tools->koma_guide_down(20, 30, 0);
    EXPECT_EQ(view->popup_shown, 1);
    tools->koma_guide_move(120, 60, 0);
    tools->koma_guide_move(200, 30, 0);
    tools->koma_guide_up(200, 30, 0);
    EXPECT_EQ(view->popup_shown, 0);
    ASSERT_EQ(guide().segments.size(), 1);
    EXPECT_EQ(guide().segments[0].end.x, 200);
    ASSERT_NE(view->guide_path, nullptr);
    EXPECT_EQ(view->guide_path->sub_paths.size(), 1);
    // A click after that drag adds nothing.
    tools->koma_guide_down(60, 90, 0);
    tools->koma_guide_up(60, 90, 0);
    EXPECT_EQ(guide().segments.size(), 1);
    // Shift holds the line to 45-degree steps.
    hold(16, true);
    tools->koma_guide_down(100, 0, 0);
    // The drag is 1 across and 150 down, so the nearest 45-degree step is straight down and the
    // end keeps x = 100.
    tools->koma_guide_move(101, 150, 0);
    tools->koma_guide_up(101, 150, 0);
    hold(16, false);
    ASSERT_EQ(guide().segments.size(), 2);
    EXPECT_EQ(guide().segments[1].end.x, 100);
    // The horizontal line at y = 30 and the new vertical at x = 100 cross once.
    ASSERT_EQ(guide().snap_points.size(), 1);
    EXPECT_EQ(guide().snap_points[0].x, 100);
    EXPECT_EQ(guide().snap_points[0].y, 30);

    tools->clear_koma_guide();
    EXPECT_TRUE(guide().segments.empty());
    EXPECT_TRUE(guide().snap_points.empty());
    EXPECT_TRUE(view->guide_path == nullptr || view->guide_path->sub_paths.empty());
    // With no snap points left, the coordinates must come back as they went in.
    int x = 7, y = 9;
    tools->snap_to_guide(x, y);
    EXPECT_EQ(x, 7);
}

}  // namespace
}  // namespace paint
