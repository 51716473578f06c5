// Opening a BMP, JPEG or PNG picture writes it into the layer's tiles a band
// of rows at a time: every pixel the whole-picture decoder gives reaches the
// layer unchanged (every colour type and depth, interlaced PNG, bottom-up
// and top-down BMP, run-length coding, CMYK JPEG), a damaged file is refused
// the same way, a BMP read from disk a row at a time gives what it gives
// from memory, and a large picture is not held whole beside its tiles.
#include <gtest/gtest.h>

#include <jpeglib.h>
#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "formats/formats_fixture.h"
#include "formats/raster_files.h"
#include "platform/core/file_functions.h"
#include "support/child_run.h"
#include "support/throw_reason.h"

namespace paint {
namespace {

using formats_fixture::formats_test;

// A repeatable value for sample c of pixel (x, y), with runs where x / 5
// stays the same and noise elsewhere, so that run-length files hold both.
unsigned sample(int x, int y, int c)
{
    if (x % 11 >= 4)
        return unsigned((x / 5) * 37 + y * 11 + c * 71) & 0xFFFFu;
    std::uint32_t v = std::uint32_t(x) * 73856093u ^ std::uint32_t(y) * 19349663u ^ std::uint32_t(c + 1) * 83492791u;
    v ^= v >> 13;
    v *= 0x5bd1e995u;
    return (v ^ (v >> 15)) & 0xFFFFu;
}

void write_to_string(png_structp png, png_bytep data, png_size_t n)
{
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), n);
}

// A PNG of the given colour type and depth, Adam7 when asked, with a tRNS
// chunk when asked (palette: some entries see-through; grey and RGB: the
// colour of pixel (0, 0)).
std::string png_file(int w, int h, int colour_type, int depth, bool interlaced, bool trns)
{
    const int channels = colour_type == PNG_COLOR_TYPE_GRAY || colour_type == PNG_COLOR_TYPE_PALETTE ? 1
        : colour_type == PNG_COLOR_TYPE_GRAY_ALPHA                                                  ? 2
        : colour_type == PNG_COLOR_TYPE_RGB                                                         ? 3
                                                                                                    : 4;
    const unsigned top = (1u << depth) - 1;
    const std::size_t row_bytes = (std::size_t(w) * channels * depth + 7) / 8;
    std::vector<png_byte> pixels(row_bytes * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < channels; ++c) {
                const unsigned v = sample(x, y, c) & top;
                png_byte* row = pixels.data() + row_bytes * y;
                if (depth == 16) {
                    row[(x * channels + c) * 2] = png_byte(v >> 8);
                    row[(x * channels + c) * 2 + 1] = png_byte(v);
                } else if (depth == 8) {
                    row[x * channels + c] = png_byte(v);
                } else {
                    const std::size_t bit = std::size_t(x * channels + c) * depth;
                    row[bit / 8] |= png_byte(v << (8 - depth - bit % 8));
                }
            }
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, write_to_string, nullptr);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), depth, colour_type,
        interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    std::vector<png_byte> see_through;
    if (colour_type == PNG_COLOR_TYPE_PALETTE) {
        for (unsigned i = 0; i <= top; ++i) {
            palette.push_back(png_color{png_byte(sample(int(i), 1, 0)), png_byte(sample(int(i), 2, 1)),
                png_byte(sample(int(i), 3, 2))});
            see_through.push_back(png_byte(i % 3 == 0 ? 0 : i * 40));
        }
        png_set_PLTE(png, info, palette.data(), int(palette.size()));
        if (trns)
            png_set_tRNS(png, info, see_through.data(), int(see_through.size()), nullptr);
    } else if (trns) {
        png_color_16 colour{};
        colour.gray = png_uint_16(sample(0, 0, 0) & top);
        colour.red = png_uint_16(sample(0, 0, 0) & top);
        colour.green = png_uint_16(sample(0, 0, 1) & top);
        colour.blue = png_uint_16(sample(0, 0, 2) & top);
        png_set_tRNS(png, info, nullptr, 0, &colour);
    }
    png_write_info(png, info);
    std::vector<png_bytep> rows;
    for (int y = 0; y < h; ++y)
        rows.push_back(pixels.data() + row_bytes * y);
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

