// Gradients and area fills through the engine on a real document, read from
// the paper's cells before the paint ends (each over an empty layer, whose
// cells load as white with alpha 0).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "brush/brush.h"
#include "brush/brush_mgr.h"
#include "brush/color_mgr.h"
#include "brush/engine/area_fill.h"
#include "brush/engine/brush_engine.h"
#include "brush/sources/tip_sources.h"
#include "foundation/settings/setting_values.h"
#include "foundation/tool_kinds.h"
#include "image/document/doc_fixture.h"
#include "image/layer/layer.h"
#include "image/paper/paper.h"
#include "support/program_folder_scope.h"

namespace paint {
namespace {


// Runs gradient and area fills through a live engine and compares the results with values worked
// out in the tests by the same integer steps. A test gets a document from the fixture, opens a
// paint, calls a fill and reads the cells; end_paint then stores them in the layer. Colour and
// alpha run from 0 to 65280, which is 255 * 256, so a cell shifted right by 8 gives the layer's
// byte. The services and gradient settings are globals, so the fixture saves them, sets known
// values and puts the old ones back.
class GradientFill : public ::testing::Test {
protected:
    GradientFill()
    {
        previous = install_services(&app);
        brushes.init();
        colours.set_select_rgb(RGB(0, 0, 0));
        colours.set_back_rgb(RGB(255, 255, 255));
        saved = {gradation_opacity, gradation_color_index, gradation_blend_index};
        gradation_opacity = 256;
        gradation_color_index = 1;
        gradation_blend_index = 1;
    }
    ~GradientFill() override
    {
        gradation_opacity = saved[0];
        gradation_color_index = saved[1];
        gradation_blend_index = saved[2];
        install_services(previous);
    }

    // The fixture keeps the document alive until the test ends, so a test may make several and
    // hold the plain pointers.
    Pic* make_doc(int w, int h)
    {
        docs.push_back(std::make_unique<Pic>(&app.mgr, w, h));
        Pic* doc = docs.back().get();
        auto* layer = new Layer(doc);
        doc->layers->insert(0, layer);
        doc->current = layer;
        return doc;
    }
    static const paper_cell& cell(Pic* doc, int x, int y) { return doc->paper_bitmap()->at(x, y); }
    // Writes a half-open rectangle into the mask. A later call overwrites the values rather than
    // combining them, which is how tests put a weaker patch inside a stronger one.
    static void select(Pic* doc, int x0, int y0, int x1, int y1, std::uint8_t value)
    {
        c_bitmap_shift<unsigned char>* mask = doc->selection_bitmap();
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                mask->at(x, y) = value;
        doc->selection_exists = 1;
    }

