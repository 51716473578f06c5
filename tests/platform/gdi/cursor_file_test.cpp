// The cursor file reader: 1-bit and 32-bit images with their masks, the hot
// spot, the largest image of several, one damaged file per fault, and the
// program's own cursors.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/gdi/cursor_file.h"

namespace {

using bytes = std::vector<std::uint8_t>;

// Writes the low byte first, over bytes that must already exist: the buffer is not grown.
void put16(bytes& b, std::size_t at, unsigned v)
{
    b[at] = std::uint8_t(v);
    b[at + 1] = std::uint8_t(v >> 8);
}
void put32(bytes& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
}

// A cursor of one image drawn as text rows: '.' see-through, '#' black,
// 'o' white, 'h' half-transparent white (32-bit only).
bytes make_cursor(const std::vector<std::string>& rows, int bpp, int hot_x, int hot_y)
{
    // The first row gives the width, so the other rows must be at least as long.
    const int w = int(rows[0].size()), h = int(rows.size());
    const std::size_t colors = bpp == 1 ? 2 : 0;
    // Rows are padded to whole groups of 4 bytes: 4 pixels take 4 bytes at 1 bit, (4 + 31) / 32 *
    // 4, and 16 at 32 bits.
    const std::size_t xor_stride = (std::size_t(w) * std::size_t(bpp) + 31) / 32 * 4;
    const std::size_t mask_stride = (std::size_t(w) + 31) / 32 * 4;
    // For a 4 x 4 image of 32 bits this is 40 + (16 + 4) * 4 = 120 bytes, and the file has 142.
    const std::size_t image = 40 + colors * 4 + (xor_stride + mask_stride) * std::size_t(h);
    bytes b(6 + 16 + image, 0);
    // Type 2 marks a cursor, and one directory entry follows.
    put16(b, 2, 2);
    put16(b, 4, 1);
    b[6] = std::uint8_t(w);
    b[7] = std::uint8_t(h);
    // In a cursor's directory entry these two fields hold the hot spot.
    put16(b, 10, unsigned(hot_x));
    put16(b, 12, unsigned(hot_y));
    put32(b, 14, std::uint32_t(image));
    // The image starts right after the 6-byte header and the 16-byte entry.
    put32(b, 18, 22);
    std::size_t at = 22;
    put32(b, at, 40);
    put32(b, at + 4, std::uint32_t(w));
    // The height field counts the colour rows and the mask rows together, so a picture 4 high says
    // 8.
    put32(b, at + 8, std::uint32_t(h * 2));
    put16(b, at + 12, 1);
    put16(b, at + 14, unsigned(bpp));
    if (bpp == 1)
        put32(b, at + 40 + 4, 0x00FFFFFF);  // palette: 0 black, 1 white
    const std::size_t xor_at = at + 40 + colors * 4, mask_at = xor_at + xor_stride * std::size_t(h);
    for (int y = 0; y < h; ++y) {
        // Rows are stored from the bottom up: of 4 rows, the top one goes to place 3.
        const std::size_t row = std::size_t(h - 1 - y);
        for (int x = 0; x < w; ++x) {
            const char c = rows[std::size_t(y)][std::size_t(x)];
            // A set mask bit means see-through. The leftmost pixel is the highest bit, so x = 3
            // sets 0x10.
            if (c == '.')
                b[mask_at + row * mask_stride + std::size_t(x / 8)] |= std::uint8_t(0x80 >> (x % 8));
            if (bpp == 1 && c == 'o')
                b[xor_at + row * xor_stride + std::size_t(x / 8)] |= std::uint8_t(0x80 >> (x % 8));
            if (bpp == 32) {
                // The top byte is alpha. A '.' is all zero, so alpha and mask agree about it.
                std::uint32_t v = c == '#' ? 0xFF000000u : c == 'o' ? 0xFFFFFFFFu : c == 'h' ? 0x80FFFFFFu : 0;
                put32(b, xor_at + row * xor_stride + std::size_t(x) * 4, v);
            }
        }
    }
    return b;
}

// Turns a decoded image back into the letters make_cursor takes. Alpha is judged before colour, so
// an opaque pixel that is not black counts as 'o'.
std::string as_text(const platform::cursor_image& c)
{
    std::string out;
    for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
            std::uint32_t p = c.pixels[std::size_t(y * c.width + x)];
            out += (p >> 24) == 0 ? '.' : (p >> 24) < 255 ? 'h' : (p & 0xFFFFFF) == 0 ? '#' : 'o';
        }
        out += '\n';
    }
    return out;
}

// Not symmetrical, so an image read upside down or mirrored would give other text.
const std::vector<std::string> arrow = {"#...", "##..", "#o#.", "#oo#"};

