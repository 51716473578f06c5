#include "platform/gdi/bmp_rle.h"

#include <algorithm>
#include <cstring>

namespace platform {

const char* unpack_bmp_rle_rows(const BYTE* data, std::size_t size, int bits, int width, int height,
    const std::function<const char*(int file_row, const BYTE* indexes)>& take)
{
    const std::size_t w = std::size_t(width), h = std::size_t(height);
    std::vector<BYTE> line(w, 0);
    // RLE8 gives a byte per pixel, RLE4 the high then the low half of each
    // byte. Pixels past the row's end are dropped (some writers round a row
    // of odd width up to whole bytes); they never reach the next row.
    auto nibble = [](unsigned byte, unsigned i) { return BYTE(i % 2 ? byte & 15 : byte >> 4); };
    std::size_t at = 0, x = 0, y = 0;
    // Rows below `y` have been given; moving on to row `to` gives the row
    // being filled and blank ones for every row skipped.
    std::size_t given = 0;
    auto give_until = [&](std::size_t to) -> const char* {
        for (to = std::min(to, h); given < to; ++given) {
            if (const char* why = take(int(given), line.data()))
                return why;
            std::fill(line.begin(), line.end(), BYTE(0));
        }
        return nullptr;
    };
    while (at + 2 <= size) {
        const unsigned count = data[at], value = data[at + 1];
        at += 2;
        if (count > 0) {  // a run of one value (RLE4: two alternating)
            if (y >= h)
                return "BMP run below the last row";
            for (unsigned i = 0; i < count && x < w; ++i, ++x)
                line[x] = bits == 8 ? BYTE(value) : nibble(value, i);
            continue;
        }
        if (value == 0) {  // end of line
            if (y >= h)
                return "BMP line end below the last row";
            x = 0;
            ++y;
            if (const char* why = give_until(y))
                return why;
        } else if (value == 1) {  // end of picture
            return give_until(h);
        } else if (value == 2) {  // delta: right, and up the picture (on in the file's rows)
            if (at + 2 > size)
                return "truncated BMP run-length data";
            const std::size_t dx = data[at], dy = data[at + 1];
            at += 2;
            if (x + dx > w || y + dy > h)
                return "BMP delta past the picture";
            x += dx;
            y += dy;
            if (const char* why = give_until(y))
                return why;
        } else {  // value literal pixels, their bytes padded to 16 bits
            const std::size_t bytes = bits == 8 ? value : (value + 1) / 2;
            if (at + bytes > size)
                return "truncated BMP run-length data";
            if (y >= h)
                return "BMP run below the last row";
            for (unsigned i = 0; i < value && x < w; ++i, ++x)
                line[x] = bits == 8 ? data[at + i] : nibble(data[at + i / 2], i);
            at = std::min(size, at + bytes + bytes % 2);
        }
    }
    // Data that stops without its end mark (some writers leave it out)
    // gives what it held; half an instruction at the end is damage.
    if (at != size)
        return "truncated BMP run-length data";
    return give_until(h);
}

const char* unpack_bmp_rle(const BYTE* data, std::size_t size, int bits, int width, int height,
    std::vector<BYTE>& indexes)
{
    const std::size_t w = std::size_t(width);
    indexes.assign(w * std::size_t(height), 0);
    return unpack_bmp_rle_rows(data, size, bits, width, height, [&](int row, const BYTE* line) -> const char* {
        std::memcpy(indexes.data() + std::size_t(row) * w, line, w);
        return nullptr;
    });
}

}  // namespace platform
