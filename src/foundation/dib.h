// Device-independent bitmaps of 8, 24 and 32 bits per pixel.
//
// The view classes describe pixels that somebody else owns; c_dib24 and
// c_dib32b create a DIB section of their own and free it. Rows are addressed
// from the top of the image although a bottom-up DIB keeps its bottom row
// first in memory. 24-bit pixels are blue, green, red; 32-bit pixels blue,
// green, red and a fourth byte.
#pragma once

#include "platform/core/win_types.h"
#include "platform/gdi/gdi_object.h"

class c_dib_base {
public:
    explicit c_dib_base(short bytes_per_pixel) : bytes_per_pixel(bytes_per_pixel) {}
    virtual ~c_dib_base() = default;
    c_dib_base(const c_dib_base&) = delete;
    c_dib_base& operator=(const c_dib_base&) = delete;

    // Points the view at foreign pixels described by header.
    void attach(BITMAPINFOHEADER* header, BYTE* bits);
    // Pixel (x, y), row y counted from the top of a bottom-up DIB. No bounds
    // check: callers keep 0 <= x < width and 0 <= y < height.
    BYTE* pixel_ptr(int x, int y) const
    {
        return bits + std::ptrdiff_t(stride) * (height - y - 1) + std::ptrdiff_t(x) * bytes_per_pixel;
    }
    // Makes the height positive and exchanges the rows, turning a top-down
    // DIB into the bottom-up order pixel_ptr expects.
    void flip_vertical();

    BITMAPINFOHEADER* header = nullptr;  // not owned by a view
    BYTE* bits = nullptr;                // not owned by a view
    int width = 0;
    int height = 0;  // negative: a top-down DIB
    int stride = 0;  // bytes per row, a multiple of 4
    short bytes_per_pixel;
};

class c_dib8b_base : public c_dib_base {
public:
    c_dib8b_base() : c_dib_base(1) {}
};

class c_dib24_base : public c_dib_base {
public:
    c_dib24_base() : c_dib_base(3) {}

    // Every pixel := (r, g, b).
    void fill(BYTE r, BYTE g, BYTE b);
    // Every pixel equal to from becomes to; both are 0x00BBGGRR values.
    void replace_color(COLORREF to, COLORREF from);
    // Moves the picture in place by (dx, dy), rows counted from the top;
    // pixels it uncovers keep their old values.
    void scroll(int dx, int dy);
    // Copies the rectangle (x, y, w, h), clipped to both images, from source
    // to the same place in this image.
    void copy_rect_from(const c_dib24_base& source, int x, int y, int w, int h);
};

class c_dib32b_base : public c_dib_base {
public:
    c_dib32b_base() : c_dib_base(4) {}
};

// An owning DIB: creates its DIB section once and frees it with the object.
class c_dib24 : public c_dib24_base {
public:
    c_dib24();
    ~c_dib24() override;
    // Creates a bottom-up DIB section of w x h pixels. Raises "error" when
    // one exists already; false when the system could not create it.
    bool create(int w, int h);

    HBITMAP bitmap = nullptr;

private:
    BITMAPINFO* info_;
};

class c_dib32b : public c_dib32b_base {
public:
    c_dib32b();
    ~c_dib32b() override;
    bool create(int w, int h);

    HBITMAP bitmap = nullptr;

private:
    BITMAPINFO* info_;
};