void put(std::string& out, std::uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(char((v >> (8 * i)) & 255));
}

// Run-length coded rows of palette indexes (file order, bottom row first):
// runs and literal stretches; some rows end early, one delta skips a row
// and a half, and the picture may end early.
std::string rle_rows(int w, int h, int bits, bool early_end)
{
    auto index = [&](int x, int file_row) { return BYTE(sample(x, file_row, 0) % (bits == 8 ? 256 : 16)); };
    std::string out;
    int x = 0;
    for (int fy = 0; fy < h; ++fy) {
        if (early_end && fy == h - 3)
            break;
        const int end = fy % 7 == 3 ? w / 2 : fy == 5 ? std::min(w, 10) : w;
        while (x < end) {
            int run = 1;
            while (x + run < end && run < 255 && index(x + run, fy) == index(x, fy))
                ++run;
            if (run >= 2 || end - x < 3) {
                out.push_back(char(run));
                out.push_back(char(bits == 8 ? index(x, fy) : index(x, fy) * 17));
                x += run;
                continue;
            }
            int n = 3;
            while (x + n < end && n < 200 && index(x + n, fy) != index(x + n - 1, fy))
                ++n;
            out.push_back(0);
            out.push_back(char(n));
            std::string bytes;
            for (int i = 0; i < n; ++i) {
                if (bits == 8)
                    bytes.push_back(char(index(x + i, fy)));
                else if (i % 2 == 0)
                    bytes.push_back(char(index(x + i, fy) << 4));
                else
                    bytes.back() = char(bytes.back() | index(x + i, fy));
            }
            if (bytes.size() % 2)
                bytes.push_back(0);
            out += bytes;
            x += n;
        }
        if (fy == 5 && h > 8 && w > 14) {  // on to (14, row 7)
            out += std::string("\0\2\4\2", 4);
            x = 14;
            fy = 6;
            continue;
        }
        out += std::string("\0\0", 2);
        x = 0;
    }
    out += std::string("\0\1", 2);
    return out;
}

// A BMP: bits 1, 4, 8 (palette), 16 (5-5-5), 24, 32; compression 0 (plain),
// 1 and 2 (RLE8, RLE4, bottom-up only), 3 (bit fields: 5-6-5 or 10-10-10
// in 16 and 32 bits).
std::string bmp_file(int w, int h, int bits, bool top_down, int compression, bool early_end = false)
{
    const bool masks = compression == 3;
    const int colours = bits <= 8 ? 1 << bits : 0;
    const std::size_t stride = (std::size_t(w) * bits + 31) / 32 * 4;
    std::string pixels;
    if (compression == 1 || compression == 2) {
        pixels = rle_rows(w, h, bits, early_end);
    } else {
        for (int fy = 0; fy < h; ++fy) {
            std::string row(stride, '\0');
            for (int x = 0; x < w; ++x) {
                const unsigned a = sample(x, fy, 0), b = sample(x, fy, 1), c = sample(x, fy, 2), d = sample(x, fy, 3);
                if (bits < 8) {
                    const std::size_t bit = std::size_t(x) * bits;
                    row[bit / 8] = char(row[bit / 8] | ((a & (colours - 1)) << (8 - bits - bit % 8)));
                } else if (bits == 8) {
                    row[x] = char(a);
                } else if (bits == 16) {
                    row[x * 2] = char(a), row[x * 2 + 1] = char(b);
                } else {
                    row[x * (bits / 8)] = char(a), row[x * (bits / 8) + 1] = char(b), row[x * (bits / 8) + 2] = char(c);
                    if (bits == 32)
                        row[x * 4 + 3] = char(d);
                }
            }
            pixels += row;
        }
    }
    const std::uint32_t offset = 14 + 40 + (masks ? 12 : 0) + 4 * colours;
    std::string out = "BM";
    put(out, offset + std::uint32_t(pixels.size()), 4);
    put(out, 0, 4);
    put(out, offset, 4);
    put(out, 40, 4);
    put(out, std::uint32_t(w), 4);
    put(out, std::uint32_t(top_down ? -h : h), 4);
    put(out, 1, 2);
    put(out, std::uint32_t(bits), 2);
    put(out, std::uint32_t(compression), 4);
    put(out, std::uint32_t(pixels.size()), 4);
    put(out, 3780, 4);
    put(out, 3780, 4);
    put(out, 0, 4);
    put(out, 0, 4);
    if (masks) {
        const bool wide = bits == 32;
        put(out, wide ? 0x3FF00000u : 0xF800u, 4);
        put(out, wide ? 0x000FFC00u : 0x07E0u, 4);
        put(out, wide ? 0x000003FFu : 0x001Fu, 4);
    }
    for (int i = 0; i < colours; ++i)
        put(out, sample(i, 9, 0) | sample(i, 9, 1) << 8 | (sample(i, 9, 2) & 255) << 16, 4);
    return out + pixels;
}

