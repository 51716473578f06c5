// Writes a PSD of every feature other programs should read (Japanese layer
// names among them, one with a character CP932 lacks), and beside it
// sample.json: what each layer holds (and the composite as sample.jpg and
// sample.png), at a grid of points, and the
// composite there. tests/formats/sample/check_other_readers.py reads the
// file with psd-tools and ImageMagick and compares.
//
//   formats_write_sample OUTPUT_FOLDER
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "formats/psd_saver.h"
#include "formats/raster_files.h"
#include "foundation/dib.h"
#include "image/blend/blend_key.h"
#include "image/document/pic.h"
#include "image/layer/layer.h"
#include "image/tiles/tile_access.h"
#include "image/tiles/tile_grid.h"
#include "support/test_services.h"

namespace {

// The program builds one 96 x 80 picture whose layers cover blend modes, clipping, a folder, a
// mask, hidden and empty layers, then writes it as PSD, JPEG and PNG. Beside them it writes JSON
// with pixel values sampled from the same picture in memory, so that another reader's result can
// be compared with it. The services object owns the tile managers and must be installed before the
// picture is made. Layers are added from the bottom up, and the tree and composite are brought up
// to date before anything is saved or sampled.
struct services : test::test_services {
    paint::TileMgr mgr;
    paint::ScTileMgr sc_mgr;
    paint::TileMgr* get_tile_mgr() override { return &mgr; }
    paint::ScTileMgr* get_sc_tile_mgr() override { return &sc_mgr; }
};

// Global because fill_layer allocates from it directly; it also outlives the picture, which is
// local to main.
services app;

paint::Layer* add(paint::Pic* pic, const char* name)
{
    auto* layer = new paint::Layer(pic);
    layer->name = name;
    // Inserting at layer_count() appends, so the order of the add calls is the stacking order the
    // folder depends on.
    pic->layers->insert(pic->layer_count(), layer);
    return layer;
}

// Paints f(x, y) -> {b, g, r, a} over the canvas part the layer covers.
template <class F>
void fill_layer(paint::Pic* pic, paint::Layer* layer, F f)
{
    for (int r = 0; r < pic->tile_rows; ++r)
        for (int c = 0; c < pic->tile_columns; ++c) {
            auto* tile = layer->base_tile(c, r);
            // The tile needs its memory before the writer below is opened on it.
            app.mgr.alloc(tile);
            paint::t_tile_w<64, 4> w(tile);
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 64; ++x) {
                    unsigned char* p = w.pixels + (y * 64 + x) * 4;
                    const int px = c * 64 + x, py = r * 64 + y;
                    // Cleared first because some painters write only part of the pixels, and
                    // because edge tiles reach past the canvas: 96 x 80 takes 2 x 2 tiles of 64.
                    std::memset(p, 0, 4);
                    if (px < pic->width && py < pic->height)
                        f(px, py, p);
                }
        }
    pic->invalidate_layer(layer);
}