TEST(CursorFile, ReadsOneBitAndThirtyTwoBitImagesWithTheirMasksAndHotSpot)
{
    for (int bpp : {1, 32}) {
        SCOPED_TRACE(bpp);
        platform::cursor_image c;
        std::string error;
        ASSERT_TRUE(platform::read_cursor(make_cursor(arrow, bpp, 1, 2), c, &error)) << error;
        EXPECT_EQ(c.width, 4);
        EXPECT_EQ(c.height, 4);
        EXPECT_EQ(c.hot_x, 1);
        EXPECT_EQ(c.hot_y, 2);
        EXPECT_EQ(as_text(c), "#...\n##..\n#o#.\n#oo#\n");
    }
    platform::cursor_image c;
    // Half-transparent pixels need the alpha of a 32-bit image. The null shows that a caller may
    // leave out the error text.
    ASSERT_TRUE(platform::read_cursor(make_cursor({"hh", "o."}, 32, 0, 0), c, nullptr));
    EXPECT_EQ(as_text(c), "hh\no.\n");
}

TEST(CursorFile, DamagedFilesGiveAReasonAndNoImage)
{
    struct fault {
        const char* name;
        void (*spoil)(bytes&);
    };
    // Offsets below 22 lie in the file header and directory entry, those from 22 on in the image
    // header. The truncated mask also corrects the stored size, from 120 to 116, so that the
    // missing mask row is the fault found and not a size past the end.
    const fault faults[] = {
        {"icon, not cursor", [](bytes& b) { put16(b, 2, 1); }},
        {"no images", [](bytes& b) { put16(b, 4, 0); }},
        {"more images than the file holds", [](bytes& b) { put16(b, 4, 500); }},
        {"image past the end", [](bytes& b) { put32(b, 18, std::uint32_t(b.size())); }},
        {"image size past the end", [](bytes& b) { put32(b, 14, std::uint32_t(b.size())); }},
        {"odd double height", [](bytes& b) { put32(b, 22 + 8, 7); }},
        {"zero width", [](bytes& b) { put32(b, 22 + 4, 0); }},
        {"huge width", [](bytes& b) { put32(b, 22 + 4, 100000); }},
        {"negative height", [](bytes& b) { put32(b, 22 + 8, std::uint32_t(-8)); }},
        {"depth 16", [](bytes& b) { put16(b, 22 + 14, 16); }},
        {"compressed", [](bytes& b) { put32(b, 22 + 16, 1); }},
        {"compressed image", [](bytes& b) { b[22] = 0x89, b[23] = 'P'; }},
        {"truncated mask", [](bytes& b) { b.resize(b.size() - 4), put32(b, 14, std::uint32_t(b.size() - 22)); }},
        {"short file", [](bytes& b) { b.resize(5); }},
    };
    for (const fault& f : faults) {
        SCOPED_TRACE(f.name);
        bytes b = make_cursor(arrow, 32, 0, 0);
        f.spoil(b);
        platform::cursor_image c;
        // A marker no image can have: a failed read must leave the caller's image as it was.
        c.width = -1;
        std::string error;
        EXPECT_FALSE(platform::read_cursor(b, c, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(c.width, -1);
    }
}

TEST(CursorFile, TakesTheLargestImageOfSeveral)
{
    // The hot spots differ, so hot_x tells which image was taken.
    bytes small = make_cursor({"##", "##"}, 32, 0, 0), large = make_cursor(arrow, 32, 3, 3);
    // Two directory entries, the larger second, both images behind them.
    bytes b(6 + 32, 0);
    put16(b, 2, 2);
    put16(b, 4, 2);
    std::memcpy(&b[6], &small[6], 16);
    std::memcpy(&b[22], &large[6], 16);
    // The size before the insert is where the next image will start, so each offset must be stored
    // before its bytes are appended: 38 for the small image, then 38 + 64 = 102 for the large one.
    put32(b, 6 + 12, std::uint32_t(b.size()));
    // Skips the 22 bytes of header and entry, which the new file has already.
    b.insert(b.end(), small.begin() + 22, small.end());
    put32(b, 22 + 12, std::uint32_t(b.size()));
    b.insert(b.end(), large.begin() + 22, large.end());
    platform::cursor_image c;
    ASSERT_TRUE(platform::read_cursor(b, c, nullptr));
    EXPECT_EQ(c.width, 4);
    EXPECT_EQ(c.hot_x, 3);
}

TEST(CursorFile, TheProgramsOwnCursorsAreReadable)
{
    int count = 0;
    // Each entry of the folder must load as a cursor of 32 x 32, so a file of another kind put
    // there fails the test.
    for (const auto& entry : std::filesystem::directory_iterator(std::string(FP_RESOURCES) + "/cursor")) {
        SCOPED_TRACE(entry.path().string());
        platform::cursor_image c;
        std::string error;
        ASSERT_TRUE(platform::load_cursor_file(entry.path().string(), c, &error)) << error;
        EXPECT_EQ(c.width, 32);
        EXPECT_EQ(c.height, 32);
        // Something is drawn and something is see-through.
        bool opaque = false, clear = false;
        for (std::uint32_t p : c.pixels)
            ((p >> 24) ? opaque : clear) = true;
        EXPECT_TRUE(opaque && clear);
        ++count;
    }
    // The number is exact: adding or removing a cursor means changing it here.
    EXPECT_EQ(count, 19);
    platform::cursor_image c;
    EXPECT_FALSE(platform::load_cursor_file(std::string(FP_RESOURCES) + "/cursor/none.cur", c, nullptr));
}

}  // namespace
