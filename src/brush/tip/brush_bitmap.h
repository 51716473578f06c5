// A brush tip: a square grey image of 16-bit cells holding 0..255 (255 = full
// paint), with a one-pixel border of zeros on all four sides that the
// rotation's bilinear sampling reads.
#pragma once

#include <cstdint>

class c_dib24_base;

namespace paint {

class BrushBitmap {
public:
    // A blank n x n tip (every cell, border included, 0). Raises fp_bad_alloc.
    explicit BrushBitmap(int n);
    // The tip of a 24-bit image (a brush image, a glyph, a captured brush):
    // its top-left square of the shorter side, each pixel 255 minus the
    // pixel's blue byte, so black paints fully and white not at all.
    explicit BrushBitmap(const c_dib24_base& image);
    virtual ~BrushBitmap();
    BrushBitmap(const BrushBitmap&) = delete;
    BrushBitmap& operator=(const BrushBitmap&) = delete;

    // Sets the border around the current size to 0 (once).
    void clear_border();

    // Pixel (x, y); x and y may be -1 .. size (the border).
    std::uint16_t& at(int x, int y) { return origin[static_cast<std::intptr_t>(y) * stride + x]; }
    std::uint16_t at(int x, int y) const { return origin[static_cast<std::intptr_t>(y) * stride + x]; }
    std::uint16_t* row(int y) { return origin + static_cast<std::intptr_t>(y) * stride; }
    const std::uint16_t* row(int y) const { return origin + static_cast<std::intptr_t>(y) * stride; }

    // The largest size this tip's block can hold (the factory's work tip is
    // reused for smaller images by changing only the size).
    int capacity() const { return stride - 2; }

    std::uint8_t border_cleared = 0;
    int stride = 0;                   // size + 2 at construction
    int size = 0;                     // n: the tip is n x n pixels
    std::uint16_t* origin = nullptr;  // pixel (0, 0): block + stride + 1
    std::uint16_t* block = nullptr;   // owned, stride x stride cells
};

}  // namespace paint
