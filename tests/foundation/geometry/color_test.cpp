/*
 * Checks the conversions between RGB and HSV and a few small colour records. Hue is in degrees,
 * while saturation and value run from 0 to 255 like the channels. Fixed tables pin the exact
 * rounding in each direction, and a round trip then shows how much is lost when both are chained.
 */
#include "foundation/geometry/color.h"

#include <gtest/gtest.h>

namespace {

TEST(Color, HsvToRgbRows)
{
    // Fractions are cut off: hue 30 gives green 255 * 30 / 60 = 127.5, stored as 127, and
    // saturation 128 at value 200 leaves 200 * 127 / 255 = 99.6, stored as 99.
    struct {
        int h, s, v;
        int r, g, b;
    } cases[] = {
        {0, 255, 255, 255, 0, 0},   {120, 255, 255, 0, 255, 0}, {30, 255, 255, 255, 127, 0},
        {60, 128, 200, 200, 200, 99}, {77, 0, 128, 128, 128, 128}, {240, 255, 255, 0, 0, 255},
        {300, 255, 255, 255, 0, 255}, {359, 255, 255, 255, 0, 4},
        // Hues outside 0..359 wrap.
        {360, 255, 255, 255, 0, 0}, {480, 255, 255, 0, 255, 0}, {-240, 255, 255, 0, 255, 0},
    };
    for (const auto& c : cases) {
        Rgb out;
        hsv_to_rgb(out, c_hsv(c.h, BYTE(c.s), BYTE(c.v)));
        EXPECT_EQ(out.r, c.r) << c.h << "," << c.s << "," << c.v;
        EXPECT_EQ(out.g, c.g) << c.h << "," << c.s << "," << c.v;
        EXPECT_EQ(out.b, c.b) << c.h << "," << c.s << "," << c.v;
    }
}

TEST(Color, RgbToHsvRows)
{
    // A slightly negative hue must not wrap to 359: RGB(255, 0, 1) works out at about -0.24 and
    // gives 0, while RGB(255, 0, 128) at about -30.1 gives 330.
    struct {
        COLORREF color;
        int h, s, v;
    } cases[] = {
        {RGB(255, 0, 1), 0, 255, 255}, {RGB(0, 0, 0), 0, 0, 0},     {RGB(128, 128, 128), 0, 0, 128},
        {RGB(0, 255, 0), 120, 255, 255}, {RGB(0, 0, 255), 240, 255, 255}, {RGB(255, 255, 0), 60, 255, 255},
        {RGB(255, 0, 128), 330, 255, 255},
    };
    for (const auto& c : cases) {
        // Starting from ones shows that black and grey really write a zero hue and saturation.
        c_hsv out(1, 1, 1);
        rgb_to_hsv(out, c.color);
        EXPECT_EQ(out.h, c.h) << std::hex << c.color;
        EXPECT_EQ(out.s, c.s) << std::hex << c.color;
        EXPECT_EQ(out.v, c.v) << std::hex << c.color;
    }
}

TEST(Color, RoundTripStaysCloseForSaturatedColours)
{
    for (int h = 0; h < 360; h += 7) {
        Rgb rgb;
        hsv_to_rgb(rgb, c_hsv(h, 255, 255));
        c_hsv back;
        rgb_to_hsv(back, RGB(rgb.r, rgb.g, rgb.b));
        // Whole-byte channels lose part of a degree, hence the tolerance of 1.
        EXPECT_LE(std::abs(back.h - h), 1) << h;
        EXPECT_EQ(back.v, 255);
    }
}

TEST(Color, SmallRecords)
{
    c_color black;
    EXPECT_EQ(black.rgb.r + black.rgb.g + black.rgb.b + black.hsv.h + black.hsv.s + black.hsv.v, 0);
    rgb16 c16;
    colorref_to_rgb16(c16, RGB(255, 1, 0));
    // A channel is multiplied by 256, so full red is 255 * 256 = 65280 and not 65535.
    EXPECT_EQ(c16.r, 65280);
    EXPECT_EQ(c16.g, 256);
    EXPECT_EQ(c16.b, 0);
    BYTE buf[3];
    EXPECT_EQ(set_rgb_bytes(buf, 1, 2, 3), buf);
    EXPECT_EQ(buf[0] * 100 + buf[1] * 10 + buf[2], 123);
    c_hsv a(10, 20, 30), b;
    b.assign(a);
    EXPECT_EQ(b.h + b.s + b.v, 60);
}

}  // namespace
