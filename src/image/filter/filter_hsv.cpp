/*
 * Filters by hue, saturation and value: walk_tile hands each pixel to a lambda that converts it,
 * looks the three parts up in the tables, converts back and blends by the selection value.
 */
#include "foundation/geometry/color.h"
#include "image/document/pic.h"
#include "image/filter/filter.h"
#include "image/filter/filter_walk.h"
#include "image/tiles/tile_access.h"
#include "image/tiles/tile_ops.h"

namespace paint {

void c_filter_hsv::apply(t_tile<64, 4>* output, const t_tile<64, 4>* input, int column, int row)
{
    walk_tile(output, input, column, row, [this](const unsigned char* s, unsigned char* d, const std::uint8_t* mask) {
        if (mask && *mask == 0)
            return;
        c_hsv hsv;
        rgb_to_hsv(hsv, RGB(s[2], s[1], s[0]));
        // Brings table entries outside 0..359 back into range: -30 becomes 330 and 725 becomes 5.
        const int h = ((hue[hsv.h] % 360) + 360) % 360;
        const Rgb f = hsv_to_rgb_packed(h, sv[hsv.s] | (sv[256 + hsv.v] << 8));
        const int mapped[3] = {f.b, f.g, f.r};
        if (!mask) {
            for (int c = 0; c < 3; ++c)
                d[c] = std::uint8_t(mapped[c]);
            return;
        }
        const int e = (255 - *mask) * 257;
        for (int c = 0; c < 3; ++c)
            d[c] = std::uint8_t(mapped[c] + (((s[c] - mapped[c]) * e + 256) >> 16));
    });
}

}  // namespace paint
