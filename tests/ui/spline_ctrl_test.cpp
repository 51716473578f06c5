// The curve editor on a 120 x 100 control (a 100 x 80 plot inside margins
// of 10): conversions, point editing, freehand tables and what it paints.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/core/exception.h"
#include "platform/gdi/raster.h"
#include "support/ui_harness.h"
#include "ui/spline_ctrl.h"

namespace {

// Edits reach the control through queued mouse messages or direct calls to press, drag_to and the
// mouse handlers, and are judged by the point list, the 256-entry table, the change count and the
// painted pixels. A press that grabs or inserts a point stores its index in drag_index, which
// later drag steps use; -1 means nothing is held. With freehand set, strokes write the table
// instead of moving points. SetUp makes the 120-pixel control; a test that needs another width
// deletes it and calls make again.
class SplineCtrl : public ::testing::Test {
protected:
    void SetUp() override
    {
        form = new TForm(&ui.app());
        form->SetBounds(0, 0, 200, 150);
        form->Show();
        ctrl = make(120);
    }
    void TearDown() override { delete form; }

    sgui::TSplineCtrl* make(int width)
    {
        auto* c = new sgui::TSplineCtrl(form);
        c->SetParent(form);
        c->SetBounds(0, 0, width, 100);
        c->on_resized();
        c->on_change = [this](sgui::TSplineCtrl*) { ++changes; };
        return c;
    }
    // Copies the coordinates, so a list taken before an edit stays comparable after points are
    // deleted.
    std::vector<std::pair<double, double>> points() const
    {
        std::vector<std::pair<double, double>> out;
        for (const c_spline_point* p : ctrl->current->spline->points) out.emplace_back(p->x, p->y);
        return out;
    }
    std::string plot_grid(const RECT& area, const std::map<COLORREF, char>& legend)
    {
        ctrl->paint_now();
        return test::ui_harness::grid(form->Handle(), area, legend);
    }

