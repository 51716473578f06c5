// The editing view's input beyond the left button: the right button, keys,
// the wheel, pen packets while hovering, gesture samples and the idle step
// that hides timed marks.
#include <cmath>
#include <vector>

#include "brush/brush.h"
#include "brush/brush_mgr.h"
#include "brush/engine/brush_engine.h"
#include "brush/params/brush_param_table.h"
#include "brush/tablet/stroke_stabiliser.h"
#include "foundation/app_globals.h"
#include "foundation/command_ids.h"
#include "foundation/key_state.h"
#include "foundation/settings/settings_registry.h"
#include "foundation/tool_kinds.h"
#include "image/document/pic.h"
#include "image/layer/layer.h"
#include "image/layer/layer_list.h"
#include "image/path/path.h"
#include "image/path/sub_path.h"
#include "platform/core/clock.h"
#include "platform/user/message_queue.h"
#include "tools/ctools.h"
#include "tools/pen_feed.h"
#include "tools/tool_data.h"
#include "views/canvas_control.h"
#include "views/canvas_view.h"
#include "views/view_holder.h"

namespace paint {

namespace {

// The right-drag modes of the ruler (rotate, move, scale).
constexpr int first_ruler_drag = 23, last_ruler_drag = 25;
// The tablet's status bit of the pen's eraser end.
constexpr std::uint32_t status_inverted = 0x10;
// A gesture list keeps this many samples and one more, then reuses.
constexpr int gesture_limit = 1000;
// Above this altitude a brush of type 201 paints; at or below it, erases.
constexpr int pen_eraser_altitude = 650;

}  // namespace

// ---- right button ----

void CanvasView::right_down(int x, int y, int keys)
{
    right_x = x;
    right_y = y;
    // A ui_mode takes the whole press. Otherwise Alt starts ruler drag 23, Space starts 24, no
    // Ctrl picks a colour, and Ctrl opens the layer menu or, with the ruler shown, starts drag 25.
    // Alt and Space return even when no drag may start, so they pick no colour here.
    if (ui_mode) {
        ui_mode->right_down(x, y, keys);
        return;
    }
    if (!pic)
        return;
    const short tool = get_current_tool();
    // There is no return here: after poly_right_down has had the press, the Alt branch below still
    // runs and may start a ruler drag.
    if (key_state[key_state_alt] && tool == tool_shape && (shape_mode == 7 || shape_mode == 8))
        tools->poly_right_down(x, y, keys);
    const bool ruler = pic->ruler_shown != 0;
    // A left press's tool keeps stroke_tool until its own release: a ruler
    // drag would take it over and the tool would never hear the release.
    const bool may_drag = ruler && !(left_held && route == press_route::tools && stroke_tool != 0);
    if (key_state_matches("alt")) {
        if (may_drag)
            start_ruler_drag(first_ruler_drag, x, y);
        return;
    }
    if (key_state_matches("space")) {
        if (may_drag)
            start_ruler_drag(first_ruler_drag + 1, x, y);
        return;
    }
    if (!key_state[key_state_ctrl]) {
        pick_color(x, y);
        return;
    }
    if (!ruler) {
        layer_menu(x, y);
        return;
    }
    if (may_drag)
        start_ruler_drag(last_ruler_drag, x, y);
}

void CanvasView::layer_menu(int x, int y)
{
    const Pos2d p = view_to_pic(x, y);
    ptrvector<Layer> hits;
    pic->layers->layers_at_point(int(std::trunc(p.x)), int(std::trunc(p.y)), 1, hits);
    std::vector<CLayer*> layers(hits.begin(), hits.end());
    TPoint screen(x, y);
    if (canvas_control) {
        screen = canvas_control->ClientToScreen(TPoint(x, y));
        // The menu takes the pointer; the lost button-up ends the press.
        if (canvas_control->HandleAllocated() && GetCapture() == canvas_control->Handle())
            ReleaseCapture();
    }
    // With right_held at zero, end_lost_press finds no right press to end if the capture changes
    // while the menu is up.
    right_held = 0;
    services().popup_layer_menu(layers.data(), int(layers.size()), screen.x, screen.y);
}

void CanvasView::right_move(int x, int y, int keys)
{
    if (ui_mode) {
        ui_mode->right_move(x, y, keys);
        return;
    }
    // A stroke_tool of 23 to 25 means a ruler drag is under way, and it goes on whatever keys
    // change meanwhile.
    if (stroke_tool >= first_ruler_drag && stroke_tool <= last_ruler_drag)
        ruler_drag(x, y);
    else if (!key_state[key_state_ctrl])
        pick_color(x, y);
}

void CanvasView::right_up(int x, int y, int keys)
{
    // Unlike right_down and right_move, this does not return after ui_mode, so a ruler drag ends
    // even if the mode began during the press. The range test leaves a left press's tool in
    // stroke_tool alone.
    if (ui_mode)
        ui_mode->right_up(x, y, keys);
    if (stroke_tool >= first_ruler_drag && stroke_tool <= last_ruler_drag)
        stroke_tool = 0;
}

// ---- wheel and hover ----

void CanvasView::wheel(int, int, int delta)
{
    // The size of delta does not count: 120 and 240 each make one zoom_in call. The pointer
    // position is unused.
    if (delta > 0)
        zoom_in();
    else
        zoom_out();
}

void CanvasView::hover(int x, int y, int keys)
{
    ruler_hover(x, y, keys);
    pen_packet(x, y, keys);
}

c_tablet* CanvasView::get_tablet()
{
    // Created on first use with the window handle the control has at that moment, or null; later
    // calls return the same object.
    if (!tablet) {
        HWND window = canvas_control && canvas_control->HandleAllocated() ? canvas_control->Handle() : nullptr;
        tablet = new c_tablet(window);
    }
    return tablet;
}

POINT CanvasView::client_origin() const
{
    if (!canvas_control)
        return POINT{0, 0};
    const TPoint p = canvas_control->ClientToScreen(TPoint(0, 0));
    return POINT{p.x, p.y};
}

void CanvasView::pen_packet(int x, int y, int keys)
{
    if (!pic)
        return;
    c_tablet* t = get_tablet();
    t->begin();
    t->read_packets();
    t->end();
    // The newest packet alone sets the pen state. With no packets read, pen_inverted and
    // pen_altitude keep their last values.
    if (t->packet_count() > 0) {
        const c_packet* last = t->packets[t->packet_count() - 1];
        pen_inverted = (last->status & status_inverted) != 0;
        pen_altitude = last->altitude;
    }
    if (press_on_vector_layer())
        vector_hover(x, y);
    const short tool = get_current_tool();
    // The trace shapes highlight the stroke they would take; Shift holds it.
    c_pen_points* highlight = nullptr;
    if (tool == tool_shape && (shape_mode == shape_trace_selection || shape_mode == shape_trace_fill)) {
        if (key_state[key_state_shift])
            highlight = highlighted_object;
        else {
            const Pos2d p = view_to_pic(x, y);
            highlight = pic->nearest_stroke(p.x, p.y);
        }
    }
    // highlight stays null for other tools, so leaving the trace shapes clears the old mark. The
    // tiles are marked only when the stroke changes, not on each hover.
    if (highlight != highlighted_object) {
        highlighted_object = highlight;
        mark_all_tiles_dirty();
    }
    c_ctools& tl = *tools;
    if (tl.active_tool)
        tl.active_tool->hover(x, y, keys);
    if (const tool_row* row = find_tool_row(tool); row && row->hover)
        row->hover(*this, x, y, keys);
    switch_tool_by_pen(tool);
}

void CanvasView::segment_hover(int x, int y, int keys)
{
    const short tool = get_current_tool();
    if (is_curve_mode(tool))
        tools->curve_pen_hover(x, y, keys);
    else if (is_polyline_mode(tool))
        tools->polyline_pen(x, y, keys);
}

void CanvasView::switch_tool_by_pen(short tool_before)
{
    if (!tool_data)
        return;
    c_brush* brush = get_current_brush();
    short& selected = tool_data->current_tool;
    // A brush of type 201 erases while the pen's altitude is above the limit.
    if (brush && brush->iparam(bp_brush_type) == 201 && (selected == tool_brush || selected == tool_eraser))
        selected = pen_altitude > pen_eraser_altitude ? tool_eraser : tool_brush;
    // The pen's eraser end lends the eraser of the selected tool's family.
    short fallback = 0;
    if (pen_inverted)
        fallback = selected == tool_selection_brush ? tool_selection_eraser : tool_eraser;
    // Called with 0 when the pen is not inverted, so update_temporary_tool hears of the pen
    // turning back as well as of it turning over. The cursor is updated only if the tool in effect
    // has changed.
    tool_data->update_temporary_tool(fallback);
    if (get_current_tool() != tool_before)
        services().update_tool_cursor();
}

// The paint:: prefix is needed: inside the class the plain name finds this member, which takes no
// arguments.
void CanvasView::feed_pen_points() { paint::feed_pen_points(*this, get_brush_engine()); }

void CanvasView::note_handed_pointer(int x, int y)
{
    // Stored in screen coordinates with the message's time, the form in which GetMouseMovePointsEx
    // reports its history, so hand_merged_moves can find this move again. Call it while that
    // message is being handled, since GetMessageTime refers to the last one retrieved.
    const POINT o = client_origin();
    handed_pointer_x = x + o.x;
    handed_pointer_y = y + o.y;
    handed_pointer_time = std::uint32_t(GetMessageTime());
}

void CanvasView::hand_merged_moves(int x, int y)
{
    const POINT o = client_origin();
    const MOUSEMOVEPOINT now{x + o.x, y + o.y, DWORD(GetMessageTime()), 0};
    const MOUSEMOVEPOINT handed{handed_pointer_x, handed_pointer_y, handed_pointer_time, 0};
    // The record moves on before any early return, so the next call measures from this move even
    // when nothing is handed over. The old values are already copied into handed.
    handed_pointer_x = now.x;
    handed_pointer_y = now.y;
    handed_pointer_time = now.time;
    // A pen's packets all wait in the tablet's queue: only the mouse's
    // positions merge.
    const bool mouse_freehand = freehand_active && !pen_in_proximity && route == press_route::tools &&
                                stroke_plugin.IsEmpty() && !tools->active_tool &&
                                is_brush_tool(short(stroke_tool)) && stroke_sub_mode == 1;
    if (!mouse_freehand)
        return;
    MOUSEMOVEPOINT seen[64];
    const int n = GetMouseMovePointsEx(sizeof(MOUSEMOVEPOINT), &now, seen, 64, GMMP_USE_DISPLAY_POINTS);
    // seen[0] is this move; the merged ones lie between it and the one
    // handed before. When that one is out of the history, nothing is known.
    int handed_at = 1;
    // The time is compared too, since the pointer can cross the same pixel twice. If the history
    // call fails it returns -1; the loop then does not run and the test below returns.
    while (handed_at < n && (seen[handed_at].x != handed.x || seen[handed_at].y != handed.y ||
                             seen[handed_at].time != handed.time))
        ++handed_at;
    if (handed_at >= n)
        return;
    // The history runs newest first and the stroke needs its points in order of time, so this
    // counts down: with the earlier move at index 4 it feeds 3, 2 and 1. seen[0] is not fed here.
    for (int i = handed_at - 1; i >= 1; --i)
        tools->freehand_merged_point(seen[i].x - o.x, seen[i].y - o.y);
}

// ---- keys ----

void CanvasView::tool_key_down(int key)
{
    if (!pic)
        return;
    if (press_on_vector_layer()) {
        // The brush's curve mode draws on a vector layer too, and Enter
        // finishes that curve here as it does anywhere else.
        if (key == VK_RETURN && pic->work_subpath && pic->command_scope == static_cast<void*>(&tools->command))
            tools->curve_key_down(key);
        else
            vector_key_down(key);
        return;
    }
    const short tool = get_current_tool();
    c_ctools& t = *tools;
    // The first match decides, so a brush in curve mode gets curve_key_down and does not reach the
    // sub-mode test. Shape modes that are not curve modes split by number: 8 goes to
    // poly_key_down, 9 to trace_key_down.
    if (is_curve_mode(tool))
        t.curve_key_down(key);
    else if (is_brush_tool(tool) && get_brush_sub_mode() == 8)
        t.trace_bezier_key_down(key);
    else if (tool == tool_shape && (shape_mode == 7 || shape_mode == 8))
        t.poly_key_down(key);
    else if (tool == tool_shape && (shape_mode == 9 || shape_mode == 10))
        t.trace_key_down(key);
    else if (is_polyline_mode(tool))
        t.polyline_key_down(key);
    else if (tool == tool_path)
        t.path_key_down(key);
    if (settings_registry &&
        settings_registry->find_command_for_key(key, key_state[key_state_ctrl] != 0, key_state[key_state_shift] != 0,
            key_state[key_state_alt] != 0) == cmd::brush_tool) {
        key_ctrl = &key_ctrls;
        key_ctrls.show();
    }
}

void CanvasView::tool_key_up(int key)
{
    if (!pic)
        return;
    if (press_on_vector_layer()) {
        vector_key_up(key);
        return;
    }
    if (tools->active_tool && tools->active_tool == tools->vec_brush_move.get())
        tools->stroke_move_key_up(key);
    // The key is not compared, so the first release that gets here ends the display. key_ctrl
    // points at the member key_ctrls, so it is set to null, not deleted.
    if (key_ctrl) {
        key_ctrl->hide();
        key_ctrl = nullptr;
    }
}

// ---- gestures ----

void CanvasView::add_gesture_sample(double x, double y)
{
    c_tablet* t = get_tablet();
    std::unique_ptr<c_ges_data> sample;
    // At 1000 samples one more is still allocated. At 1001 the oldest is taken out, refilled and
    // put at the end, so the list stays at 1001 in order of time.
    if (gestures.size() > gesture_limit)
        sample = gestures.take(0);
    else
        sample = std::make_unique<c_ges_data>();
    sample->x = x;
    sample->y = y;
    sample->time = timeGetTime();
    sample->pen_down = t->packet_count() > 0;
    gestures.push_back(std::move(sample));
}

// ---- marks ----

void CanvasView::draw_brush_cursor(int x, int y)
{
    if (hand_scrolling || key_ctrl_shown || !pic)
        return;
    c_brush* brush = get_current_brush();
    const Pos2d c = view_to_pic(x + 0.5, y + 0.5);
    const double r = brush ? brush->size * 0.5 : 0.0;
    const double m = to_view_length(r) + 3;
    if (pic->cursor_outline) {
        pic->notify_subpath(pic->cursor_outline.get(), -2, 0);
        pic->cursor_outline.reset();
    }
    pic->cursor_outline = std::make_unique<SubPath>();
    pic->cursor_outline->set_ellipse(c.x - r, c.y - r, c.x + r, c.y + r);
    // The old circle's rectangle is marked before cursor_rect is overwritten and before the return
    // for brushes without a circle; otherwise the last circle could stay on the window.
    if (cursor_path && !cursor_path->sub_paths.empty()) {
        clear_brush_cursor_overlay();
        mark_blit_rect(cursor_rect[0], cursor_rect[1], cursor_rect[2], cursor_rect[3]);
    }
    if (!brush || brush->iparam(bp_brush_circle) == 0)
        return;
    add_brush_cursor_overlay(pic->cursor_outline->clone().release());
    // m is the radius in view pixels plus a margin of 3. For a radius of 20 at x = 100, the
    // rectangle starts at 77 and is 46 wide.
    cursor_rect[0] = int(std::trunc(x - m));
    cursor_rect[1] = int(std::trunc(y - m));
    cursor_rect[2] = cursor_rect[3] = int(std::trunc(2 * m));
    mark_blit_rect(cursor_rect[0], cursor_rect[1], cursor_rect[2], cursor_rect[3]);
}

void CanvasView::show_brush_size_indicator(CanvasView* view, double size, bool show)
{
    if (!view)
        return;
    c_size_indicator& s = view->size_indicator;
    if (!show) {
        hide_size_circle(s);
        return;
    }
    s.center = Pos2d(view->width / 2, view->height / 2);
    // draw_size_circle takes the radius as the distance from center to edge, so half the size is
    // laid off to the right: a size that spans 80 view pixels puts the edge 40 from the center.
    s.edge = Pos2d(s.center.x + view->to_view_length(size) * 0.5, s.center.y);
    draw_size_circle(s);
}

void CanvasView::flash_brush_size_indicator(CanvasView* view, double size)
{
    if (!view)
        return;
    c_size_indicator& s = view->size_indicator;
    // Hiding zeroes shown_at and last_radius, so the time must be set after it, and the same size
    // is drawn afresh. draw_size_circle then carries the time over.
    hide_size_circle(s);
    s.shown_at = timeGetTime();
    s.center = Pos2d(view->width / 2, view->height / 2);
    s.edge = Pos2d(s.center.x + view->to_view_length(size) * 0.5, s.center.y);
    draw_size_circle(s);
}

void CanvasView::render_idle(int* budget, bool* done)
{
    const std::uint32_t now = timeGetTime();
    // The unsigned subtraction holds across the clock's wrap to zero: a release at 4294967200 and
    // a now of 100 give 196, so the popup stays.
    if (layer_popup.shown && !layer_popup.picking && now - layer_popup.release_time > 250)
        hide_popup(layer_popup);
    if (size_indicator.shown_at && now - size_indicator.shown_at > 300) {
        hide_size_circle(size_indicator);
        size_indicator.shown_at = 0;
    }
    // The count is noted before the render, and the circle is redrawn only if it has moved. The
    // popup is redrawn on each pass while a pick is held.
    const std::uint32_t blits = window_blits;
    PicView::render_idle(budget, done);
    // The render may have painted over the popup and the size circle.
    if (layer_popup.picking)
        show_popup(layer_popup, layer_popup.layer, layer_popup.x, layer_popup.y);
    if (window_blits != blits)
        redraw_size_circle(size_indicator);
}

}  // namespace paint
