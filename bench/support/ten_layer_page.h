// The ten-layer picture the compositing benchmarks share: every tile of
// every raster layer filled with a pattern of varied alpha.
#pragma once

#include <memory>

#include "image/blend/blend_key.h"
#include "image/layer/layer.h"
#include "image/document/pic.h"
#include "image/tiles/tile_grid.h"
#include "image/tiles/tile_mgr.h"

namespace paint::bench {

inline void paint_pattern(TileMgr& mgr, Pic* pic, Layer* layer, int seed)
{
    for (int r = 0; r < pic->tile_rows; ++r)
        for (int c = 0; c < pic->tile_columns; ++c) {
            t_tile<64, 4>* tile = layer->base_tile(c, r);
            mgr.alloc(tile);
            unsigned char* p = tile->data;
            for (int i = 0; i < tile_pixel_count; ++i) {
                const unsigned v = unsigned(i * 2654435761u + unsigned(seed) * 40503u + unsigned(c * 7 + r));
                p[4 * i] = static_cast<unsigned char>(v >> 8);
                p[4 * i + 1] = static_cast<unsigned char>(v >> 16);
                p[4 * i + 2] = static_cast<unsigned char>(v >> 24);
                p[4 * i + 3] = static_cast<unsigned char>((v & 3) == 0 ? 0 : (v & 3) == 1 ? 255 : v >> 3);
            }
        }
}

// Bottom to top: normal, multiply, screen, normal at 180, a folder at 200
// holding a normal and a multiply layer, a layer clipped to the folder, a
// normal layer at 128. Ten layers; nine composite (the end marker does not).
// With every_mode set, every layer above the bottom one and the folder use
// that mode instead (the bottom one stays normal, over the white background).
inline std::unique_ptr<Pic> ten_layer_page(TileMgr& mgr, int width, int height, blend_key every_mode = 0)
{
    auto pic = std::make_unique<Pic>(&mgr, width, height);
    auto add = [&](int kind, blend_key mode) {
        Layer* layer = pic->layers->new_layer_at(pic->layer_count());
        layer->kind = kind;
        if (kind != layer_kind_folder_end)
            layer->blend_key = every_mode && pic->layer_count() > 1 ? every_mode : mode;
        return layer;
    };
    int seed = 1;
    auto raster = [&](blend_key mode) {
        Layer* layer = add(layer_kind_layer, mode);
        paint_pattern(mgr, pic.get(), layer, seed++);
        return layer;
    };
    raster(blend_normal);
    raster(blend_multiply);
    raster(blend_screen);
    raster(blend_normal)->opacity = 180;
    add(layer_kind_folder_end, blend_normal);
    raster(blend_normal);
    raster(blend_multiply);
    add(layer_kind_open_folder, blend_normal)->opacity = 200;
    raster(blend_normal)->clipping = 1;
    raster(blend_normal)->opacity = 128;
    pic->rebuild_tree();
    return pic;
}

// Marks every tile of the picture changed for every layer, as a view's
// change of the whole picture does.
inline void mark_every_tile(Pic* pic)
{
    for (int r = 0; r < pic->tile_rows; ++r)
        for (int c = 0; c < pic->tile_columns; ++c)
            pic->mark_tile_dirty(nullptr, c, r);
}

}  // namespace paint::bench
