// A document to test against: fake application services that hand out the
// two tile managers, a picture of a given size, and helpers that fill and
// read tiles pixel by pixel.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "foundation/services.h"
#include "image/layer/layer.h"
#include "image/document/pic.h"
#include "image/tiles/tile_access.h"
#include "image/tiles/tile_grid.h"
#include "image/tiles/tile_mgr.h"
#include "support/test_services.h"

namespace doc_fixture {

struct fake_app : test::test_services {
    paint::TileMgr mgr;
    paint::ScTileMgr sc_mgr;
    paint::TileMgr* get_tile_mgr() override { return &mgr; }
    paint::ScTileMgr* get_sc_tile_mgr() override { return &sc_mgr; }
};

// Installs the fake services for the test's lifetime.
class doc_test : public ::testing::Test {
protected:
    doc_test() { previous_ = paint::install_services(&app); }
    ~doc_test() override { paint::install_services(previous_); }

    std::unique_ptr<paint::Pic> make_pic(int w, int h) { return std::make_unique<paint::Pic>(&app.mgr, w, h); }
    // A layer appended to the picture's list (the list owns it).
    paint::Layer* add_layer(paint::Pic* pic)
    {
        auto* layer = new paint::Layer(pic);
        pic->layers->insert(pic->layer_count(), layer);
        return layer;
    }

    fake_app app;

private:
    paint::app_services* previous_;
};

// Gives a record a buffer filled with f(x, y, pixel) for every pixel.
template <class F>
void fill_tile_with(paint::t_tile_mgr<64, 4>* mgr, paint::t_tile<64, 4>* tile, F f)
{
    if (!tile->data)
        mgr->alloc(tile);
    paint::t_tile_w<64, 4> w(tile);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            f(x, y, w.pixels + (y * 64 + x) * 4);
}

// Pixel (x, y) of a tile, blue green red alpha; zeros for an empty tile.
inline void tile_pixel(const paint::t_tile<64, 4>* tile, int x, int y, unsigned char out[4])
{
    paint::t_tile_r<64, 4> r(tile);
    if (!r.pixels) {
        std::memset(out, 0, 4);
        return;
    }
    std::memcpy(out, r.pixels + (y * 64 + x) * 4, 4);
}

}  // namespace doc_fixture
