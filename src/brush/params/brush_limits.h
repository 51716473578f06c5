// The limits every brush obeys.
#pragma once

namespace paint {

// The largest dab size (setting 30520, 400 .. 800).
double max_brush_size();
// The smallest size a brush takes through set_size or from a file.
constexpr double min_brush_size = 0.1;

}  // namespace paint
