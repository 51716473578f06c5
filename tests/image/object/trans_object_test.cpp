// The free-transform object: the source rectangle widened to tile edges,
// the preview at angle 0 against the layer, rotation about the centre, and
// the start of a transform from the document.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>

#include "image/document/doc_fixture.h"
#include "image/layer/layer.h"
#include "image/object/trans_object.h"
#include "platform/core/exception.h"

namespace paint {
namespace {

using namespace doc_fixture;

// Tests call make_doc first, then select, then build a transform, read its preview and finish with
// end, which relies on the layer that make_doc stored.
class TransObjectTest : public doc_test {
protected:
    // A picture whose current layer holds a pixel at every place that tells
    // where it came from: blue x, green y (both below 256), red 7, alpha 255.
    std::unique_ptr<Pic> make_doc(int w, int h)
    {
        auto pic = make_pic(w, h);
        layer = add_layer(pic.get());
        pic->rebuild_tree();
        pic->set_current_layer(layer);
        for (int r = 0; r < pic->tile_rows; ++r)
            for (int c = 0; c < pic->tile_columns; ++c)
                fill_tile_with(&app.mgr, layer->base_tile(c, r), [&](int x, int y, unsigned char* p) {
                    // Blue and green stay unique only up to four tiles each way: column 3, x 63
                    // gives 255, and a fifth column would wrap to 0.
                    p[0] = static_cast<unsigned char>(c * 64 + x);
                    p[1] = static_cast<unsigned char>(r * 64 + y);
                    p[2] = 7;
                    p[3] = 255;
                });
        return pic;
    }
    void select(Pic* pic, int x0, int y0, int x1, int y1)
    {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                pic->selection->at(x, y) = 255;
        // The bounds are half-open, and the flag is set by hand beside the bytes written above.
        pic->selection_exists = 1;
    }
    // Ends a transform as its owner does: unhooks and deletes the preview.
    void end(c_trans_object* t)
    {
        // The layer lets go of the preview before it is deleted, so it never points at freed
        // memory; t goes last because the preview is reached through it.
        layer->set_float_object(nullptr);
        delete t->preview;
        delete t;
    }
    static void preview_pixel(const c_trans_object& t, int x, int y, unsigned char out[4])
    {
        // Takes non-negative pixels of the preview's own tile grid: x 130 is tile 2, pixel 2.
        tile_pixel(t.preview->tiles->tile_at(x / 64, y / 64), x % 64, y % 64, out);
    }

