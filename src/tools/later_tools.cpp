// The handlers of the tools that are not on the main road yet: the straight
// line, polyline, quadrilateral and path tools, the shapes, the curve
// modes, vector tracing and node editing, the
// pen-tilt navigation and the panel-layout guide.
// Until they are written a press with them does nothing.
#include "tools/ctools.h"

namespace paint {

void c_ctools::trace_down(int, int, int) {}
void c_ctools::trace_move(int, int, int) {}
void c_ctools::trace_key_down(int) {}
void c_ctools::vector_point_edit_down(int, int, int) {}

}  // namespace paint
