// Small image files written in memory for tests: BMP bytes of 8, 24 and 32
// bits and PNG bytes of any libpng simplified format.
#pragma once

#include <png.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace test {

inline void put_le(std::string& out, std::uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(char((v >> (8 * i)) & 255));
}

// A bottom-up BI_RGB BMP. pixel(x, y) gives 0xAARRGGBB for row y from the
// top; 8-bit files use a grey palette and the pixel's low byte as index.
template <class Pixel>
std::string bmp_bytes(int width, int height, int bpp, Pixel pixel)
{
    const std::uint32_t stride = std::uint32_t((width * bpp + 31) / 32 * 4);
    const std::uint32_t palette = bpp == 8 ? 256 * 4 : 0;
    std::string out = "BM";
    put_le(out, 54 + palette + stride * height, 4);
    put_le(out, 0, 4);
    put_le(out, 54 + palette, 4);
    put_le(out, 40, 4);
    put_le(out, std::uint32_t(width), 4);
    put_le(out, std::uint32_t(height), 4);
    put_le(out, 1, 2);
    put_le(out, std::uint32_t(bpp), 2);
    put_le(out, 0, 4);
    put_le(out, stride * height, 4);
    put_le(out, 0, 4);
    put_le(out, 0, 4);
    put_le(out, bpp == 8 ? 256 : 0, 4);
    put_le(out, 0, 4);
    for (std::uint32_t i = 0; i < palette / 4; ++i)
        put_le(out, i | (i << 8) | (i << 16), 4);
    for (int y = height - 1; y >= 0; --y) {
        std::string row;
        for (int x = 0; x < width; ++x)
            put_le(row, std::uint32_t(pixel(x, y)), bpp / 8);
        row.resize(stride, '\0');
        out += row;
    }
    return out;
}

// PNG bytes of width x height in the given simplified format from top-down
// rows of the matching layout (colormap: indexes plus a colour map).
inline std::string png_bytes(int width, int height, png_uint_32 format, const void* rows,
                             const void* colormap = nullptr, int colormap_entries = 0)
{
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(width);
    png.height = png_uint_32(height);
    png.format = format;
    png.colormap_entries = png_uint_32(colormap_entries);
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&png, nullptr, &size, 0, rows, 0, colormap);
    std::string out(size, '\0');
    if (!png_image_write_to_memory(&png, out.data(), &size, 0, rows, 0, colormap))
        out.clear();
    out.resize(size);
    png_image_free(&png);
    return out;
}

inline std::uint32_t crc32(const std::string& bytes)
{
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned char byte : bytes) {
        c ^= byte;
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}

inline void put_be(std::string& out, std::uint32_t v)
{
    for (int i = 3; i >= 0; --i)
        out.push_back(char((v >> (8 * i)) & 255));
}

inline void png_chunk(std::string& out, const char* type, const std::string& data)
{
    put_be(out, std::uint32_t(data.size()));
    std::string chunk = type + data;
    out += chunk;
    put_be(out, crc32(chunk));
}

// PNG bytes written by hand: the header for w x h at the given bit depth and
// colour type, and scanlines (each starting with its filter byte) stored
// uncompressed; no gamma chunk. Empty scanlines give a header-only file.
inline std::string png_raw(std::uint32_t w, std::uint32_t h, int depth, int colour_type, const std::string& scanlines)
{
    std::string out = "\x89PNG\r\n\x1a\n";
    std::string ihdr;
    put_be(ihdr, w);
    put_be(ihdr, h);
    ihdr += char(depth);
    ihdr += char(colour_type);
    ihdr += std::string(3, '\0');
    png_chunk(out, "IHDR", ihdr);
    if (scanlines.empty())
        return out;
    std::string z = "\x78\x01";
    z += '\x01';  // one final stored block
    const std::uint32_t n = std::uint32_t(scanlines.size());
    z += char(n & 255), z += char(n >> 8), z += char(~n & 255), z += char((~n >> 8) & 255);
    z += scanlines;
    std::uint32_t a = 1, b = 0;
    for (unsigned char c : scanlines)
        a = (a + c) % 65521, b = (b + a) % 65521;
    put_be(z, (b << 16) | a);
    png_chunk(out, "IDAT", z);
    png_chunk(out, "IEND", "");
    return out;
}

// A plain 24-bit PNG of one colour.
inline std::string solid_png(int width, int height, unsigned char b = 10, unsigned char g = 20, unsigned char r = 30)
{
    std::vector<unsigned char> px(std::size_t(width) * height * 3);
    for (std::size_t i = 0; i < px.size(); i += 3) {
        px[i] = b;
        px[i + 1] = g;
        px[i + 2] = r;
    }
    return png_bytes(width, height, PNG_FORMAT_BGR, px.data());
}

}  // namespace test
