#include "platform/gdi/bmp_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <new>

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

const char* read_rows(bmp_bytes& bytes, bmp_row_reader& reader)
{
    const std::size_t size = bytes.size();
    // The headers and the masks after them lie in the first 66 bytes; what
    // the file does not hold reads 0 and is refused by the checks on size.
    BYTE d[66] = {};
    const std::size_t head = std::min(size, sizeof d);
    if (const BYTE* first = bytes.at(0, head))
        std::memcpy(d, first, head);
    else
        return "not a BMP file";
    if (size < 14 + 12 || d[0] != 'B' || d[1] != 'M')
        return "not a BMP file";
    std::uint32_t pixel_offset = le32(d + 10);
    std::uint32_t header_size = le32(d + 14);
    if (header_size < 12 || header_size > size - 14)
        return "damaged BMP header";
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
            return "damaged BMP header";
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
        return "bad BMP size";
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return "unsupported BMP depth";
    std::uint32_t masks[3] = {0, 0, 0};
    if (compression == 3 && (bpp == 16 || bpp == 32)) {
        // The masks follow the 40-byte part of the header: after it in a plain
        // info header, inside it at the same place in the longer ones.
        const std::size_t at = 14 + 40;
        if (at + 12 > size)
            return "damaged BMP header";
        masks[0] = le32(d + at);
        masks[1] = le32(d + at + 4);
        masks[2] = le32(d + at + 8);
    } else if ((compression == 1 && bpp == 8) || (compression == 2 && bpp == 4)) {
        // Run-length coded rows are stored bottom-up only.
        if (top_down)
            return "top-down BMP cannot be run-length coded";
    } else if (compression != 0) {
        return "unsupported BMP compression";
    } else if (bpp == 16) {
        masks[0] = 0x7C00;
        masks[1] = 0x03E0;
        masks[2] = 0x001F;
    }
    RGBQUAD palette[256] = {};  // indexes past the stored colours read black
    if (bpp <= 8) {
        std::uint32_t count = colors_used ? colors_used : (1u << bpp);
        if (count > (1u << bpp))
            return "bad BMP palette";
        std::size_t at = 14 + header_size;
        if (at + std::size_t(count) * palette_entry > size)
            return "damaged BMP palette";
        const BYTE* entries = bytes.at(at, std::size_t(count) * palette_entry);
        if (!entries)
            return "damaged BMP palette";
        for (std::uint32_t i = 0; i < count; ++i) {
            const BYTE* q = entries + std::size_t(i) * palette_entry;
            palette[i] = RGBQUAD{q[0], q[1], q[2], 0};
        }
    }
    const std::size_t stride = ((std::size_t(width) * bpp + 31) / 32) * 4;
    if (pixel_offset > size)
        return "truncated BMP pixels";
    const int w = int(width), h = int(height);
    const int out_bpp = bpp == 32 ? 32 : 24;
    std::vector<BYTE> out(std::size_t(w) * std::size_t(out_bpp / 8));
    // One row of the file (or of unpacked run-length indexes, read as an
    // 8-bit row) into `out`.
    auto convert = [&](const BYTE* src, int src_bpp) {
        for (int x = 0; x < w; ++x) {
            BYTE b, g, r, a = 0;
            switch (src_bpp) {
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
                if (src_bpp == 8)
                    index = src[x];
                else if (src_bpp == 4)
                    index = (src[x >> 1] >> ((x & 1) ? 0 : 4)) & 15;
                else
                    index = (src[x >> 3] >> (7 - (x & 7))) & 1;
                b = palette[index].rgbBlue;
                g = palette[index].rgbGreen;
                r = palette[index].rgbRed;
            }
            }
            BYTE* p = out.data() + std::size_t(x) * std::size_t(out_bpp / 8);
            p[0] = b;
            p[1] = g;
            p[2] = r;
            if (out_bpp == 32)
                p[3] = a;
        }
    };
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
            return "BMP run-length data too short for its size";
        const BYTE* pixels = bytes.at(pixel_offset, coded);
        if (!pixels)
            return "truncated BMP run-length data";
        if (const char* why = reader.begin(w, h, out_bpp, false))
            return why;
        // The run-length data is unpacked a row at a time into one index a
        // pixel, read as an 8-bit row.
        return unpack_bmp_rle_rows(pixels, coded, bpp, w, h, [&](int file_row, const BYTE* indexes) {
            convert(indexes, 8);
            return reader.row(h - 1 - file_row, out.data());
        });
    }
    if (stride * std::size_t(height) > size - pixel_offset)
        return "truncated BMP pixels";
    // Each row is read when it is converted; a file read piece by piece
    // that no longer holds one is cut short.
    auto file_row_at = [&](int file_row) { return bytes.at(pixel_offset + stride * std::size_t(file_row), stride); };
    bool fourth_byte_used = false;
    if (bpp == 32)
        for (int y = 0; y < h && !fourth_byte_used; ++y) {
            const BYTE* src = file_row_at(y);
            if (!src)
                return "truncated BMP pixels";
            for (int x = 0; x < w && !fourth_byte_used; ++x)
                fourth_byte_used = src[x * 4 + 3] != 0;
        }
    if (const char* why = reader.begin(w, h, out_bpp, fourth_byte_used))
        return why;
    for (int file_row = 0; file_row < h; ++file_row) {
        const BYTE* src = file_row_at(file_row);
        if (!src)
            return "truncated BMP pixels";
        convert(src, bpp);
        if (const char* why = reader.row(top_down ? file_row : h - 1 - file_row, out.data()))
            return why;
    }
    return nullptr;
}

