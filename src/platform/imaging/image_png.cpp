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

namespace {

void append_to_string(png_structp png, png_bytep data, png_size_t length)
{
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

void flush_nothing(png_structp) {}

// Written files say 96 dots per inch: 3780 pixels per metre.
constexpr png_uint_32 pixels_per_metre = 3780;
// Saving favours speed: level 1 writes a page in a fraction of the default
// level's time for files some 10 to 20 percent larger. Every row takes the
// "up" filter rather than the best of five tried row by row: a third less
// time, and on drawn pages (flat colour, line art) smaller files.
constexpr int compression_level = 1;

}  // namespace

namespace {

// Everything between the error jump and the end of the file lives here, so
// that no local of the caller changes after setjmp. `row` belongs to the
// caller: a jump out of libpng skips this frame, not the buffer's release.
void write_png(png_structp png, png_infop info, const CxImage& image, std::vector<BYTE>& row)
{
    const int w = int(image.GetWidth()), h = int(image.GetHeight());
    const bool alpha = image.AlphaIsValid();
    const std::size_t channels = alpha ? 4 : 3;
    row.resize(std::size_t(w) * channels);
    CxImage& src_image = const_cast<CxImage&>(image);
    png_set_compression_level(png, compression_level);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
        PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_pHYs(png, info, pixels_per_metre, pixels_per_metre, PNG_RESOLUTION_METER);
    png_write_info(png, info);
    for (int y = 0; y < h; ++y) {
        const BYTE* src = image.GetBits(DWORD(h - 1 - y));
        const BYTE* a = alpha ? src_image.AlphaGetPointer(0, h - 1 - y) : nullptr;
        for (int x = 0; x < w; ++x) {
            BYTE* d = row.data() + std::size_t(x) * channels;
            d[0] = src[x * 3 + 2];
            d[1] = src[x * 3 + 1];
            d[2] = src[x * 3];
            if (a)
                d[3] = a[x];
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
}

}  // namespace

bool image_codecs::encode_png(const CxImage& image, std::string& out)
{
    std::vector<BYTE> row;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        out.clear();
        return false;
    }
    png_set_write_fn(png, &out, append_to_string, flush_nothing);
    write_png(png, info, image, row);
    png_destroy_write_struct(&png, &info);
    return true;
}