// A JPEG of 1 (grey), 3 (RGB) or 4 (CMYK, with the Adobe marker libjpeg
// writes for it) components; progressive when asked.
std::string jpeg_file(int w, int h, int components, bool progressive)
{
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long length = 0;
    jpeg_mem_dest(&info, &buffer, &length);
    info.image_width = JDIMENSION(w);
    info.image_height = JDIMENSION(h);
    info.input_components = components;
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 85, TRUE);
    if (progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(std::size_t(w) * components);
    while (info.next_scanline < info.image_height) {
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < components; ++c)
                row[std::size_t(x) * components + c] = JSAMPLE(sample(x / 3, int(info.next_scanline) / 3, c));
        JSAMPROW at = row.data();
        jpeg_write_scanlines(&info, &at, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::string out(reinterpret_cast<const char*>(buffer), length);
    std::free(buffer);
    return out;
}

// A w x h PNG of one colour type at 8 bits (1 bit for grey), written a row
// at a time so that making it holds no picture of its size.
std::string streamed_png(int w, int h, int colour_type)
{
    const int depth = colour_type == PNG_COLOR_TYPE_GRAY ? 1 : 8;
    const int channels = colour_type == PNG_COLOR_TYPE_RGB_ALPHA ? 4 : colour_type == PNG_COLOR_TYPE_RGB ? 3 : 1;
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, write_to_string, nullptr);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), depth, colour_type, PNG_INTERLACE_NONE,
        PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 1);
    png_write_info(png, info);
    std::vector<png_byte> row((std::size_t(w) * channels * depth + 7) / 8);
    for (int y = 0; y < h; ++y) {
        for (std::size_t i = 0; i < row.size(); ++i)
            row[i] = png_byte((i / 256 + std::size_t(y) / 64) * 37);
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// A w x h RLE8 BMP of stripes: each row a few runs of 255 pixels.
std::string streamed_rle8(int w, int h)
{
    std::string rows;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; x += 255) {
            rows.push_back(char(std::min(255, w - x)));
            rows.push_back(char((x / 255 + y / 64) * 37));
        }
        rows += std::string("\0\0", 2);
    }
    rows += std::string("\0\1", 2);
    std::string out = "BM";
    put(out, 14 + 40 + 1024 + std::uint32_t(rows.size()), 4);
    put(out, 0, 4);
    put(out, 14 + 40 + 1024, 4);
    put(out, 40, 4);
    put(out, std::uint32_t(w), 4);
    put(out, std::uint32_t(h), 4);
    put(out, 1, 2);
    put(out, 8, 2);
    put(out, 1, 4);
    put(out, std::uint32_t(rows.size()), 4);
    put(out, 3780, 4);
    put(out, 3780, 4);
    put(out, 256, 4);
    put(out, 0, 4);
    for (unsigned i = 0; i < 256; ++i)
        put(out, i * 0x010203u, 4);
    return out + rows;
}

// A w x h 24-bit BMP of stripes, stored uncompressed.
std::string stripes_bmp24(int w, int h)
{
    const std::size_t stride = (std::size_t(w) * 3 + 3) / 4 * 4;
    std::string out = "BM";
    put(out, 54 + std::uint32_t(stride * h), 4);
    put(out, 0, 4);
    put(out, 54, 4);
    put(out, 40, 4);
    put(out, std::uint32_t(w), 4);
    put(out, std::uint32_t(h), 4);
    put(out, 1, 2);
    put(out, 24, 2);
    put(out, 0, 4);
    put(out, std::uint32_t(stride * h), 4);
    put(out, 3780, 4);
    put(out, 3780, 4);
    put(out, 0, 4);
    put(out, 0, 4);
    std::string row(stride, '\0');
    for (int y = 0; y < h; ++y) {
        for (std::size_t i = 0; i < row.size(); ++i)
            row[i] = char((i / 256 + std::size_t(y) / 64) * 37);
        out += row;
    }
    return out;
}

