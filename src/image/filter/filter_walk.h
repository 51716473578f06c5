// The pixel walk of the filters' apply: input tile to output tile through
// the selection, one pixel at a time.
#pragma once

#include "image/document/pic.h"
#include "image/filter/filter.h"
#include "image/tiles/tile_access.h"
#include "image/tiles/tile_ops.h"

namespace paint {

template <class PerPixel>
void Filter::walk_tile(t_tile<64, 4>* output, const t_tile<64, 4>* input, int column, int row, PerPixel&& per_pixel)
{
    if (!tile_has_data(output) || !tile_has_data(input))
        return;
    const bool selected = doc->selection_exists && doc->selection;
    if (selected && !doc->tile_has_selection(column, row))
        return;
    t_tile_r<64, 4> in(input);
    t_tile_w<64, 4> out(output);
    for (int y = 0; y < 64; ++y) {
        const std::uint8_t* mask = selection_row(column, row, y);
        const unsigned char* s = in.pixels + y * 256;
        unsigned char* d = out.pixels + y * 256;
        for (int x = 0; x < 64; ++x, s += 4, d += 4)
            per_pixel(s, d, mask ? mask + x : nullptr);
    }
}

}  // namespace paint
