// The editing view: construction, the left-button routing and the dispatch
// of a press by tool number.
#include "views/canvas_view.h"

#include <cmath>
#include <exception>

#include "brush/brush.h"
#include "brush/brush_mgr.h"
#include "brush/engine/brush_engine.h"
#include "brush/tablet/stroke_stabiliser.h"
#include "foundation/app_globals.h"
#include "foundation/busy_window.h"
#include "foundation/command_ids.h"
#include "foundation/key_state.h"
#include "foundation/services.h"
#include "foundation/settings/config_file.h"
#include "foundation/settings/setting_ids.h"
#include "foundation/tool_kinds.h"
#include "platform/core/caught_exception.h"
#include "platform/core/clock.h"
#include "platform/core/conversions.h"
#include "platform/core/timeline_trace.h"
#include "platform/user/message_queue.h"
#include "image/document/pic.h"
#include "image/object/image_object.h"
#include "image/layer/layer.h"
#include "image/path/sub_path.h"
#include "tools/ctools.h"
#include "tools/pen_feed.h"
#include "tools/tool_data.h"
#include "views/canvas_control.h"
#include "views/view_holder.h"

namespace paint {

CanvasView::CanvasView(TCUI* control, TCanvas* canvas, Pic* pic)
    : PicView(control, canvas, pic), key_ctrls(this), canvas_control(control)
{
    layer_popup.view = this;
    size_indicator.view = this;
    script_handle = services().register_canvas_handle(this);
    tools = std::make_unique<c_ctools>(this);
    if (c_config_file* file = get_main_config()) {
        // A missing key counts as true; with no config file the three flags keep their initial
        // values.
        smooth = file->get_bool(numbered_key(setting::view_smooth), true);
        supersample = file->get_bool(numbered_key(setting::view_supersample), true);
        refine = file->get_bool(numbered_key(setting::view_refine), true);
    }
    // The axis starts in the middle of the width at angle 0, the picture's vertical; a right click
    // in the mirror mode returns to the same values.
    mirror_mode.axis_point = Pos2d(pic ? pic->width / 2 : 0, 0);
    mirror_mode.axis_angle = 0;
}

CanvasView::~CanvasView()
{
    // The tools were given a pointer to this view, so they go first, while its other members still
    // exist.
    tools.reset();
    if (c_config_file* file = get_main_config()) {
        file->set_bool(numbered_key(setting::view_smooth), smooth != 0);
        file->set_bool(numbered_key(setting::view_supersample), supersample != 0);
        file->set_bool(numbered_key(setting::view_refine), refine != 0);
    }
    services().release_canvas_handle(this, script_handle);
}

// ---- the control's entry points ----

void CanvasView::on_mouse_down(int button, int x, int y)
{
    try {
        // A press during a freehand stroke is ignored altogether, so a second button can neither
        // start a drag nor set its held flag.
        if (!pic || freehand_active)
            return;
        if (button == 0) {
            left_held = 1;
            note_handed_pointer(x, y);
            left_down(x, y, 0);
        } else {
            // The capture keeps the moves and the release of a right drag coming when the pointer
            // leaves the window; on_mouse_up gives it back.
            if (canvas_control && canvas_control->HandleAllocated())
                SetCapture(canvas_control->Handle());
            right_held = 1;
            right_down(x, y, 0);
        }
    } catch (...) {
        // The click is dropped and the view takes the next one; the reason
        // goes to the developer.
        debug_print_caught();
    }
}

void CanvasView::on_mouse_move(int x, int y)
{
    try {
        draw_brush_cursor(x, y);
        if (left_held) {
            platform::timeline_note("move", x, GetMessageTime());
            // Taken before the handling starts, so keep_drag_on_screen can tell whether the
            // picture reached the screen while this move was being handled.
            const std::uint32_t event_at = timeGetTime();
            hand_merged_moves(x, y);
            left_move(x, y, 0);
            keep_drag_on_screen(event_at);
            platform::timeline_note("moved", x);
        }
        else if (right_held)
            right_move(x, y, 0);
        else
            hover(x, y, 0);
    } catch (...) {
        debug_print_caught();
    }
}

void CanvasView::keep_drag_on_screen(std::uint32_t event_at)
{
    if (!freehand_active) {
        drag_repaint.end();
        return;
    }
    if (!drag_repaint.running)
        drag_repaint.start(event_at);
    drag_repaint.event(event_at);
    // The signed difference copes with the 32-bit wrap of timeGetTime: 5 minus 0xFFFFFFFB is 10,
    // so 5 counts as the later time.
    if (std::int32_t(picture_shown_at - drag_repaint.shown_at) > 0)
        drag_repaint.shown(picture_shown_at);
    // A tail kept further apart than the budget (none at all, or one only
    // when the pen stops) is the feed's own choice.
    const std::uint32_t now = timeGetTime();
    // No repaint is forced when the feed's own tail interval reaches the budget, when the schedule
    // says none is due, or when the picture was already shown since this move arrived.
    if (pen_tail_interval_ms >= int(drag_repaint_schedule::budget_ms) || !drag_repaint.due(now) ||
        std::int32_t(picture_shown_at - event_at) >= 0)
        return;
    platform::timeline_note("forced_tail");
    redraw_pen_tail(*this, get_brush_engine());
    // Reported just when the redraw reached the screen: picture_shown_at then lies at or after
    // now, the time the repaint began.
    if (std::int32_t(picture_shown_at - now) >= 0)
        drag_repaint.repainted(now, picture_shown_at);
}

void CanvasView::on_mouse_up(int button, int x, int y)
{
    try {
        // Unlike a press, a release is not refused during a freehand stroke, because brush_up
        // needs it to finish that stroke.
        if (!pic)
            return;
        if (button == 0) {
            platform::timeline_note("up", x);
            drag_repaint.end();
            // Cleared before left_up, so an exception there cannot leave later hovers treated as
            // drags.
            left_held = 0;
            left_up(x, y, 0);
            platform::timeline_note("upped", x);
        } else {
            // A capture already taken by another window stays there.
            if (canvas_control && canvas_control->HandleAllocated() && GetCapture() == canvas_control->Handle())
                ReleaseCapture();
            right_held = 0;
            right_up(x, y, 0);
        }
    } catch (...) {
        debug_print_caught();
    }
}

// ---- forwarders ----

void CanvasView::forward_key_down(c_view* view, int key)
{
    if (CanvasView* canvas = c_view::get_canvas_view(view))
        canvas->key_down(key);
}

void CanvasView::forward_key_up(c_view* view, int key)
{
    if (CanvasView* canvas = c_view::get_canvas_view(view))
        canvas->key_up(key);
}

void CanvasView::run_view_command(c_view* view, int command_id)
{
    if (CanvasView* canvas = c_view::get_canvas_view(view))
        canvas->view_command(command_id);
}

CanvasView* active_canvas_view()
{
    return c_view::get_canvas_view(dynamic_cast<c_view*>(services().current_view()));
}

// ---- left button routing ----

void CanvasView::wait_for_click(const AnsiString& prompt)
{
    // The next left press then belongs to the script: left_down stores its point, and left_up sets
    // status 1 and resumes the script, while Escape resumes it with status 0. An empty prompt
    // leaves the earlier text in place.
    mouse_input_mode = 1;
    if (!prompt.IsEmpty())
        mouse_input_prompt = prompt;
}

// The press's route is decided here once: a script waiting for a click, the
// active ui mode, the ruler placement or the tools. Its moves and release
// follow that route even when a key changes the mode, the ruler or the
// script's wait while the button is held.
void CanvasView::left_down(int x, int y, int keys)
{
    route = press_route::none;
    press_mode = nullptr;
    // A waiting script comes before an active ui mode, so its click is not taken as, say, a
    // symmetry centre.
    if (mouse_input_mode == 1) {
        route = press_route::script;
        mouse_input_point = view_to_pic(x, y);
        return;
    }
    if (ui_mode) {
        route = press_route::ui_mode;
        // Kept apart from ui_mode, which can be cleared while the button is held: a right click in
        // a symmetry mode does so, and the left release still needs its mode.
        press_mode = ui_mode;
        ui_mode->left_down(x, y, keys);
        return;
    }
    default_left_down(x, y, keys);
}

void CanvasView::left_move(int x, int y, int keys)
{
    if (route == press_route::script)
        return;
    if (route == press_route::ui_mode) {
        press_mode->left_move(x, y, keys);
        return;
    }
    default_left_move(x, y, keys);
}

void CanvasView::left_up(int x, int y, int keys)
{
    if (route == press_route::script) {
        route = press_route::none;
        // A script that stopped waiting meanwhile (another run resumed it)
        // is not this press's to resume.
        if (mouse_input_mode != 1)
            return;
        // The wait ends before resume_script, because the resumed script may call wait_for_click
        // again at once, and clearing afterwards would wipe out that new wait.
        mouse_input_mode = 0;
        mouse_input_prompt = "";
        // The script reads the status when it goes on.
        mouse_input_status = 1;
        services().resume_script(this);
        return;
    }
    if (route == press_route::ui_mode) {
        route = press_route::none;
        c_ui_mode* mode = press_mode;
        press_mode = nullptr;
        mode->left_up(x, y, keys);
        return;
    }
    default_left_up(x, y, keys);
}

void CanvasView::key_down(int key)
{
    // Escape ends the wait with status 0, which tells the script that no click came. The key still
    // goes on to tool_key_down.
    if (mouse_input_mode == 1 && key == VK_ESCAPE) {
        mouse_input_mode = 0;
        mouse_input_prompt = "";
        mouse_input_status = 0;
        services().resume_script(this);
    }
    tool_key_down(key);
}

void CanvasView::key_up(int key)
{
    // Releasing Shift finishes the curve ruler being edited.
    if (pic && tools->curve_ruler_edit)
        tools->curve_ruler_key_up(key);
    tool_key_up(key);
}

// ---- tool dispatch ----

bool CanvasView::press_on_vector_layer() const
{
    Layer* layer = pic ? pic->current_layer() : nullptr;
    return layer && layer->vector_flag;
}

void CanvasView::tool_down(int x, int y, int keys)
{
    if (!pic)
        return;
    // The press's handler is chosen once: a layer picker that makes a vector
    // layer current mid-drag still gets its own moves and release.
    route = press_on_vector_layer() ? press_route::vector_editor : press_route::tools;
    if (route == press_route::vector_editor) {
        vector_down(x, y, keys);
        return;
    }
    hide_popup(layer_popup);
    hide_size_circle(size_indicator);
    BrushEngine* engine = get_brush_engine();
    if (engine)
        engine->pen_data1 = 0;

    // The tool is fixed for the whole press: moves and the release look up stroke_tool, so
    // choosing another tool during the drag does not change the handler.
    stroke_tool = std::uint16_t(get_current_tool());
    if (engine)
        engine->tool_id = std::int16_t(stroke_tool);
    // A sub-tool left from the previous press would otherwise catch this press's moves and
    // release, since active_tool is asked before the table.
    tools->active_tool = nullptr;

    // Looked up at the press and kept for tool_move and tool_up. The first argument of
    // plugin_tool_mouse tells the event: 0 for the press, 1 for a move, 2 for the release.
    stroke_plugin_tool = services().plugin_tool_name(stroke_tool);
    stroke_plugin = services().find_tool_plugin_name(stroke_plugin_tool);
    if (!stroke_plugin.IsEmpty()) {
        services().plugin_tool_mouse(0, stroke_plugin_tool, x, y, keys);
        return;
    }
    if (const tool_row* row = find_tool_row(stroke_tool); row && row->down)
        row->down(*this, x, y, keys);
}

void CanvasView::seed_fill_click(int x, int y, int command, short tool)
{
    BrushEngine* engine = get_brush_engine();
    if (!engine)
        return;
    // The picture hears which command runs until the click is done.
    struct command_scope {
        Pic* pic;
        command_scope(Pic* p, int id) : pic(p) { pic->begin_command(id, nullptr); }
        // Being a destructor, this also runs when the fill throws, so the command does not stay
        // set.
        ~command_scope() { pic->begin_command(0, nullptr); }
    } scope(pic, command);
    // On a big picture the click takes long: the windows repaint and the
    // timers tick between its parts, and input waits for its end.
    c_busy_window busy;
    const Pos2d p = view_to_pic(x, y);
    // begin_paint comes before the guard below, so end_paint is owed just once painting has begun.
    // On leaving, the locals go in reverse order: end_paint runs first, then the busy window ends,
    // then the command is reset.
    engine->begin_paint(pic, edit_owner(), tool);
    struct end_paint_scope {
        BrushEngine* engine;
        // Destructors are noexcept by default, and an exception from end_paint would terminate the
        // program; noexcept(false) lets it reach the catch in on_mouse_down.
        ~end_paint_scope() noexcept(false)
        {
            // Nonzero means the stack is already unwinding from a failed fill; a second exception
            // leaving this destructor would terminate the program, so it is caught and logged.
            if (std::uncaught_exceptions())
                try {
                    engine->end_paint();
                } catch (...) {
                    // The first failure is the one passed on.
                    debug_print_caught();
                }
            else
                engine->end_paint();
        }
    } ending{engine};
    // int() cuts toward zero, so 12.9 addresses pixel 12 and -0.4 pixel 0.
    if (tool == tool_magic_wand)
        engine->magic_wand_at(int(p.x), int(p.y));
    else
        engine->bucket_fill_at(int(p.x), int(p.y));
}

void CanvasView::brush_down(int x, int y, int keys)
{
    Layer* layer = pic->current_layer();
    // A layer-editing tool needs a visible layer that is not a folder. Setting stroke_tool to 0
    // takes the tool off this press, so later moves do not reach it.
    if (is_layer_edit_tool(short(stroke_tool)) && !(layer && layer->visible && !layer->is_folder())) {
        stroke_tool = 0;
        return;
    }
    // Fixed for the press like stroke_tool: brush_move and brush_up switch on this value, not on
    // the current setting.
    stroke_sub_mode = get_brush_sub_mode();
    c_ctools& t = *tools;
    c_ctool* sub = nullptr;
    switch (stroke_sub_mode) {
    case brush_mode_freehand:
        // On a layer with vector_mark set, Shift or Ctrl swaps painting for vec_brush_move, with
        // mode 0 for Shift and 1 for Ctrl; Shift is tested first.
        if (layer && layer->vector_mark && (key_state_matches("shift") || key_state_matches("ctrl"))) {
            t.vec_brush_move->mode = key_state_matches("shift") ? 0 : 1;
            sub = t.vec_brush_move.get();
        } else {
            t.freehand_down(x, y, keys);
        }
        break;
    case brush_mode_line: t.line_down(x, y, keys); break;
    case brush_mode_polyline: t.polyline_down(x, y, keys); break;
    case brush_mode_bezier: t.bezier_down(x, y, keys); break;
    case brush_mode_trace_bezier: t.trace_bezier_down(x, y, keys); break;
    case brush_mode_curve:
        // Ctrl picks freehand while no work subpath exists; once one is there, presses stay with
        // curve_tool even with Ctrl held.
        if (key_state_matches("ctrl") && !pic->work_subpath)
            sub = t.freehand_tool.get();
        else
            sub = t.curve_tool.get();
        break;
    case brush_mode_ellipse: sub = t.circle_tool.get(); break;
    case brush_mode_rectangle: sub = t.rect_tool.get(); break;
    case brush_mode_quadrilateral: sub = t.rect2_tool.get(); break;
    default: break;
    }
    // Modes that c_ctools handles directly leave sub null and get their moves through brush_move;
    // an activated sub-tool gets them through active_tool.
    if (sub)
        t.activate(sub, x, y, keys);
}

void CanvasView::brush_move(int x, int y, int keys)
{
    c_ctools& t = *tools;
    switch (stroke_sub_mode) {
    case brush_mode_freehand:
        // freehand_active is asked because the press need not have begun a stroke.
        if (freehand_active)
            t.freehand_move(x, y, keys);
        break;
    case brush_mode_line: t.line_move(x, y, keys); break;
    case brush_mode_polyline: t.polyline_move(x, y, keys); break;
    case brush_mode_bezier: t.bezier_move(x, y, keys); break;
    case brush_mode_trace_bezier: t.trace_bezier_move(x, y, keys); break;
    default: break;
    }
}

void CanvasView::brush_up(int x, int y, int keys)
{
    c_ctools& t = *tools;
    switch (stroke_sub_mode) {
    case brush_mode_freehand:
        if (freehand_active)
            t.freehand_up(x, y, keys);
        break;
    case brush_mode_line: t.line_up(x, y, keys); break;
    case brush_mode_polyline: t.polyline_up(x, y, keys); break;
    case brush_mode_bezier: t.bezier_up(x, y, keys); break;
    default: break;
    }
}

Layer* CanvasView::picked_layer(int x, int y)
{
    const Pos2d p = view_to_pic(x, y);
    const int px = int(std::trunc(p.x)), py = int(std::trunc(p.y));
    // Both pick tools share the same handlers, and stroke_tool tells them apart here.
    return stroke_tool == tool_layer_pick_in_folders ? pic->layer_at_point_visible(px, py, 10)
                                                  : pic->layer_at_point(px, py, 10);
}

void CanvasView::shape_down(int x, int y, int keys)
{
    for (const sub_tool_row& row : shape_sub_tools())
        if (row.mode == shape_mode) {
            tools->activate(row.sub_tool(*tools), x, y, keys);
            return;
        }
}

void CanvasView::vector_tool_down(int x, int y, int keys)
{
    if (vector_mode == vector_point_edit) {
        tools->vector_point_edit_down(x, y, keys);
        return;
    }
    for (const sub_tool_row& row : vector_sub_tools())
        if (row.mode == vector_mode) {
            tools->activate(row.sub_tool(*tools), x, y, keys);
            return;
        }
}

void CanvasView::magic_wand_down(int x, int y, int) { seed_fill_click(x, y, cmd::magic_wand_tool, tool_magic_wand); }

void CanvasView::bucket_down(int x, int y, int)
{
    Layer* layer = pic->current_layer();
    if (!(layer && layer->visible))
        stroke_tool = 0;
    else
        seed_fill_click(x, y, cmd::bucket_tool, tool_bucket);
}

void CanvasView::move_tool_down(int x, int y, int keys)
{
    Layer* layer = pic->current_layer();
    if (layer && layer->is_folder() && layer->pass_through)
        stroke_tool = 0;
    else
        tools->move_down(x, y, keys);
}

void CanvasView::eyedropper_down(int x, int y, int) { pick_color(x, y); }

void CanvasView::layer_pick_down(int x, int y, int)
{
    Layer* layer = pic->current_layer();
    Layer* picked = picked_layer(x, y);
    layer_popup.picking = 1;
    // At the press the popup is shown even when picked is null; during the drag it changes just
    // for a newly found layer.
    show_popup(layer_popup, picked, x, y);
    if (picked && picked != layer)
        pic->set_current_layer(picked);
}

void CanvasView::layer_pick_move(int x, int y, int)
{
    Layer* picked = picked_layer(x, y);
    // The current layer is the last one picked, so moves within one layer do not rebuild the
    // popup.
    if (picked && picked != pic->current_layer()) {
        hide_popup(layer_popup);
        show_popup(layer_popup, picked, x, y);
        pic->set_current_layer(picked);
    }
}

void CanvasView::layer_pick_up(int, int, int)
{
    layer_popup.release_time = timeGetTime();
    layer_popup.picking = 0;
}

void CanvasView::size_drag_down(int x, int y, int)
{
    // anchor is in picture coordinates, to measure the brush size; center is in view coordinates,
    // to draw the circle.
    size_indicator.anchor = view_to_pic(x, y);
    size_indicator.center = Pos2d(x, y);
}

void CanvasView::size_drag_up(int, int, int) { hide_size_circle(size_indicator); }

void CanvasView::tool_move(int x, int y, int keys)
{
    if (!pic || route == press_route::none)
        return;
    if (route == press_route::vector_editor) {
        vector_move(x, y, keys);
        return;
    }
    if (!stroke_plugin.IsEmpty()) {
        services().plugin_tool_mouse(1, stroke_plugin_tool, x, y, keys);
        return;
    }
    c_ctools& t = *tools;
    if (t.active_tool) {
        t.active_tool->move(x, y, keys);
        return;
    }
    if (const tool_row* row = find_tool_row(stroke_tool); row && row->move)
        row->move(*this, x, y, keys);
}

void CanvasView::size_drag_move(int x, int y, int)
{
    c_brush* brush = get_current_brush();
    if (!brush)
        return;
    const Pos2d p = view_to_pic(x, y);
    const double d = std::hypot(p.x - size_indicator.anchor.x, p.y - size_indicator.anchor.y);
    // The dragged distance is the radius, so 15 picture units ask for size 30. The circle uses
    // brush->size as it stands after this call: if 30 takes 60 on screen, the edge lies 30 left of
    // the centre.
    brush->set_size(2 * d, true);
    size_indicator.edge = Pos2d(size_indicator.center.x - to_view_length(brush->size) * 0.5, size_indicator.center.y);
    draw_size_circle(size_indicator);
}

void CanvasView::tool_up(int x, int y, int keys)
{
    if (!pic)
        return;
    popup_shown = 0;
    // Copied and cleared first, so the press is over for the view whichever branch returns or
    // throws.
    const press_route taken = route;
    route = press_route::none;
    if (taken == press_route::none)
        return;
    if (taken == press_route::vector_editor) {
        vector_up(x, y, keys);
        return;
    }
    if (!stroke_plugin.IsEmpty()) {
        services().plugin_tool_mouse(2, stroke_plugin_tool, x, y, keys);
        return;
    }
    c_ctools& t = *tools;
    if (t.active_tool) {
        t.active_tool->up(x, y, keys);
    } else if (const tool_row* row = find_tool_row(stroke_tool); row && row->up) {
        row->up(*this, x, y, keys);
    }
    // Cleared last, as the row lookup above still reads it.
    stroke_tool = 0;
}

void CanvasView::move_tile_props(int dx, int dy)
{
    if (!pic)
        return;
    pic->begin_command(cmd::move_tool, nullptr);
    if (!pic->float_object)
        pic->float_selection();
    // Tested again because float_selection may leave nothing floating. dx and dy are relative to
    // where the object is now.
    if (pic->float_object)
        pic->move_float(pic->float_object->x + dx, pic->float_object->y + dy);
}

void CanvasView::add_koma_guide_line(double x0, double y0, double x1, double y1)
{
    if (tools)
        tools->add_koma_guide_line(Pos2d(x0, y0), Pos2d(x1, y1));
}

}  // namespace paint
