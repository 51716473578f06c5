// Colour records and the exact integer HSV conversions.
#pragma once

#include "platform/core/win_types.h"

// 8-bit red, green, blue in that order.
struct Rgb {
    BYTE r = 0, g = 0, b = 0;
};

// Hue 0..359 degrees, saturation and value 0..255.
struct c_hsv {
    c_hsv() = default;
    c_hsv(int hue, BYTE saturation, BYTE value) : h(hue), s(saturation), v(value) {}
    void assign(const c_hsv& other) { *this = other; }

    int h = 0;
    BYTE s = 0;
    BYTE v = 0;
};

// A colour in both forms; a new one is black in both.
struct c_color {
    Rgb rgb;
    c_hsv hsv;
};

// 16-bit channels, each the 8-bit channel times 256 (255 is held as 65280).
struct rgb16 {
    unsigned short r = 0, g = 0, b = 0;
};

// Stores r, g, b in that order; returns buffer.
BYTE* set_rgb_bytes(BYTE* buffer, BYTE r, BYTE g, BYTE b);

// Any hue is first wrapped into 0..359.
void hsv_to_rgb(Rgb& out, const c_hsv& hsv);
// The HSV picker's and the HSV filter's conversion, all in integers: sv
// holds saturation in its low byte and value in its high byte; hue 0..359.
Rgb hsv_to_rgb_packed(int hue, int sv);
// color is a packed 0x00BBGGRR value.
void rgb_to_hsv(c_hsv& out, COLORREF color);
void colorref_to_rgb16(rgb16& out, COLORREF color);
// Each 8-bit channel times 256.
rgb16 rgb_to_rgb16(const Rgb& color);
