// PNG through libpng's simplified interface: every colour type and depth is
// read as 8-bit blue, green, red (and alpha when the file has transparency).
#include <png.h>

#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "platform/imaging/image_codecs.h"

namespace {

struct png_guard {
    png_image* image;
    ~png_guard() { png_image_free(image); }
};

}  // namespace

bool image_codecs::decode_png(CxImage& image, const BYTE* data, std::size_t size)
{
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png_guard guard{&png};
    if (!png_image_begin_read_from_memory(&png, data, size))
        return image.fail("damaged PNG file");
    // The header alone says how much the pixels would take: refuse a huge
    // image before anything is allocated for it.
    if (png.width == 0 || png.height == 0 || png.width > DWORD(CxImage::max_side) ||
        png.height > DWORD(CxImage::max_side))
        return image.fail("bad PNG size");
    const bool alpha = (png.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    // 16-bit samples without gamma information are read as the colours they
    // name, as 8-bit ones are, not as linear-light values.
    png.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
    png.format = alpha ? PNG_FORMAT_BGRA : PNG_FORMAT_BGR;
    const std::size_t channels = alpha ? 4 : 3;
    const std::size_t row = std::size_t(png.width) * channels;
    std::vector<BYTE> pixels;
    try {
        pixels.resize(row * png.height);
    } catch (const std::bad_alloc&) {
        return image.fail("out of memory");
    }
    if (!png_image_finish_read(&png, nullptr, pixels.data(), png_int_32(row), nullptr))
        return image.fail("damaged PNG file");
    const int w = int(png.width), h = int(png.height);
    if (!image.Create(DWORD(w), DWORD(h), 24) || (alpha && !image.AlphaCreate()))
        return image.fail("out of memory");
    for (int y = 0; y < h; ++y) {
        const BYTE* src = pixels.data() + row * y;
        BYTE* dst = image.GetBits(DWORD(h - 1 - y));
        if (!alpha) {
            std::memcpy(dst, src, row);
            continue;
        }
        BYTE* a = image.AlphaGetPointer(0, h - 1 - y);
        for (int x = 0; x < w; ++x) {
            dst[x * 3] = src[x * 4];
            dst[x * 3 + 1] = src[x * 4 + 1];
            dst[x * 3 + 2] = src[x * 4 + 2];
            a[x] = src[x * 4 + 3];
        }
    }
    return true;
}

bool image_codecs::encode_png(const CxImage& image, std::string& out)
{
    const int w = int(image.GetWidth()), h = int(image.GetHeight());
    const bool alpha = image.AlphaIsValid();
    const std::size_t channels = alpha ? 4 : 3;
    const std::size_t row = std::size_t(w) * channels;
    std::vector<BYTE> pixels(row * h);
    CxImage& src_image = const_cast<CxImage&>(image);
    for (int y = 0; y < h; ++y) {
        const BYTE* src = image.GetBits(DWORD(h - 1 - y));
        BYTE* dst = pixels.data() + row * y;
        if (!alpha) {
            std::memcpy(dst, src, row);
            continue;
        }
        const BYTE* a = src_image.AlphaGetPointer(0, h - 1 - y);
        for (int x = 0; x < w; ++x) {
            dst[x * 4] = src[x * 3];
            dst[x * 4 + 1] = src[x * 3 + 1];
            dst[x * 4 + 2] = src[x * 3 + 2];
            dst[x * 4 + 3] = a[x];
        }
    }
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(w);
    png.height = png_uint_32(h);
    png.format = alpha ? PNG_FORMAT_BGRA : PNG_FORMAT_BGR;
    png_guard guard{&png};
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&png, nullptr, &size, 0, pixels.data(), png_int_32(row), nullptr))
        return false;
    out.resize(size);
    if (!png_image_write_to_memory(&png, out.data(), &size, 0, pixels.data(), png_int_32(row), nullptr)) {
        out.clear();
        return false;
    }
    out.resize(size);
    return true;
}
