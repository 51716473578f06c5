#include "platform/gdi/gdi_object.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/core/reserved_memory.h"
#include "platform/gdi/device_context.h"

namespace {
// From 8 MiB on (a 1600 x 1750 image at 24 bits) a bitmap is taken for a
// document's image rather than a window's buffer.
constexpr std::size_t huge_bitmap_bytes = std::size_t(8) << 20;
// From a large page on a bitmap asked for with large pages is mapped.
constexpr std::size_t large_page_bitmap_bytes = std::size_t(2) << 20;
}  // namespace

gdi_bitmap::gdi_bitmap(int width, int height, int bits_per_pixel, bool top_down, bool large_pages)
    : width_(width), height_(height), bpp_(bits_per_pixel), stride_(dib_stride(width, bits_per_pixel)),
      top_down_(top_down)
{
    std::size_t bytes = std::size_t(stride_) * std::size_t(height);
    if (large_pages && bytes >= large_page_bitmap_bytes) {
        // Not rounded up to whole large pages: a part past the last one
        // would make resident memory no pixel uses.
        if (void* block = platform::map_large_zeroed(bytes)) {
            bits_ = std::unique_ptr<BYTE[], free_bits>(static_cast<BYTE*>(block), free_bits{bytes});
            return;
        }
    }
    // calloc rather than a zeroing new: large blocks come from the system
    // already zeroed, so their pages become resident only when drawn into
    // (a new 16000 x 16000 document would otherwise touch its whole
    // composite image before anything is painted).
    bits_.reset(static_cast<BYTE*>(std::calloc(bytes ? bytes : 1, 1)));
    if (!bits_)
        throw std::bad_alloc();
    // A document's composite and its reduced copies are filled at once:
    // there huge pages spare thousands of first-touch faults (25,000 for a
    // 4961 x 7016 composite). Window-sized buffers stay below the bound.
    if (bytes >= huge_bitmap_bytes)
        platform::advise_huge_pages(bits_.get(), bytes);
}

void gdi_bitmap::free_bits::operator()(BYTE* p) const noexcept
{
    if (mapped)
        platform::free_reserved(p, mapped);
    else
        std::free(p);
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
