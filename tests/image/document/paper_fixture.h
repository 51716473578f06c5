// A document fixture for painting: fake services that also answer the brush
// state a commit reads, a picture with one current layer, and helpers that
// paint paper cells and read layer and composite pixels.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

#include "foundation/services.h"
#include "image/document/doc_fixture.h"
#include "image/paper/paper.h"
#include "image/document/pic.h"
#include "image/layer/layer.h"
#include "image/paper/paper_rows.h"
#include "image/tiles/tile_access.h"

namespace paper_fixture {

struct brush_app : doc_fixture::fake_app {
    int stroke_opacity = 256;
    int merge_mode = 0;
    bool transparent = false;
    unsigned char mask_editing = 0;
    int current_brush_stroke_opacity() override { return stroke_opacity; }
    int current_brush_merge_mode() override { return merge_mode; }
    bool transparent_color_selected() override { return transparent; }
    unsigned char layer_mask_edit_flag() override { return mask_editing; }
};

// The first ten bytes of the cells the next edit finds under every tile of
// the paper: the paper's where it holds the tile (a tile it holds as a
// cell table is read as the next edit's take writes it), else the layer's
// pixels loaded.
inline std::vector<unsigned char> next_edit_cells(paint::Pic& pic, paint::Layer& layer)
{
    std::vector<unsigned char> out;
    std::vector<paint::paper_cell> loaded(64);
    paint::be_bitmap* cells = pic.paper_bitmap();
    for (int r = 0; r < pic.tile_rows; ++r)
        for (int c = 0; c < pic.tile_columns; ++c)
            if (pic.paper()->state_at(c, r)->state == paint::paper_state_table)
                pic.preload_paper_tile(c, r);
    for (int y = 0; y < cells->height; ++y)
        for (int c = 0; c < pic.tile_columns; ++c) {
            const paint::paper_cell* row = cells->row(y) + 64 * c;
            if (pic.paper()->state_at(c, y / 64)->state == paint::paper_state_clean) {
                paint::t_tile_r<64, 4> t(layer.base_tile(c, y / 64));
                if (t.pixels)
                    paint::paper_rows::load_plain(t.pixels + 4 * 64 * (y % 64), loaded.data(), 64);
                else
                    paint::paper_rows::load_empty_plain(loaded.data(), 64);
                row = loaded.data();
            }
            for (int x = 0; x < 64; ++x) {
                const auto* bytes = reinterpret_cast<const unsigned char*>(&row[x]);
                out.insert(out.end(), bytes, bytes + offsetof(paint::paper_cell, reference));
            }
        }
    return out;
}

class paper_test : public ::testing::Test {
protected:
    paper_test() { previous_ = paint::install_services(&app); }
    ~paper_test() override
    {
        pic.reset();
        paint::install_services(previous_);
    }

    // A w x h picture with one layer, current, its tree built.
    paint::Layer* make(int w, int h)
    {
        pic = std::make_unique<paint::Pic>(&app.mgr, w, h);
        layer = new paint::Layer(pic.get());
        pic->layers->insert(0, layer);
        pic->set_current_layer(layer);
        pic->rebuild_tree();
        return layer;
    }

    // Paints picture pixel (x, y) of the paper in 8-bit blue, green, red,
    // alpha.
    void paint_cell(int x, int y, std::array<int, 4> bgra)
    {
        paint::paper_cell& c = pic->paper_bitmap()->at(x, y);
        c.b = std::uint16_t(bgra[0] << 8);
        c.g = std::uint16_t(bgra[1] << 8);
        c.r = std::uint16_t(bgra[2] << 8);
        c.a = std::uint16_t(bgra[3] << 8);
    }

    // Layer pixel (x, y) of the base grid as blue, green, red, alpha.
    std::array<int, 4> layer_pixel_at(paint::Layer* l, int x, int y)
    {
        unsigned char p[4];
        doc_fixture::tile_pixel(l->base_tile(x / 64, y / 64), x % 64, y % 64, p);
        return {p[0], p[1], p[2], p[3]};
    }

    // Fills the layer's tile with one pixel value.
    void fill_layer_tile(paint::Layer* l, int column, int row, std::array<int, 4> bgra)
    {
        doc_fixture::fill_tile_with(&app.mgr, l->base_tile(column, row), [&](int, int, unsigned char* p) {
            for (int k = 0; k < 4; ++k)
                p[k] = static_cast<unsigned char>(bgra[std::size_t(k)]);
        });
    }

    // The composite image's red, green, blue at picture pixel (x, y).
    std::array<int, 3> composite_at(int x, int y)
    {
        std::uint8_t rgb[3];
        pic->composite_color_at(x, y, rgb);
        return {rgb[0], rgb[1], rgb[2]};
    }

    brush_app app;
    std::unique_ptr<paint::Pic> pic;
    paint::Layer* layer = nullptr;

private:
    paint::app_services* previous_;
};

}  // namespace paper_fixture