    test::program_folder_scope folder;
    doc_fixture::fake_app app;
    app_services* previous = nullptr;
    c_brush_mgr brushes;
    ColorMgr colours;
    BrushEngine engine;
    // Declared after app so that the pictures are destroyed before the manager they were built
    // with.
    std::vector<std::unique_ptr<Pic>> docs;
    std::array<int, 3> saved{};
};

TEST_F(GradientFill, Linear_HorizontalRampInExactSteps)
{
    Pic* doc = make_doc(200, 4);
    engine.begin_paint(doc, nullptr, tool_layer_fill);
    engine.fill_linear_gradient(10, 2, 110, 2);
    // The step has 8 fractional bits: 16711680 / 100 is 167116.8, cut to 167116.
    const int step = (65280 << 8) / 100;
    ASSERT_EQ(step, 167116);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 200; ++x) {
            // The lost fraction shows at the far end: 100 steps give 16711600 / 256 = 65279, and
            // the cells beyond the ramp hold that value instead of 65280.
            int want = x < 10 ? 0 : x < 110 ? (x - 10) * step / 256 : 65279;
            const paper_cell& c = cell(doc, x, y);
            ASSERT_EQ(c.r, want) << x << "," << y;
            ASSERT_EQ(c.g, want);
            ASSERT_EQ(c.b, want);
            ASSERT_EQ(c.a, 65280);
        }
    engine.end_paint();
    // The cell at x = 60 is 50 * 167116 / 256 = 32639, stored as byte 127.
    EXPECT_EQ(doc->current_layer()->pixel_at(60, 1).red, (50 * step / 256) >> 8);
}

TEST_F(GradientFill, Linear_AcrossTheRows)
{
    struct row {
        double y1, y2;
        int first_white;  // rows from here hold colour 2
        int ramp_from;    // rows [ramp_from, first_white) ramp
    };
    // The first line starts and ends within row 20, so it has no ramp, just a hard edge. The third
    // runs upwards, which puts white above the ramp and black from first_white down.
    for (row r : {row{20.2, 20.7, 20, 20}, row{10, 30, 30, 10}, row{30.5, 10, 30, 10}}) {
        SCOPED_TRACE(r.y1);
        Pic* doc = make_doc(16, 40);
        engine.begin_paint(doc, nullptr, tool_layer_fill);
        engine.fill_linear_gradient(5, r.y1, 5, r.y2);
        bool swapped = r.y2 < r.y1;
        for (int y = 0; y < 40; ++y) {
            int want;
            if (y < r.ramp_from)
                want = swapped ? 65280 : 0;
            else if (y >= r.first_white)
                want = swapped ? 0 : 65280;
            else {
                int from = swapped ? 65280 : 0, to = swapped ? 0 : 65280;
                // The division cannot be by zero: with an empty ramp each row falls into one of
                // the branches above. For 10 to 30 the step is 16711680 / 20 = 835584, so row 20
                // holds 32640 in either direction.
                int step = (to - from) * 256 / (r.first_white - r.ramp_from);
                want = (from * 256 + (y - r.ramp_from) * step) >> 8;
            }
            EXPECT_EQ(cell(doc, 3, y).g, want) << y;
            EXPECT_EQ(cell(doc, 15, y).g, want) << y;
        }
        engine.end_paint();
    }
}

// A nearly vertical gradient line puts the ramp columns far outside any int:
// they are held at +-2^24, where the step is 0 (run this under
// -fsanitize=float-cast-overflow).
TEST_F(GradientFill, Linear_NearlyVerticalLineStaysInRange)
{
    Pic* doc = make_doc(64, 40);
    engine.begin_paint(doc, nullptr, tool_layer_fill);
    engine.fill_linear_gradient(20, 10, 20 + 1e-9, 30);
    // Inside the band the step is 0; row 30 holds the far edge's column.
    for (int y : {0, 9, 10, 20, 29, 30})
        EXPECT_EQ(cell(doc, 40, y).r, 0) << y;
    for (int y : {31, 39})
        EXPECT_EQ(cell(doc, 40, y).r, 65280) << y;
    // Adding 1e-300 to 20 leaves exactly 20, so this line is truly vertical, and it ends above the
    // picture. No cell is checked; the call only has to stay in range.
    engine.fill_linear_gradient(20, 10, 20 + 1e-300, -30);
    engine.end_paint();
}

TEST_F(GradientFill, Radial_ToTransparentTouchesOnlyTheCircle)
{
    gradation_color_index = 2;
    Pic* doc = make_doc(256, 256);
    const double cx = 100.5, cy = 100, radius = 30;
    engine.begin_paint(doc, nullptr, tool_layer_fill);
    engine.fill_radial_gradient(cx, cy, cx + radius, cy);
    // Rows 64 to 191 are the two rows of tiles that the circle, about rows 70 to 130, reaches.
    for (int y = 64; y < 192; ++y)
        for (int x = 0; x < 256; ++x) {
            double d = std::hypot(x - cx, y - cy);
            const paper_cell& c = cell(doc, x, y);
            if (d >= radius) {
                ASSERT_EQ(c.a, 0) << x << "," << y;
            } else {
                int alpha = int(65280 * (1 - d / radius));
                // Alpha falls linearly from the centre: half the radius away it is 32640. Values
                // under 256, which would be byte 0 in the layer, are left unchecked; at d = 29.9
                // the result is 217.
                if (alpha >= 256) {
                    ASSERT_EQ(c.a, alpha) << x << "," << y;
                }
            }
        }
    // The rows of tiles the circle misses were never taken.
    for (int column = 0; column < 4; ++column) {
        EXPECT_EQ(doc->paper()->state_at(column, 0)->state, paper_state_clean);
        EXPECT_EQ(doc->paper()->state_at(column, 3)->state, paper_state_clean);
        // All four columns are dirty, although the circle spans only columns 1 and 2: tiles are
        // taken by whole rows.
        EXPECT_EQ(doc->paper()->state_at(column, 1)->state, paper_state_dirty);
    }
    engine.end_paint();
}

TEST_F(GradientFill, Radial_ToBackColourFillsEverything)
{
    Pic* doc = make_doc(64, 64);
    engine.begin_paint(doc, nullptr, tool_layer_fill);
    engine.fill_radial_gradient(10, 10, 20, 10);
    EXPECT_EQ(cell(doc, 10, 10).r, 0);
    // Five pixels out on a radius of ten is halfway, 32640. Beyond the circle the back colour goes
    // on at full alpha, unlike the transparent setting.
    EXPECT_EQ(cell(doc, 15, 10).r, int(65280 * 0.5));
    EXPECT_EQ(cell(doc, 60, 60).r, 65280);
    EXPECT_EQ(cell(doc, 60, 60).a, 65280);
    engine.end_paint();
}

TEST_F(GradientFill, GradientKernel_BySetting)
{
    struct row {
        int setting;
        dab_kernel_id kernel;
    };
    // Settings 0 and 7 have no kernel of their own and fall back to normal.
    for (row r : {row{1, dab_kernel_id::dab_normal}, row{2, dab_kernel_id::dab_multiply},
                  row{3, dab_kernel_id::dab_screen}, row{0, dab_kernel_id::dab_normal},
                  row{7, dab_kernel_id::dab_normal}}) {
        gradation_blend_index = r.setting;
        EXPECT_EQ(engine.gradient_kernel(), r.kernel) << r.setting;
    }
    // Screen over a painted layer lightens it where normal would paint black.
    gradation_blend_index = 3;
    Pic* doc = make_doc(64, 4);
    engine.begin_paint(doc, nullptr, tool_layer_fill);
    // Taking the tile first puts its load from the empty layer ahead of the grey cells written by
    // hand below.
    doc->prepare_paper_rect_undo(0, 0, 64, 4);
    for (int x = 0; x < 64; ++x)
        doc->paper_bitmap()->at(x, 0) = paper_cell{65280, 32768, 32768, 32768, 0, 0, 0, 0};
    engine.fill_linear_gradient(0, 0, 63, 0);
    // The ramp itself is only about 2072 here, so normal would leave the cell nearly black.
    EXPECT_GE(cell(doc, 2, 0).r, 32768);
    engine.end_paint();
}

TEST_F(GradientFill, FillSelection_WholeTilesOrTheMask)
{
    colours.set_select_rgb(RGB(255, 0, 0));
    Pic* doc = make_doc(100, 70);
    engine.begin_paint(doc, nullptr, tool_layer_fill);
    engine.fill_selection();
    // With no selection the fill covers whole tiles: a 100 x 70 picture has 2 x 2 tiles, so cells
    // past its edges, up to 128, are filled too.
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            ASSERT_EQ(cell(doc, x, y).a, 65280) << x << "," << y;
            ASSERT_EQ(cell(doc, x, y).r, 65280);
            ASSERT_EQ(cell(doc, x, y).g, 0);
        }
    engine.end_paint();

