#include "platform/gdi/bmp_file.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

#include "platform/core/little_endian.h"
#include "platform/gdi/bmp_rle.h"

namespace platform {

namespace {

HBITMAP fail(std::string* error, const char* why)
{
    if (error)
        *error = why;
    return nullptr;
}

// Extracts a channel under a bit mask and scales it to 8 bits.
BYTE channel(std::uint32_t value, std::uint32_t mask)
{
    if (!mask)
        return 0;
    int shift = 0;
    while (!((mask >> shift) & 1))
        ++shift;
    std::uint32_t bits = mask >> shift;
    std::uint32_t v = (value & mask) >> shift;
    return BYTE((v * 255 + bits / 2) / bits);
}

}  // namespace

HBITMAP read_bmp(const std::vector<BYTE>& data, std::string* error)
{
    const std::size_t size = data.size();
    const BYTE* d = data.data();
    if (size < 14 + 12 || d[0] != 'B' || d[1] != 'M')
        return fail(error, "not a BMP file");
    std::uint32_t pixel_offset = le32(d + 10);
    std::uint32_t header_size = le32(d + 14);
    if (header_size < 12 || header_size > size - 14)
        return fail(error, "damaged BMP header");
    long long width, height;
    int bpp;
    std::uint32_t compression = 0, colors_used = 0, image_size = 0;
    int palette_entry = 4;
    if (header_size == 12) {
        width = le16(d + 18);
        height = std::int16_t(le16(d + 20));
        bpp = le16(d + 24);
        palette_entry = 3;
    } else {
        if (header_size < 40)
            return fail(error, "damaged BMP header");
        width = std::int32_t(le32(d + 18));
        height = std::int32_t(le32(d + 22));
        bpp = le16(d + 28);
        compression = le32(d + 30);
        image_size = le32(d + 34);
        colors_used = le32(d + 46);
    }
    bool top_down = height < 0;
    if (top_down)
        height = -height;
    if (width <= 0 || height <= 0 || width > 30000 || height > 30000)
        return fail(error, "bad BMP size");
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return fail(error, "unsupported BMP depth");
    std::uint32_t masks[3] = {0, 0, 0};
    if (compression == 3 && (bpp == 16 || bpp == 32)) {
        // The masks follow the 40-byte part of the header: after it in a plain
        // info header, inside it at the same place in the longer ones.
        const std::size_t at = 14 + 40;
        if (at + 12 > size)
            return fail(error, "damaged BMP header");
        masks[0] = le32(d + at);
        masks[1] = le32(d + at + 4);
        masks[2] = le32(d + at + 8);
    } else if ((compression == 1 && bpp == 8) || (compression == 2 && bpp == 4)) {
        // Run-length coded rows are stored bottom-up only.
        if (top_down)
            return fail(error, "top-down BMP cannot be run-length coded");
    } else if (compression != 0) {
        return fail(error, "unsupported BMP compression");
    } else if (bpp == 16) {
        masks[0] = 0x7C00;
        masks[1] = 0x03E0;
        masks[2] = 0x001F;
    }
    RGBQUAD palette[256] = {};  // indexes past the stored colours read black
    if (bpp <= 8) {
        std::uint32_t count = colors_used ? colors_used : (1u << bpp);
        if (count > (1u << bpp))
            return fail(error, "bad BMP palette");
        std::size_t at = 14 + header_size;
        if (at + std::size_t(count) * palette_entry > size)
            return fail(error, "damaged BMP palette");
        for (std::uint32_t i = 0; i < count; ++i) {
            const BYTE* q = d + at + std::size_t(i) * palette_entry;
            palette[i] = RGBQUAD{q[0], q[1], q[2], 0};
        }
    }
    std::size_t stride = ((std::size_t(width) * bpp + 31) / 32) * 4;
    if (pixel_offset > size)
        return fail(error, "truncated BMP pixels");
    // Run-length data is unpacked first into one index a pixel, then read
    // as an 8-bit picture.
    std::vector<BYTE> unpacked;
    const BYTE* pixels = d + pixel_offset;
    if (compression == 1 || compression == 2) {
        std::size_t coded = size - pixel_offset;
        if (image_size && image_size < coded)
            coded = image_size;
        // Writers code every row in runs of at most 255 pixels, 2 bytes
        // each (about 126 pixels a byte); deltas and an early end mark can
        // skip more, but a picture over 2048 x 2048 claiming more than 4096
        // pixels per byte of data is a hostile size, refused before anything
        // is allocated.
        constexpr std::size_t any_size = 2048 * 2048, pixels_per_byte = 4096;
        if (std::size_t(width) * std::size_t(height) > any_size + coded * pixels_per_byte)
            return fail(error, "BMP run-length data too short for its size");
        try {
            if (const char* why = unpack_bmp_rle(pixels, coded, bpp, int(width), int(height), unpacked))
                return fail(error, why);
        } catch (const std::bad_alloc&) {
            return fail(error, "out of memory");
        }
        pixels = unpacked.data();
        bpp = 8;
        stride = std::size_t(width);
    } else if (stride * std::size_t(height) > size - pixel_offset) {
        return fail(error, "truncated BMP pixels");
    }
    int out_bpp = bpp == 32 ? 32 : 24;
    std::unique_ptr<gdi_bitmap> out;
    try {
        out = std::make_unique<gdi_bitmap>(int(width), int(height), out_bpp, false);
    } catch (const std::bad_alloc&) {
        return fail(error, "out of memory");
    }
    for (long long y = 0; y < height; ++y) {
        const BYTE* src = pixels + stride * std::size_t(top_down ? y : height - 1 - y);
        BYTE* dst = out->row(int(y));
        for (long long x = 0; x < width; ++x) {
            BYTE b, g, r, a = 0;
            switch (bpp) {
            case 32:
                if (compression == 3) {
                    std::uint32_t v = le32(src + x * 4);
                    r = channel(v, masks[0]);
                    g = channel(v, masks[1]);
                    b = channel(v, masks[2]);
                    a = src[x * 4 + 3];
                } else {
                    b = src[x * 4];
                    g = src[x * 4 + 1];
                    r = src[x * 4 + 2];
                    a = src[x * 4 + 3];
                }
                break;
            case 24:
                b = src[x * 3];
                g = src[x * 3 + 1];
                r = src[x * 3 + 2];
                break;
            case 16: {
                std::uint32_t v = le16(src + x * 2);
                r = channel(v, masks[0]);
                g = channel(v, masks[1]);
                b = channel(v, masks[2]);
                break;
            }
            default: {
                int index;
                if (bpp == 8)
                    index = src[x];
                else if (bpp == 4)
                    index = (src[x >> 1] >> ((x & 1) ? 0 : 4)) & 15;
                else
                    index = (src[x >> 3] >> (7 - (x & 7))) & 1;
                b = palette[index].rgbBlue;
                g = palette[index].rgbGreen;
                r = palette[index].rgbRed;
            }
            }
            BYTE* p = dst + x * (out_bpp / 8);
            p[0] = b;
            p[1] = g;
            p[2] = r;
            if (out_bpp == 32)
                p[3] = a;
        }
    }
    return out.release();
}

HBITMAP load_bmp_file(const std::string& path, std::string* error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return fail(error, "cannot open file");
    std::vector<BYTE> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return read_bmp(data, error);
}

}  // namespace platform
