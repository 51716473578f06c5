/*
 * Checks the in-memory bitmaps: row padding, addressing, attaching to pixels held elsewhere, and
 * the operations that change pixels in place. Coordinates count from the top row, while a created
 * bitmap stores its bottom row first, so many expectations turn on that reversal. For scrolling
 * and copying, a small picture is written as letters, the operation runs, and the result is read
 * back as letters to compare whole images at once. A DIB can be created only once, so each case of
 * a table makes its own.
 */
#include "foundation/dib.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "platform/core/exception.h"
#include "support/throw_reason.h"

namespace {

// Pixels of a 24-bit DIB as text, one letter per pixel, rows from the top.
// Each letter stands for a grey level: '.' 0, 'a' 1, 'b' 2 ...
void paint_rows(c_dib24_base& dib, const std::vector<std::string>& rows)
{
    // The DIB sets the loop bounds, so rows must hold at least height strings of at least width
    // letters; nothing here checks that.
    for (int y = 0; y < dib.height; ++y)
        for (int x = 0; x < dib.width; ++x) {
            const char c = rows[y][x];
            // The letter 'c' becomes grey level 3, and read_rows turns 3 back into 'a' + 3 - 1 =
            // 'c'.
            const BYTE v = c == '.' ? 0 : BYTE(c - 'a' + 1);
            BYTE* p = dib.pixel_ptr(x, y);
            p[0] = p[1] = p[2] = v;
        }
}

// Reads only the first byte of each pixel, which is enough because paint_rows gives all three the
// same value.
std::vector<std::string> read_rows(const c_dib24_base& dib)
{
    std::vector<std::string> rows;
    for (int y = 0; y < dib.height; ++y) {
        std::string row;
        for (int x = 0; x < dib.width; ++x) {
            const BYTE* p = dib.pixel_ptr(x, y);
            row += p[0] == 0 ? '.' : char('a' + p[0] - 1);
        }
        rows.push_back(row);
    }
    return rows;
}

TEST(Dib, StrideIsPaddedToFourBytes)
{
    // A 24-bit row of 5 pixels has 15 bytes and is padded to 16, and 7 pixels go from 21 to 24. At
    // four bytes a pixel no padding is ever needed.
    struct {
        int width, stride24, stride32;
    } cases[] = {{1, 4, 4}, {4, 12, 16}, {5, 16, 20}, {7, 24, 28}};
    for (const auto& c : cases) {
        c_dib24 d24;
        c_dib32b d32;
        ASSERT_TRUE(d24.create(c.width, 2));
        ASSERT_TRUE(d32.create(c.width, 2));
        EXPECT_EQ(d24.stride, c.stride24) << c.width;
        EXPECT_EQ(d32.stride, c.stride32) << c.width;
        EXPECT_EQ(d24.header->biBitCount, 24);
        EXPECT_EQ(d32.header->biBitCount, 32);
        EXPECT_EQ(d24.header->biHeight, 2);  // bottom-up
    }
}

TEST(Dib, RowsAreAddressedFromTheTopOfABottomUpBitmap)
{
    c_dib24 dib;
    ASSERT_TRUE(dib.create(3, 4));
    EXPECT_EQ(dib.pixel_ptr(0, 0), dib.bits + 3 * dib.stride);  // the last row in memory
    // The bottom row starts at bits, so its third pixel lies 2 * 3 = 6 bytes in.
    EXPECT_EQ(dib.pixel_ptr(2, 3), dib.bits + 6);
    EXPECT_EQ(dib.pixel_ptr(1, 0), dib.bits + 3 * dib.stride + 3);
    // The section's own top row is the same memory.
    EXPECT_EQ(dib.bitmap->row(0), dib.pixel_ptr(0, 0));
}

TEST(Dib, CreateTwiceRaisesAndViewsAttachToForeignPixels)
{
    c_dib32b dib;
    ASSERT_TRUE(dib.create(2, 2));
    EXPECT_THROW_REASON(dib.create(4, 4), "error", "dib.created_twice");
    // An empty size is answered with false, whereas a second create raises.
    EXPECT_FALSE(c_dib24().create(0, 5));

    BITMAPINFOHEADER h;
    h.biWidth = 5;
    // A negative height marks rows stored top-down. The view keeps the sign, so code that loops up
    // to height must allow for it.
    h.biHeight = -3;
    h.biBitCount = 8;
    // Five one-byte pixels are padded to a stride of 8, and three rows make 24 bytes.
    std::vector<BYTE> pixels(8 * 3);
    c_dib8b_base view;
    view.attach(&h, pixels.data());
    EXPECT_EQ(view.width, 5);
    EXPECT_EQ(view.height, -3);
    EXPECT_EQ(view.stride, 8);
    EXPECT_EQ(view.bytes_per_pixel, 1);
}

TEST(Dib, FlipVerticalTurnsTopDownRowsIntoBottomUpOrder)
{
    BITMAPINFOHEADER h;
    h.biWidth = 1;
    h.biHeight = -3;
    h.biBitCount = 32;
    std::vector<BYTE> pixels = {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3};
    c_dib32b_base view;
    view.attach(&h, pixels.data());
    // The rows are reversed in the caller's own buffer and the height changes sign with them.
    // Doing only one of the two would turn the picture upside down.
    view.flip_vertical();
    EXPECT_EQ(view.height, 3);
    EXPECT_EQ(pixels, (std::vector<BYTE>{3, 3, 3, 3, 2, 2, 2, 2, 1, 1, 1, 1}));
    EXPECT_EQ(*view.pixel_ptr(0, 0), 1);  // the old top row is the top again
}

TEST(Dib, FillAndReplaceColor)
{
    c_dib24 dib;
    ASSERT_TRUE(dib.create(3, 2));
    dib.fill(10, 20, 30);
    const BYTE* p = dib.pixel_ptr(2, 1);
    // fill takes red, green, blue, but memory holds blue first, so 30 comes out at p[0].
    EXPECT_EQ(p[0], 30);
    EXPECT_EQ(p[1], 20);
    EXPECT_EQ(p[2], 10);
    dib.fill(255, 255, 255);
    BYTE* other = dib.pixel_ptr(1, 0);
    other[0] = 5;
    // The new colour comes first and the one to look for second. The pixel changed to (5, 255,
    // 255) differs in one byte only, which shows that all three must match.
    dib.replace_color(RGB(255, 0, 0), RGB(255, 255, 255));
    EXPECT_EQ(dib.pixel_ptr(0, 0)[2], 255);
    EXPECT_EQ(dib.pixel_ptr(0, 0)[1], 0);
    EXPECT_EQ(dib.pixel_ptr(0, 0)[0], 0);
    EXPECT_EQ(other[0], 5);  // not white: left alone
    EXPECT_EQ(other[1], 255);
}

// Pixels that nothing moves onto keep their old value. In the diagonal case row 1 keeps its 'd'
// and takes "ab" from row 0, giving "dab". Source and target overlap, so the copying order
// matters: moving down from the top row first would smear "abc" over every row. A shift of the
// full width leaves nothing to move.
TEST(Dib, ScrollMovesThePictureAndKeepsUncoveredPixels)
{
    struct {
        const char* name;
        int dx, dy;
        std::vector<std::string> after;
    } cases[] = {
        {"right", 1, 0, {"aab", "dde", "ggh"}},
        {"left", -1, 0, {"bcc", "eff", "hii"}},
        {"down", 0, 1, {"abc", "abc", "def"}},
        {"up", 0, -1, {"def", "ghi", "ghi"}},
        {"diagonal", 1, 1, {"abc", "dab", "gde"}},
        {"too far", 3, 0, {"abc", "def", "ghi"}},
        {"none", 0, 0, {"abc", "def", "ghi"}},
    };
    for (const auto& c : cases) {
        c_dib24 dib;
        ASSERT_TRUE(dib.create(3, 3));
        paint_rows(dib, {"abc", "def", "ghi"});
        dib.scroll(c.dx, c.dy);
        EXPECT_EQ(read_rows(dib), c.after) << c.name;
    }
}

TEST(Dib, CopyRectFromClipsToBothImages)
{
    c_dib24 source, target;
    ASSERT_TRUE(source.create(4, 3));
    ASSERT_TRUE(target.create(3, 4));
    paint_rows(source, {"abcd", "efgh", "ijkl"});
    paint_rows(target, {"...", "...", "...", "..."});
    // The rectangle has the same position in both images. Rows -1 to 1 are cut to 0 and 1, and
    // columns 1 to 10 to 1 and 2, because the target is only 3 wide.
    target.copy_rect_from(source, 1, -1, 10, 3);
    EXPECT_EQ(read_rows(target), (std::vector<std::string>{".bc", ".fg", "...", "..."}));
    target.copy_rect_from(source, 5, 0, 2, 2);  // wholly outside
    // Row 3 exists in the target but not in the source, so this call fails if only the target's
    // bounds are checked.
    target.copy_rect_from(source, 0, 3, 2, 2);  // below the source
    EXPECT_EQ(read_rows(target), (std::vector<std::string>{".bc", ".fg", "...", "..."}));
}

}  // namespace
