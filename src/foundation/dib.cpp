/*
 * Keeps bitmaps whose pixels can be changed directly in memory. A DIB either creates its own
 * section, at most once, or borrows a header and pixels through attach. Both ways set the same
 * width, height, stride and bits, which the pixel operations rely on, so one of them has to come
 * first. The 24-bit operations work on bytes in blue, green, red order.
 */
#include "foundation/dib.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/core/exception.h"

namespace {

// Rounds a row up to a multiple of four bytes, as DIB rows require: 5 pixels of 3 bytes are 15
// bytes and take 16.
int row_stride(int bytes_per_pixel, int width) { return (bytes_per_pixel * width + 3) & ~3; }

// Fills the header of an owning DIB and creates its section.
bool create_section(c_dib_base& dib, HBITMAP& bitmap, BITMAPINFO* info, int w, int h)
{
    if (bitmap)
        throw Exception("error", "dib.created_twice");
    BITMAPINFOHEADER& hdr = info->bmiHeader;
    hdr = BITMAPINFOHEADER();
    hdr.biSize = 40;
    hdr.biWidth = w;
    hdr.biHeight = h;
    hdr.biPlanes = 1;
    hdr.biBitCount = WORD(8 * dib.bytes_per_pixel);
    hdr.biCompression = BI_RGB;
    dib.width = w;
    dib.height = h;
    dib.stride = row_stride(dib.bytes_per_pixel, w);
    void* bits = nullptr;
    bitmap = CreateDIBSection(nullptr, info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // After a failure bits is null although width and height are already set, so the caller must
    // heed the false result before touching pixels.
    dib.bits = bitmap ? static_cast<BYTE*>(bits) : nullptr;
    return bitmap != nullptr;
}

}  // namespace

void c_dib_base::attach(BITMAPINFOHEADER* hdr, BYTE* pixels)
{
    header = hdr;
    bits = pixels;
    width = hdr ? hdr->biWidth : 0;
    height = hdr ? hdr->biHeight : 0;
    stride = row_stride(bytes_per_pixel, width);
}

void c_dib_base::flip_vertical()
{
    // attach may have taken over a negative height, which marks a top-down DIB; the row arithmetic
    // below needs the positive count.
    height = std::abs(height);
    std::vector<BYTE> row(std::size_t(stride > 0 ? stride : 0));
    for (int y = 0; y < height - 1 - y; ++y) {
        BYTE* a = bits + std::ptrdiff_t(stride) * y;
        BYTE* b = bits + std::ptrdiff_t(stride) * (height - 1 - y);
        std::memcpy(row.data(), a, row.size());
        std::memcpy(a, b, row.size());
        std::memcpy(b, row.data(), row.size());
    }
}

void c_dib24_base::fill(BYTE r, BYTE g, BYTE b)
{
    for (int y = 0; y < height; ++y) {
        BYTE* p = pixel_ptr(0, y);
        for (int x = 0; x < width; ++x, p += 3) {
            p[0] = b;
            p[1] = g;
            p[2] = r;
        }
    }
}

void c_dib24_base::replace_color(COLORREF to, COLORREF from)
{
    const BYTE fr = GetRValue(from), fg = GetGValue(from), fb = GetBValue(from);
    const BYTE tr = GetRValue(to), tg = GetGValue(to), tb = GetBValue(to);
    for (int y = 0; y < height; ++y) {
        BYTE* p = pixel_ptr(0, y);
        for (int x = 0; x < width; ++x, p += 3) {
            if (p[0] == fb && p[1] == fg && p[2] == fr) {
                p[0] = tb;
                p[1] = tg;
                p[2] = tr;
            }
        }
    }
}

void c_dib24_base::scroll(int dx, int dy)
{
    if (std::abs(dx) >= width || std::abs(dy) >= height || (dx == 0 && dy == 0))
        return;
    const std::size_t piece = std::size_t(width - std::abs(dx)) * 3;
    const int read_x = dx >= 0 ? 0 : -dx;
    const int write_x = dx >= 0 ? dx : 0;
    // Rows are copied in the order that reads each one before it is overwritten. With height 10
    // and dy 3, row 9 is filled from row 6 first and row 3 from row 0 last. The uncovered strip
    // keeps its old pixels.
    if (dy < 0) {
        for (int j = 0; j - dy < height; ++j)
            std::memmove(pixel_ptr(write_x, j), pixel_ptr(read_x, j - dy), piece);
    } else {
        for (int k = 0; k <= height - 1 - dy; ++k)
            std::memmove(pixel_ptr(write_x, height - 1 - k), pixel_ptr(read_x, height - 1 - dy - k), piece);
    }
}

void c_dib24_base::copy_rect_from(const c_dib24_base& source, int x, int y, int w, int h)
{
    const int left = std::max(x, 0);
    const int top = std::max(y, 0);
    const int right = std::min({width, source.width, x + w});
    const int bottom = std::min({height, source.height, y + h});
    // A negative width would become a huge size in memcpy. An empty height needs no test, as the
    // loop then does not run.
    if (right <= left)
        return;
    for (int row = top; row < bottom; ++row)
        std::memcpy(pixel_ptr(left, row), source.pixel_ptr(left, row), std::size_t(right - left) * 3);
}

c_dib24::c_dib24() : info_(new BITMAPINFO()) { header = &info_->bmiHeader; }

c_dib24::~c_dib24()
{
    DeleteObject(bitmap);
    delete info_;
}

bool c_dib24::create(int w, int h) { return create_section(*this, bitmap, info_, w, h); }

c_dib32b::c_dib32b() : info_(new BITMAPINFO()) { header = &info_->bmiHeader; }

c_dib32b::~c_dib32b()
{
    DeleteObject(bitmap);
    delete info_;
}

bool c_dib32b::create(int w, int h) { return create_section(*this, bitmap, info_, w, h); }
