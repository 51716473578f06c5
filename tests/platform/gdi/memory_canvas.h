// A memory context drawing on a fresh white bitmap, for the drawing tests:
// the pixels come back as a text grid, as raw bytes or as a colour count.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "platform/gdi/device_context.h"
#include "platform/gdi/gdi_object.h"
#include "platform/gdi/pen_brush.h"
#include "platform/gdi/raster.h"
#include "support/ui_harness.h"

namespace test {

struct memory_canvas {
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;

    memory_canvas(int w, int h, int bpp = 32)
    {
        BITMAPINFO info;
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = -h;
        info.bmiHeader.biBitCount = WORD(bpp);
        bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, nullptr, nullptr, 0);
        dc = CreateCompatibleDC(nullptr);
        old = SelectObject(dc, bitmap);
        RECT all{0, 0, w, h};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    ~memory_canvas()
    {
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    memory_canvas(const memory_canvas&) = delete;
    memory_canvas& operator=(const memory_canvas&) = delete;

    // The top-left w x h pixels, a character a pixel from the legend (white
    // '.' and black '#' unless told).
    std::string grid(int w, int h, const std::map<COLORREF, char>& legend = {{RGB(255, 255, 255), '.'}, {0, '#'}}) const
    {
        return ui_harness::grid(dc, RECT{0, 0, w, h}, legend);
    }
    std::vector<BYTE> bits() const
    {
        const gdi_bitmap& b = *dc->bitmap;
        return std::vector<BYTE>(b.bits(), b.bits() + std::size_t(b.stride()) * std::size_t(b.height()));
    }
    // How many of the top-left w x h pixels are c.
    int count(COLORREF c, int w, int h) const
    {
        int n = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                n += GetPixel(dc, x, y) == c;
        return n;
    }
};

}  // namespace test
