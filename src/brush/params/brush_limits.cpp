#include "brush/params/brush_limits.h"

namespace paint {

// TODO: read setting 30520 once the settings registry's variables exist.
double max_brush_size() { return 400; }

}  // namespace paint
