/*
 * Turns the bytes of a cursor file into one top-down 32-bit image with its hot spot.
 * load_cursor_file() reads the whole file and passes it to read_cursor(), which picks a directory
 * entry, checks its header and block sizes, and only then decodes pixels. The decoding loops do no
 * bounds checks on rows or mask of their own, so they depend on the checks before them. A failure
 * goes through fail() and leaves the caller's image unchanged.
 */
#include "platform/gdi/cursor_file.h"

#include <fstream>
#include <algorithm>
#include <iterator>

#include "platform/core/little_endian.h"

namespace platform {

namespace {

// Returns false so that a caller can report and leave in one statement; a null error means the
// reason is not wanted.
bool fail(std::string* error, const char* why)
{
    if (error)
        *error = why;
    return false;
}

// Cursors larger than this are no cursors a screen can show.
constexpr int max_cursor_side = 256;
constexpr std::size_t directory_size = 6, entry_size = 16, info_size = 40;

}  // namespace

bool read_cursor(const std::vector<std::uint8_t>& data, cursor_image& out, std::string* error)
{
    const std::size_t size = data.size();
    const std::uint8_t* d = data.data();
    // The size is tested first, so empty data is refused before d is read.
    if (size < directory_size || le16(d) != 0 || le16(d + 2) != 2)
        return fail(error, "not a cursor file");
    const std::size_t count = le16(d + 4);
    // Dividing the space left gives the number of whole entries that fit: 22 bytes hold (22 - 6) /
    // 16 = 1 entry.
    if (count == 0 || count > (size - directory_size) / entry_size)
        return fail(error, "damaged cursor directory");
    // The largest image; the directory's own sizes say 0 for 256.
    std::size_t best = 0;
    // Starting below zero lets the first entry win; the strict comparison below keeps the earlier
    // of two entries of equal area.
    int best_area = -1;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* e = d + directory_size + i * entry_size;
        int w = e[0] ? e[0] : 256, h = e[1] ? e[1] : 256;
        if (w * h > best_area) {
            best_area = w * h;
            best = i;
        }
    }
    const std::uint8_t* e = d + directory_size + best * entry_size;
    const int hot_x = le16(e + 4), hot_y = le16(e + 6);
    const std::uint32_t bytes = le32(e + 8), offset = le32(e + 12);
    // The offset is tested first so that size - offset cannot wrap around. The minimum of
    // info_size covers the fixed header fields read below.
    if (offset > size || bytes > size - offset || bytes < info_size)
        return fail(error, "damaged cursor directory");
    const std::uint8_t* img = d + offset;
    // These are the first two bytes of the PNG signature, where a DIB would have its header size.
    if (img[0] == 0x89 && img[1] == 'P')
        return fail(error, "compressed cursor images are not supported");
    const std::uint32_t header = le32(img);
    // The palette starts right after the header, so a larger header moves it, and one longer than
    // the image's own bytes is refused.
    if (header < info_size || header > bytes)
        return fail(error, "damaged cursor image header");
    // Read as signed, so a top-down DIB with its negative height is refused below rather than
    // taken for a huge one.
    const long long width = std::int32_t(le32(img + 4));
    const long long double_height = std::int32_t(le32(img + 8));
    const int bpp = le16(img + 14);
    const std::uint32_t compression = le32(img + 16);
    std::uint32_t colors = le32(img + 32);
    // The height covers the colour image and the mask below it.
    if (width <= 0 || width > max_cursor_side || double_height <= 0 || double_height % 2 != 0 ||
        double_height / 2 > max_cursor_side)
        return fail(error, "bad cursor size");
    const int w = int(width), h = int(double_height / 2);
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32)
        return fail(error, "unsupported cursor depth");
    if (compression != 0)
        return fail(error, "compressed cursor images are not supported");
    // Zero stands for the full palette, and larger counts are cut to it: 16 colours at 4 bits, 256
    // at 8.
    if (bpp <= 8 && (colors == 0 || colors > (1u << bpp)))
        colors = 1u << bpp;
    if (bpp > 8)
        colors = 0;
    const std::size_t palette_at = header;
    const std::size_t xor_at = palette_at + std::size_t(colors) * 4;
    // Rows are padded to 4 bytes: 10 pixels at 24 bits are 240 bits, (240 + 31) / 32 * 4 = 32
    // bytes; the mask row for them takes 4.
    const std::size_t xor_stride = (std::size_t(w) * std::size_t(bpp) + 31) / 32 * 4;
    const std::size_t mask_stride = (std::size_t(w) + 31) / 32 * 4;
    const std::size_t mask_at = xor_at + xor_stride * std::size_t(h);
    // The mask is the last block, so this one test also covers the palette and the colour rows.
    // All offsets count from img.
    if (mask_at + mask_stride * std::size_t(h) > bytes)
        return fail(error, "truncated cursor image");

    cursor_image result;
    result.width = w;
    result.height = h;
    // A hot spot outside the image moves to its nearest edge: 40 in a 32-pixel-wide cursor becomes
    // 31.
    result.hot_x = std::min(hot_x, w - 1);
    result.hot_y = std::min(hot_y, h - 1);
    result.pixels.assign(std::size_t(w) * std::size_t(h), 0);
    bool any_alpha = false;
    for (int y = 0; y < h; ++y) {
        // Rows are stored bottom-up.
        const std::uint8_t* row = img + xor_at + std::size_t(h - 1 - y) * xor_stride;
        const std::uint8_t* mask = img + mask_at + std::size_t(h - 1 - y) * mask_stride;
        for (int x = 0; x < w; ++x) {
            // The leftmost pixel is the highest bit of its byte: x = 0 reads bit 7 and x = 9 reads
            // bit 6 of the second byte.
            const bool transparent = (mask[x / 8] >> (7 - x % 8)) & 1;
            std::uint32_t bgr = 0, alpha = 255;
            if (bpp == 32) {
                const std::uint8_t* p = row + std::size_t(x) * 4;
                bgr = p[0] | (p[1] << 8) | (p[2] << 16);
                alpha = p[3];
                any_alpha = any_alpha || alpha != 0;
            } else if (bpp == 24) {
                const std::uint8_t* p = row + std::size_t(x) * 3;
                bgr = p[0] | (p[1] << 8) | (p[2] << 16);
            } else {
                const int per_byte = 8 / bpp;
                // The leftmost pixel has the highest bits here too. At 4 bits, x = 0 shifts by 4
                // and x = 1 by 0. An index past the palette stays black.
                const unsigned index = (row[x / per_byte] >> ((per_byte - 1 - x % per_byte) * bpp)) & ((1u << bpp) - 1);
                if (index < colors) {
                    const std::uint8_t* p = img + palette_at + std::size_t(index) * 4;
                    bgr = p[0] | (p[1] << 8) | (p[2] << 16);
                }
            }
            if (bpp != 32) {
                // The mask decides: a set bit over black is see-through; a set
                // bit over a colour inverts the screen, shown here as black.
                if (transparent)
                    alpha = bgr == 0 ? 0 : 255, bgr = 0;
            }
            result.pixels[std::size_t(y) * std::size_t(w) + std::size_t(x)] = bgr | (alpha << 24);
        }
    }
    // 32-bit images without any alpha rely on the mask alone.
    if (bpp == 32 && !any_alpha)
        for (int y = 0; y < h; ++y) {
            // The mask is bottom-up like the colours. Pixels with a clear bit become opaque; the
            // others keep the alpha of 0 they were decoded with.
            const std::uint8_t* mask = img + mask_at + std::size_t(h - 1 - y) * mask_stride;
            for (int x = 0; x < w; ++x)
                if (!((mask[x / 8] >> (7 - x % 8)) & 1))
                    result.pixels[std::size_t(y) * std::size_t(w) + std::size_t(x)] |= 0xFF000000u;
        }
    out = std::move(result);
    return true;
}

bool load_cursor_file(const std::string& path, cursor_image& out, std::string* error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return fail(error, "cannot open the cursor file");
    // The extra parentheses keep this from being parsed as a function declaration. An empty file
    // gives an empty vector, which read_cursor() refuses.
    std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return read_cursor(data, out, error);
}

}  // namespace platform
