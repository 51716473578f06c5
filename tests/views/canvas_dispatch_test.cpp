// The editing view's press routing and tool dispatch: refusals, the active
// sub-tool by tool, mode, keys and layer, the hover by mode, the press's tool
// kept through a drag, the layer picker with its popup, the brush-size drag and a script
// waiting for a click.
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "image/path/sub_path.h"
#include "platform/user/messages.h"
#include "views/canvas_fixture.h"

namespace {

using canvas_fixture::canvas_test;

class CanvasDispatch : public canvas_test {
protected:
    // Index 0 is the lowest layer. The tests change its flags to steer what a press may do.
    paint::Layer* bottom() { return pic->layers->at(0); }
};

TEST_F(CanvasDispatch, RefusedPressesLeaveNoStroke)
{
    open();
    struct Case {
        const char* name;
        short tool;
        bool hidden;
        int kind;
        // Applies to folders: the last row shows the move tool being refused on a folder that
        // passes through.
        bool pass_through;
    };
    for (const Case& c : {Case{"eraser, hidden layer", paint::tool_eraser, true, paint::layer_kind_layer, false},
                          Case{"brush, folder", paint::tool_brush, false, paint::layer_kind_open_folder, false},
                          Case{"bucket, hidden layer", paint::tool_bucket, true, paint::layer_kind_layer, false},
                          Case{"move, pass-through folder", paint::tool_number::tool_move, false,
                              paint::layer_kind_open_folder, true}}) {
        SCOPED_TRACE(c.name);
        // All three properties are set in every row, so no row inherits a hidden or folder state
        // from the one before.
        bottom()->visible = !c.hidden;
        bottom()->kind = c.kind;
        bottom()->pass_through = c.pass_through;
        tool(c.tool);
        // Taken before the press, so the check after the drag shows that a refused stroke did not
        // touch the brush size.
        const double size = brush()->size;
        press(10, 10);
        EXPECT_EQ(view()->stroke_tool, 0);
        EXPECT_EQ(view()->tools->active_tool, nullptr);
        drag(40, 40);
        release(40, 40);
        EXPECT_EQ(view()->stroke_tool, 0);
        EXPECT_EQ(brush()->size, size);
    }
    // the selection brush is never refused
    tool(paint::tool_selection_brush);
    // The last row left the bottom layer a pass-through folder, so this press is taken on a layer
    // that has just refused another tool.
    press(10, 10);
    EXPECT_EQ(view()->stroke_tool, paint::tool_selection_brush);
    release(10, 10);
}

TEST_F(CanvasDispatch, ThePressPicksTheActiveSubTool)
{
    open();
    paint::c_ctools& t = *view()->tools;
    enum held { none, shift, ctrl, shift_ctrl };
    // expected is null where no sub-tool may become active. move_mode is the mode the press gives
    // vec_brush_move, and -1 means that it must not be set.
    struct Case {
        const char* name;
        short tool;
        int mode;  // brush sub-mode, shape mode or vector mode
        held keys;
        bool stroke_layer;
        bool pending_path;
        paint::c_ctool* expected;
        int move_mode;
    };
    // In freehand mode on a stroke layer, Shift alone picks the move tool with mode 0 and Ctrl
    // alone with mode 1; both together, or a plain layer, pick nothing. In curve mode Ctrl
    // switches to the freehand tool, but not while a path is pending.
    std::vector<Case> cases = {
        {"freehand, stroke layer, Shift", paint::tool_brush, paint::brush_mode_freehand, shift, true, false,
         t.vec_brush_move.get(), 0},
        {"freehand, stroke layer, Ctrl", paint::tool_brush, paint::brush_mode_freehand, ctrl, true, false,
         t.vec_brush_move.get(), 1},
        {"freehand, stroke layer, Shift+Ctrl", paint::tool_brush, paint::brush_mode_freehand, shift_ctrl, true, false,
         nullptr, -1},
        {"freehand, plain layer, Shift", paint::tool_brush, paint::brush_mode_freehand, shift, false, false, nullptr,
         -1},
        {"curve, Ctrl, no pending path", paint::tool_brush, paint::brush_mode_curve, ctrl, false, false,
         t.freehand_tool.get(), -1},
        {"curve, Ctrl, pending path", paint::tool_brush, paint::brush_mode_curve, ctrl, false, true,
         t.curve_tool.get(), -1},
        {"curve, no key", paint::tool_brush, paint::brush_mode_curve, none, false, false, t.curve_tool.get(), -1},
        {"brush ellipse", paint::tool_brush, paint::brush_mode_ellipse, none, false, false, t.circle_tool.get(), -1},
        {"brush rectangle", paint::tool_brush, paint::brush_mode_rectangle, none, false, false, t.rect_tool.get(), -1},
        {"brush quadrilateral", paint::tool_eraser, paint::brush_mode_quadrilateral, none, false, false,
         t.rect2_tool.get(), -1},
        {"line", paint::tool_brush, paint::brush_mode_line, none, false, false, nullptr, -1},
        {"shape, no such mode", paint::tool_shape, 11, none, false, false, nullptr, -1},
        {"vector point edit", paint::tool_vector, paint::vector_point_edit, none, false, false, nullptr, -1},
        {"vector, no such mode", paint::tool_vector, 3, none, false, false, nullptr, -1},
    };
    // Every mode the shape and vector tables name makes their sub-tool
    // active, and each of the sub-tools they name is a distinct one of the
    // tool set.
    for (const auto& [tool, rows] : {std::pair{short(paint::tool_shape), paint::CanvasView::shape_sub_tools()},
                                     std::pair{short(paint::tool_vector), paint::CanvasView::vector_sub_tools()}}) {
        // An empty table would add no cases and the test would pass without checking a single
        // mode.
        EXPECT_FALSE(rows.empty());
        for (const paint::CanvasView::sub_tool_row& row : rows) {
            ASSERT_NE(row.sub_tool(t), nullptr) << row.mode;
            // The expected sub-tool comes from the table row itself, so a mode added to a table is
            // tested without a change here.
            cases.push_back({tool == paint::tool_shape ? "shape mode" : "vector mode", tool, row.mode, none, false,
                             false, row.sub_tool(t), -1});
        }
    }
    // The two modes are globals, so they are saved here and restored after the last row.
    const int shape = paint::shape_mode, vector = paint::vector_mode;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.mode));
        tool(c.tool);
        paint::tool_data->brush_sub_mode = std::uint8_t(c.mode);
        // Both globals get the same number because the tool decides which one counts; the brush
        // tools go by brush_sub_mode.
        paint::shape_mode = paint::vector_mode = c.mode;
        key_state[key_state_shift] = c.keys == shift || c.keys == shift_ctrl;
        key_state[key_state_ctrl] = c.keys == ctrl || c.keys == shift_ctrl;
        bottom()->vector_mark = c.stroke_layer;
        // Lives for one row only. work_subpath points at it, so the pointer is cleared at the end
        // of the row, before the path is destroyed.
        paint::SubPath pending;
        pic->work_subpath = c.pending_path ? &pending : nullptr;
        // A value no row expects from a real move, so a mode left by an earlier row cannot pass as
        // set by this press.
        t.vec_brush_move->mode = -1;
        press(10, 10);
        EXPECT_EQ(t.active_tool, c.expected);
        EXPECT_EQ(t.vec_brush_move->mode, c.move_mode);
        if (paint::is_brush_tool(c.tool)) {
            // For brush tools the press also records the sub-mode it started with in the view.
            EXPECT_EQ(view()->stroke_sub_mode, c.mode);
        }
        release(10, 10);
        EXPECT_EQ(view()->stroke_tool, 0);
        pic->work_subpath = nullptr;
    }
    paint::shape_mode = shape;
    paint::vector_mode = vector;
}

