/*
 * Converts colours between RGB bytes, integer HSV and 16-bit channels without floating point. Both
 * HSV-to-RGB routines split the hue circle into six 60-degree sectors and pick each channel from v
 * and the blends p, q and t, but they scale and round differently, so their results for one colour
 * can differ.
 */
#include "foundation/geometry/color.h"

BYTE* set_rgb_bytes(BYTE* buffer, BYTE r, BYTE g, BYTE b)
{
    buffer[0] = r;
    buffer[1] = g;
    buffer[2] = b;
    return buffer;
}

void hsv_to_rgb(Rgb& out, const c_hsv& hsv)
{
    // The second remainder handles negative hues: -30 becomes 330.
    const int h = ((hsv.h % 360) + 360) % 360;
    const int s = hsv.s;
    const int v = hsv.v;
    if (s == 0) {
        out.r = out.g = out.b = BYTE(v);
        return;
    }
    // x: the place inside the 60-degree sector, scaled to 0..359.
    const int x = (6 * h) % 360;
    const int p = v * (255 - s) / 255;
    // 65280 is 255 * 256, which keeps eight extra bits through the divisions. Hue 90 with s = v =
    // 255 gives x = 180 and q = 32640 / 256 = 127, so the colour is (127, 255, 0).
    const int q = (v * (65280 - s * x * 256 / 360) / 255) / 256;
    const int t = (v * (65280 - s * (360 - x) * 256 / 360) / 255) / 256;
    int r, g, b;
    switch (h / 60) {
    case 0: r = v, g = t, b = p; break;
    case 1: r = q, g = v, b = p; break;
    case 2: r = p, g = v, b = t; break;
    case 3: r = p, g = q, b = v; break;
    case 4: r = t, g = p, b = v; break;
    default: r = v, g = p, b = q; break;
    }
    out.r = BYTE(r);
    out.g = BYTE(g);
    out.b = BYTE(b);
}

namespace {

Rgb packed_rgb(int r, int g, int b) { return Rgb{static_cast<BYTE>(r), static_cast<BYTE>(g), static_cast<BYTE>(b)}; }

}  // namespace

Rgb hsv_to_rgb_packed(int hue, int sv)
{
    const int s = sv & 255;
    const int v = (sv >> 8) & 255;
    // The place in the sector as 0..255. Adding 128 makes a sector start at 0: hue 60 gives 65648
    // / 256 = 256, which wraps to 0, whereas 65520 / 256 would give 255.
    const int f = ((hue * 1092 + 128) / 256) % 256;
    Rgb out{};
    // Greys need their own path: the shifts divide by 256, so white would otherwise get channels
    // of 254.
    if (s == 0) {
        out = packed_rgb(v, v, v);
        return out;
    }
    const int p = ((255 - s) * v >> 8) & 255;
    const int t = (v * (255 - (s * (255 - f) >> 8)) >> 8) & 255;
    const int q = ((255 - s * f / 256) * v >> 8) & 255;
    switch (hue / 60) {
    case 0:
        out = packed_rgb(v, t, p);
        break;
    case 1:
        out = packed_rgb(q, v, p);
        break;
    case 2:
        out = packed_rgb(p, v, t);
        break;
    case 3:
        out = packed_rgb(p, q, v);
        break;
    case 4:
        out = packed_rgb(t, p, v);
        break;
    case 5:
        out = packed_rgb(v, p, q);
        break;
    default:
        break;
    }
    return out;
}

void rgb_to_hsv(c_hsv& out, COLORREF color)
{
    const int r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
    int max = r > g ? r : g;
    if (b > max)
        max = b;
    int min = r < g ? r : g;
    if (b < min)
        min = b;
    const int d = max - min;
    // A positive d implies a positive max, so black does not divide by zero. s is at least 1
    // whenever d is, which protects the divisions by d below.
    const int s = d > 0 ? d * 255 / max : 0;
    int h = 0;
    if (s > 0) {
        if (max == g)
            h = (b - r) * 60 / d + 120;
        else if (max == b)
            h = (r - g) * 60 / d + 240;
        else {
            h = (g - b) * 60 / d;
            if (g < b)
                h += 360;
        }
    }
    // (255, 0, 1) gets here: -60 / 255 truncates to 0 and 360 is then added.
    if (h == 360)
        h = 0;
    out.h = h;
    out.s = BYTE(s);
    out.v = BYTE(max);
}

void colorref_to_rgb16(rgb16& out, COLORREF color)
{
    out.r = static_cast<unsigned short>(GetRValue(color) * 256);
    out.g = static_cast<unsigned short>(GetGValue(color) * 256);
    out.b = static_cast<unsigned short>(GetBValue(color) * 256);
}

rgb16 rgb_to_rgb16(const Rgb& color)
{
    rgb16 out;
    out.r = static_cast<unsigned short>(color.r * 256);
    out.g = static_cast<unsigned short>(color.g * 256);
    out.b = static_cast<unsigned short>(color.b * 256);
    return out;
}