class RasterBandsTest : public formats_test {
protected:
    static std::string read(const std::string& path)
    {
        std::string bytes;
        platform::read_whole_file(path.c_str(), bytes);
        return bytes;
    }

    // Opens the bytes as a file of the extension and compares the layer
    // with what the whole-picture decoder gives: the same pixels with
    // alpha 255 where the picture has none, or both refuse the file.
    void expect_layer_is_the_picture(const std::string& bytes, const char* extension)
    {
        const std::string path = dir.file(std::string("in") + extension);
        ASSERT_TRUE(platform::write_whole_file(path.c_str(), bytes));
        CxImage whole, from_memory;
        const DWORD type = image_type_from_extension(path.c_str());
        const bool decoded = whole.Load(path.c_str(), type);
        // A BMP file is read from disk a row at a time; from memory it must
        // give the same.
        ASSERT_EQ(from_memory.Decode(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size(), type), decoded);
        EXPECT_STREQ(from_memory.GetLastError(), whole.GetLastError());
        if (!decoded) {
            EXPECT_THROW_REASON(open_raster_image(path.c_str()), "error", "raster.cannot_decode");
            return;
        }
        std::unique_ptr<Pic> pic(open_raster_image(path.c_str()));
        ASSERT_TRUE(pic);
        const int w = int(whole.GetWidth()), h = int(whole.GetHeight());
        ASSERT_EQ(pic->width, w);
        ASSERT_EQ(pic->height, h);
        ASSERT_EQ(pic->layer_count(), 1);
        Layer* layer = pic->layer_at(0);
        ASSERT_EQ(from_memory.GetWidth(), whole.GetWidth());
        ASSERT_EQ(from_memory.GetHeight(), whole.GetHeight());
        ASSERT_EQ(from_memory.AlphaIsValid(), whole.AlphaIsValid());
        for (int y = 0; y < h; ++y) {
            EXPECT_EQ(std::memcmp(from_memory.GetBits(DWORD(y)), whole.GetBits(DWORD(y)), std::size_t(w) * 3), 0);
            if (whole.AlphaIsValid()) {
                EXPECT_EQ(std::memcmp(from_memory.AlphaGetPointer(0, y), whole.AlphaGetPointer(0, y), std::size_t(w)), 0);
            }
        }
        int wrong = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const BYTE* p = whole.GetBits(DWORD(h - 1 - y)) + x * 3;
                const BYTE* a = whole.AlphaGetPointer(x, h - 1 - y);
                const std::uint32_t want = std::uint32_t(a ? *a : 255) << 24 | std::uint32_t(p[2]) << 16 |
                    std::uint32_t(p[1]) << 8 | p[0];
                const std::uint32_t got = argb(layer, x, y);
                if (got != want && wrong++ < 3)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << "): " << std::hex << got << " not " << want;
            }
        EXPECT_EQ(wrong, 0);
    }
};

