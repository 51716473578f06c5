/*
 * These tests drive the brush type's colour mixing and dab stamping directly, writing the stroke
 * colour, brush slots and stroke state by hand and reading back the results. Most call begin()
 * first, which attaches the canvas to the engine and starts the stroke; only the stamp style test
 * sends a whole stroke through pen events. State carries over between calls within a test, so the
 * order of the calls matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "brush_type_fixture.h"

namespace paint {
namespace {

using test_support::test_canvas;

class DabStamp : public test_support::brush_type_test {
protected:
    void set_stroke_color(std::uint16_t b, std::uint16_t g, std::uint16_t r)
    {
        engine.stroke_color[0] = b;
        engine.stroke_color[1] = g;
        engine.stroke_color[2] = r;
    }
    test_canvas canvas{32, 32};
};

TEST_F(DabStamp, MixModeOnePicksUpTheCellUnderTheDab)
{
    // The colour channels follow the first field in the order of stroke_color, so 1000 is compared
    // with index 0 and 60000 with index 2.
    canvas.cells[5 * canvas.paper.stride + 5] = paper_cell{65280, 1000, 2000, 60000, 0, 0, 0, 0};
    begin(canvas);
    brush().set_mix_mode(1, false);
    rgb16 dab{256, 512, 768};

    // Mix and supplement 0: the colour stays.
    set_stroke_color(100, 200, 300);
    type->mix_dab_color(&canvas, 5, 5, dab);
    EXPECT_EQ(engine.stroke_color[0], 100);
    EXPECT_EQ(engine.stroke_color[2], 300);

    // Mix S = 256 on the first dab over a full cell takes 255/256 of it.
    type->first_dab = 1;
    brush().slots[bp_mix_s].u = 256;
    type->mix_dab_color(&canvas, 5, 5, dab);
    // The shift drops the fraction: 255100 >> 8 gives 996, not 996.48.
    EXPECT_EQ(engine.stroke_color[0], (1000 * 255 + 100 * 1) >> 8);
    EXPECT_EQ(engine.stroke_color[1], (2000 * 255 + 200 * 1) >> 8);
    EXPECT_EQ(engine.stroke_color[2], (60000 * 255 + 300 * 1) >> 8);
    EXPECT_EQ(type->first_dab, 0);
    // Outside the buffer nothing is read or changed.
    type->mix_dab_color(&canvas, -1, 40, dab);
    EXPECT_EQ(engine.stroke_color[0], (1000 * 255 + 100 * 1) >> 8);
}

TEST_F(DabStamp, MixModeThreePaintCellsStartAtZero)
{
    begin(canvas);
    brush().set_mix_mode(3, false);
    // rgb16 lists its channels in the reverse order of stroke_color, so 65280 comes back at index
    // 2 and 256 at index 0.
    rgb16 dab{65280, 32768, 256};
    set_stroke_color(500, 600, 700);
    type->mix_dab_color(&canvas, 1, 1, dab);  // supplement 0: the cells give their start value
    EXPECT_EQ(engine.stroke_color[0], 0);
    EXPECT_EQ(engine.stroke_color[1], 0);
    EXPECT_EQ(engine.stroke_color[2], 0);

    brush().slots[bp_supplement].u = 256;  // full refill: every cell takes the dab colour
    type->mix_dab_color(&canvas, 1, 1, dab);
    EXPECT_EQ(engine.stroke_color[0], 256);
    EXPECT_EQ(engine.stroke_color[1], 32768);
    EXPECT_EQ(engine.stroke_color[2], 65280);
    EXPECT_EQ(type->paint_cells[7][3], 0x7F00);
}

TEST_F(DabStamp, StampStylePlacesTheFirstDabAtTheSegmentStart)
{
    // The stroke reaches x = 100 at y = 128, outside the fixture's 32 x 32 canvas.
    test_canvas wide(256, 256);
    straight_brush(20);
    view.stamp_style = true;
    type->distance_since_dab = 0;
    stroke(wide, {Pos2d(20, 128), Pos2d(100, 128)});
    ASSERT_FALSE(type->dabs.empty());
    EXPECT_DOUBLE_EQ(type->dabs.front().x, 20);
    EXPECT_EQ(engine.first_segment, 0);
}

TEST_F(DabStamp, ChangedSpinStepRestartsTheSpin)
{
    begin(canvas);
    brush().slots[bp_rotation_point].d = 10;
    type->stamp_dab(&canvas, 10, 10, 4, rgb16{}, std::nullopt);
    EXPECT_EQ(type->spin_angle, 0);
    // With the step unchanged, the second dab turns by 10 degrees, about 0.1745 radians.
    type->stamp_dab(&canvas, 10, 10, 4, rgb16{}, std::nullopt);
    EXPECT_NEAR(type->spin_angle, 10 * std::numbers::pi / 180, 1e-12);
    brush().slots[bp_rotation_point].d = 20;
    type->stamp_dab(&canvas, 10, 10, 4, rgb16{}, std::nullopt);
    EXPECT_EQ(type->spin_angle, 0);
    EXPECT_EQ(type->spin_step, 20);
}

TEST_F(DabStamp, BorderModeStampsTheInnerDabFirst)
{
    // Dabs are only recorded, in call order, so the radii show which was stamped first.
    type->draw = false;
    begin(canvas);
    type->kernel = dab_kernel_id::dab_border;
    brush().slots[bp_border_width].d = 4;
    type->dab_at(&canvas, 10, 10, 8, rgb16{});
    ASSERT_EQ(type->dabs.size(), 2u);
    EXPECT_DOUBLE_EQ(type->dabs[0].rad, 4);
    EXPECT_DOUBLE_EQ(type->dabs[1].rad, 8);
}

}  // namespace
}  // namespace paint
