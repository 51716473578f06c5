// The file codecs behind CxImage: internal to the imaging kit.
#pragma once

#include <cstddef>
#include <string>

#include "platform/imaging/cx_image.h"

// The decoders give rows (see CxImageRows) and return null or the reason
// they stopped.
struct image_codecs {
    static const char* decode_bmp(const BYTE* data, std::size_t size, CxImageRows& rows);
    // Reads the file a row at a time rather than whole.
    static const char* decode_bmp_file(const AnsiString& path, CxImageRows& rows);
    static bool encode_bmp(const CxImage& image, std::string& out);
    static const char* decode_png(const BYTE* data, std::size_t size, CxImageRows& rows);
    static bool encode_png(const CxImage& image, std::string& out);
    static const char* decode_jpeg(const BYTE* data, std::size_t size, CxImageRows& rows);
    static bool encode_jpeg(const CxImage& image, std::string& out);
    static bool resample(const CxImage& source, CxImage& target, long width, long height);
    // Shrinking averages every source pixel a target pixel covers; growing
    // is bilinear. Colour is weighted by alpha, so transparent pixels lend
    // no colour to their neighbours.
    static bool resample_average(const CxImage& source, CxImage& target, long width, long height);
};
