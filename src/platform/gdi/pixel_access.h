// Reading and writing single pixels of a bitmap of any supported depth, and
// the binary raster operations. Internal to the drawing code.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/gdi/gdi_object.h"

namespace gdi_detail {

// COLORREF (R | G << 8 | B << 16) of pixel (x, y), y counted from the top.
inline COLORREF read_pixel(gdi_bitmap& b, int x, int y)
{
    const BYTE* row = b.row(y);
    switch (b.bits_per_pixel()) {
    case 32:
    case 24: {
        const BYTE* p = row + x * (b.bits_per_pixel() / 8);
        return RGB(p[2], p[1], p[0]);
    }
    case 8: {
        const RGBQUAD& q = b.palette[row[x]];
        return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
    }
    default: {
        const RGBQUAD& q = b.palette[(row[x >> 3] >> (7 - (x & 7))) & 1];
        return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
    }
    }
}

// The palette entry nearest to a colour (palette targets).
inline int nearest_index(const gdi_bitmap& b, COLORREF c)
{
    int count = b.bits_per_pixel() == 1 ? 2 : 256;
    int best = 0;
    long best_distance = -1;
    for (int i = 0; i < count; ++i) {
        const RGBQUAD& q = b.palette[i];
        long dr = long(q.rgbRed) - GetRValue(c), dg = long(q.rgbGreen) - GetGValue(c), db = long(q.rgbBlue) - GetBValue(c);
        long d = dr * dr + dg * dg + db * db;
        if (best_distance < 0 || d < best_distance) {
            best_distance = d;
            best = i;
        }
    }
    return best;
}

// Writes the colour; the fourth byte of a 32-bit pixel is left as it is.
inline void write_pixel(gdi_bitmap& b, int x, int y, COLORREF c)
{
    BYTE* row = b.row(y);
    switch (b.bits_per_pixel()) {
    case 32:
    case 24: {
        BYTE* p = row + x * (b.bits_per_pixel() / 8);
        p[0] = GetBValue(c);
        p[1] = GetGValue(c);
        p[2] = GetRValue(c);
        return;
    }
    case 8:
        row[x] = BYTE(nearest_index(b, c));
        return;
    default: {
        BYTE bit = BYTE(0x80 >> (x & 7));
        if (nearest_index(b, c))
            row[x >> 3] |= bit;
        else
            row[x >> 3] &= BYTE(~bit);
    }
    }
}

// Writes the colour to pixels x0 .. x1 - 1 of row y, as write_pixel does to
// each; the row and the colour's bytes are worked out once.
inline void fill_row(gdi_bitmap& b, int x0, int x1, int y, COLORREF c)
{
    const int step = b.bits_per_pixel() / 8;
    if (step < 3) {
        for (int x = x0; x < x1; ++x)
            write_pixel(b, x, y, c);
        return;
    }
    const BYTE blue = GetBValue(c), green = GetGValue(c), red = GetRValue(c);
    BYTE* p = b.row(y) + std::ptrdiff_t(x0) * step;
    for (int x = x0; x < x1; ++x, p += step) {
        p[0] = blue;
        p[1] = green;
        p[2] = red;
    }
}

// Binary raster operation: bit i of (mode - 1) is the result for pen bit P and
// destination bit D with i = 2P + D, applied to every bit of the colour.
inline COLORREF apply_rop2(int mode, COLORREF pen, COLORREF dst)
{
    unsigned t = unsigned(mode - 1) & 15;
    std::uint32_t p = pen, d = dst, r = 0;
    if (t & 1)
        r |= ~p & ~d;
    if (t & 2)
        r |= ~p & d;
    if (t & 4)
        r |= p & ~d;
    if (t & 8)
        r |= p & d;
    return r & 0xFFFFFF;
}

}  // namespace gdi_detail