// A pen hover reaches the hover of the current tool's row: the modes that
// draw a curve bend the pending curve's last segment toward the pointer,
// every other mode leaves it alone.
TEST_F(CanvasDispatch, AHoverBendsThePendingCurveOnlyInACurveMode)
{
    open();
    struct Case {
        const char* name;
        short tool;
        int mode;  // brush sub-mode, shape mode or vector mode
        bool bends;
    };
    const int shape = paint::shape_mode, vector = paint::vector_mode;
    for (const Case& c : {Case{"brush curve", paint::tool_brush, paint::brush_mode_curve, true},
                          Case{"eraser curve", paint::tool_eraser, paint::brush_mode_curve, true},
                          Case{"shape curve fill", paint::tool_shape, paint::shape_curve_fill, true},
                          Case{"vector curve fill", paint::tool_vector, paint::vector_curve_fill, true},
                          Case{"brush freehand", paint::tool_brush, paint::brush_mode_freehand, false},
                          Case{"brush polyline", paint::tool_brush, paint::brush_mode_polyline, false},
                          Case{"shape ellipse", paint::tool_shape, paint::shape_ellipse_fill, false},
                          Case{"vector freehand", paint::tool_vector, paint::vector_freehand, false},
                          Case{"hand", paint::tool_hand, 0, false}}) {
        SCOPED_TRACE(c.name);
        tool(c.tool);
        paint::tool_data->brush_sub_mode = std::uint8_t(c.mode);
        paint::shape_mode = paint::vector_mode = c.mode;
        // Two points on the line y = 128, each with both handles on its anchor, so the segment
        // between them starts out straight.
        paint::SubPath pending;
        for (const paint::Pos2d p : {paint::Pos2d(40, 128), paint::Pos2d(140, 128)})
            pending.add_item(p, p, p, 1.0, 2.0)->smooth = 1;  // as the curve tools' clicks leave them
        pic->work_subpath = &pending;
        // The pointer is well off that line, so a curve mode has to pull the first point's
        // outgoing handle away from its anchor.
        view()->hover(200, 60, 0);
        const paint::Pos2d out = pending.items[0]->out, anchor = pending.items[0]->anchor;
        // Any shift in either direction counts as a bend. In the other modes the handle must still
        // lie exactly on the anchor.
        EXPECT_EQ(out.x != anchor.x || out.y != anchor.y, c.bends);
        pic->work_subpath = nullptr;
    }
    paint::shape_mode = shape;
    paint::vector_mode = vector;
}

