// The brush's straight-line modes and the path tool: the polyline and the
// four-click quadrilateral collect their corners in the picture's stroke sub
// path until the pending path strokes them; the path tool adds nodes to the
// picture's current path and pulls their handles.
#include "brush/engine/brush_engine.h"
#include "foundation/key_state.h"
#include "foundation/settings/setting_values.h"
#include "image/document/pic.h"
#include "image/path/sub_path.h"
#include "tools/canvas_ui.h"
#include "tools/ctools.h"
#include "tools/rubber_band.h"

namespace paint {

namespace {

constexpr int vk_return = 13, vk_control = 17;

// shape_pressure is a percentage, turned here into a fraction: 50 gives 0.5. line_up scales the
// same setting to 4096 instead.
double vertex_pressure() { return shape_pressure * 0.01; }

}  // namespace

// ---- straight line ----

void c_ctools::line_down(int x, int y, int)
{
    if (!pic)
        return;
    // Stays open during the drag and is closed at the end of line_up.
    pic->begin_command(command_line, nullptr);
    // Snapping comes before the press is stored, so the line starts at the snapped point and the
    // 45-degree steps are measured from it.
    snap_to_guide(x, y);
    view->popup_shown_flag() = 1;
    rubber_x = x;
    rubber_y = y;
    rubber_start = view->view_to_pic(x, y);
    rubber_end = rubber_start;
}

void c_ctools::line_move(int x, int y, int)
{
    if (!pic)
        return;
    snap_to_45_degrees(int(rubber_x), int(rubber_y), x, y);
    // The guide comes after the angle snap and so has the last word: a line may leave its
    // 45-degree step to end on a guide point.
    snap_to_guide(x, y);
    const Pos2d e = view->view_to_pic(x, y);
    erase_rubber_line();
    rubber_end = e;
    show_rubber_line();
}

void c_ctools::line_up(int x, int y, int)
{
    if (!pic)
        return;
    snap_to_45_degrees(int(rubber_x), int(rubber_y), x, y);
    snap_to_guide(x, y);
    erase_rubber_line();
    rubber_end = view->view_to_pic(x, y);
    // These are references to the members, so they see the end just set from the release.
    const Pos2d& s = rubber_start;
    const Pos2d& e = rubber_end;
    BrushEngine* engine = get_brush_engine();
    if ((s.x != e.x || s.y != e.y) && engine) {
        engine->begin_paint(pic, view->edit_owner(), std::int16_t(view->stroke_tool_ref()));
        // At 75 percent this is 3072 of 4096, used for both ends so the pressure does not change
        // along the line.
        const int c = 4096 * shape_pressure / 100;
        // Each control point lies on its own end, which makes the curve a straight line.
        draw_bezier(engine, s.x, s.y, s.x, s.y, e.x, e.y, e.x, e.y, c, c, 0, 0);
        engine->end_paint();
        engine->update_picture();
    }
    view->popup_shown_flag() = 0;
    pic->begin_command(0, nullptr);
}

// ---- polyline ----

void c_ctools::polyline_down(int x, int y, int)
{
    if (!pic)
        return;
    // A press with Ctrl ends the polyline and adds no corner of its own.
    if (key_state[key_state_ctrl]) {
        command.finish();
        return;
    }
    SubPath* sub = open_stroke_sub_path(command_polyline);
    snap_to_guide(x, y);
    add_vertex(sub, view->view_to_pic(x, y));
}

// The same point serves as anchor and both handles, so the sides meeting at the corner are
// straight.
void c_ctools::add_vertex(SubPath* sub_path, const Pos2d& p)
{
    sub_path->add_item(p, p, p, vertex_pressure(), 2.0);
    notify_last_segment(sub_path, 2, 1);
    refresh_path_overlay();
}

void c_ctools::polyline_move(int, int, int) {}
void c_ctools::polyline_up(int, int, int) {}
void c_ctools::polyline_pen(int, int, int) {}

void c_ctools::polyline_key_down(int key)
{
    if (key == vk_return)
        command.finish();
}

// ---- four-click quadrilateral ----

void c_ctools::quad_down(int x, int y, int)
{
    if (!pic)
        return;
    if (key_state[key_state_ctrl]) {
        command.finish();
        return;
    }
    SubPath* sub = open_stroke_sub_path(command_polyline);
    add_vertex(sub, view->view_to_pic(x, y));
    // The fourth corner completes the shape: a fifth node repeating the first supplies the closing
    // side, and the stroke finishes without Ctrl or Return.
    if (sub->items.size() == 4) {
        const Pos2d first = sub->items[0]->anchor;
        sub->add_item(first, first, first, vertex_pressure(), 2.0);
        command.finish();
    }
}

void c_ctools::quad_hover(int x, int y, int)
{
    // The overlay shows the corners placed so far; the next side follows
    // the pointer.
    SubPath* sub = pic ? pic->work_subpath : nullptr;
    if (!sub || sub->items.empty())
        return;
    view->clear_path_overlay();
    // The pointer's position goes into a clone only, so the stroke sub path keeps just the clicked
    // corners and the count of four in quad_down holds.
    std::unique_ptr<SubPath> preview = sub->clone();
    const Pos2d p = view->view_to_pic(x, y);
    preview->add_item(p, p, p, vertex_pressure(), 2.0);
    view->add_path_overlay(preview.release());
    view->redraw_all();
}

// ---- path tool ----

void c_ctools::path_down(int x, int y, int)
{
    if (!pic)
        return;
    // Presses extend the current path while there is one. path_key_down clears it on Ctrl, so the
    // next press begins another.
    if (!pic->current_subpath)
        pic->temp_path();
    SubPath* sub = pic->current_subpath;
    const Pos2d p = view->view_to_pic(x, y);
    sub->add_item(p, p, p, 1.0, 2.0);
    notify_last_segment(sub, 2, 1);
}

void c_ctools::path_move(int x, int y, int)
{
    SubPath* sub = pic ? pic->current_subpath : nullptr;
    if (!sub || sub->items.empty())
        return;
    // The segment is reported once with its old handles and again with the new ones, so this call
    // must come before the node changes.
    notify_last_segment(sub, -2, 0);
    c_path_item* node = sub->items[sub->items.size() - 1];
    node->out = view->view_to_pic(x, y);
    // The incoming handle mirrors the outgoing one through the anchor, which keeps the node
    // smooth: anchor (10, 10) and out (14, 12) give in (6, 8).
    node->in = Pos2d(2 * node->anchor.x - node->out.x, 2 * node->anchor.y - node->out.y);
    notify_last_segment(sub, 2, 1);
}

void c_ctools::path_up(int, int, int) {}

void c_ctools::path_key_down(int key)
{
    // Only the pointer is cleared; the path itself is not deleted here.
    if (key == vk_control && pic)
        pic->current_subpath = nullptr;
}

}  // namespace paint
