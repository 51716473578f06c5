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
    static bool resample(const CxImage& source, CxImage& target, long width, long height);
};