    Pic* selected = make_doc(100, 70);
    select(selected, 10, 5, 40, 20, 255);
    select(selected, 20, 8, 30, 12, 100);
    engine.begin_paint(selected, nullptr, tool_layer_fill);
    engine.fill_selection();
    // Over an empty layer the alpha is the mask value times 256: 65280 in the outer rectangle,
    // 25600 in the inner one and 0 elsewhere.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(cell(selected, x, y).a, selected->selection_bitmap()->at(x, y) * 256) << x << "," << y;
    // No selected pixel lies in this tile, so the fill must not take it.
    EXPECT_EQ(selected->paper()->state_at(1, 1)->state, paper_state_clean);
    engine.end_paint();
}

TEST_F(GradientFill, FillSelection_TexturedThroughTheGradientTable)
{
    const std::uint8_t texels[] = {0, 128, 255, 40, 200, 90};  // 3 x 2
    c_texture_bitmap texture;
    texture.plane = texture_plane_view{texels, 3, 2, 3};
    // Both planes are the same, so the result doesn't depend on which one is read.
    texture.inverted_plane = texture.plane;
    c_brush& brush = *brushes.current_brush();
    brush.texture = &texture;
    brush.slots[bp_texture_effect].i = texture_effect_colour;
    brush.slots[bp_texture_plane].i = 1;
    colours.set_select_rgb(RGB(200, 0, 0));
    colours.set_back_rgb(RGB(0, 0, 250));

    // As an unsigned slot, -1 becomes 4294967295, the largest strength.
    for (std::int64_t strength : {std::int64_t(128), std::int64_t(256), std::int64_t(-1)}) {
        SCOPED_TRACE(strength);
        brush.slots[bp_texture_strength].u = std::uint32_t(strength);
        Pic* doc = make_doc(70, 20);
        select(doc, 2, 3, 68, 17, 255);
        select(doc, 10, 5, 20, 9, 90);
        engine.begin_paint(doc, nullptr, tool_layer_fill);
        engine.fill_selection();
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 70; ++x) {
                int s = doc->selection_bitmap()->at(x, y);
                // The selection value counts twice: 255 gives 64770, 90 gives 8068 and 0 gives 0.
                int coverage = (s * 255 * s) >> 8;
                const paper_cell& c = cell(doc, x, y);
                ASSERT_EQ(c.a, coverage) << x << "," << y;
                if (coverage < 256)
                    continue;
                // The texture repeats from the picture's origin, not from the selection's corner
                // or a tile's edge: (10, 5) reads texel 4, which is 200.
                int tex = texels[(y % 2) * 3 + x % 3];
                // Texel 40 gives index 148 at strength 128 and 40 at 256. At the largest strength
                // every texel but 255 falls far below 0 and is clamped to it; the product needs 64
                // bits.
                std::int64_t idx = 255 - ((255 - tex) * std::int64_t(std::uint32_t(strength))) / 256;
                idx = std::clamp<std::int64_t>(idx, 0, 255);
                ASSERT_EQ(c.r, colours.gradient[std::size_t(idx)].r) << x << "," << y;
                ASSERT_EQ(c.b, colours.gradient[std::size_t(idx)].b) << x << "," << y;
            }
        engine.end_paint();
    }
    // The texture is a local, so the brush must not keep its address.
    brush.texture = nullptr;
}

TEST_F(GradientFill, FillMaskTextured_ClipsToPictureAndMask)
{
    Pic* doc = make_doc(80, 80);
    c_bitmap<unsigned char> mask(50, 40, c_bitmap<unsigned char>::zeroed);
    mask.fill_rect(0, 0, 50, 40, 255);
    const std::uint8_t texel = 255;
    // A single texel repeats everywhere, so only the clipping decides which cells change.
    texture_plane_view plane{&texel, 1, 1, 1};
    engine.begin_paint(doc, nullptr, tool_layer_fill);
    // The rectangle sticks out of the picture on every side and past the 50 x 40 mask, so (49, 39)
    // is the last cell covered.
    fill_mask_textured(&engine, mask, -10, -10, 200, 200, 1, plane);
    EXPECT_EQ(cell(doc, 49, 39).a, 255);
    EXPECT_EQ(cell(doc, 50, 39).a, 0);
    EXPECT_EQ(cell(doc, 49, 40).a, 0);
    // Without an engine the call only has to return.
    fill_mask_textured(nullptr, mask, 0, 0, 10, 10, 1, plane);
    engine.end_paint();
}

}  // namespace
}  // namespace paint
