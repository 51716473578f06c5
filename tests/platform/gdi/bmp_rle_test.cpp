// Run-length coded BMP files (RLE8 and RLE4): a file ImageMagick wrote, a
// hand-built stream with every kind of instruction, and damaged streams,
// each refused with the check that fired.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/bmp_file.h"
#include "support/file_text.h"

namespace {

void put_le(std::string& out, std::uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += char(v >> (8 * i) & 0xFF);
}

// Palette of the hand-built files: 0 black, 1 red, 2 blue, 3 white.
const char rle_legend[] = ".RBW";
const std::uint32_t rle_palette[] = {0x000000, 0xFF0000, 0x0000FF, 0xFFFFFF};

// A BMP of the given header fields, the palette above and the coded bytes.
std::string rle_bmp(int width, int height, int bits, int compression, const std::string& coded)
{
    std::string out = "BM";
    const std::uint32_t offset = 14 + 40 + 4 * 4;
    put_le(out, offset + std::uint32_t(coded.size()), 4);
    put_le(out, 0, 4);
    put_le(out, offset, 4);
    put_le(out, 40, 4);
    put_le(out, std::uint32_t(width), 4);
    put_le(out, std::uint32_t(height), 4);
    put_le(out, 1, 2);
    put_le(out, std::uint32_t(bits), 2);
    put_le(out, std::uint32_t(compression), 4);
    put_le(out, std::uint32_t(coded.size()), 4);
    put_le(out, 0, 4);
    put_le(out, 0, 4);
    put_le(out, 4, 4);  // colours used
    put_le(out, 0, 4);
    for (std::uint32_t c : rle_palette)
        put_le(out, c, 4);  // blue, green, red, 0 as little-endian 0x00RRGGBB
    return out + coded;
}

std::unique_ptr<gdi_bitmap> read_rle_bmp(const std::string& bytes, std::string& error)
{
    const std::vector<BYTE> data(bytes.begin(), bytes.end());
    return std::unique_ptr<gdi_bitmap>(platform::read_bmp(data, &error));
}

// The picture as rows of letters from the top, one per colour: the legend
// above, G for the fixture's green, ? for anything else.
std::string rle_grid(gdi_bitmap& bmp)
{
    std::string s;
    for (int y = 0; y < bmp.height(); ++y) {
        const BYTE* row = bmp.row(y);
        for (int x = 0; x < bmp.width(); ++x) {
            const BYTE* p = row + x * (bmp.bits_per_pixel() / 8);
            const std::uint32_t c = std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
            char letter = c == 0x008000 ? 'G' : '?';
            for (int i = 0; i < 4; ++i)
                if (c == rle_palette[i])
                    letter = rle_legend[i];
            s += letter;
        }
        s += '\n';
    }
    return s;
}

std::string coded(std::initializer_list<unsigned> values)
{
    std::string s;
    for (unsigned v : values)
        s += char(v);
    return s;
}

}  // namespace

TEST(BmpRle, FilesOfOtherWritersAndEveryInstruction_Decode)
{
    // Bottom row first. RLE4, 7 wide: a run past the row's end, a
    // literal stretch of 5 (3 bytes and a pad byte), a delta over a row
    // end, one more pixel, and the end mark; skipped pixels are index 0.
    const std::string rle4 = coded({
        7, 0x12, 0, 0,                          // RBRBRBR, line end
        0, 5, 0x31, 0x23, 0x10, 0,              // WRBWR
        0, 2, 1, 1,                             // delta to x 6 of the next row
        1, 0x30, 0, 0,                          // W, line end
        9, 0x22,                                // 7 of B, 2 dropped at the row's end
        0, 1});
    const struct {
        const char* name;
        std::string file;
        const char* picture;
    } cases[] = {
        {"RLE8 by ImageMagick", test::read_file(FP_PLATFORM_FIXTURES "/rle8_imagemagick.bmp"),
            "RRRRRRRRRRRRRRWWWWRRRRRR\n"
            "RRRRRRRRRRRRRRWWWWRRRRRR\n"
            "RRRRBBBBBBBBRRWWWWRRRRRR\n"
            "RRRRBBBBBBBBRRWWWWRRRRRR\n"
            "RRRRBBBBBBBBRRWWWWRRRRRR\n"
            "RRRRBBBBBBBBRRWWWWRRRRRR\n"
            "RRRRRRRRRRRRRRWWWWRRRRRR\n"
            "RRRRRRRRRRRRRRWWWWRRGRRR\n"},
        {"RLE4 by hand", rle_bmp(7, 4, 4, 2, rle4),
            "BBBBBBB\n"
            "......W\n"
            "WRBWR..\n"
            "RBRBRBR\n"},
        {"RLE8 without its end mark, a literal stretch of 3 with its pad", rle_bmp(4, 2, 8, 1,
            coded({0, 3, 1, 2, 3, 0, 1, 2, 0, 0, 4, 3})),
            "WWWW\n"
            "RBWB\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        std::unique_ptr<gdi_bitmap> bmp = read_rle_bmp(c.file, error);
        ASSERT_TRUE(bmp) << error;
        EXPECT_EQ(rle_grid(*bmp), c.picture);
    }
}

TEST(BmpRle, DamagedStreams_AreRefusedByTheCheckThatFired)
{
    // 4 x 2 RLE8 unless the case says otherwise.
    const struct {
        const char* name;
        std::string file;
        const char* reason;
    } cases[] = {
        {"a delta cut short", rle_bmp(4, 2, 8, 1, coded({0, 2, 1})), "truncated BMP run-length data"},
        {"a literal stretch past the data", rle_bmp(4, 2, 8, 1, coded({0, 5, 1, 2})), "truncated BMP run-length data"},
        {"half an instruction at the end", rle_bmp(4, 2, 8, 1, coded({4, 1, 0})), "truncated BMP run-length data"},
        {"a delta right of the picture", rle_bmp(4, 2, 8, 1, coded({0, 2, 5, 0})), "BMP delta past the picture"},
        {"a delta above the picture", rle_bmp(4, 2, 8, 1, coded({0, 2, 0, 3})), "BMP delta past the picture"},
        {"a run after the last row", rle_bmp(4, 2, 8, 1, coded({0, 0, 0, 0, 4, 1})), "BMP run below the last row"},
        {"a stretch after the last row", rle_bmp(4, 2, 4, 2, coded({0, 0, 0, 0, 0, 3, 0x12, 0x30})),
            "BMP run below the last row"},
        {"a line end after the last row", rle_bmp(4, 2, 8, 1, coded({0, 0, 0, 0, 0, 0})),
            "BMP line end below the last row"},
        {"30000 x 30000 from four bytes", rle_bmp(30000, 30000, 8, 1, coded({0, 0, 0, 1})),
            "BMP run-length data too short for its size"},
        {"top-down", rle_bmp(4, -2, 8, 1, coded({0, 1})), "top-down BMP cannot be run-length coded"},
        {"RLE8 of 4 bits", rle_bmp(4, 2, 4, 1, coded({0, 1})), "unsupported BMP compression"},
        {"RLE4 of 8 bits", rle_bmp(4, 2, 8, 2, coded({0, 1})), "unsupported BMP compression"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(read_rle_bmp(c.file, error));
        EXPECT_EQ(error, c.reason);
    }
}
