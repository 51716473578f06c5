#include "platform/gdi/gdi_object.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/gdi/device_context.h"

gdi_bitmap::gdi_bitmap(int width, int height, int bits_per_pixel, bool top_down)
    : width_(width), height_(height), bpp_(bits_per_pixel), stride_(dib_stride(width, bits_per_pixel)),
      top_down_(top_down), bits_(new BYTE[std::size_t(stride_) * std::size_t(height)]())
{
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT, void** bits, HANDLE, DWORD)
{
    if (bits)
        *bits = nullptr;
    if (!info)
        return nullptr;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    int width = h.biWidth;
    int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    int bpp = h.biBitCount;
    if (width <= 0 || height <= 0 || h.biCompression != BI_RGB || (bpp != 1 && bpp != 8 && bpp != 24 && bpp != 32))
        return nullptr;
    // Refuse sizes whose byte count would not fit comfortably in memory.
    if (std::size_t(dib_stride(width, bpp)) * std::size_t(height) > (std::size_t(1) << 34))
        return nullptr;
    gdi_bitmap* bitmap = nullptr;
    try {
        bitmap = new gdi_bitmap(width, height, bpp, h.biHeight < 0);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    if (bpp <= 8)
        std::memcpy(bitmap->palette, info->bmiColors, sizeof(RGBQUAD) * (bpp == 1 ? 2 : 256));
    if (bits)
        *bits = bitmap->bits();
    return bitmap;
}

BOOL DeleteObject(HGDIOBJ object)
{
    // Stock objects are never deleted; an object selected into a context
    // stays until it is deselected.
    if (!object || is_selected_anywhere(object))
        return FALSE;
    if (is_stock_object(object))
        return TRUE;
    delete object;
    return TRUE;
}