TEST_F(CanvasDispatch, ADragKeepsThePressToolUntilTheRelease)
{
    open();
    tool(paint::tool_brush_size_drag);
    press(10, 10);
    tool(paint::tool_hand);  // a lending key let go mid-drag
    drag(30, 10);
    EXPECT_EQ(view()->stroke_tool, paint::tool_brush_size_drag);
    // The pointer moved 20 pixels from the press at zoom 1, and the size is twice that: 2 x 20 =
    // 40. The hand tool, current by now, would not have changed it.
    EXPECT_DOUBLE_EQ(brush()->size, 40);  // still the size drag
    release(30, 10);
    EXPECT_EQ(view()->stroke_tool, 0);
}

TEST_F(CanvasDispatch, TheLayerPickerMakesEachLayerUnderThePointerCurrent)
{
    open(200, 200);
    // the white base layer is hidden, so the visible-layer picker finds
    // nothing outside the two squares
    bottom()->visible = 0;
    // The left square spans x 10 to 60 and the right one 100 to 150, so x = 80 falls in the gap
    // between them.
    paint::Layer* left = add_layer("left", 10, 10, 60, 60);
    paint::Layer* right = add_layer("right", 100, 10, 150, 60);
    pic->set_current_layer(left);
    tool(1100);

    // nothing under the pointer: no popup, same layer
    press_at(80, 150);
    EXPECT_EQ(view()->layer_popup.shown, 0);
    EXPECT_EQ(pic->current_layer(), left);
    // A press that finds no layer still starts the picking, so a drag from empty ground could go
    // on to find one.
    EXPECT_EQ(view()->layer_popup.picking, 1);
    release_at(80, 150);

    press_at(20, 20);
    EXPECT_EQ(view()->layer_popup.shown, 1);
    EXPECT_EQ(view()->layer_popup.layer, left);
    drag_at(120, 30);
    EXPECT_EQ(pic->current_layer(), right);
    EXPECT_EQ(view()->layer_popup.layer, right);
    // The popup keeps the pointer in view coordinates, while press_at and drag_at take picture
    // coordinates; at() converts between them.
    EXPECT_EQ(view()->layer_popup.x, at(120, 30).x);

    // a vector layer made current mid-drag: the picker keeps its release
    right->vector_flag = 1;
    drag_at(20, 30);
    EXPECT_EQ(pic->current_layer(), left);
    drag_at(125, 30);
    EXPECT_EQ(pic->current_layer(), right);
    release_at(125, 30);
    // If the release had been routed by the new vector layer and not by the tool of the press,
    // picking would have stayed at 1.
    EXPECT_EQ(view()->layer_popup.picking, 0);
    EXPECT_EQ(view()->stroke_tool, 0);
    EXPECT_EQ(view()->layer_popup.shown, 1);  // on screen until it times out
    right->vector_flag = 0;

    // it disappears 250 ms after the release
    int budget = 0;
    bool done = true;
    // Exactly 250 ms is still within the time limit. One more millisecond passes it, and the next
    // idle render hides the popup.
    ui.screen().advance(250);
    view()->render_idle(&budget, &done);
    EXPECT_EQ(view()->layer_popup.shown, 1);
    ui.screen().advance(1);
    view()->render_idle(&budget, &done);
    EXPECT_EQ(view()->layer_popup.shown, 0);
    EXPECT_EQ(view()->popup_shown, 0);
}