    test::ui_harness ui;
    TForm* form = nullptr;
    sgui::TSplineCtrl* ctrl = nullptr;
    int changes = 0;
};

using pts = std::vector<std::pair<double, double>>;

TEST_F(SplineCtrl, ConvertsBetweenPointsPixelsAndTable)
{
    EXPECT_EQ(ctrl->plot_width, 100);
    EXPECT_EQ(ctrl->plot_height, 80);
    // Pixel = 10 + x * 100, and for y, counted upwards, 10 + (1 - y) * 80. Back to the table, (60
    // - 10) / 100 * 255 = 127.5 is cut to 127.
    EXPECT_EQ(ctrl->point_x_to_pixel(0.5), 60);
    EXPECT_EQ(ctrl->point_y_to_pixel(0.5), 50);
    EXPECT_EQ(ctrl->point_y_to_pixel(1.5), 10);  // clamped into the plot
    EXPECT_EQ(ctrl->point_y_to_pixel(-1), 90);
    EXPECT_DOUBLE_EQ(ctrl->pixel_to_x(60), 0.5);
    EXPECT_DOUBLE_EQ(ctrl->pixel_to_y(50), 0.5);
    EXPECT_EQ(ctrl->pixel_to_entry(60), 127);
    EXPECT_EQ(ctrl->pixel_to_value(50), 127);
    EXPECT_EQ(ctrl->value_to_pixel(255), 10);
    EXPECT_EQ(ctrl->value_to_pixel(0), 90);
}

TEST_F(SplineCtrl, PressGrabsNearPointsAndInsertsOnWideSegments)
{
    // Curve text counts in 4096ths, so 2048 is 0.5 and the middle point sits at pixel (60, 50).
    ctrl->set_curve_text("0 0 2048 2048 4096 4096");
    // Within 5 pixels of (0.5, 0.5) in both directions: grabbed, not moved.
    ui.down(ctrl, 64, 46);
    ui.run_pending();
    EXPECT_EQ(ctrl->drag_index, 1);
    EXPECT_EQ(points(), (pts{{0, 0}, {0.5, 0.5}, {1, 1}}));
    EXPECT_EQ(changes, 0);
    ui.up(ctrl, 64, 46);
    ui.run_pending();

    // No point is near: (35, 70) converts to (0.25, 0.25) and goes in as index 1, ahead of the old
    // middle point, and is held at once.
    ui.down(ctrl, 35, 70);
    ui.run_pending();
    EXPECT_EQ(ctrl->drag_index, 1);
    EXPECT_EQ(points(), (pts{{0, 0}, {0.25, 0.25}, {0.5, 0.5}, {1, 1}}));
    EXPECT_EQ(changes, 1);
    ui.up(ctrl, 35, 70);
    ui.run_pending();
}

TEST_F(SplineCtrl, NarrowSegmentsTakeNoPoint)
{
    // Two inner points high up; the press lands between them, far below.
    for (double right : {0.53, 0.54}) {
        ctrl->set_curve_text("0 0 2048 4096 2200 4096 4096 4096");
        // Set directly, as steps of 1/4096 cannot give 0.53 or 0.54 exactly; solve then recomputes
        // the curve from the moved points.
        ctrl->current->spline->points[1]->x = 0.5;
        ctrl->current->spline->points[2]->x = right;
        ctrl->current->spline->solve();
        const auto before = points();
        ctrl->press(62, 89);
        EXPECT_EQ(ctrl->drag_index, -1) << right;
        EXPECT_EQ(points(), before) << right;
    }
    EXPECT_EQ(changes, 0);
    // 0.55 puts the neighbours at pixels 60 and 65; this width of 5 is accepted where 3 and 4 were
    // refused.
    ctrl->current->spline->points[2]->x = 0.55;
    ctrl->press(62, 89);
    EXPECT_EQ(ctrl->drag_index, 2);
    EXPECT_EQ(changes, 1);
}

TEST_F(SplineCtrl, DraggingClampsInnerPointsDeletesPastNeighboursAndMovesEndsUpAndDown)
{
    ctrl->set_curve_text("0 0 2048 2048 4096 4096");
    ctrl->press(60, 50);
    // Pixel 109 is 0.99, close to the neighbour but not past it, so x is held to 0.98, 0.02 short
    // of the end point.
    ctrl->drag_to(109, 50);
    EXPECT_EQ(points(), (pts{{0, 0}, {0.98, 0.5}, {1, 1}}));
    ctrl->drag_to(60, 200);  // below the plot: y clamps to 0
    EXPECT_EQ(points(), (pts{{0, 0}, {0.5, 0}, {1, 1}}));
    ctrl->drag_to(111, 50);  // past the right neighbour's pixel
    EXPECT_EQ(points(), (pts{{0, 0}, {1, 1}}));
    EXPECT_EQ(ctrl->drag_index, -1);
    EXPECT_EQ(changes, 3);
    ctrl->drag_to(60, 50);  // nothing held any more
    EXPECT_EQ(changes, 3);

    // An end point keeps its x and clamps its y.
    ctrl->press(110, 10);
    ASSERT_EQ(ctrl->drag_index, 1);
    ctrl->drag_to(50, 50);
    EXPECT_EQ(points(), (pts{{0, 0}, {1, 0.5}}));
    ctrl->drag_to(50, -40);
    EXPECT_EQ(points(), (pts{{0, 0}, {1, 1}}));
}

TEST_F(SplineCtrl, RightClickResetsToTheDiagonal)
{
    ctrl->set_curve_text("0 4096 2048 0 4096 4096");
    ui.down(ctrl, 30, 30, 3);
    ui.run_pending();
    // Checked before the button is released: the press alone resets.
    EXPECT_EQ(points(), (pts{{0, 0}, {1, 1}}));
    EXPECT_EQ(changes, 1);
    ui.up(ctrl, 30, 30, 3);
    ui.run_pending();
}

TEST_F(SplineCtrl, CurveTextThatDoesNotParseLeavesTheCurve)
{
    ctrl->set_curve_text("0 0 2048 1024 4096 4096");
    // The unreadable token comes after a valid pair, so the text has to be parsed in full before
    // the curve is replaced.
    EXPECT_THROW(ctrl->set_curve_text("0 0 x 4096"), EConvertError);
    EXPECT_EQ(points(), (pts{{0, 0}, {0.5, 0.25}, {1, 1}}));
}

TEST_F(SplineCtrl, SelectCurveSwitchesWithinRangeOnly)
{
    // Adding a curve leaves the selection where it was; indexes 2 and -1 lie outside the two
    // curves and are ignored.
    ctrl->add_curve();
    EXPECT_EQ(ctrl->current, ctrl->curves[0]);
    ctrl->select_curve(1);
    EXPECT_EQ(ctrl->current, ctrl->curves[1]);
    ctrl->select_curve(2);
    ctrl->select_curve(-1);
    EXPECT_EQ(ctrl->current, ctrl->curves[1]);
}

TEST_F(SplineCtrl, FreehandWritesEveryEntryBetweenSamplesClamped)
{
    ctrl->current->freehand = true;
    ui.down(ctrl, 10, 10);
    ui.run_pending();
    ui.move(ctrl, 110, 90);
    ui.run_pending();
    ui.up(ctrl, 110, 90);
    ui.run_pending();
    // The two samples are entry 0 at 255 and entry 255 at 0; the line between them fills the
    // entries no mouse message touched.
    for (int i = 0; i < 256; ++i) ASSERT_EQ(ctrl->current->table[static_cast<size_t>(i)], 255 - i) << i;
    EXPECT_EQ(changes, 1);

    // Beyond the plot: the line runs from 605 to -350 and is clamped entry by entry.
    ctrl->on_left_down(10, -100, 0);
    ctrl->on_left_drag(110, 200, 0);
    EXPECT_EQ(ctrl->current->table[0], 255);
    EXPECT_EQ(ctrl->current->table[128], 125);
    EXPECT_EQ(ctrl->current->table[255], 0);
    // Entries 127..484: those past the table are skipped.
    ctrl->on_left_down(60, 50, 0);
    ctrl->on_left_drag(200, 50, 0);
    EXPECT_EQ(ctrl->current->table[126], 133);  // left of the stroke: as before
    EXPECT_EQ(ctrl->current->table[127], 127);
    EXPECT_EQ(ctrl->current->table[255], 127);
}

TEST_F(SplineCtrl, EmptyPlotTakesNoEditAndDrawsFrameAndCaptionOnly)
{
    // Margins of 10 on both sides use up the 20 pixels, so plot_width is 0 and a conversion from
    // pixels has no width to divide by.
    delete ctrl;
    ctrl = make(20);
    EXPECT_EQ(ctrl->plot_width, 0);
    for (bool freehand : {false, true}) {
        ctrl->current->freehand = freehand;
        ctrl->on_left_down(10, 50, 0);
        ctrl->on_left_drag(15, 20, 0);
        ctrl->on_left_drag(5, 80, 0);
    }
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(points(), (pts{{0, 0}, {1, 1}}));
    for (int i = 0; i < 256; ++i) ASSERT_EQ(ctrl->current->table[static_cast<size_t>(i)], i);
    // The frame, collapsed to one column, and nothing else across the middle rows.
    ctrl->caption = "x";
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    EXPECT_EQ(plot_grid(RECT{8, 48, 13, 51}, {{0, '#'}, {face, '.'}}), "..#..\n..#..\n..#..\n");
}

TEST_F(SplineCtrl, RightClickInMidDragThenMoreStepsStaysInTheNewList)
{
    ctrl->set_curve_text("0 0 1024 1024 2048 2048 3072 3072 4096 4096");
    ui.down(ctrl, 85, 30);  // grabs (0.75, 0.75)
    ui.run_pending();
    ASSERT_EQ(ctrl->drag_index, 3);
    // The reset leaves two points while index 3 was held; the moves that follow must find
    // drag_index cleared or they would reach past the list.
    ctrl->on_right_down(85, 30, 0);
    for (int x = 80; x < 100; x += 4) {
        ui.move(ctrl, x, 40);
        ui.run_pending();
    }
    ui.up(ctrl, 99, 40);
    ui.run_pending();
    EXPECT_EQ(points(), (pts{{0, 0}, {1, 1}}));
    // Replacing the text or switching curves ends a drag too.
    ctrl->press(60, 50);
    ASSERT_NE(ctrl->drag_index, -1);
    ctrl->set_curve_text("");
    EXPECT_EQ(ctrl->drag_index, -1);
    ctrl->press(60, 50);
    // Curve 0 is already the current one, and selecting it still ends the drag.
    ctrl->select_curve(0);
    EXPECT_EQ(ctrl->drag_index, -1);
}

TEST_F(SplineCtrl, PaintsGridPointFramesAndDisabledColours)
{
    ctrl->set_curve_text("0 4096 4096 4096");  // flat at the top: the curve runs along the frame
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const std::map<COLORREF, char> legend{
        {0, '#'}, {RGB(128, 128, 128), 'g'}, {RGB(50, 50, 50), 'c'}, {RGB(150, 150, 150), 'd'}, {face, '.'}};
    // The grid at the quarters: x = 35, 60, 85 and y = 30, 50, 70.
    EXPECT_EQ(plot_grid(RECT{33, 28, 38, 33}, legend),
              "..g..\n"
              "..g..\n"
              "ggggg\n"
              "..g..\n"
              "..g..\n");
    // The left end point's 6 x 6 frame, centred on (10, 10), over the plot's frame.
    EXPECT_EQ(plot_grid(RECT{6, 6, 15, 15}, legend),
              ".........\n"
              ".######..\n"
              ".#....#..\n"
              ".#....#..\n"
              ".#..#####\n"
              ".#..#.#..\n"
              ".######..\n"
              "....#....\n"
              "....#....\n");
    // Disabled, the grid and the point frame both come out in the one colour 'd', where they had
    // 'g' and '#'.
    ctrl->SetEnabled(false);
    EXPECT_EQ(plot_grid(RECT{33, 28, 38, 33}, legend),
              "..d..\n"
              "..d..\n"
              "ddddd\n"
              "..d..\n"
              "..d..\n");
    EXPECT_EQ(plot_grid(RECT{6, 6, 15, 10}, legend),
              ".........\n"
              ".dddddd..\n"
              ".d....d..\n"
              ".d....d..\n");
}

}  // namespace
