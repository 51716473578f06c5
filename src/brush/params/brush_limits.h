// The limits every brush obeys. The largest size is setting::max_brush_size
// (max_brush_size in setting_values.h, 400 .. 800).
#pragma once

#include "foundation/settings/setting_values.h"

namespace paint {

// The smallest size a brush takes through set_size or from a file.
constexpr double min_brush_size = 0.1;

}  // namespace paint
