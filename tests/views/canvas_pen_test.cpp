// The pen on the canvas through the tablet driver: a stroke whose pressure
// rises grows wider, the eraser end lends the eraser while hovering, and the
// brush type that erases upright picks the tool by the pen's tilt.
#include "brush/color_mgr.h"
#include "brush/engine/brush_engine.h"
#include "brush/params/brush_param_table.h"
#include "brush/tablet/wintab_binding.h"
#include "platform/user/message_queue.h"
#include "platform/wintab/wintab_driver.h"
#include "views/canvas_fixture.h"

namespace {

using platform::input_kind;

class CanvasPen : public canvas_fixture::canvas_test {
protected:
    CanvasPen()
    {
        platform::wintab::install_driver();
        platform::wintab::set_driver_present(true);
        platform::wintab::reset_driver();
        paint::wintab::reset_binding();
        colours.set_select_rgb(RGB(0, 0, 0));
    }
    ~CanvasPen() override
    {
        close_windows();
        delete holder;
        holder = nullptr;
        platform::wintab::reset_driver();
        paint::wintab::reset_binding();
    }

    paint::ColorMgr colours;
    paint::BrushEngine engine;

    struct pen_pose {
        double pressure = 0;
        bool eraser = false;
        double tilt_x = 0;
    };

    // A pen event over the canvas control at a client point, as the backend
    // brings it to the control's top-level surface.
    void pen(input_kind kind, double x, double y, pen_pose pose)
    {
        platform::input_event e = pen_event(kind, x, y, pose.pressure);
        e.pen.eraser = pose.eraser;
        e.pen.tilt_x = pose.tilt_x;
        ui.screen().inject(e);
        ui.run_pending();
        ui.screen().advance(5);
    }
    // The picture's view with its tablet open, as the first pen event finds it.
    void open_with_tablet(int w = 100, int h = 100)
    {
        open(w, h);
        view()->get_tablet();
    }
    void hover_at(double px, double py, pen_pose pose)
    {
        const POINT v = at(px, py);
        pen(input_kind::mouse_move, v.x, v.y, pose);
    }

    // Rows of the painted (darkened) run of column x of the current layer.
    int painted_height(int x)
    {
        int n = 0;
        for (int y = 0; y < pic->height; ++y)
            n += pic->current_layer()->pixel_at(x, y).red < 200;
        return n;
    }
};

TEST_F(CanvasPen, RisingPressureWidensTheStroke)
{
    open_with_tablet(200, 100);
    tool(paint::tool_brush);
    brush()->set_size(30, false);
    const POINT first = at(10, 50);
    pen(input_kind::pen_proximity, first.x, first.y, {});
    ASSERT_TRUE(view()->pen_in_proximity);
    const int steps = 40;
    for (int i = 0; i <= steps; ++i) {
        const POINT v = at(10 + 180.0 * i / steps, 50);
        const double pressure = 0.1 + 0.9 * i / steps;
        pen(i == 0 ? input_kind::mouse_down : input_kind::mouse_move, v.x, v.y, {pressure});
    }
    const POINT end = at(190, 50);
    pen(input_kind::mouse_up, end.x, end.y, {0});
    EXPECT_FALSE(view()->freehand_active);
    const int start_height = painted_height(30), end_height = painted_height(170);
    EXPECT_GT(start_height, 0);
    EXPECT_LT(start_height + 8, end_height) << "start " << start_height << " end " << end_height;
    EXPECT_LE(end_height, 32);
}

TEST_F(CanvasPen, TheEraserEndLendsTheEraserWhileHovering)
{
    open_with_tablet();
    struct Case {
        const char* name;
        short selected;
        short lent;
    };
    for (const Case& c : {Case{"brush", paint::tool_brush, paint::tool_eraser},
                          Case{"selection brush", paint::tool_selection_brush, paint::tool_selection_eraser},
                          Case{"hand", paint::tool_hand, paint::tool_eraser}}) {
        SCOPED_TRACE(c.name);
        tool(c.selected);
        const int cursor_updates = app.cursor_updates;
        hover_at(40, 40, {0, true});
        EXPECT_TRUE(view()->pen_inverted);
        EXPECT_EQ(paint::get_current_tool(), c.lent);
        EXPECT_EQ(app.cursor_updates, cursor_updates + 1);
        hover_at(42, 40, {0, true});
        EXPECT_EQ(app.cursor_updates, cursor_updates + 1);  // no change, no new cursor
        hover_at(44, 40, {0, false});
        EXPECT_FALSE(view()->pen_inverted);
        EXPECT_EQ(paint::get_current_tool(), c.selected);
        EXPECT_EQ(paint::tool_data->current_tool, c.selected);
    }
}

TEST_F(CanvasPen, TheTiltPicksBrushOrEraserForTheUprightErasingBrush)
{
    open_with_tablet();
    tool(paint::tool_brush);
    paint::c_brush* tilted = brush();
    tilted->slots[paint::bp_brush_type].i = 201;
    // tilt 0 stands upright (altitude 900); 0.5 leans 32 degrees (580) and
    // 0.35 about 22 degrees (676)
    struct Step {
        double tilt;
        short selected;
    };
    for (const Step& s : {Step{0, paint::tool_eraser}, Step{0.5, paint::tool_brush}, Step{0.35, paint::tool_eraser},
                          Step{0.5, paint::tool_brush}}) {
        SCOPED_TRACE(s.tilt);
        hover_at(50, 50, {0, false, s.tilt});
        EXPECT_EQ(paint::tool_data->current_tool, s.selected);
        EXPECT_EQ(paint::get_current_tool(), s.selected);
    }
    // Another brush type, or another tool, is left alone.
    tool(paint::tool_hand);
    hover_at(50, 50, {0, false, 0});
    EXPECT_EQ(paint::tool_data->current_tool, paint::tool_hand);
    tool(paint::tool_brush);
    tilted->slots[paint::bp_brush_type].i = 0;
    hover_at(50, 50, {0, false, 0});
    EXPECT_EQ(paint::tool_data->current_tool, paint::tool_brush);
}

}  // namespace
