/*
 * Converts between DIB blocks in memory and image files. Both exports first have inspect_dib_block
 * check the header against the block's size and find the pixels, and return false if it refuses.
 * PNG output is rebuilt through a CxImage, while BMP output keeps the block's bytes and puts a
 * file header before them. The way back decodes a file and writes a 40-byte header with bottom-up
 * rows, or returns an empty vector when decoding fails.
 */
#include "platform/user/clipboard_images.h"

#include <cstdlib>
#include <cstring>

#include "platform/imaging/cx_image.h"

namespace platform {

namespace {

constexpr std::uint32_t header_bytes = 40;
constexpr std::int64_t largest_side = 30000;
constexpr std::uint32_t bi_rgb = 0, bi_bitfields = 3;

std::uint32_t read_u32(const std::uint8_t* p)
{
    // Each byte is widened before its shift, so a top byte of 0x80 or more cannot overflow a
    // signed int.
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

void write_u32(unsigned char* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}

}  // namespace

dib_block_info inspect_dib_block(const void* block, std::size_t size)
{
    // Only passing the last check sets valid; a refused block may already have its width, height
    // and bits filled in, so test valid first.
    dib_block_info info;
    const auto* data = static_cast<const std::uint8_t*>(block);
    if (!data || size < header_bytes)
        return info;
    const std::uint64_t header_size = read_u32(data);
    if (header_size < header_bytes || header_size > size)
        return info;
    const std::int64_t width = std::int32_t(read_u32(data + 4));
    const std::int64_t height = std::int32_t(read_u32(data + 8));
    // A negative height marks a top-down block: its sign is kept in info and only its magnitude is
    // limited.
    if (width < 1 || width > largest_side || height == 0 || std::llabs(height) > largest_side)
        return info;
    info.width = int(width);
    info.height = int(height);
    info.bits = data[14] | data[15] << 8;
    info.compression = read_u32(data + 16);
    // Counted in 64 bits: no field of a 32-bit header can make these sums
    // wrap.
    std::uint64_t offset = header_size;
    if (info.compression == bi_bitfields && header_size == header_bytes)
        offset += 12;   // the three colour masks follow a plain header
    // A colour count of 0 means all 256 entries of 4 bytes, so after a plain header the pixels
    // start at 40 + 1024 = 1064.
    if (info.bits == 8) {
        const std::uint64_t used = read_u32(data + 32);
        offset += (used == 0 ? 256 : used) * 4;
    }
    // Rows are padded to 4 bytes: 5 pixels at 24 bits make 120 bits, (120 + 31) / 32 = 4 words, 16
    // bytes.
    const std::uint64_t stride = (std::uint64_t(width) * std::uint64_t(info.bits) + 31) / 32 * 4;
    // Testing offset first keeps the unsigned size - offset from wrapping.
    if (offset > size || std::uint64_t(std::llabs(height)) * stride > size - offset)
        return info;
    info.pixel_offset = std::size_t(offset);
    info.stride = std::size_t(stride);
    info.valid = true;
    return info;
}

bool dib_to_png(const void* block, std::size_t size, std::string& out)
{
    const dib_block_info info = inspect_dib_block(block, size);
    if (!info.valid || (info.bits != 24 && info.bits != 32) ||
        (info.compression != bi_rgb && info.compression != bi_bitfields))
        return false;
    const int w = info.width, h = std::abs(info.height);
    CxImage image(DWORD(w), DWORD(h), 24);
    if (!image.IsValid() || (info.bits == 32 && !image.AlphaCreate()))
        return false;
    const auto* pixels = static_cast<const std::uint8_t*>(block) + info.pixel_offset;
    const int step = info.bits / 8;
    // With height -3, image row 0 reads block row 2.
    for (int row = 0; row < h; ++row) {
        // The image keeps rows bottom-up; a top-down block starts at the top.
        const std::uint8_t* src = pixels + info.stride * std::size_t(info.height > 0 ? row : h - 1 - row);
        BYTE* dst = image.GetBits(DWORD(row));
        for (int x = 0; x < w; ++x, src += step) {
            std::memcpy(dst + 3 * x, src, 3);
            if (step == 4)
                *image.AlphaGetPointer(x, row) = src[3];
        }
    }
    return image.Encode(out, CXIMAGE_FORMAT_PNG);
}

bool dib_to_bmp_file(const void* block, std::size_t size, std::string& out)
{
    const dib_block_info info = inspect_dib_block(block, size);
    if (!info.valid)
        return false;
    unsigned char file_header[14] = {'B', 'M'};
    write_u32(file_header + 2, std::uint32_t(14 + size));
    // Counted from the start of the file: a 24-bit block with a plain 40-byte header gives 54.
    write_u32(file_header + 10, std::uint32_t(14 + info.pixel_offset));
    out.assign(reinterpret_cast<const char*>(file_header), sizeof file_header);
    out.append(static_cast<const char*>(block), size);
    return true;
}

std::vector<unsigned char> image_file_to_dib(const void* data, std::size_t size, DWORD type)
{
    std::vector<unsigned char> dib;
    CxImage image;
    // The decoders refuse a side above 30000 before they allocate.
    if (!data || !image.Decode(static_cast<const BYTE*>(data), size, type) || !image.IsValid())
        return dib;
    const int w = int(image.GetWidth()), h = int(image.GetHeight());
    // The first alpha other than 255 ends the scan and selects 32 bits; a fully opaque image drops
    // its alpha.
    bool opaque = true;
    if (image.AlphaIsValid())
        for (int y = 0; y < h && opaque; ++y)
            for (int x = 0; x < w && opaque; ++x)
                opaque = *image.AlphaGetPointer(x, y) == 255;
    const int bits = opaque ? 24 : 32;
    const std::size_t stride = (std::size_t(w) * std::size_t(bits) + 31) / 32 * 4;
    // The zero fill also sets compression to BI_RGB and clears the row padding, which the loop
    // below does not write.
    dib.assign(header_bytes + stride * std::size_t(h), 0);
    write_u32(dib.data(), header_bytes);
    write_u32(dib.data() + 4, std::uint32_t(w));
    write_u32(dib.data() + 8, std::uint32_t(h));
    dib[12] = 1;
    dib[14] = static_cast<unsigned char>(bits);
    for (int row = 0; row < h; ++row) {
        const BYTE* src = image.GetBits(DWORD(row));
        unsigned char* dst = dib.data() + header_bytes + stride * std::size_t(row);
        for (int x = 0; x < w; ++x) {
            std::memcpy(dst + std::size_t(x) * std::size_t(bits / 8), src + 3 * x, 3);
            if (bits == 32)
                dst[std::size_t(x) * 4 + 3] = *image.AlphaGetPointer(x, row);
        }
    }
    return dib;
}

}  // namespace platform
