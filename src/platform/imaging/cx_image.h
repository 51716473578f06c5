// The imaging kit: one raster image of 24-bit pixels with an optional 8-bit
// alpha plane, read from and written to BMP, JPEG and PNG files, and
// resampled. Written files say 96 dots per inch; JPEG files take quality 90.
//
// Rows are kept bottom-up (row 0 is the bottom row), each padded to a
// multiple of 4 bytes; pixels are blue, green, red. The alpha plane has one
// byte a pixel, width bytes a row, also bottom-up. Every decoder checks the
// sizes it reads against the file and refuses a side above max_side before
// it allocates any pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/ansi_string.h"
#include "platform/core/win_types.h"

enum : DWORD {
    CXIMAGE_FORMAT_UNKNOWN = 0,
    CXIMAGE_FORMAT_BMP = 1,
    CXIMAGE_FORMAT_JPG = 3,
    CXIMAGE_FORMAT_PNG = 4,
};

// Takes a picture's rows as a decoder gives them, for readers that keep the
// pixels elsewhere than in one image (a document's tiles): the decoder holds
// a row at a time, except for an interlaced PNG file, whose passes need the
// whole picture (held once, at 3 or 4 bytes a pixel). Each call returns
// null to go on, or a reason to stop decoding. Calls must not throw.
class CxImageRows {
public:
    virtual ~CxImageRows() = default;
    // Once, before any row: the size, and whether the rows carry alpha.
    // JPEG and PNG files give their first row before this is called.
    virtual const char* Begin(int width, int height, bool alpha) = 0;
    // Row y counted from the top: width pixels of blue, green, red (and
    // alpha when Begin said so). Each row comes once, in the file's order:
    // top-down for JPEG and PNG, bottom row first for a BMP file stored
    // bottom-up. Rows given before a failure are not the picture's.
    virtual const char* Row(int y, const BYTE* pixels) = 0;
};

class CxImage {
public:
    // The largest side a decoder accepts; larger images are refused.
    static constexpr int max_side = 30000;

    CxImage() = default;
    // A new image of the given size, pixels zeroed. Any depth is kept as 24
    // bits (a request for 32 gives 24 bits; ask for an alpha plane with
    // AlphaCreate). False for a size outside 1 .. max_side.
    CxImage(DWORD width, DWORD height, WORD bpp) { Create(width, height, bpp); }
    bool Create(DWORD width, DWORD height, WORD bpp);
    void Destroy();

    // Reads a file of the given type; false (and an empty image) when it
    // cannot be read or decoded, with the reason in GetLastError.
    bool Load(const AnsiString& path, DWORD type);
    bool Decode(const BYTE* data, std::size_t size, DWORD type);
    // The same pixels given row by row to rows rather than kept here; null
    // when every row was given, else the reason (the decoder's, or the one
    // rows stopped it with).
    static const char* LoadRows(const AnsiString& path, DWORD type, CxImageRows& rows);
    static const char* DecodeRows(const BYTE* data, std::size_t size, DWORD type, CxImageRows& rows);
    // Writes the file through a temporary name; false on failure.
    bool Save(const AnsiString& path, DWORD type) const;
    bool Encode(std::string& out, DWORD type) const;

    bool IsValid() const { return width_ > 0; }
    DWORD GetWidth() const { return DWORD(width_); }
    DWORD GetHeight() const { return DWORD(height_); }
    WORD GetBpp() const { return IsValid() ? 24 : 0; }
    // Images are always held at 24 bits: widening succeeds at once.
    bool IncreaseBpp(WORD bpp) const { return IsValid() && bpp <= 24; }
    // Bytes per row, a multiple of 4.
    DWORD GetEffWidth() const { return DWORD(stride_); }
    // The first byte of row y counted from the bottom; null outside.
    BYTE* GetBits(DWORD row = 0);
    const BYTE* GetBits(DWORD row = 0) const;

    bool AlphaCreate();
    void AlphaDelete() { alpha_.clear(); }
    bool AlphaIsValid() const { return !alpha_.empty(); }
    // Alpha of pixel (x, y), y counted from the bottom; null without a plane.
    BYTE* AlphaGetPointer(long x = 0, long y = 0);

    // Bilinear resize to new_width x new_height into target (this image
    // when target is null). mode is accepted for the kit's interface; every
    // mode is bilinear.
    bool Resample(long new_width, long new_height, int mode = 0, CxImage* target = nullptr) const;
    // Resize into target (this image when null) that averages every source
    // pixel a target pixel covers when shrinking and is bilinear when
    // growing; outside the source counts as transparent (overflow mode 3).
    // The interpolation, overflow and averaging arguments are the kit's;
    // every call behaves as interpolation 2, overflow 3, averaging on.
    bool Resample2(long new_width, long new_height, int interpolation = 2, int overflow = 3,
        CxImage* target = nullptr, bool average = true) const;

    const char* GetLastError() const { return error_.c_str(); }

private:
    friend struct image_codecs;
    bool fail(const char* why);

    int width_ = 0, height_ = 0, stride_ = 0;
    std::vector<BYTE> pixels_;
    std::vector<BYTE> alpha_;
    mutable std::string error_;
};

// The kit type for a lower-cased extension (".bmp", ".jpg"/".jpeg", ".png");
// CXIMAGE_FORMAT_UNKNOWN for any other.
DWORD image_type_from_extension(const AnsiString& path);
