// Image objects drawn over layer tiles at any offset, checked against a
// pixel-by-pixel over-composite, and the coverage test.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "image/document/doc_fixture.h"
#include "image/blend/over_rows.h"
#include "image/object/image_object.h"
#include "image/blend/composite_kernels.h"
#include "image/tiles/tile_ops.h"
#include "platform/core/cpu.h"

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

// The test whether an over gives its top row, every path against the
// per-pixel over it stands for: rows of transparent bottom pixels under
// opaque top pixels, then one pixel that spoils it (a bottom alpha above 0,
// a top alpha of 0, at every place of rows of up to 140 pixels and at
// places across longer rows).
TEST(OverGivesTop, EveryPathAnswersAsThePerPixelOver)
{
    using check = bool (*)(const unsigned char*, const unsigned char*, int);
    const struct {
        const char* name;
        check kernel;
        bool available;
    } paths[] = {{"scalar", over_gives_top_scalar, true}, {"sse2", over_gives_top_sse2, sse2_available()},
        {"avx2", over_gives_top_avx2, avx2_available()}, {"chosen", over_gives_top, true}};
    std::mt19937 rng(64);
    // A tile's 4096 pixels and 600 as well, their places a prime apart.
    for (int count : {0, 1, 7, 8, 63, 64, 65, 100, 128, 140, 600, 4096})
        for (int spoil = -1; spoil < count; spoil += count > 200 ? 61 : 1)
            for (int kind = 0; kind < 2; ++kind) {
                std::vector<unsigned char> bottom(std::size_t(4 * count)), top(bottom.size());
                for (int i = 0; i < count; ++i)
                    for (int k = 0; k < 4; ++k) {
                        bottom[std::size_t(4 * i + k)] = k == 3 ? 0 : static_cast<unsigned char>(rng());
                        top[std::size_t(4 * i + k)] = static_cast<unsigned char>(k == 3 ? 1 + rng() % 255 : rng());
                    }
                if (spoil >= 0) {
                    if (kind == 0)
                        bottom[std::size_t(4 * spoil + 3)] = static_cast<unsigned char>(1 + rng() % 255);
                    else
                        top[std::size_t(4 * spoil + 3)] = 0;
                }
                // The over itself: the answer is whether it gave the top.
                std::vector<unsigned char> over(bottom.size());
                over_rows_scalar(over.data(), bottom.data(), top.data(), count);
                const bool gives_top = over == top;
                ASSERT_EQ(gives_top, spoil < 0);
                for (const auto& path : paths) {
                    if (!path.available)
                        continue;
                    ASSERT_EQ(path.kernel(bottom.data(), top.data(), count), gives_top)
                        << path.name << " count " << count << " spoilt at " << spoil << " kind " << kind;
                }
            }
}

// A composition reads the object's tile as it is where drawing it over the
// layer tile would give that tile's bytes (the reference: the drawing), and
// draws it wherever one pixel of the layer shows or one of the object's is
// transparent, wherever the object is not aligned with the tiles, and over
// a layer tile without pixels.
TEST_F(ImageObjectTest, ObjectTileReadAsItIsOnlyWhereTheDrawingCopiesIt)
{
    auto pic = make_pic(128, 64);
    std::mt19937 rng(5);
    struct change {
        const char* name;
        int x, y;               // the object's offset
        int layer_pixel;        // a layer pixel made to show (-1: none)
        int object_pixel;       // an object pixel made transparent (-1: none)
        bool layer_has_pixels;
        bool as_is;
    };
    const change cases[] = {{"opaque over the hole", 0, 0, -1, -1, true, true},
        {"moved by a tile", 64, 0, -1, -1, true, true}, {"one layer pixel shows first", 0, 0, 0, -1, true, false},
        {"one layer pixel shows last", 0, 0, 4095, -1, true, false},
        {"one object pixel transparent", 0, 0, -1, 2000, true, false},
        {"the last object pixel transparent", 0, 0, -1, 4095, true, false},
        {"not aligned", 3, 0, -1, -1, true, false}, {"no layer pixels", 0, 0, -1, -1, false, false}};
    for (const change& c : cases) {
        SCOPED_TRACE(c.name);
        Tiles layer(&app.mgr, pic->tile_columns, pic->tile_rows);
        ImageObject obj(pic.get());
        obj.x = c.x;
        obj.y = c.y;
        for (int i = 0; i < 2; ++i) {
            if (c.layer_has_pixels)
                fill_tile_with(&app.mgr, layer.tile_at(i, 0), [&](int x, int y, unsigned char* p) {
                    for (int k = 0; k < 3; ++k)
                        p[k] = static_cast<unsigned char>(rng());
                    p[3] = y * 64 + x == c.layer_pixel ? static_cast<unsigned char>(1 + rng() % 255) : 0;
                });
            fill_tile_with(&app.mgr, obj.tiles->tile_at(i, 0), [&](int x, int y, unsigned char* p) {
                for (int k = 0; k < 3; ++k)
                    p[k] = static_cast<unsigned char>(rng());
                p[3] = y * 64 + x == c.object_pixel ? 0 : static_cast<unsigned char>(1 + rng() % 255);
            });
        }
        const int column = c.x == 64 ? 1 : 0;  // the picture tile under the object's first
        t_tile<64, 4>* lt = layer.tile_at(column, 0);
        const t_tile<64, 4>* as_is = object_tile_as_drawn(lt, column, 0, &obj);
        EXPECT_EQ(as_is != nullptr, c.as_is);
        if (!as_is)
            continue;
        EXPECT_EQ(as_is, obj.tile_under(64 * column, 0));
        standalone_tile scratch;
        const t_tile<64, 4>* drawn = draw_object_on_tile(&app.mgr, &scratch, lt, column, 0, &obj);
        ASSERT_EQ(drawn, &scratch);
        EXPECT_EQ(std::memcmp(drawn->data, as_is->data, tile_sizes<64, 4>::full), 0);
        app.mgr.release(&scratch);
    }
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
