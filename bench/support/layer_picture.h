// Pictures of one opaque layer for the benchmarks, with every pixel given
// by a function, composited; and the wand's and bucket's options as the
// fill benchmarks take them.
#pragma once

#include <memory>

#include "bench/support/bench_services.h"
#include "foundation/settings/setting_values.h"
#include "image/document/pic.h"
#include "image/layer/layer.h"
#include "image/tiles/tile_access.h"

namespace paint::bench {

// A w x h picture whose one layer is current; pixel(x, y, p) writes blue,
// green, red and alpha of picture pixel (x, y) into p[0..3] for every pixel
// of every tile.
template <class Pixel>
std::unique_ptr<Pic> layer_picture(int w, int h, Pixel pixel)
{
    TileMgr* mgr = installed_services().get_tile_mgr();
    auto pic = std::make_unique<Pic>(mgr, w, h);
    auto* layer = new Layer(pic.get());
    pic->layers->insert(0, layer);
    pic->set_current_layer(layer);
    pic->rebuild_tree();
    for (int r = 0; r < pic->tile_rows; ++r)
        for (int c = 0; c < pic->tile_columns; ++c) {
            auto* tile = layer->base_tile(c, r);
            mgr->alloc(tile);
            t_tile_w<64, 4> px(tile);
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 64; ++x)
                    pixel(c * 64 + x, r * 64 + y, px.pixels + (y * 64 + x) * 4);
        }
    pic->invalidate_layer(layer);
    pic->recomposite_all();
    return pic;
}

// Both tools on every layer, antialiased, contiguous, tolerance 32, no
// expansion, size limit, selection limit or gap closing; the bucket at
// full opacity.
inline void default_fill_settings()
{
    wand_use_all_layers = bucket_use_all_layers = true;
    wand_antialias = bucket_antialias = true;
    wand_expand = bucket_expand = 0;
    wand_tolerance = bucket_tolerance = 32;
    wand_contiguous = bucket_contiguous = true;
    wand_use_size = bucket_use_size = false;
    wand_use_selection = bucket_use_selection = false;
    wand_target = bucket_target = 0;
    bucket_opacity = 256;
    close_gaps = false;
    close_gap_size = 10;
}

}  // namespace paint::bench
