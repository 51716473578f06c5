// Reading and writing single pixels of a bitmap of any supported depth, and
// the binary raster operations. Internal to the drawing code.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <emmintrin.h>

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
// each; the row and the colour's bytes are worked out once. Every control
// fills its background with this, so the deep formats write whole words:
// 32-bit rows four pixels per 16-byte vector (each pixel's fourth byte kept),
// 24-bit rows the first pixels and then copies of the filled part.
inline void fill_row(gdi_bitmap& b, int x0, int x1, int y, COLORREF c)
{
    if (x1 <= x0)
        return;
    const int step = b.bits_per_pixel() / 8;
    if (step < 3) {
        for (int x = x0; x < x1; ++x)
            write_pixel(b, x, y, c);
        return;
    }
    const BYTE blue = GetBValue(c), green = GetGValue(c), red = GetRValue(c);
    BYTE* p = b.row(y) + std::ptrdiff_t(x0) * step;
    const std::size_t count = std::size_t(x1 - x0);
    if (step == 4) {
        // Little-endian words: blue in the lowest byte, the kept byte highest.
        const std::uint32_t colour = std::uint32_t(blue) | std::uint32_t(green) << 8 | std::uint32_t(red) << 16;
        const std::uint64_t pair = std::uint64_t(colour) << 32 | colour;
        constexpr std::uint64_t kept = 0xFF000000FF000000u;
        const __m128i four = _mm_set1_epi32(int(colour));
        const __m128i kept_four = _mm_set1_epi32(int(0xFF000000u));
        std::size_t i = 0;
        for (; i + 4 <= count; i += 4, p += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_or_si128(_mm_and_si128(v, kept_four), four));
        }
        for (; i + 2 <= count; i += 2, p += 8) {
            std::uint64_t v;
            std::memcpy(&v, p, 8);
            v = (v & kept) | pair;
            std::memcpy(p, &v, 8);
        }
        if (i < count) {
            std::uint32_t v;
            std::memcpy(&v, p, 4);
            v = (v & 0xFF000000u) | colour;
            std::memcpy(p, &v, 4);
        }
        return;
    }
    const std::size_t bytes = count * 3;
    std::size_t done = 0;
    for (; done < bytes && done < 24; done += 3) {
        p[done] = blue;
        p[done + 1] = green;
        p[done + 2] = red;
    }
    // The filled part is whole pixels, so each copy starts on a pixel.
    while (done < bytes) {
        const std::size_t n = std::min(done, bytes - done);
        std::memcpy(p + done, p, n);
        done += n;
    }
}

// Text ink: pixel x0 + i of row y takes colour c by coverage[i] (0 leaves
// the pixel, 255 writes the colour, between them each channel moves that
// far from the pixel towards the colour, rounded), i = 0 .. count - 1. The
// deep formats read and write the row's bytes in place; a glyph row is
// blended in one call instead of a read and a write per pixel.
inline BYTE mix_channel(int colour, int pixel, int coverage)
{
    return BYTE(pixel + ((colour - pixel) * coverage + 127) / 255);
}

inline void blend_row(gdi_bitmap& b, int x0, int y, const BYTE* coverage, int count, COLORREF c)
{
    const int step = b.bits_per_pixel() / 8;
    if (step < 3) {
        for (int i = 0; i < count; ++i) {
            const int k = coverage[i];
            if (k == 0)
                continue;
            if (k >= 255) {
                write_pixel(b, x0 + i, y, c);
                continue;
            }
            const COLORREF d = read_pixel(b, x0 + i, y);
            write_pixel(b, x0 + i, y,
                        RGB(mix_channel(GetRValue(c), GetRValue(d), k), mix_channel(GetGValue(c), GetGValue(d), k),
                            mix_channel(GetBValue(c), GetBValue(d), k)));
        }
        return;
    }
    const int blue = GetBValue(c), green = GetGValue(c), red = GetRValue(c);
    BYTE* p = b.row(y) + std::ptrdiff_t(x0) * step;
    for (int i = 0; i < count; ++i, p += step) {
        const int k = coverage[i];
        if (k == 0)
            continue;
        if (k >= 255) {
            p[0] = BYTE(blue);
            p[1] = BYTE(green);
            p[2] = BYTE(red);
            continue;
        }
        p[0] = mix_channel(blue, p[0], k);
        p[1] = mix_channel(green, p[1], k);
        p[2] = mix_channel(red, p[2], k);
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
