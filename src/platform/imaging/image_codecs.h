// The file codecs behind CxImage: internal to the imaging kit.
#pragma once

#include <cstddef>
#include <string>

#include "platform/imaging/cx_image.h"

struct image_codecs {
    static bool decode_bmp(CxImage& image, const BYTE* data, std::size_t size);
    static bool encode_bmp(const CxImage& image, std::string& out);
    static bool decode_png(CxImage& image, const BYTE* data, std::size_t size);
    static bool encode_png(const CxImage& image, std::string& out);
    static bool decode_jpeg(CxImage& image, const BYTE* data, std::size_t size);
    static bool encode_jpeg(const CxImage& image, std::string& out);
    static bool resample(const CxImage& source, CxImage& target, long width, long height);
    // Shrinking averages every source pixel a target pixel covers; growing
    // is bilinear. Colour is weighted by alpha, so transparent pixels lend
    // no colour to their neighbours.
    static bool resample_average(const CxImage& source, CxImage& target, long width, long height);
};
