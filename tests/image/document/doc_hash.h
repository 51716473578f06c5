// Hashes of what a user sees of a document, for tests that take a document
// through a chain of changes and back: every layer's canvas pixels (base
// grid; an empty tile counts as zeros) and mask (an empty tile as 255), the selection over the canvas and
// every alpha channel over the canvas. Pixels beyond the canvas edge do not
// count.
#pragma once

#include <cstdint>
#include <cstring>

#include "image/mask/alpha_channel.h"
#include "image/layer/layer.h"
#include "image/document/pic.h"
#include "image/tiles/tile_access.h"
#include "image/tiles/tile_grid.h"

namespace doc_hash {

struct fnv {
    std::uint64_t h = 1469598103934665603ull;
    void add(const void* p, std::size_t n)
    {
        const auto* b = static_cast<const unsigned char*>(p);
        for (std::size_t i = 0; i < n; ++i) {
            h ^= b[i];
            h *= 1099511628211ull;
        }
    }
    void add_int(int v) { add(&v, sizeof v); }
};

// empty: the value an empty tile stands for (255 for layer masks, where an
// empty tile hides nothing).
template <int N>
std::uint64_t grid_hash(const paint::t_tiles<64, N>& grid, int width, int height, unsigned char empty = 0)
{
    fnv f;
    f.add_int(width);
    f.add_int(height);
    unsigned char zeros[64 * N];
    std::memset(zeros, empty, sizeof zeros);
    for (int y = 0; y < height; ++y)
        for (int c = 0; c * 64 < width; ++c) {
            const paint::t_tile<64, N>* tile = grid.find(c, y / 64);
            paint::t_tile_r<64, N> r(tile && tile->data ? tile : nullptr);
            const int n = (width - c * 64 < 64 ? width - c * 64 : 64) * N;
            f.add(r.pixels ? r.pixels + (y % 64) * 64 * N : zeros, std::size_t(n));
        }
    return f.h;
}

inline std::uint64_t pixel_hash(paint::Pic& pic)
{
    fnv f;
    for (int i = 0; i < pic.layer_count(); ++i) {
        paint::Layer* layer = pic.layer_at(i);
        const std::uint64_t h = grid_hash(*layer->image->base, pic.width, pic.height);
        f.add(&h, sizeof h);
        if (layer->mask) {
            const std::uint64_t m = grid_hash(*layer->mask->tiles, pic.width, pic.height, 255);
            f.add(&m, sizeof m);
        }
    }
    return f.h;
}

inline std::uint64_t selection_hash(paint::Pic& pic)
{
    fnv f;
    f.add_int(pic.width);
    f.add_int(pic.height);
    f.add_int(pic.selection_exists);
    paint::c_bitmap_shift<unsigned char>* sel = pic.selection_bitmap();
    for (int y = 0; y < pic.height; ++y)
        f.add(sel->row(y), std::size_t(pic.width));
    return f.h;
}

inline std::uint64_t channel_hash(paint::Pic& pic)
{
    fnv f;
    for (paint::AlphaChannel* channel : pic.alpha_channels) {
        const std::uint64_t h = grid_hash(*channel->tiles, pic.width, pic.height);
        f.add(&h, sizeof h);
    }
    return f.h;
}

struct state {
    std::uint64_t pixels, selection, channels;
    bool operator==(const state&) const = default;
};

inline state snapshot(paint::Pic& pic) { return {pixel_hash(pic), selection_hash(pic), channel_hash(pic)}; }

}  // namespace doc_hash
