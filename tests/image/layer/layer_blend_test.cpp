// Blending through a layer: its key or plug-in entry, its opacity table and
// its mask.
#include <gtest/gtest.h>

#include <vector>

#include "image/blend/alpha_tables.h"
#include "image/blend/blend_func_data.h"
#include "image/blend/blend_key.h"
#include "image/blend/composite_kernels.h"
#include "image/blend/merge_kernels.h"
#include "image/document/doc_fixture.h"
#include "image/layer/layer_blend.h"

namespace paint {
namespace {

using namespace doc_fixture;

// Calls into the fake plug-in entries below, counted from each test's start.
int plugin_blend_calls = 0;
int plugin_merge_calls = 0;

class LayerBlendTest : public doc_test {
protected:
    // The counters are globals that outlive a test, while a new fixture is built for each one, so
    // resetting here keeps the expected counts independent of test order.
    LayerBlendTest() { plugin_blend_calls = plugin_merge_calls = 0; }
};

void fake_blend(uint8_t* dest, const uint8_t*, const uint8_t*, int32_t, int32_t, int32_t, int32_t count, int32_t index)
{
    ++plugin_blend_calls;
    // Storing the index in the first byte of each pixel lets a test see both that the entry's
    // index was passed on and how many pixels were covered.
    for (int i = 0; i < count; ++i)
        dest[4 * i] = static_cast<uint8_t>(index);
}

void fake_merge(uint8_t* out, const uint8_t*, const uint8_t*, const uint8_t* upper_alpha, const uint8_t*, int32_t,
    int32_t, int32_t, int32_t, int32_t count, int32_t)
{
    ++plugin_merge_calls;
    // Copies the upper alpha as received, read at a stride of 4, so a test can tell whether the
    // opacity table was applied before the call.
    for (int i = 0; i < count; ++i)
        out[4 * i + 3] = upper_alpha[4 * i];
}

TEST_F(LayerBlendTest, BlendRow_KeyOrPlugIn)
{
    auto pic = make_pic(64, 64);
    Layer* l = add_layer(pic.get());
    std::vector<unsigned char> src(4 * 7), dest(4 * 7), expect(4 * 7), weights(7, 200);
    for (int i = 0; i < 28; ++i) {
        src[i] = static_cast<unsigned char>(i * 9);
        // The blend works in place, so expect starts as a copy of dest and goes through the screen
        // kernel directly.
        dest[i] = expect[i] = static_cast<unsigned char>(250 - i * 5);
    }
    l->blend_key = blend_screen;
    blend_row(dest.data(), src.data(), weights.data(), 1, 7, l);
    blend_row_screen(expect.data(), src.data(), weights.data(), 1, 7);
    EXPECT_EQ(dest, expect);

    c_blend_func_data entry;
    entry.blend = fake_blend;
    entry.index = 42;
    // For blend_row the key is set to blend_plugin along with the entry.
    l->blend_key = blend_plugin;
    l->blend_func = &entry;
    blend_row(dest.data(), src.data(), weights.data(), 1, 7, l);
    EXPECT_EQ(plugin_blend_calls, 1);
    // The last of the seven pixels carries the index, so the single call covered the whole row.
    EXPECT_EQ(dest[4 * 6], 42);
}

TEST_F(LayerBlendTest, MergeTile_UsesTheLayersOpacityTable)
{
    auto pic = make_pic(64, 64);
    Layer* l = add_layer(pic.get());
    l->effective_opacity = 128;
    // The merge reads the table, not effective_opacity, so the table has to be rebuilt after the
    // opacity changes.
    l->update_opacity_table();
    // One tile is 64 * 64 pixels of 4 bytes, 16384 in all; the kernel below takes it as a single
    // row of 4096 pixels.
    std::vector<unsigned char> lower(16384, 0), upper(16384), expect(16384, 0);
    for (int i = 0; i < 4096; ++i) {
        upper[4 * i] = 200, upper[4 * i + 1] = 100, upper[4 * i + 2] = 50, upper[4 * i + 3] = 255;
        lower[4 * i + 3] = expect[4 * i + 3] = 255;
    }
    l->blend_key = blend_multiply;
    merge_tile(lower.data(), upper.data(), l);
    // Only the upper layer's alpha is scaled: the lower side gets the identity table. The output
    // and lower pointers are the same buffer, as in merge_tile.
    merge_row_multiply(expect.data(), expect.data(), upper.data(), 4096, identity_alpha_table(), l->opacity_table);
    EXPECT_EQ(lower, expect);

    c_blend_func_data entry;
    entry.blend = fake_blend;
    entry.merge = fake_merge;
    // The key is still blend_multiply here, so for merge_tile the entry alone is enough to replace
    // the built-in kernel.
    l->blend_func = &entry;
    merge_tile(lower.data(), upper.data(), l);
    EXPECT_EQ(plugin_merge_calls, 1);
    EXPECT_EQ(lower[3], 128);  // 255 through the opacity table
}

TEST_F(LayerBlendTest, ApplyLayerMask)
{
    // Two tiles wide, so tile (1, 0) can stay empty for the empty-tile case.
    auto pic = make_pic(128, 64);
    Layer* l = add_layer(pic.get());
    t_tile<64, 4>* tile = l->base_tile(0, 0);
    fill_tile_with(&app.mgr, tile, [](int x, int, unsigned char* p) {
        p[0] = 1, p[1] = 2, p[2] = 3, p[3] = x < 32 ? 255 : 100;
    });
    standalone_tile scratch;
    // The returned pointer tells what happened: the input tile itself when nothing had to be
    // masked, or the scratch tile with the masked copy.
    EXPECT_EQ(apply_layer_mask(l, tile, 0, 0, &scratch), tile);  // no mask
    l->mask = std::make_unique<LayerMask>(l);
    EXPECT_EQ(apply_layer_mask(l, tile, 0, 0, &scratch), tile);  // empty mask tile hides nothing
    ensure_tile(*l->mask->tiles, 0, 0);
    {
        t_tile_w<64, 1> w(l->mask->tiles->tile_at(0, 0));
        // The mask has one byte per pixel, so 4096 bytes fill the tile and index 40 is pixel (40,
        // 0).
        std::memset(w.pixels, 255, 4096);
        w.pixels[1] = 0;
        w.pixels[40] = 128;
    }
    EXPECT_EQ(apply_layer_mask(l, l->base_tile(1, 0), 1, 0, &scratch), l->base_tile(1, 0));  // empty tile
    ASSERT_EQ(apply_layer_mask(l, tile, 0, 0, &scratch), &scratch);
    unsigned char p[4];
    tile_pixel(&scratch, 0, 0, p);
    // The shift divides by 256, not 255, so even a fully open mask value of 255 lowers an opaque
    // alpha by one.
    EXPECT_EQ(p[3], 254);  // (255 x 255) >> 8
    EXPECT_EQ(p[2], 3);
    tile_pixel(&scratch, 1, 0, p);
    EXPECT_EQ(p[3], 0);
    tile_pixel(&scratch, 40, 0, p);
    // Pixel 40 lies in the right half with alpha 100, so 12800 >> 8 leaves 50.
    EXPECT_EQ(p[3], (100 * 128) >> 8);
    l->mask->disabled = 1;
    EXPECT_EQ(apply_layer_mask(l, tile, 0, 0, &scratch), tile);  // a disabled mask hides nothing
    // The masked copy gave scratch a pixel buffer, which is handed back to the tile manager before
    // the local tile goes out of scope.
    app.mgr.release(&scratch);
}

TEST_F(LayerBlendTest, MergeLayersAndWeights_TakeBothTables)
{
    auto pic = make_pic(64, 64);
    Layer* lower_layer = add_layer(pic.get());
    Layer* upper_layer = add_layer(pic.get());
    // The two opacities differ so that swapping the lower and upper tables would change the
    // result.
    lower_layer->effective_opacity = 200;
    upper_layer->effective_opacity = 100;
    lower_layer->update_opacity_table();
    upper_layer->update_opacity_table();
    std::vector<unsigned char> lower(4 * 5), upper(4 * 5), out(4 * 5), expect(4 * 5);
    for (int i = 0; i < 20; ++i) {
        lower[i] = static_cast<unsigned char>(30 + i * 11);
        upper[i] = static_cast<unsigned char>(250 - i * 7);
    }
    struct merge_case {
        void (*layers)(unsigned char*, const unsigned char*, const unsigned char*, int, const Layer*, const Layer*);
        merge_kernel kernel;
    };
    // The multiply wrapper is compared with the float kernel, whereas merge_tile above is compared
    // with merge_row_multiply; the two pairings are not interchangeable.
    const merge_case cases[] = {
        {merge_layers_normal, merge_row_normal},
        {merge_layers_screen, merge_row_screen},
        {merge_layers_add, merge_row_add},
        {merge_layers_multiply, merge_row_multiply_float},
    };
    for (const auto& c : cases) {
        c.layers(out.data(), lower.data(), upper.data(), 5, lower_layer, upper_layer);
        c.kernel(expect.data(), lower.data(), upper.data(), 5, lower_layer->opacity_table, upper_layer->opacity_table);
        EXPECT_EQ(out, expect);
    }

    unsigned char weights[3];
    const unsigned char alpha[12] = {0, 0, 0, 255, 0, 0, 0, 51, 0, 0, 0, 0};
    // Starting at alpha + 3 with a stride of 4 reads just the alpha bytes 255, 51 and 0. At
    // opacity 100 they become the weights 100, 20 and 0.
    layer_alpha_weights(upper_layer, weights, alpha + 3, 4, 3);
    EXPECT_EQ(weights[0], 100);
    EXPECT_EQ(weights[1], 51 * 100 / 255);
    EXPECT_EQ(weights[2], 0);
}

}  // namespace
}  // namespace paint