std::string layer_json(paint::Pic* pic, paint::Layer* layer)
{
    const char* kinds[] = {"pixel", "group", "group", "end"};
    // Five zeroed bytes: four for the key and one that stays zero to end the string.
    char key[5] = {};
    // A pass-through folder is reported as such whatever its own blend key says.
    const std::int32_t k = layer->pass_through ? paint::blend_pass : layer->blend_key;
    std::memcpy(key, &k, 4);
    std::string s = "{\"name\": \"" + layer->name.str() + "\", \"kind\": \"" + kinds[layer->kind] +
        "\", \"visible\": " + (layer->visible ? "true" : "false") + ", \"opacity\": " +
        std::to_string(layer->opacity) + ", \"blend\": \"" + key + "\", \"clipping\": " +
        (layer->clipping ? "true" : "false") + ", \"pixels\": [";
    bool first = true;
    // The grid runs over x = 3, 12 .. 93 and y = 2, 9 .. 79. The composite loop in main uses the
    // same steps, so layer and composite samples fall on the same points.
    for (int y = 2; y < pic->height; y += 7)
        for (int x = 3; x < pic->width; x += 9) {
            // Stays all zero, meaning transparent, where the layer has no tile data.
            unsigned char p[4] = {0, 0, 0, 0};
            paint::t_tile_r<64, 4> r(layer->base_tile(x / 64, y / 64));
            if (r.pixels)
                std::memcpy(p, r.pixels + ((y % 64) * 64 + x % 64) * 4, 4);
            // -1 means the layer has no mask; 255 is reported where a mask exists but has no tile
            // data.
            int m = -1;
            if (layer->mask) {
                paint::t_tile_r<64, 1> mr(layer->mask->tiles->tile_at(x / 64, y / 64));
                m = mr.pixels ? mr.pixels[(y % 64) * 64 + x % 64] : 255;
            }
            // Written as x, y, red, green, blue, alpha, mask, with the stored blue-first order
            // turned round.
            s += std::string(first ? "" : ", ") + "[" + std::to_string(x) + ", " + std::to_string(y) + ", " +
                std::to_string(p[2]) + ", " + std::to_string(p[1]) + ", " + std::to_string(p[0]) + ", " +
                std::to_string(p[3]) + ", " + std::to_string(m) + "]";
            first = false;
        }
    return s + "]}";
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: formats_write_sample OUTPUT_FOLDER\n");
        return 2;
    }
    const std::string out = argv[1];
    paint::install_services(&app);
    auto pic = std::make_unique<paint::Pic>(&app.mgr, 96, 80);
    paint::Pic* p = pic.get();
    paint::Layer* back = add(p, "背景");
    fill_layer(p, back, [](int x, int y, unsigned char* px) {
        px[0] = std::uint8_t(x * 2);
        px[1] = std::uint8_t(y * 3);
        px[2] = 180;
        px[3] = 255;
    });
    // The folder's end marker lies below its contents, so it is added first, then the members,
    // then the folder itself.
    paint::Layer* end = add(p, "</Layer group>");
    end->kind = paint::layer_kind_folder_end;
    paint::Layer* base = add(p, "base");
    base->blend_key = paint::blend_multiply;
    // Covers x 11 to 69 with alpha 139 to 197, so the blend is tested on partly transparent
    // pixels.
    fill_layer(p, base, [](int x, int y, unsigned char* px) {
        if (x > 10 && x < 70 && y > 5 && y < 60) {
            px[0] = 40;
            px[1] = 200;
            px[2] = 90;
            px[3] = std::uint8_t(128 + x);
        }
    });
    paint::Layer* clip = add(p, "clip");
    clip->clipping = 1;
    clip->blend_key = paint::blend_screen;
    clip->opacity = 128;
    // Lies over base from x = 41 to 69 and runs on past it from 70 to 95, so a reader that ignores
    // clipping shows colour where none belongs.
    fill_layer(p, clip, [](int x, int, unsigned char* px) {
        if (x > 40) {
            px[0] = 250;
            px[1] = 20;
            px[2] = 20;
            px[3] = 255;
        }
    });
    paint::Layer* folder = add(p, "フォルダ\xF0\x9F\x98\x80");
    folder->kind = paint::layer_kind_open_folder;
    folder->pass_through = 1;
    folder->blend_key = paint::blend_pass;
    paint::Layer* hidden = add(p, "レイヤー1");
    hidden->visible = 0;
    // Paints the whole canvas, so it would show clearly if a reader ignored the visible flag.
    fill_layer(p, hidden, [](int, int, unsigned char* px) { std::memset(px, 77, 4); });
    paint::Layer* masked = add(p, "線画 ペン");
    masked->blend_key = paint::blend_overlay;
    fill_layer(p, masked, [](int x, int y, unsigned char* px) {
        // A checkerboard of 8-pixel squares: (8, 0) gives 1 and is painted, (8, 8) gives 2 and
        // stays clear.
        if ((x / 8 + y / 8) % 2) {
            px[0] = 10;
            px[1] = 10;
            px[2] = 240;
            px[3] = 200;
        }
    });
    masked->mask = std::make_unique<paint::LayerMask>(masked);
    // Only the tile at column 1, row 0 gets mask data, a ramp from left to right: picture x = 66
    // is column 2 of the tile and holds 8. The other mask tiles stay without data.
    paint::t_tile<64, 1>* m = masked->mask->tiles->tile_at(1, 0);
    app.sc_mgr.alloc(m);
    for (int i = 0; i < 64 * 64; ++i)
        m->data[i] = std::uint8_t(i % 64 * 4);
    add(p, "empty");
    p->rebuild_tree();
    p->set_current_layer(back);
    // Must come after the last change to the layers, since the composite is sampled for the JSON
    // below.
    p->recomposite_all();
    {
        // The inner block closes the PSD stream before the other files are written.
        c_write_stream stream(new TFileStream((out + "/sample.psd").c_str(), fmCreate));
        paint::save_psd(p, &stream);
        stream.flush();
    }
    paint::save_raster_image((out + "/sample.jpg").c_str(), p);
    paint::save_raster_image((out + "/sample.png").c_str(), p);
    std::ofstream json(out + "/sample.json");
    json << "{\"width\": 96, \"height\": 80, \"layers\": [";
    for (int i = 0; i < p->layer_count(); ++i)
        json << (i ? ", " : "") << layer_json(p, p->layer_at(i));
    json << "], \"composite\": [";
    bool first = true;
    // The limits repeat the canvas size given to Pic and in the JSON header, so the three must be
    // changed together.
    for (int y = 2; y < 80; y += 7)
        for (int x = 3; x < 96; x += 9) {
            // The composite is addressed one pixel further right and down than the picture:
            // picture pixel (3, 2) is read at (4, 3).
            const unsigned char* c = p->composite->pixel_ptr(x + 1, y + 1);
            json << (first ? "" : ", ") << "[" << x << ", " << y << ", " << int(c[2]) << ", " << int(c[1]) << ", "
                 << int(c[0]) << "]";
            first = false;
        }
    json << "]}\n";
    return 0;
}
