// Bitmaps of the class library: DIB sections with a canvas.
#pragma once

#include <cstddef>

#include "platform/vcl/canvas.h"

enum TPixelFormat { pfDevice, pf1bit, pf8bit, pf24bit, pf32bit };

// A DIB-section bitmap with a canvas. New pixels start black.
class TBitmap : public TPersistent {
public:
    TBitmap();
    ~TBitmap() override;
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetWidth(int width) { SetSize(width, height_); }
    void SetHeight(int height) { SetSize(width_, height); }
    // Keeps the pixels that stay inside.
    void SetSize(int width, int height);
    TPixelFormat PixelFormat() const { return format_; }
    void SetPixelFormat(TPixelFormat format);
    bool Empty() const { return width_ <= 0 || height_ <= 0; }
    // Null while empty.
    HBITMAP Handle();
    TCanvas* Canvas();
    // The first byte of row y (from the top).
    void* ScanLine(int y);
    // Raises Exception for a missing or damaged file.
    void LoadFromFile(const AnsiString& path);
    // The same from the bytes of a BMP file (built-in pictures).
    void LoadFromMemory(const unsigned char* bytes, std::size_t size);
    void Assign(TBitmap* other);

    bool Transparent = false;
    // clDefault: the bottom-left pixel decides.
    TColor TransparentColor = int(0x20000000);

private:
    class bitmap_canvas;
    void rebuild(int width, int height, TPixelFormat format);
    void adopt(HBITMAP loaded);
    int width_ = 0, height_ = 0;
    TPixelFormat format_ = pfDevice;
    HBITMAP handle_ = nullptr;
    bitmap_canvas* canvas_ = nullptr;
};
