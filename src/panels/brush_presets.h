// The built-in brush presets the sample brush list applies: 58 brush texts
// (the format c_brush_mgr::read_brush_text reads), by index.
#pragma once

#include "platform/core/ansi_string.h"

namespace paint {

constexpr int brush_preset_count = 58;

// The preset's text; empty outside 0 .. 57.
AnsiString brush_preset_text(int index);

}  // namespace paint
