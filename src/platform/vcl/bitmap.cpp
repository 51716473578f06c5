/*
 * Keeps a bitmap's pixels in a DIB section and lets a canvas draw on it through a memory context.
 * The context is made when drawing first needs it and has the bitmap selected into it, so each
 * method that replaces or frees the bitmap releases the context first. Size and format changes go
 * through rebuild, which makes a new DIB section and carries the old pixels over, while loaded
 * files go through adopt.
 */
#include "platform/vcl/bitmap.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/core/exception.h"
#include "platform/gdi/bmp_file.h"
#include "platform/gdi/pixel_access.h"

// ---- TBitmap ----

class TBitmap::bitmap_canvas : public TCanvas {
public:
    explicit bitmap_canvas(TBitmap* owner) : owner_(owner) {}
    ~bitmap_canvas() override { release(); }

    // Frees the context (before the bitmap changes); the next drawing makes it again.
    void release()
    {
        HDC dc = HandleAllocated() ? Handle() : nullptr;
        // The canvas lets go of the context before it is deleted, so it never holds a dead handle.
        SetHandle(nullptr);
        if (dc)
            DeleteDC(dc);
    }

protected:
    void CreateHandle() override
    {
        HDC dc = CreateCompatibleDC(nullptr);
        // An empty bitmap has no handle; the canvas then gets a context with nothing of the
        // owner's selected.
        if (HBITMAP b = owner_->handle_)
            SelectObject(dc, b);
        SetHandle(dc);
    }

private:
    TBitmap* owner_;
};

TBitmap::TBitmap() = default;

TBitmap::~TBitmap()
{
    // The canvas goes first: its destructor releases the context that may still have the bitmap
    // selected.
    delete canvas_;
    if (handle_)
        DeleteObject(handle_);
}

namespace {

int format_bits(TPixelFormat f)
{
    switch (f) {
    case pf1bit: return 1;
    case pf8bit: return 8;
    case pf24bit: return 24;
    default: return 32;
    }
}

}  // namespace

// A zero or negative side gives no DIB section, but the other side is remembered: SetSize(100, 0)
// leaves a null handle and width 100. The old bitmap is freed only after the new one is made and
// filled, so a failed allocation throws with the old pixels, size and format intact.
void TBitmap::rebuild(int width, int height, TPixelFormat format)
{
    width = std::max(0, width);
    height = std::max(0, height);
    if (canvas_)
        canvas_->release();
    HBITMAP fresh = nullptr;
    if (width > 0 && height > 0) {
        BITMAPINFO info;
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = height;
        info.bmiHeader.biBitCount = WORD(format_bits(format));
        // An 8-bit bitmap gets a grey ramp as its palette, entry 128 being (128,128,128), whatever
        // palette the old bitmap had.
        if (format == pf8bit)
            for (int i = 0; i < 256; ++i)
                info.bmiColors[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
        if (format == pf1bit)
            info.bmiColors[1] = RGBQUAD{255, 255, 255, 0};
        fresh = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, nullptr, nullptr, 0);
        if (!fresh)
            throw Exception("out of memory");
        if (handle_) {
            // Only the common top left part is kept: going from 100x50 to 60x80 copies 60x50
            // pixels. They are copied one by one because the two bitmaps may differ in format.
            int w = std::min(width, handle_->width()), h = std::min(height, handle_->height());
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    gdi_detail::write_pixel(*fresh, x, y, gdi_detail::read_pixel(*handle_, x, y));
        }
    }
    if (handle_)
        DeleteObject(handle_);
    handle_ = fresh;
    width_ = width;
    height_ = height;
    format_ = format;
}

void TBitmap::SetSize(int width, int height)
{
    if (width != width_ || height != height_)
        rebuild(width, height, format_);
}

void TBitmap::SetPixelFormat(TPixelFormat format)
{
    if (format != format_)
        rebuild(width_, height_, format);
}

HBITMAP TBitmap::Handle()
{
    // A bitmap goes into one context at a time: whoever asks for the handle
    // gets it free of the canvas's context (the canvas makes a new one).
    if (canvas_)
        canvas_->release();
    return handle_;
}

TCanvas* TBitmap::Canvas()
{
    if (!canvas_)
        canvas_ = new bitmap_canvas(this);
    return canvas_;
}

void* TBitmap::ScanLine(int y)
{
    if (!handle_ || y < 0 || y >= height_)
        throw Exception("Scan line index out of range");
    // The pointer leads straight into the bitmap's memory and is invalid once the bitmap is
    // resized, reformatted, loaded or assigned.
    return handle_->row(y);
}

void TBitmap::LoadFromFile(const AnsiString& path)
{
    std::string error;
    HBITMAP loaded = platform::load_bmp_file(path.str(), &error);
    // The throw comes before adopt, so a failed load leaves the present bitmap untouched.
    if (!loaded)
        throw Exception(AnsiString("Cannot load bitmap ") + path + ": " + error.c_str());
    adopt(loaded);
}

void TBitmap::LoadFromMemory(const unsigned char* bytes, std::size_t size)
{
    std::string error;
    HBITMAP loaded = platform::read_bmp(std::vector<BYTE>(bytes, bytes + size), &error);
    if (!loaded)
        throw Exception(AnsiString("Cannot load bitmap: ") + error.c_str());
    adopt(loaded);
}

// Takes ownership of loaded, which must not be null, and frees the bitmap it replaces.
void TBitmap::adopt(HBITMAP loaded)
{
    if (canvas_)
        canvas_->release();
    if (handle_)
        DeleteObject(handle_);
    handle_ = loaded;
    width_ = loaded->width();
    height_ = loaded->height();
    format_ = loaded->bits_per_pixel() == 32 ? pf32bit : pf24bit;
}

void TBitmap::Assign(TBitmap* other)
{
    if (!other || other == this)
        return;
    if (canvas_)
        canvas_->release();
    if (handle_)
        DeleteObject(handle_);
    // Dropping the old bitmap first keeps rebuild from copying pixels that are about to be
    // overwritten.
    handle_ = nullptr;
    width_ = height_ = 0;
    format_ = other->format_;
    rebuild(other->width_, other->height_, other->format_);
    // The new bitmap was just built with the other's size and format, so the pixels go over in one
    // block, row padding included. An empty source leaves handle_ null and nothing is copied.
    if (handle_ && other->handle_)
        std::memcpy(handle_->bits(), other->handle_->bits(),
                    std::size_t(handle_->stride()) * std::size_t(handle_->height()));
    Transparent = other->Transparent;
    TransparentColor = other->TransparentColor;
}