TEST_F(CanvasDispatch, ThePopupSitsLeftOfThePointerNearTheRightEdge)
{
    open(400, 200);
    paint::Layer* layer = add_layer("edge", 0, 0, 400, 200);
    const c_dib24* thumbnail = paint::get_layer_thumbnail(layer);
    ASSERT_NE(thumbnail, nullptr);
    const int w = thumbnail->width;
    // Half a thumbnail's width from the right edge, so a popup placed to the right of the pointer
    // would stick out of the view.
    const int x_near_edge = view()->width - w / 2;
    struct Case {
        int x, y;
        double px;
    };
    // Normally the popup starts 20 to the right of the pointer: 10 becomes 30. Near the edge it
    // goes to the left with a gap of 10. With a view 400 wide and a thumbnail of 100, for example,
    // x would be 350 and the popup would start at 350 - 100 - 10 = 240. It sits 10 below the
    // pointer in both cases.
    for (const Case& c : {Case{10, 10, 30.0}, Case{x_near_edge, 10, double(x_near_edge - w - 10)}}) {
        const paint::Pos2d p = paint::place_popup(view()->layer_popup, layer, c.x, c.y);
        EXPECT_EQ(p.x, c.px) << c.x;
        EXPECT_EQ(p.y, c.y + 10);
    }
}

TEST_F(CanvasDispatch, TheSizeDragSetsTwiceThePictureDistance)
{
    open(400, 400);
    view()->set_zoom(2);
    view()->render_visible();
    tool(paint::tool_brush_size_drag);
    press(100, 100);
    drag(120, 100);
    // At zoom 2 the 20 view pixels are 10 picture pixels, and twice that gives the size 20.
    EXPECT_NEAR(brush()->size, 20, 1e-9);
    EXPECT_EQ(view()->size_indicator.shown, 1);
    // The indicator's radius is in view pixels: half the size is 10 in the picture, drawn as 20 at
    // zoom 2, which is the distance the pointer has moved.
    EXPECT_NEAR(view()->size_indicator.last_radius, 20, 1e-9);  // through the pointer
    release(120, 100);
    EXPECT_EQ(view()->size_indicator.shown, 0);
}

TEST_F(CanvasDispatch, AWaitingScriptGetsThePressPointAndAStatus)
{
    open();
    view()->set_zoom(2);
    view()->render_visible();
    view()->wait_for_click("click");
    tool(paint::tool_brush_size_drag);
    press(30, 40);
    // The script is given picture coordinates, so at zoom 2 the expected point is the converted
    // one and not 30, 40.
    const paint::Pos2d expected = view()->view_to_pic(30, 40);
    EXPECT_EQ(view()->mouse_input_point.x, expected.x);
    EXPECT_EQ(view()->mouse_input_point.y, expected.y);
    EXPECT_EQ(view()->stroke_tool, 0);  // the tools never see it
    release(30, 40);
    // The release completes the click: status 1, waiting mode off and the script resumed once.
    EXPECT_EQ(view()->mouse_input_status, 1);
    EXPECT_EQ(view()->mouse_input_mode, 0);
    EXPECT_EQ(app.resumed.size(), 1u);

    // Esc cancels and keeps the point
    view()->wait_for_click("");
    press(60, 70);
    // The button is still down here. Cancelling resumes the script right away with status 0,
    // without waiting for the release, which makes two resumes in all.
    view()->key_down(VK_ESCAPE);
    EXPECT_EQ(view()->mouse_input_status, 0);
    EXPECT_EQ(view()->mouse_input_mode, 0);
    EXPECT_EQ(app.resumed.size(), 2u);
    const paint::Pos2d kept = view()->view_to_pic(60, 70);
    EXPECT_EQ(view()->mouse_input_point.x, kept.x);
    // Balances the press; the wait itself already ended with Esc.
    release(60, 70);
}

}  // namespace
