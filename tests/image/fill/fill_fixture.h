// Pictures for the fill tests, drawn from text grids or pixel functions: one
// opaque (or partly transparent) layer, current, its composite built.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "image/bitmap/bitmap.h"
#include "image/document/doc_fixture.h"
#include "image/document/pic.h"
#include "image/layer/layer.h"

namespace fill_fixture {

// Blue, green, red, alpha.
using bgra = std::array<int, 4>;
using pixel_fn = std::function<bgra(int x, int y)>;

inline const bgra white{255, 255, 255, 255};
inline const bgra black{0, 0, 0, 255};

struct fill_app : doc_fixture::fake_app {
    int current_brush_stroke_opacity() override { return 256; }
};

class fill_doc {
public:
    // A w x h picture whose one layer holds f(x, y); tiles where every pixel
    // has alpha 0 stay without data.
    fill_doc(fill_app& app, int w, int h, const pixel_fn& f)
    {
        pic = std::make_unique<paint::Pic>(&app.mgr, w, h);
        layer = new paint::Layer(pic.get());
        pic->layers->insert(0, layer);
        pic->set_current_layer(layer);
        pic->rebuild_tree();
        for (int r = 0; r < pic->tile_rows; ++r)
            for (int c = 0; c < pic->tile_columns; ++c) {
                bool any = false;
                for (int y = r * 64; y < std::min(h, r * 64 + 64) && !any; ++y)
                    for (int x = c * 64; x < std::min(w, c * 64 + 64) && !any; ++x)
                        any = f(x, y)[3] != 0;
                if (!any)
                    continue;
                doc_fixture::fill_tile_with(&app.mgr, layer->base_tile(c, r), [&](int x, int y, unsigned char* p) {
                    const int px = c * 64 + x, py = r * 64 + y;
                    const bgra v = px < w && py < h ? f(px, py) : bgra{0, 0, 0, 0};
                    for (int k = 0; k < 4; ++k)
                        p[k] = static_cast<unsigned char>(v[std::size_t(k)]);
                });
            }
        for (int r = 0; r < pic->tile_rows; ++r)
            for (int c = 0; c < pic->tile_columns; ++c)
                pic->mark_tile_dirty(layer, c, r);
        pic->recomposite_dirty(1);
    }

    std::unique_ptr<paint::Pic> pic;
    paint::Layer* layer = nullptr;
};

// A pixel function from a text grid and a palette of its characters.
inline pixel_fn grid_pixels(std::vector<std::string> rows, std::map<char, bgra> palette)
{
    return [rows = std::move(rows), palette = std::move(palette)](int x, int y) {
        return palette.at(rows[std::size_t(y)][std::size_t(x)]);
    };
}

// The mask as text, '#' where a byte is not 0.
inline std::vector<std::string> mask_rows(const paint::c_bitmap<unsigned char>& m, int w, int h)
{
    std::vector<std::string> out;
    for (int y = 0; y < h; ++y) {
        std::string row;
        for (int x = 0; x < w; ++x)
            row += m.at(x, y) ? '#' : '.';
        out.push_back(row);
    }
    return out;
}

// The 48 x 48 white picture with a 1-pixel black square outline from 8 to
// 39 whose top edge stops 3 pixels short of the right edge.
inline bgra gapped_square(int x, int y)
{
    const bool on_left = x == 8 && y >= 8 && y <= 39, on_right = x == 39 && y >= 8 && y <= 39;
    const bool on_bottom = y == 39 && x >= 8 && x <= 39, on_top = y == 8 && x >= 8 && x <= 35;
    return on_left || on_right || on_bottom || on_top ? black : white;
}

}  // namespace fill_fixture
