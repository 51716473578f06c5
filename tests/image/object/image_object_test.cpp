// Image objects drawn over layer tiles at any offset, checked against a
// pixel-by-pixel over-composite, and the coverage test.
#include <gtest/gtest.h>

#include <random>

#include "image/document/doc_fixture.h"
#include "image/blend/over_rows.h"
#include "image/object/image_object.h"
#include "image/tiles/tile_ops.h"

namespace paint {
namespace {

using namespace doc_fixture;

class ImageObjectTest : public doc_test {};

// A picture-wide pixel of the object as the reference sees it.
void object_pixel(const ImageObject& o, int px, int py, unsigned char out[4])
{
    const t_tile<64, 4>* t = o.tile_under(px, py);
    if (!t) {
        std::memset(out, 0, 4);
        return;
    }
    tile_pixel(t, (px - o.x) % 64, (py - o.y) % 64, out);
}

TEST_F(ImageObjectTest, UnalignedOffset_DrawsOverLayerTilesLikeOverPerPixel)
{
    auto pic = make_pic(200, 150);
    std::mt19937 rng(3);
    // Layer tiles with noise; the object has two of its tiles painted.
    Tiles layer(&app.mgr, pic->tile_columns, pic->tile_rows);
    for (int r = 0; r < layer.rows; ++r)
        for (int c = 0; c < layer.columns; ++c)
            if ((c + r) % 3 != 2)
                fill_tile_with(&app.mgr, layer.tile_at(c, r), [&](int, int, unsigned char* p) {
                    for (int k = 0; k < 4; ++k)
                        p[k] = static_cast<unsigned char>(rng());
                });
    FloatObject obj(pic.get());
    for (auto [c, r] : {std::pair{0, 0}, std::pair{1, 1}})
        fill_tile_with(&app.mgr, obj.tiles->tile_at(c, r), [&](int x, int, unsigned char* p) {
            p[0] = static_cast<unsigned char>(rng());
            p[1] = static_cast<unsigned char>(rng());
            p[2] = static_cast<unsigned char>(rng());
            p[3] = x % 5 == 0 ? 0 : static_cast<unsigned char>(rng());
        });

    const std::pair<int, int> offsets[] = {{37, 21}, {-10, -50}, {0, 0}, {64, 0}, {-64, 0}, {5, 64}, {100, 90}};
    for (auto [ox, oy] : offsets) {
        SCOPED_TRACE(std::to_string(ox) + "," + std::to_string(oy));
        obj.x = ox;
        obj.y = oy;
        for (int r = 0; r < pic->tile_rows; ++r)
            for (int c = 0; c < pic->tile_columns; ++c) {
                standalone_tile scratch;
                t_tile<64, 4>* lt = layer.tile_at(c, r);
                t_tile<64, 4>* out = draw_object_on_tile(&app.mgr, &scratch, lt, c, r, &obj);
                if (!obj.covers_tile(c, r)) {
                    EXPECT_EQ(out, lt);
                    EXPECT_EQ(scratch.data, nullptr);
                    continue;
                }
                ASSERT_EQ(out, &scratch);
                for (int y = 0; y < 64; ++y)
                    for (int x = 0; x < 64; ++x) {
                        unsigned char bottom[4], top[4], expect[4], got[4];
                        tile_pixel(lt, x, y, bottom);
                        object_pixel(obj, c * 64 + x, r * 64 + y, top);
                        over_rows(expect, bottom, top, 1);
                        tile_pixel(out, x, y, got);
                        ASSERT_EQ(std::memcmp(expect, got, 4), 0) << c << "," << r << " px " << x << "," << y;
                    }
                app.mgr.release(&scratch);
            }
    }
}

TEST_F(ImageObjectTest, LayerTileAsScratch_GetsACleanBufferWhenEmpty)
{
    auto pic = make_pic(64, 64);
    ImageObject obj(pic.get());
    fill_tile_with(&app.mgr, obj.tiles->tile_at(0, 0), [](int, int, unsigned char* p) {
        p[0] = 10, p[1] = 20, p[2] = 30, p[3] = 255;
    });
    obj.x = 32;
    standalone_tile layer_tile;
    EXPECT_EQ(draw_object_on_tile(&app.mgr, &layer_tile, &layer_tile, 0, 0, &obj), &layer_tile);
    unsigned char p[4];
    tile_pixel(&layer_tile, 31, 0, p);
    EXPECT_EQ(p[3], 0);
    tile_pixel(&layer_tile, 32, 0, p);
    EXPECT_EQ(p[2], 30);
    EXPECT_EQ(p[3], 255);
    app.mgr.release(&layer_tile);
}

TEST_F(ImageObjectTest, CoverageAndClearTiles)
{
    auto pic = make_pic(300, 300);
    ImageObject obj(pic.get());
    fill_tile_with(&app.mgr, obj.tiles->tile_at(0, 0), [](int, int, unsigned char* p) { p[3] = 1; });
    obj.x = obj.y = 10;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(obj.covers_tile(c, r), c <= 1 && r <= 1) << c << "," << r;
    // A corner left of or above the object holds none of its tiles.
    obj.x = obj.y = -10;
    EXPECT_TRUE(obj.covers_tile(0, 0));
    EXPECT_FALSE(obj.covers_tile(1, 0));
    EXPECT_EQ(obj.tile_under(5, 5), obj.tiles->tile_at(0, 0));
    obj.x = 20;
    EXPECT_EQ(obj.tile_under(19, 30), nullptr);

    obj.clear_tiles();
    EXPECT_EQ(obj.x, 20);
    EXPECT_FALSE(obj.covers_tile(0, 0));
    EXPECT_EQ(obj.tiles->columns, 5);
}

}  // namespace
}  // namespace paint
