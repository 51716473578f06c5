// Laying a stroke over a layer at the stroke opacity. A stroke painted with a
// stroke opacity below full is drawn on an empty paper; at the commit each
// of its pixels is merged over the layer's pixel as it was before the edit,
// in the normal, multiply or screen manner of the brush. Integer arithmetic
// with truncating division throughout.
#pragma once

#include <cstdint>

namespace paint {

enum stroke_merge_mode : int {
    stroke_merge_normal = 0,
    stroke_merge_multiply = 1,
    stroke_merge_screen = 2,
};

// The merge mode a brush's merge answer stands for; anything unknown is
// normal.
stroke_merge_mode to_stroke_merge_mode(int value);

// One pixel, four bytes blue, green, red, alpha: stroke := stroke merged over
// former at opacity (0..256). When both alphas come out 0 the result is the
// former pixel, so a faint stroke over a transparent pixel stays transparent.
void merge_stroke_pixel(std::uint8_t* stroke, const std::uint8_t* former, int opacity, stroke_merge_mode mode);

// count pixels at once, as merge_stroke_pixel.
void merge_stroke_row(std::uint8_t* stroke, const std::uint8_t* former, int count, int opacity,
    stroke_merge_mode mode);

// A stroke over a layer that was empty there: multiply and screen merge over
// transparent black; normal only scales the alpha, (alpha x opacity) >> 8.
void merge_stroke_row_over_empty(std::uint8_t* stroke, int count, int opacity, stroke_merge_mode mode);

}  // namespace paint