TEST_F(RasterBandsTest, EveryDecodedPixelReachesTheLayer)
{
    const int w = 130, h = 150;  // partial tiles to the right and below
    struct file {
        const char* name;
        std::string bytes;
        const char* extension;
    } files[] = {
        {"png grey 1", png_file(w, h, PNG_COLOR_TYPE_GRAY, 1, false, false), ".png"},
        {"png grey 2", png_file(w, h, PNG_COLOR_TYPE_GRAY, 2, false, false), ".png"},
        {"png grey 4", png_file(w, h, PNG_COLOR_TYPE_GRAY, 4, false, true), ".png"},
        {"png grey 8", png_file(w, h, PNG_COLOR_TYPE_GRAY, 8, false, false), ".png"},
        {"png grey 8 tRNS", png_file(w, h, PNG_COLOR_TYPE_GRAY, 8, false, true), ".png"},
        {"png grey 16", png_file(w, h, PNG_COLOR_TYPE_GRAY, 16, false, false), ".png"},
        {"png grey alpha 8", png_file(w, h, PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false), ".png"},
        {"png grey alpha 16", png_file(w, h, PNG_COLOR_TYPE_GRAY_ALPHA, 16, false, false), ".png"},
        {"png rgb 8", png_file(w, h, PNG_COLOR_TYPE_RGB, 8, false, false), ".png"},
        {"png rgb 8 tRNS", png_file(w, h, PNG_COLOR_TYPE_RGB, 8, false, true), ".png"},
        {"png rgb 16", png_file(w, h, PNG_COLOR_TYPE_RGB, 16, false, false), ".png"},
        {"png rgba 8", png_file(w, h, PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false), ".png"},
        {"png rgba 16", png_file(w, h, PNG_COLOR_TYPE_RGB_ALPHA, 16, false, false), ".png"},
        {"png palette 1", png_file(w, h, PNG_COLOR_TYPE_PALETTE, 1, false, false), ".png"},
        {"png palette 2", png_file(w, h, PNG_COLOR_TYPE_PALETTE, 2, false, true), ".png"},
        {"png palette 4", png_file(w, h, PNG_COLOR_TYPE_PALETTE, 4, false, false), ".png"},
        {"png palette 8 tRNS", png_file(w, h, PNG_COLOR_TYPE_PALETTE, 8, false, true), ".png"},
        {"png interlaced grey 1", png_file(w, h, PNG_COLOR_TYPE_GRAY, 1, true, false), ".png"},
        {"png interlaced palette 4", png_file(w, h, PNG_COLOR_TYPE_PALETTE, 4, true, true), ".png"},
        {"png interlaced rgb 16", png_file(w, h, PNG_COLOR_TYPE_RGB, 16, true, false), ".png"},
        {"png interlaced rgba 8", png_file(w, h, PNG_COLOR_TYPE_RGB_ALPHA, 8, true, false), ".png"},
        {"png interlaced 5 x 3", png_file(5, 3, PNG_COLOR_TYPE_RGB_ALPHA, 8, true, false), ".png"},
        {"png 1 x 1", png_file(1, 1, PNG_COLOR_TYPE_GRAY, 8, false, false), ".png"},
        {"png 64 x 128", png_file(64, 128, PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false), ".png"},
        {"png 1 x 200", png_file(1, 200, PNG_COLOR_TYPE_RGB, 8, false, false), ".png"},
        {"bmp 1", bmp_file(w, h, 1, false, 0), ".bmp"},
        {"bmp 1 top-down", bmp_file(w, h, 1, true, 0), ".bmp"},
        {"bmp 4", bmp_file(w, h, 4, false, 0), ".bmp"},
        {"bmp 4 top-down", bmp_file(w, h, 4, true, 0), ".bmp"},
        {"bmp 8", bmp_file(w, h, 8, false, 0), ".bmp"},
        {"bmp 8 top-down", bmp_file(w, h, 8, true, 0), ".bmp"},
        {"bmp 16", bmp_file(w, h, 16, false, 0), ".bmp"},
        {"bmp 16 5-6-5", bmp_file(w, h, 16, true, 3), ".bmp"},
        {"bmp 24", bmp_file(w, h, 24, false, 0), ".bmp"},
        {"bmp 24 top-down", bmp_file(w, h, 24, true, 0), ".bmp"},
        {"bmp 32", bmp_file(w, h, 32, false, 0), ".bmp"},
        {"bmp 32 top-down", bmp_file(w, h, 32, true, 0), ".bmp"},
        {"bmp 32 bit fields", bmp_file(w, h, 32, false, 3), ".bmp"},
        {"bmp rle8", bmp_file(w, h, 8, false, 1), ".bmp"},
        {"bmp rle8 early end", bmp_file(w, h, 8, false, 1, true), ".bmp"},
        {"bmp rle4", bmp_file(w, h, 4, false, 2), ".bmp"},
        {"bmp rle4 early end", bmp_file(w, h, 4, false, 2, true), ".bmp"},
        {"bmp 24 64 x 64", bmp_file(64, 64, 24, false, 0), ".bmp"},
        {"jpeg grey", jpeg_file(w, h, 1, false), ".jpg"},
        {"jpeg rgb", jpeg_file(w, h, 3, false), ".jpg"},
        {"jpeg rgb progressive", jpeg_file(w, h, 3, true), ".jpg"},
        {"jpeg cmyk", jpeg_file(w, h, 4, false), ".jpg"},
        {"jpeg 1 x 70", jpeg_file(1, 70, 3, false), ".jpg"},
        {"imagemagick rle8", read(FP_FORMATS_FIXTURES "/../../platform/fixtures/rle8_imagemagick.bmp"), ".bmp"},
        {"adobe cmyk", read(FP_FORMATS_FIXTURES "/../../platform/fixtures/cmyk_adobe.jpg"), ".jpg"},
        {"adobe ycck", read(FP_FORMATS_FIXTURES "/../../platform/fixtures/ycck_adobe.jpg"), ".jpg"},
    };
    for (const file& f : files) {
        SCOPED_TRACE(f.name);
        ASSERT_GT(f.bytes.size(), 20u);
        expect_layer_is_the_picture(f.bytes, f.extension);
        // Cut short, a file is refused by both or gives both the same
        // pixels (run-length data may stop without its end mark).
        SCOPED_TRACE("cut to 60 %");
        expect_layer_is_the_picture(f.bytes.substr(0, f.bytes.size() * 6 / 10), f.extension);
    }
}