    Layer* layer = nullptr;
};

TEST_F(TransObjectTest, SourceRectangle_WidensTheSelectionToTileEdges)
{
    auto pic = make_doc(200, 150);
    select(pic.get(), 70, 10, 100, 40);
    auto* t = new c_trans_object(pic.get());
    // Left 70 rounds down to 64 and right 100 up to 128; rows 10 to 40 become 0 to 64 in the same
    // way.
    EXPECT_EQ(t->left, 64);
    EXPECT_EQ(t->top, 0);
    EXPECT_EQ(t->right, 128);
    EXPECT_EQ(t->bottom, 64);
    ASSERT_EQ(t->source->width, 64);
    ASSERT_EQ(t->source->height, 64);
    // Each row has 64 pixels plus one border pixel at either end, at 4 bytes each.
    EXPECT_EQ(t->source->stride, 66 * 4);
    // A new transform starts at 30 degrees, which is why tests that need an unturned preview call
    // set_angle(0).
    EXPECT_DOUBLE_EQ(t->angle, std::numbers::pi / 6);
    EXPECT_EQ(t->scale, 1.0);
    // The whole tile is copied, not only the selected pixels; the border
    // stays transparent black.
    EXPECT_EQ(t->source->pixel(0, 0)[0], 64);
    EXPECT_EQ(t->source->pixel(63, 63)[0], 127);
    EXPECT_EQ(t->source->pixel(63, 63)[1], 63);
    // Running from -1 to 64 takes in the corners of the border as well as its sides.
    for (int i = -1; i <= 64; ++i)
        for (const unsigned char* p : {t->source->pixel(i, -1), t->source->pixel(i, 64), t->source->pixel(-1, i),
                 t->source->pixel(64, i)})
            EXPECT_EQ(p[0] | p[1] | p[2] | p[3], 0);
    EXPECT_EQ(layer->image->float_object, t->preview);
    end(t);
}

TEST_F(TransObjectTest, AngleZero_PreviewIsTheSource_WhiteTransparentOutside)
{
    auto pic = make_doc(250, 200);
    select(pic.get(), 70, 10, 150, 100);  // left 64, top 0, right 192, bottom 128
    auto* t = new c_trans_object(pic.get());
    t->set_angle(0);
    // The loops cover whole tiles, 256 by 256 pixels here, so the part of the edge tiles beyond
    // the 250 by 200 picture is checked too.
    for (int y = 0; y < pic->tile_rows * 64; ++y)
        for (int x = 0; x < pic->tile_columns * 64; ++x) {
            unsigned char p[4];
            preview_pixel(*t, x, y, p);
            const bool inside = x >= 64 && x < 192 && y < 128;
            const unsigned char want[4] = {inside ? static_cast<unsigned char>(x) : static_cast<unsigned char>(255),
                inside ? static_cast<unsigned char>(y) : static_cast<unsigned char>(255),
                static_cast<unsigned char>(inside ? 7 : 255), static_cast<unsigned char>(inside ? 255 : 0)};
            ASSERT_EQ(std::memcmp(p, want, 4), 0) << x << ", " << y;
        }
    end(t);
}

TEST_F(TransObjectTest, LastColumnAndRowOfTheSource_AreSampled)
{
    auto pic = make_doc(128, 128);
    select(pic.get(), 0, 0, 128, 128);
    auto* t = new c_trans_object(pic.get());
    t->set_angle(0);
    // One pixel in the last column, two in the last row beside or at the corner, and the row's far
    // end: a sampler that stopped one short would leave them transparent.
    for (auto [x, y] : {std::pair{127, 0}, std::pair{126, 127}, std::pair{127, 127}, std::pair{0, 127}}) {
        unsigned char p[4];
        preview_pixel(*t, x, y, p);
        EXPECT_EQ(p[0], x);
        EXPECT_EQ(p[1], y);
        EXPECT_EQ(p[3], 255);
    }
    end(t);
}

TEST_F(TransObjectTest, Rotation_TurnsAboutTheRectangleCentre)
{
    auto pic = make_doc(256, 256);
    select(pic.get(), 64, 64, 192, 192);
    auto* t = new c_trans_object(pic.get());
    // The angle is the one the constructor set, so this checks the first preview, made without
    // set_angle.
    const double theta = t->angle;
    const double cx = 128, cy = 128;
    int inside = 0;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            // Where the pixel's source lies, in source pixels.
            const double sx = std::cos(theta) * (x - cx) - std::sin(theta) * (y - cy) + cx - 64;
            // The preview pixel is turned back about the centre, then shifted by the source's
            // corner at 64. Pixel (192, 128) gives sx about 119.4 and sy 96; the centre itself
            // gives 64, 64.
            const double sy = std::sin(theta) * (x - cx) + std::cos(theta) * (y - cy) + cy - 64;
            unsigned char p[4];
            preview_pixel(*t, x, y, p);
            // Pixels within about one of the source's edge fall in neither branch, since there the
            // picture and the transparent border may mix.
            if (sx > 1 && sy > 1 && sx < 127 && sy < 127) {
                ++inside;
                ASSERT_EQ(p[3], 255) << x << ", " << y;
                // Source column 0 is picture column 64, so blue should be 64 + sx; the tolerance
                // allows about one level for sampling and rounding.
                EXPECT_NEAR(p[0], 64 + sx, 1.01) << x << ", " << y;
                EXPECT_NEAR(p[1], 64 + sy, 1.01) << x << ", " << y;
            } else if (sx < -1 || sy < -1 || sx > 129 || sy > 129) {
                ASSERT_EQ(p[3], 0) << x << ", " << y;
                EXPECT_EQ(p[0], 255);
            }
        }
    // Keeps the test from passing with hardly any pixel compared: the inner square is 126 by 126,
    // about 15900 pixels, and fits in the picture when turned.
    EXPECT_GT(inside, 12000);
    end(t);
}

TEST_F(TransObjectTest, BeginTransform_OnlyWithASelection)
{
    auto pic = make_doc(128, 128);
    // Nothing is selected yet, so the call must leave no transform behind.
    pic->begin_transform();
    EXPECT_EQ(pic->trans_object, nullptr);
    select(pic.get(), 10, 10, 20, 20);
    pic->begin_transform();
    ASSERT_NE(pic->trans_object, nullptr);
    EXPECT_EQ(pic->trans_object->layer, layer);
    EXPECT_EQ(pic->trans_object->right, 64);
    end(pic->trans_object);
    // end has deleted the object, so the picture's pointer to it is cleared before the picture
    // itself goes.
    pic->trans_object = nullptr;
}

}  // namespace
}  // namespace paint
