// The handlers of the tools that are not on the main road yet: the straight
// line, polyline, quadrilateral and path tools, the shapes, the bezier and
// curve modes, vector tracing and node editing, pen-stroke reshaping, the
// pen-tilt navigation and the panel-layout guide.
// Until they are written a press with them does nothing.
#include "tools/ctools.h"

namespace paint {

void c_ctools::tablet_rotate_down(int, int, int) {}
void c_ctools::tablet_rotate_move(int, int, int) {}
void c_ctools::tablet_rotate_up(int, int, int) {}
void c_ctools::tablet_zoom_down(int, int, int) {}
void c_ctools::tablet_zoom_move(int, int, int) {}
void c_ctools::tablet_zoom_up(int, int, int) {}
void c_ctools::tablet_rotate_zoom_down(int, int, int) {}
void c_ctools::tablet_rotate_zoom_move(int, int, int) {}
void c_ctools::tablet_rotate_zoom_up(int, int, int) {}
void c_ctools::pivot_rotate_down(int, int, int) {}
void c_ctools::pivot_rotate_move(int, int, int) {}
void c_ctools::pivot_rotate_up(int, int, int) {}
void c_ctools::line_down(int, int, int) {}
void c_ctools::line_move(int, int, int) {}
void c_ctools::line_up(int, int, int) {}
void c_ctools::polyline_down(int, int, int) {}
void c_ctools::polyline_move(int, int, int) {}
void c_ctools::polyline_up(int, int, int) {}
void c_ctools::polyline_pen(int, int, int) {}
void c_ctools::polyline_key_down(int) {}
void c_ctools::quad_down(int, int, int) {}
void c_ctools::quad_hover(int, int, int) {}
void c_ctools::path_down(int, int, int) {}
void c_ctools::path_move(int, int, int) {}
void c_ctools::path_up(int, int, int) {}
void c_ctools::path_key_down(int) {}
void c_ctools::rect_down(int, int, int) {}
void c_ctools::rect_move(int, int, int) {}
void c_ctools::rect_up(int, int, int) {}
void c_ctools::ellipse_down(int, int, int) {}
void c_ctools::ellipse_move(int, int, int) {}
void c_ctools::ellipse_up(int, int, int) {}
void c_ctools::poly_down(int, int, int) {}
void c_ctools::poly_move(int, int, int) {}
void c_ctools::poly_up(int, int, int) {}
void c_ctools::poly_key_down(int) {}
void c_ctools::bezier_down(int, int, int) {}
void c_ctools::bezier_move(int, int, int) {}
void c_ctools::bezier_up(int, int, int) {}
void c_ctools::trace_bezier_down(int, int, int) {}
void c_ctools::trace_bezier_move(int, int, int) {}
void c_ctools::trace_bezier_key_down(int) {}
void c_ctools::curve_down(int, int, int) {}
void c_ctools::curve_move(int, int, int) {}
void c_ctools::curve_up(int, int, int) {}
void c_ctools::curve_key_down(int) {}
void c_ctools::curve_ruler_key_up(int) {}
void c_ctools::vec_curve_down(int, int, int) {}
void c_ctools::trace_down(int, int, int) {}
void c_ctools::trace_move(int, int, int) {}
void c_ctools::trace_key_down(int) {}
void c_ctools::vector_point_edit_down(int, int, int) {}
void c_ctools::stroke_move_down(int, int, int) {}
void c_ctools::stroke_move_move(int, int, int) {}
void c_ctools::stroke_move_up(int, int, int) {}
void c_ctools::stroke_move_key_up(int) {}
void c_ctools::pick_stroke_down(int, int, int) {}
void c_ctools::koma_guide_down(int, int, int) {}
void c_ctools::koma_guide_move(int, int, int) {}
void c_ctools::koma_guide_up(int, int, int) {}

}  // namespace paint
