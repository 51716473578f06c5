// The dab span context: everything a dab kernel needs to draw one row of a
// dab into the paper. The brush types fill one per row (on worker threads for
// large dabs), the gradient and area fills one per picture row.
#pragma once

#include <cstdint>

#include "foundation/geometry/color.h"
#include "image/paper/paper_cell.h"

namespace paint {

class c_brush;

struct dab_span_context {
    // Coverage of each pixel: brush opacity (0..256) x tip value (0..255).
    const std::uint16_t* coverage = nullptr;
    // The paper cell under the row's first pixel.
    paper_cell* cells = nullptr;
    // The stamp buffer's texture-limit row (texture effect 1); the kernels do
    // not read it.
    const std::uint16_t* texture = nullptr;
    // The selection mask under the row (selection kernels only).
    std::uint8_t* selection = nullptr;
    std::int32_t count = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    rgb16 paint_color;
    // Colour entries: blue, green, red and, with step 4 or the engine's stroke
    // colour, alpha. Written back by the wet kernels.
    std::uint16_t* color = nullptr;
    // Sample entries of mix mode 2 (same layout as the colour entries).
    std::uint16_t* sample = nullptr;
    // 16-bit values between consecutive colour entries: 0 (one colour for the
    // row), 3 (gradient rows) or 4 (colour buffers).
    std::int32_t color_step = 0;
    const c_brush* brush = nullptr;
};

}  // namespace paint
