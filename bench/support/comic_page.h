// The comic page the document-format benchmarks share: ten full-canvas
// layers of line art, flat colour and soft shading, two folders (one
// pass-through), two clipped layers and a hidden layer; and what those
// benchmarks report besides time: raw layer megabytes and resident memory.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "image/blend/blend_key.h"
#include "image/document/pic.h"
#include "image/layer/layer.h"
#include "image/tiles/tile_grid.h"
#include "image/tiles/tile_mgr.h"

namespace paint::bench {

// A value of /proc/self/status in megabytes ("VmHWM:", "VmRSS:").
inline double status_mb(const char* field)
{
    std::FILE* f = std::fopen("/proc/self/status", "r");
    // A missing status file yields 0, so callers report 0 MB instead of failing.
    if (!f)
        return 0;
    char line[256];
    double kb = 0;
    const std::size_t n = std::strlen(field);
    // The field text carries its colon, so a longer name with the same beginning does not match.
    // atof skips the blanks after it and stops at the unit; with no matching line, kb stays 0.
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, field, n) == 0)
            kb = std::atof(line + n);
    std::fclose(f);
    return kb / 1024.0;
}

inline double peak_resident_mb() { return status_mb("VmHWM:"); }

// Sets the peak back to the current resident size, so that a later peak
// says what one operation added.
inline void reset_peak_resident()
{
    // Writing 5 makes the kernel reset VmHWM. If the file cannot be opened the old peak stays, and
    // a later peak_resident_mb still covers everything since the process started.
    if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

// Pixel styles of the page's layers.
enum style { line_art, flat_colour, soft_shading };

inline void paint_layer(TileMgr& mgr, Pic* pic, Layer* layer, style kind, int seed)
{
    for (int r = 0; r < pic->tile_rows; ++r)
        for (int c = 0; c < pic->tile_columns; ++c) {
            auto* tile = layer->base_tile(c, r);
            // The tile's data pointer is read only after alloc, which provides the pixels to
            // write.
            mgr.alloc(tile);
            unsigned char* p = tile->data;
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 64; ++x, p += 4) {
                    // Picture coordinates, not tile ones, drive the patterns, so they run on
                    // across tile seams.
                    const int px = c * 64 + x, py = r * 64 + y;
                    switch (kind) {
                    case line_art: {
                        // Antialiased strokes: distance to a family of curves.
                        const double d = std::fabs(std::sin((px + seed * 37) * 0.013) * 90 + py % 300 - 150);
                        // Alpha is full up to 1.5 from the curve, then falls linearly to 0 at 3: d
                        // = 2 gives 170, and 1.5 * 170 = 255 makes the two parts meet.
                        const int a = d < 1.5 ? 255 : d < 3 ? int((3 - d) * 170) : 0;
                        p[0] = p[1] = p[2] = 20;
                        p[3] = std::uint8_t(a);
                        break;
                    }
                    case flat_colour: {
                        // Blocks of 400 x 350 pixels cycle through five regions. With seed 0,
                        // pixel (850, 400) gives 2 + 1 = 3, an opaque block; (850, 720) gives 4,
                        // which keeps its colour bytes but has alpha 0.
                        const int region = (px / 400 + py / 350 + seed) % 5;
                        const std::uint8_t colours[5][3] = {
                            {230, 200, 180}, {90, 120, 200}, {250, 240, 220}, {60, 160, 90}, {200, 80, 80}};
                        std::memcpy(p, colours[region], 3);
                        p[3] = region == 4 ? 0 : 255;
                        break;
                    }
                    case soft_shading: {
                        // The product of sine and cosine stays within -1 to 1, so t stays within 0
                        // to 1 and alpha never passes 180.
                        const double t = 0.5 + 0.5 * std::sin(px * 0.002 + seed) * std::cos(py * 0.0015);
                        p[0] = 120;
                        p[1] = 100;
                        p[2] = 160;
                        p[3] = std::uint8_t(t * 180);
                        break;
                    }
                    }
                }
        }
}

inline std::unique_ptr<Pic> make_page(TileMgr& mgr, int width, int height)
{
    auto pic = std::make_unique<Pic>(&mgr, width, height);
    int seed = 0;
    // Inserting at the current count appends, so the calls below list the page from the bottom up.
    // A folder's end marker is therefore added before its members and the folder row after them.
    auto add = [&](int kind, const char* name) {
        Layer* layer = pic->layers->new_layer_at(pic->layer_count());
        layer->kind = kind;
        layer->name = name;
        return layer;
    };
    // Only pixel layers advance the seed, so layers of one style differ: "paper" gets 0, "colour
    // 1" gets 1 and "colour 2" gets 4.
    auto raster = [&](style s, const char* name) {
        Layer* layer = add(layer_kind_layer, name);
        paint_layer(mgr, pic.get(), layer, s, seed++);
        return layer;
    };
    raster(flat_colour, "paper");
    add(layer_kind_folder_end, "</Layer group>");
    raster(flat_colour, "colour 1");
    raster(soft_shading, "shade 1")->clipping = 1;
    raster(soft_shading, "shade 2")->clipping = 1;
    raster(flat_colour, "colour 2");
    Layer* folder = add(layer_kind_open_folder, "colours");
    folder->pass_through = 1;
    folder->blend_key = blend_pass;
    add(layer_kind_folder_end, "</Layer group>");
    raster(soft_shading, "light")->blend_key = blend_screen;
    raster(flat_colour, "old")->visible = 0;
    add(layer_kind_open_folder, "ink");
    raster(line_art, "lines 1");
    raster(line_art, "lines 2");
    raster(soft_shading, "tone");
    // The tree is rebuilt once, after every row has its kind and place.
    pic->rebuild_tree();
    return pic;
}

inline double raw_layer_mb(Pic* pic)
{
    int pixel_layers = 0;
    // Hidden and clipped layers count, folder rows and end markers do not. A 1000 x 1000 page from
    // make_page has ten pixel layers, giving 40 MB.
    for (int i = 0; i < pic->layer_count(); ++i)
        pixel_layers += pic->layer_at(i)->kind == layer_kind_layer;
    return double(pic->width) * pic->height * 4 * pixel_layers / 1e6;
}

}  // namespace paint::bench
