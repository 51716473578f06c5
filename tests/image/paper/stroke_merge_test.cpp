// Laying a stroke over the former pixels at the stroke opacity.
#include <gtest/gtest.h>

#include <array>

#include "image/paper/stroke_merge.h"

namespace paint {
namespace {

using px = std::array<std::uint8_t, 4>;  // blue green red alpha

// The merged pixel is written back into s. Blue is 127 * 255 / 255 = 127 and red 128 * 255 / 255 =
// 128, so the two weights sum to 255.
TEST(StrokeMerge, FullOpacityNormal_IsPlainAlphaCompositing)
{
    px s = {0, 0, 255, 128};
    const px d = {255, 0, 0, 255};
    merge_stroke_pixel(s.data(), d.data(), 256, stroke_merge_normal);
    // sa = 128: c = (128 s + 127 d) / 255.
    EXPECT_EQ(s, (px{127, 0, 128, 255}));
}

TEST(StrokeMerge, FaintStrokeOverTransparent_StaysTransparent)
{
    for (auto mode : {stroke_merge_normal, stroke_merge_multiply, stroke_merge_screen}) {
        px s = {10, 20, 30, 200};  // at opacity 1 its alpha scales to 0
        const px d = {1, 2, 3, 0};
        // The result must equal d in all four bytes: the colour stored under alpha 0 survives too,
        // in each mode.
        merge_stroke_pixel(s.data(), d.data(), 1, mode);
        EXPECT_EQ(s, d) << mode;
    }
}

TEST(StrokeMerge, OverEmpty_NormalScalesByOpacityOthersOverTransparentBlack)
{
    px row[2] = {{40, 80, 120, 255}, {40, 80, 120, 10}};
    // Opacity 128 of 256 halves alpha: 255 gives 127.5, cut to 127, and 10 gives 5.
    merge_stroke_row_over_empty(row[0].data(), 2, 128, stroke_merge_normal);
    EXPECT_EQ(row[0], (px{40, 80, 120, 127}));
    EXPECT_EQ(row[1], (px{40, 80, 120, 5}));
    px m[1] = {{40, 80, 120, 255}};
    merge_stroke_row_over_empty(m[0].data(), 1, 128, stroke_merge_multiply);
    // The same half comes out as 128 here, since this mode rounds differently from the normal one.
    EXPECT_EQ(m[0], (px{40, 80, 120, 128}));
}

TEST(StrokeMerge, ModeFromTheBrushAnswer)
{
    EXPECT_EQ(to_stroke_merge_mode(1), stroke_merge_multiply);
    EXPECT_EQ(to_stroke_merge_mode(2), stroke_merge_screen);
    // A number without a mode falls back to normal.
    EXPECT_EQ(to_stroke_merge_mode(7), stroke_merge_normal);
}

}  // namespace
}  // namespace paint
