/*
 * Builds one view's tool set and routes its input. A press goes through activate, which gives the
 * sub-tool its canvas, view and owner before calling down; the sub-tools pass the coordinates back
 * to the tool set, which holds the drag state. Multi-click paths grow in the picture's work sub
 * path while the tool set's command is registered with the picture, and the view's overlay shows a
 * copy of that path.
 */
#include "tools/ctools.h"

#include "image/document/pic.h"
#include "image/path/sub_path.h"
#include "image/vector/pen_points.h"
#include "tools/airbrush_timer.h"
#include "tools/canvas_ui.h"
#include "tools/conv_vec.h"
#include "tools/koma_guide.h"

namespace paint {

bool is_path_command(int id) { return id == command_polyline || id == command_curve || id == command_bezier; }

c_ctools::vec_trace_data::~vec_trace_data() = default;

c_ctools::c_ctools(CCanvasUI* view_arg)
    : pic(view_arg->get_picture()),
      view(view_arg),
      canvas(view_arg->get_canvas()),
      command(view_arg, view_arg->get_picture()),
      converter(std::make_unique<c_conv_vec>()),
      curve_tool(std::make_unique<c_curve_tool>()),
      vec_curve_tool(std::make_unique<c_vec_curve_tool>()),
      vec_freehand_tool(std::make_unique<c_vec_freehand_tool>()),
      circle_tool(std::make_unique<c_circle_tool>()),
      rect_tool(std::make_unique<c_rect_tool>()),
      rect2_tool(std::make_unique<c_rect2_tool>()),
      poly_tool(std::make_unique<c_poly_tool>()),
      vec_brush_move(std::make_unique<c_vec_brush_move>()),
      vec_trace_tool(std::make_unique<c_vec_trace_tool>()),
      freehand_tool(std::make_unique<c_freehand_tool>())
{
    command.owner = this;
    koma_guide = new_koma_guide_data(this);
}

// The address test leaves another tool set's pending command alone. Members are destroyed after
// this body, so the command is still alive during the call.
c_ctools::~c_ctools()
{
    // The picture outlives its views: a pending path of this tool set must
    // not call back into it once it is gone.
    if (pic && pic->command_scope == static_cast<void*>(&command))
        pic->begin_command(0, nullptr);
}

// The tool must not be null. A sub-tool that was never activated has a null owner, so its other
// handlers must not be called before this.
void c_ctools::activate(c_ctool* tool, int x, int y, int extra)
{
    active_tool = tool;
    tool->canvas = canvas;
    tool->view = view;
    tool->owner = this;
    tool->down(x, y, extra);
}

void c_ctools::register_pending(int id)
{
    if (pic)
        pic->begin_command(id, &command);
}

// Needs a picture. Registering comes first because a command already pending may finish the path
// it holds; a path that remains is continued, so a further click extends it.
SubPath* c_ctools::open_stroke_sub_path(int id)
{
    register_pending(id);
    if (!pic->work_subpath)
        pic->new_work_subpath2();
    return pic->work_subpath;
}

// ---- sub-tool slots ----

void c_freehand_tool::down(int x, int y, int extra) { owner->freehand_down(x, y, extra); }
void c_freehand_tool::move(int x, int y, int extra) { owner->freehand_move(x, y, extra); }
void c_freehand_tool::up(int x, int y, int extra) { owner->freehand_up(x, y, extra); }

void c_vec_freehand_tool::down(int x, int y, int extra) { owner->vec_freehand_down(x, y, extra); }
void c_vec_freehand_tool::move(int x, int y, int extra) { owner->vec_freehand_move(x, y, extra); }
void c_vec_freehand_tool::up(int x, int y, int extra) { owner->vec_freehand_up(x, y, extra); }

void c_vec_trace_tool::down(int x, int y, int extra) { owner->trace_down(x, y, extra); }
void c_vec_trace_tool::move(int x, int y, int extra) { owner->trace_move(x, y, extra); }
// Only the drag flag is cleared; the outline, the saved steps and the active tool stay for the
// next press.
void c_vec_trace_tool::up(int, int, int) { owner->trace_drag = 0; }

void c_vec_brush_move::down(int x, int y, int extra) { owner->stroke_move_down(x, y, extra); }
void c_vec_brush_move::move(int x, int y, int extra) { owner->stroke_move_move(x, y, extra); }
void c_vec_brush_move::up(int x, int y, int extra) { owner->stroke_move_up(x, y, extra); }

void c_poly_tool::down(int x, int y, int extra) { owner->poly_down(x, y, extra); }
void c_poly_tool::move(int x, int y, int extra) { owner->poly_move(x, y, extra); }
void c_poly_tool::up(int x, int y, int extra) { owner->poly_up(x, y, extra); }
void c_poly_tool::finish() { owner->command.finish(); }

// Drag and release fall to the base class's empty handlers, so this tool advances only by presses
// and hovers.
void c_rect2_tool::down(int x, int y, int extra) { owner->quad_down(x, y, extra); }
void c_rect2_tool::hover(int x, int y, int extra) { owner->quad_hover(x, y, extra); }

void c_rect_tool::down(int x, int y, int extra) { owner->rect_down(x, y, extra); }
void c_rect_tool::move(int x, int y, int extra) { owner->rect_move(x, y, extra); }
void c_rect_tool::up(int x, int y, int extra)
{
    c_ctools* tools = owner;
    // Cleared before the shape is committed, so code reached from rect_up finds no active tool.
    tools->active_tool = nullptr;
    tools->rect_up(x, y, extra);
}

void c_circle_tool::down(int x, int y, int extra) { owner->ellipse_down(x, y, extra); }
void c_circle_tool::move(int x, int y, int extra) { owner->ellipse_move(x, y, extra); }
void c_circle_tool::up(int x, int y, int extra)
{
    c_ctools* tools = owner;
    tools->active_tool = nullptr;
    tools->ellipse_up(x, y, extra);
}

void c_curve_tool::down(int x, int y, int extra) { owner->curve_down(x, y, extra); }
void c_curve_tool::move(int x, int y, int extra) { owner->curve_move(x, y, extra); }
void c_curve_tool::up(int x, int y, int extra) { owner->curve_up(x, y, extra); }
void c_curve_tool::finish() { owner->command.finish(); }

void c_vec_curve_tool::down(int x, int y, int extra) { owner->vec_curve_down(x, y, extra); }

// ---- shared ----

void c_ctools::snap_to_guide(int& x, int& y) { koma_guide->snap_point(view, x, y); }

// Guide and overlay are held apart: clearing only the guide would leave lines on screen that no
// longer snap, and clearing only the overlay would leave unseen snap points. The redraw comes last
// to show the tiles without the lines.
void c_ctools::clear_koma_guide()
{
    koma_guide->clear();
    view->clear_guide_overlay();
    view->redraw_all();
}

void c_ctools::notify_last_segment(SubPath* sub_path, int mode, std::uint8_t flag)
{
    if (!sub_path || !pic || sub_path->items.size() < 2)
        return;
    // With four nodes this passes nodes 2 and 3; a single node has no segment yet.
    int n = sub_path->items.size();
    pic->notify_path_segment(sub_path->items[n - 2], sub_path->items[n - 1], mode, flag);
}

void c_ctools::refresh_path_overlay()
{
    view->clear_path_overlay();
    SubPath* stroke = pic ? pic->work_subpath : nullptr;
    // The view takes over what it is given, so it gets a clone and the picture keeps its own path.
    // Later edits show only after another call; without a path the old outline just goes.
    if (stroke)
        view->add_path_overlay(stroke->clone().release());
    view->redraw_all();
}

}  // namespace paint
