// The editing view's tool table: one row per tool number with what its
// press, drag, release and hover do. The press, move, release and pen
// hover of the view look a tool up here; a sub-tool made active by a press takes the moves and the
// release before the table is asked.
#include <algorithm>

#include "foundation/tool_kinds.h"
#include "tools/ctools.h"
#include "tools/tool_data.h"
#include "views/canvas_view.h"

namespace paint {

namespace {

// A handler of the view's tool set.
template <void (c_ctools::*Handler)(int, int, int)>
void in_tools(CanvasView& view, int x, int y, int keys)
{
    (view.tools.get()->*Handler)(x, y, keys);
}

// A handler of the view itself.
template <void (CanvasView::*Handler)(int, int, int)>
void in_view(CanvasView& view, int x, int y, int keys)
{
    (view.*Handler)(x, y, keys);
}

// The sub-tools of the shape and vector modes.
c_ctool* circle(c_ctools& t) { return t.circle_tool.get(); }
// The static tables below store these getters instead of tool pointers: the tables are shared
// between views, while the tools belong to one view's c_ctools, which is passed in at the press.
c_ctool* rect(c_ctools& t) { return t.rect_tool.get(); }
c_ctool* curve(c_ctools& t) { return t.curve_tool.get(); }
c_ctool* poly(c_ctools& t) { return t.poly_tool.get(); }
c_ctool* vec_trace(c_ctools& t) { return t.vec_trace_tool.get(); }
// The vector tool has its own curve sub-tool; curve above serves the shape modes, and the brush's
// curve mode uses the same curve_tool.
c_ctool* vec_curve(c_ctools& t) { return t.vec_curve_tool.get(); }
c_ctool* vec_freehand(c_ctools& t) { return t.vec_freehand_tool.get(); }

}  // namespace

// An empty cell means the tool ignores that event, so callers test both the row and the cell
// before calling. Tools that hand their press to a sub-tool, such as tool_shape, have no drag or
// release here: tool_move and tool_up go to active_tool before they look at the table.
std::span<const CanvasView::tool_row> CanvasView::tool_rows()
{
    using t = c_ctools;
    using v = CanvasView;
    // Handlers get the view as an argument, so one table, built at the first call, serves any
    // number of canvas views. The template wrappers turn member functions into plain functions of
    // one signature, which lets handlers of CanvasView and c_ctools share a column.
    static const tool_row rows[] = {
        // tool, press, drag, release, hover, navigation (runs on vector layers too)
        {tool_brush, in_view<&v::brush_down>, in_view<&v::brush_move>, in_view<&v::brush_up>,
         in_view<&v::segment_hover>, false},
        {tool_eraser, in_view<&v::brush_down>, in_view<&v::brush_move>, in_view<&v::brush_up>,
         in_view<&v::segment_hover>, false},
        {tool_selection_brush, in_view<&v::brush_down>, in_view<&v::brush_move>, in_view<&v::brush_up>,
         in_view<&v::segment_hover>, false},
        {tool_selection_eraser, in_view<&v::brush_down>, in_view<&v::brush_move>, in_view<&v::brush_up>,
         in_view<&v::segment_hover>, false},
        {tool_panel_guide, in_tools<&t::koma_guide_down>, in_tools<&t::koma_guide_move>, in_tools<&t::koma_guide_up>,
         nullptr, false},
        {tool_delete_stroke, in_tools<&t::pick_stroke_down>, nullptr, nullptr, nullptr, false},
        {tool_shape, in_view<&v::shape_down>, nullptr, nullptr, in_view<&v::segment_hover>, false},
        {tool_vector, in_view<&v::vector_tool_down>, nullptr, nullptr, in_view<&v::segment_hover>, false},
        {tool_path, in_tools<&t::path_down>, in_tools<&t::path_move>, in_tools<&t::path_up>, nullptr, false},
        {tool_lasso, in_tools<&t::lasso_down>, in_tools<&t::lasso_move>, in_tools<&t::lasso_up>, nullptr, false},
        {tool_magic_wand, in_view<&v::magic_wand_down>, nullptr, nullptr, nullptr, false},
        {tool_bucket, in_view<&v::bucket_down>, nullptr, nullptr, nullptr, false},
        {tool_gradation, in_tools<&t::gradation_down>, in_tools<&t::gradation_move>, in_tools<&t::gradation_up>,
         nullptr, false},
        {tool_hand, in_tools<&t::hand_down>, in_tools<&t::hand_move>, in_tools<&t::hand_up>, nullptr, true},
        {tool_rotate, in_tools<&t::rotate_down>, in_tools<&t::rotate_move>, in_tools<&t::rotate_up>, nullptr, true},
        {tool_rotate_vertical, in_tools<&t::rotate_to_line_down>, in_tools<&t::rotate_to_line_move>,
         in_tools<&t::rotate_to_line_up>, nullptr, true},
        {tool_rotate_by_tilt, in_tools<&t::tablet_rotate_down>, in_tools<&t::tablet_rotate_move>,
         in_tools<&t::tablet_rotate_up>, nullptr, true},
        {tool_multi_touch, in_tools<&t::pivot_rotate_down>, in_tools<&t::pivot_rotate_move>,
         in_tools<&t::pivot_rotate_up>, in_tools<&t::pivot_rotate_pen>, true},
        {tool_rotate_zoom_by_tilt, in_tools<&t::tablet_rotate_zoom_down>, in_tools<&t::tablet_rotate_zoom_move>,
         in_tools<&t::tablet_rotate_zoom_up>, nullptr, true},
        {tool_zoom_by_tilt, in_tools<&t::tablet_zoom_down>, in_tools<&t::tablet_zoom_move>,
         in_tools<&t::tablet_zoom_up>, nullptr, true},
        {tool_centre_view, in_tools<&t::centre_view_down>, nullptr, nullptr, nullptr, false},
        {tool_zoom, in_tools<&t::zoom_down>, in_tools<&t::zoom_move>, nullptr, nullptr, true},
        {tool_zoom_rectangle, in_tools<&t::zoom_rect_down>, in_tools<&t::zoom_rect_move>, in_tools<&t::zoom_rect_up>,
         nullptr, true},
        {tool_zoom_out, in_tools<&t::zoom_out_down>, nullptr, nullptr, nullptr, true},
        {tool_number::tool_move, in_view<&v::move_tool_down>, in_tools<&t::move_move>, nullptr, nullptr, false},
        {tool_eyedropper, in_view<&v::eyedropper_down>, in_view<&v::eyedropper_down>, nullptr, nullptr, false},
        {tool_layer_pick, in_view<&v::layer_pick_down>, in_view<&v::layer_pick_move>, in_view<&v::layer_pick_up>,
         nullptr, false},
        {tool_layer_pick_in_folders, in_view<&v::layer_pick_down>, in_view<&v::layer_pick_move>,
         in_view<&v::layer_pick_up>, nullptr, false},
        {tool_brush_size_drag, in_view<&v::size_drag_down>, in_view<&v::size_drag_move>, in_view<&v::size_drag_up>,
         nullptr, false},
    };
    // The span points into static storage, so the rows, and the pointers find_tool_row returns,
    // stay valid after the call.
    return rows;
}

const CanvasView::tool_row* CanvasView::find_tool_row(int tool)
{
    const std::span<const tool_row> rows = tool_rows();
    // The search stops at the first match, so a tool number should have one row; a second one
    // would have no effect.
    const auto row = std::find_if(rows.begin(), rows.end(), [tool](const tool_row& r) { return r.tool == tool; });
    // Null tells the caller that the tool has no row, and the press, move or release is then
    // dropped. &*row turns the iterator into a pointer to the static row.
    return row == rows.end() ? nullptr : &*row;
}

// shape_down activates the sub-tool of the row that matches shape_mode. The selection and fill
// variants of a shape share one sub-tool, so a row says which tool takes the drag and not what
// becomes of the outline.
std::span<const CanvasView::sub_tool_row> CanvasView::shape_sub_tools()
{
    static const sub_tool_row rows[] = {
        {shape_ellipse_selection, circle}, {shape_ellipse_fill, circle},  {shape_rectangle_selection, rect},
        {shape_rectangle_fill, rect},      {shape_curve_selection, curve}, {shape_curve_fill, curve},
        {shape_polygon_selection, poly},   {shape_polygon_fill, poly},    {shape_trace_selection, vec_trace},
        {shape_trace_fill, vec_trace},
    };
    // A shape mode missing from the table makes the press do nothing, since shape_down then runs
    // off the end of its loop.
    return rows;
}

// vector_tool_down tests for point edit before it looks here. The ellipse and rectangle rows reuse
// the sub-tools of the shape modes, while curve and freehand have vector ones.
std::span<const CanvasView::sub_tool_row> CanvasView::vector_sub_tools()
{
    // Point edit (vector_point_edit) has no sub-tool: the view's press
    // handles it.
    static const sub_tool_row rows[] = {
        {vector_ellipse_fill, circle},
        {vector_rectangle_fill, rect},
        {vector_curve_fill, vec_curve},
        {vector_freehand, vec_freehand},
    };
    return rows;
}

}  // namespace paint
