// GDI objects and device-independent bitmaps (DIB sections).
//
// Every GDI object (bitmap, pen, brush, font, ...) derives from gdi_object;
// handles are pointers to them. A DIB section owns its pixel memory: rows of
// 4-byte-aligned stride, bottom-up when the header's height is positive,
// top-down when it is negative.
#pragma once

#include <cstddef>
#include <memory>

#include "platform/core/win_types.h"

// What a handle is, as GetCurrentObject asks for it.
constexpr UINT OBJ_PEN = 1, OBJ_BRUSH = 2, OBJ_FONT = 6, OBJ_BITMAP = 7, OBJ_REGION = 8;

class gdi_object {
public:
    virtual ~gdi_object() = default;
    // One of the OBJ_ kinds: selecting an object asks this rather than
    // trying a cast per kind.
    virtual UINT object_type() const = 0;
};
using HGDIOBJ = gdi_object*;

struct BITMAPINFOHEADER {
    DWORD biSize = sizeof(BITMAPINFOHEADER);
    LONG biWidth = 0;
    LONG biHeight = 0;          // > 0 bottom-up, < 0 top-down
    WORD biPlanes = 1;
    WORD biBitCount = 0;        // 1, 8, 24 or 32
    DWORD biCompression = 0;    // BI_RGB only
    DWORD biSizeImage = 0;
    LONG biXPelsPerMeter = 0;
    LONG biYPelsPerMeter = 0;
    DWORD biClrUsed = 0;
    DWORD biClrImportant = 0;
};

struct RGBQUAD {
    BYTE rgbBlue = 0, rgbGreen = 0, rgbRed = 0, rgbReserved = 0;
};

struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[256];     // the palette of 1- and 8-bit bitmaps
};

constexpr DWORD BI_RGB = 0;
constexpr UINT DIB_RGB_COLORS = 0;

// Bytes per row of a DIB: rounded up to a multiple of 4.
constexpr int dib_stride(int width, int bits_per_pixel) { return ((width * bits_per_pixel + 31) / 32) * 4; }

class gdi_bitmap : public gdi_object {
public:
    // large_pages: a bitmap of 2 MiB and more is a mapping of its own on
    // huge pages, for a bitmap written whole soon (a window's surface,
    // which its first paint fills): a fault a 2 MiB part instead of one a
    // 4 KiB page, each tens of microseconds on a virtual machine.
    gdi_bitmap(int width, int height, int bits_per_pixel, bool top_down, bool large_pages = false);
    UINT object_type() const override { return OBJ_BITMAP; }

    int width() const { return width_; }
    int height() const { return height_; }        // always positive
    int bits_per_pixel() const { return bpp_; }
    int stride() const { return stride_; }
    bool top_down() const { return top_down_; }
    BYTE* bits() { return bits_.get(); }
    const BYTE* bits() const { return bits_.get(); }
    // The first byte of row y counted from the top of the image.
    BYTE* row(int y) { return bits_.get() + std::ptrdiff_t(top_down_ ? y : height_ - 1 - y) * stride_; }
    RGBQUAD palette[256];

private:
    int width_, height_, bpp_, stride_;
    bool top_down_;
    struct free_bits {
        std::size_t mapped;  // bytes of the bits' own mapping; 0 (as value-initialised) for a block from the heap
        void operator()(BYTE* p) const noexcept;
    };
    std::unique_ptr<BYTE[], free_bits> bits_;
};
using HBITMAP = gdi_bitmap*;

// Creates a DIB section for the header (1, 8, 24 or 32 bits, BI_RGB); the
// pixels start zeroed and *bits receives them. Returns null for a bad header
// or when memory runs out. hdc, section and offset are accepted and unused.
HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset);
BOOL DeleteObject(HGDIOBJ object);
