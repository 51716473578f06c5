#include "foundation/geometry/color.h"
#include "image/document/pic.h"
#include "image/filter/filter.h"
#include "image/tiles/tile_access.h"
#include "image/tiles/tile_ops.h"

namespace paint {

void c_filter_hsv::apply(t_tile<64, 4>* output, const t_tile<64, 4>* input, int column, int row)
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
        for (int x = 0; x < 64; ++x, s += 4, d += 4) {
            if (mask && mask[x] == 0)
                continue;
            c_hsv hsv;
            rgb_to_hsv(hsv, RGB(s[2], s[1], s[0]));
            const int h = ((hue[hsv.h] % 360) + 360) % 360;
            const Rgb f = hsv_to_rgb_packed(h, sv[hsv.s] | (sv[256 + hsv.v] << 8));
            const int mapped[3] = {f.b, f.g, f.r};
            if (!mask) {
                for (int c = 0; c < 3; ++c)
                    d[c] = std::uint8_t(mapped[c]);
                continue;
            }
            const int e = (255 - mask[x]) * 257;
            for (int c = 0; c < 3; ++c)
                d[c] = std::uint8_t(mapped[c] + (((s[c] - mapped[c]) * e + 256) >> 16));
        }
    }
}

}  // namespace paint