// A picture of 4096 x 4096 opens with its memory under its tiles, the
// composite the document keeps (3 bytes a pixel, and its reduced copies at
// most a third of that), the file's bytes (none for a BMP file) and 16 MB:
// holding the decoded picture beside the tiles passes that by 3 or 4 bytes
// a pixel. FP_RASTER_OPEN_SIDE gives another side for measuring by
// hand (run it under prlimit --as).
TEST_F(RasterBandsTest, ALargePictureIsHeldOnceBesideItsTiles)
{
    int side = 4096;
    if (const char* given = std::getenv("FP_RASTER_OPEN_SIDE"))
        side = std::atoi(given);
    const std::int64_t tiles = std::int64_t((side + 63) / 64) * ((side + 63) / 64) * 64 * 64 * 4;
    const std::int64_t composite = std::int64_t(side + 3) * (side + 3) * 3 * 4 / 3;
    // Each file is made when its turn comes, so that the test holds one.
    struct file {
        const char* name;
        std::function<std::string()> make;
        const char* extension;
    } files[] = {
        {"png rgba", [&] { return streamed_png(side, side, PNG_COLOR_TYPE_RGB_ALPHA); }, ".png"},
        {"png grey 1", [&] { return streamed_png(side, side, PNG_COLOR_TYPE_GRAY); }, ".png"},
        {"bmp rle8", [&] { return streamed_rle8(side, side); }, ".bmp"},
        {"bmp 24", [&] { return stripes_bmp24(side, side); }, ".bmp"},
        {"jpeg rgb", [&] { return jpeg_file(side, side, 3, false); }, ".jpg"},
    };
    for (const file& f : files) {
        SCOPED_TRACE(f.name);
        const std::string path = dir.file(std::string("large") + f.extension);
        std::int64_t file_size = 0;
        {
            const std::string bytes = f.make();
            file_size = std::int64_t(bytes.size());
            ASSERT_TRUE(platform::write_whole_file(path.c_str(), bytes));
        }
        const test::child_result result = test::run_in_child([&] {
            std::unique_ptr<Pic> pic(open_raster_image(path.c_str()));
            if (!pic || pic->width != side || pic->layer_count() != 1)
                throw Exception("error", "test.not_opened");
        });
        EXPECT_TRUE(result.finished);
        EXPECT_EQ(result.reason, "");
        std::cout << f.name << " " << side << " x " << side << ", " << file_size << " bytes: peak growth "
                  << result.peak_growth / 1048576 << " MB, tiles " << tiles / 1048576 << " MB, "
                  << double(result.peak_growth) / double(tiles) << " x tiles, " << result.seconds << " s\n";
        // A BMP file is read from disk a row at a time; the others are
        // read whole (compressed, they are small beside their pictures).
        const std::int64_t held_file = std::string(f.extension) == ".bmp" ? 0 : file_size;
        EXPECT_LT(result.peak_growth, tiles + composite + held_file + 16 * 1048576);
    }
}

}  // namespace
}  // namespace paint