// The rows into one DIB section: 32-bit files stay 32-bit, the rest 24.
class dib_rows : public bmp_row_reader {
public:
    const char* begin(int width, int height, int bits, bool) override
    {
        try {
            bitmap = std::make_unique<gdi_bitmap>(width, height, bits, false);
        } catch (const std::bad_alloc&) {
            return "out of memory";
        }
        row_bytes = std::size_t(width) * std::size_t(bits / 8);
        return nullptr;
    }
    const char* row(int y, const BYTE* pixels) override
    {
        std::memcpy(bitmap->row(y), pixels, row_bytes);
        return nullptr;
    }

    std::unique_ptr<gdi_bitmap> bitmap;
    std::size_t row_bytes = 0;
};

// A file's bytes all in memory.
class memory_bytes : public bmp_bytes {
public:
    memory_bytes(const BYTE* data, std::size_t size) : data_(data), size_(size) {}
    std::size_t size() const override { return size_; }
    const BYTE* at(std::size_t offset, std::size_t length) override
    {
        return offset <= size_ && length <= size_ - offset ? data_ + offset : nullptr;
    }

private:
    const BYTE* data_;
    std::size_t size_;
};

// An open file's bytes, each piece read when it is asked for.
class file_bytes : public bmp_bytes {
public:
    explicit file_bytes(const std::string& path) : file_(std::fopen(path.c_str(), "rb"))
    {
        if (!file_)
            return;
        struct stat st;
        if (::fstat(fileno(file_), &st) != 0 || !S_ISREG(st.st_mode)) {
            std::fclose(file_);
            file_ = nullptr;
            return;
        }
        size_ = std::size_t(st.st_size);
    }
    ~file_bytes() override
    {
        if (file_)
            std::fclose(file_);
    }
    file_bytes(const file_bytes&) = delete;
    file_bytes& operator=(const file_bytes&) = delete;

    bool is_open() const { return file_ != nullptr; }
    std::size_t size() const override { return size_; }
    const BYTE* at(std::size_t offset, std::size_t length) override
    {
        if (!file_ || offset > size_ || length > size_ - offset)
            return nullptr;
        if (offset != next_ && ::fseeko(file_, off_t(offset), SEEK_SET) != 0)
            return nullptr;
        piece_.resize(length);
        const std::size_t got = std::fread(piece_.data(), 1, length, file_);
        next_ = offset + got;
        return got == length ? piece_.data() : nullptr;
    }

private:
    std::FILE* file_;
    std::size_t size_ = 0, next_ = 0;
    std::vector<BYTE> piece_;
};

}  // namespace

const char* read_bmp_rows(bmp_bytes& bytes, bmp_row_reader& reader)
{
    try {
        return read_rows(bytes, reader);
    } catch (const std::bad_alloc&) {
        return "out of memory";
    }
}

const char* read_bmp_rows(const BYTE* data, std::size_t size, bmp_row_reader& reader)
{
    memory_bytes bytes(data, size);
    return read_bmp_rows(bytes, reader);
}

const char* read_bmp_file_rows(const std::string& path, bmp_row_reader& reader, bool* opened)
{
    file_bytes bytes(path);
    if (opened)
        *opened = bytes.is_open();
    if (!bytes.is_open())
        return "cannot open file";
    return read_bmp_rows(bytes, reader);
}

HBITMAP read_bmp(const std::vector<BYTE>& data, std::string* error)
{
    dib_rows rows;
    if (const char* why = read_bmp_rows(data.data(), data.size(), rows))
        return fail(error, why);
    return rows.bitmap.release();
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
