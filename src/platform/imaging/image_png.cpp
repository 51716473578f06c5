// PNG through libpng: every colour type and depth is read as 8-bit blue,
// green, red (and alpha when the file has transparency), row by row to the
// reader; an interlaced file is held whole once, as its passes need.
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "platform/imaging/image_codecs.h"

namespace {

// zlib's deflate cannot make its output smaller than this share of what it
// inflates to.
constexpr std::uint64_t deflate_best_ratio = 1032;

std::uint32_t be32(const BYTE* p) { return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | p[2] << 8 | p[3]; }

// The bytes of the file's IDAT chunks (their data only). Chunks are walked
// as far as the file holds them; libpng checks them as it reads.
std::uint64_t idat_bytes(const BYTE* data, std::size_t size)
{
    std::uint64_t total = 0;
    for (std::size_t at = 8; at + 12 <= size;) {
        const std::uint64_t length = be32(data + at);
        if (std::memcmp(data + at + 4, "IDAT", 4) == 0)
            total += std::min<std::uint64_t>(length, size - at - 8);
        at += std::size_t(std::min<std::uint64_t>(length + 12, size - at));
    }
    return total;
}

// Whether every chunk up to the end chunk lies within the file: libpng
// takes a chunk's memory by its declared length before reading it, so a
// length the file cannot hold is refused here, before libpng sees it.
bool chunks_fit(const BYTE* data, std::size_t size)
{
    for (std::size_t at = 8; at < size;) {
        if (size - at < 12)
            return false;
        const std::uint64_t length = be32(data + at);
        if (length > size - at - 12)
            return false;
        if (std::memcmp(data + at + 4, "IEND", 4) == 0)
            return true;
        at += std::size_t(length) + 12;
    }
    return true;
}

struct png_reader {
    const BYTE* data;
    std::size_t size;
    std::size_t at;
};

void read_from_memory(png_structp png, png_bytep out, png_size_t length)
{
    auto* reader = static_cast<png_reader*>(png_get_io_ptr(png));
    if (length > reader->size - reader->at)
        png_error(png, "read past the end");
    std::memcpy(out, reader->data + reader->at, length);
    reader->at += length;
}

// libpng reports errors by a long jump back into read_png_rows; warnings
// (a bad ancillary chunk) are not the user's concern.
void on_png_error(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void on_png_warning(png_structp, png_const_charp) {}

// Everything between the error jump and the last row lives here, so that no
// local of the caller changes after setjmp. The row buffer and the held
// picture are the caller's: a jump out of libpng skips this frame, not
// their release. The first row is read before the reader hears of the
// picture: a file that cannot give one row costs nothing. Returns an error
// text, or null when every row was read and given.
const char* read_png_rows(png_structp png, png_infop info, CxImageRows& rows, std::vector<BYTE>& row,
    std::vector<BYTE>& held, const BYTE* data, std::size_t size)
{
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    // The header alone says how much the pixels would take: refuse a huge
    // image before anything is allocated for it, and one whose compressed
    // data could never inflate to its rows.
    if (width == 0 || height == 0 || width > DWORD(CxImage::max_side) || height > DWORD(CxImage::max_side))
        return "bad PNG size";
    const int depth = png_get_bit_depth(png, info), type = png_get_color_type(png, info);
    const std::uint64_t packed_row = (std::uint64_t(width) * png_get_channels(png, info) * depth + 7) / 8;
    if (idat_bytes(data, size) * deflate_best_ratio < packed_row * height)
        return "damaged PNG file";
    const bool alpha = (type & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    // Every colour type and depth as 8-bit blue, green, red (and alpha);
    // 16-bit samples without gamma information are taken as the colours
    // they name, as 8-bit ones are, not as linear-light values.
    png_set_alpha_mode(png, PNG_ALPHA_PNG, PNG_DEFAULT_sRGB);
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_bgr(png);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const int w = int(width), h = int(height);
    const std::size_t row_bytes = std::size_t(w) * (alpha ? 4 : 3);
    if (png_get_rowbytes(png, info) != row_bytes)
        return "damaged PNG file";
    row.assign(row_bytes, 0);
    if (passes == 1) {
        for (int y = 0; y < h; ++y) {
            png_read_row(png, row.data(), nullptr);
            if (y == 0)
                if (const char* why = rows.Begin(w, h, alpha))
                    return why;
            if (const char* why = rows.Row(y, row.data()))
                return why;
        }
        png_read_end(png, nullptr);
        return nullptr;
    }
    // Each pass of an interlaced file adds pixels to rows all over the
    // picture, so the picture is held here, once, until the last pass has
    // filled it, and then given row by row.
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < h; ++y) {
            if (held.empty()) {
                png_read_row(png, row.data(), nullptr);
                try {
                    held.assign(row_bytes * std::size_t(h), 0);
                } catch (const std::bad_alloc&) {
                    return "out of memory";
                }
                std::memcpy(held.data(), row.data(), row_bytes);
                continue;
            }
            png_read_row(png, held.data() + row_bytes * std::size_t(y), nullptr);
        }
    png_read_end(png, nullptr);
    if (const char* why = rows.Begin(w, h, alpha))
        return why;
    for (int y = 0; y < h; ++y)
        if (const char* why = rows.Row(y, held.data() + row_bytes * std::size_t(y)))
            return why;
    return nullptr;
}

}  // namespace

const char* image_codecs::decode_png(const BYTE* data, std::size_t size, CxImageRows& rows)
{
    if (size < 8 || png_sig_cmp(data, 0, 8) != 0 || !chunks_fit(data, size))
        return "damaged PNG file";
    std::vector<BYTE> row, held;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, on_png_error, on_png_warning);
    if (!png)
        return "out of memory";
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        return "damaged PNG file";
    }
    png_reader reader{data, size, 0};
    png_set_read_fn(png, &reader, read_from_memory);
    const char* error = read_png_rows(png, info, rows, row, held, data, size);
    png_destroy_read_struct(&png, &info, nullptr);
    return error;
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
