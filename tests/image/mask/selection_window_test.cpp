// The selection window's bounds and block transfers, on a window with a
// margin like the document's (at (1, 1) in a larger bitmap).
#include <gtest/gtest.h>

#include <memory>

#include "image/bitmap/bitmap.h"
#include "image/mask/selection_window.h"
#include "image/tiles/tile_grid.h"
#include "image/tiles/tile_mgr.h"
#include "platform/core/exception.h"
#include "support/throw_reason.h"

namespace paint {
namespace {

using bitmap8 = c_bitmap<unsigned char>;

// A 128 x 128 window (two by two blocks) at (1, 1) of a cleared bitmap.
struct window_fixture {
    window_fixture() : bitmap(new bitmap8(128 + 15, 128 + 15)), window(bitmap, 1, 1, 128, 128, true)
    {
        bitmap->fill(0);
    }
    bitmap8* bitmap;
    c_bitmap_shift<unsigned char> window;
};

TEST(SelectionWindow, Bounds_EmptyAndSet)
{
    window_fixture f;
    EXPECT_EQ(first_set_row(f.window), -1);
    EXPECT_EQ(last_set_row(f.window), -1);
    EXPECT_EQ(first_set_column(f.window), -1);
    EXPECT_EQ(last_set_column(f.window), -1);
    // The margin of the underlying bitmap does not count.
    f.bitmap->at(0, 0) = 255;
    f.bitmap->at(130, 130) = 255;
    EXPECT_EQ(first_set_row(f.window), -1);
    f.window.at(90, 7) = 1;
    f.window.at(12, 100) = 3;
    f.window.at(127, 127) = 9;
    EXPECT_EQ(first_set_row(f.window), 7);
    EXPECT_EQ(last_set_row(f.window), 127);
    EXPECT_EQ(first_set_column(f.window), 12);
    EXPECT_EQ(last_set_column(f.window), 127);
}

TEST(SelectionWindow, BlocksToAndFromTiles)
{
    window_fixture f;
    for (int y = 64; y < 128; ++y)
        for (int x = 0; x < 64; ++x)
            f.window.at(x, y) = static_cast<unsigned char>(x + y);
    EXPECT_FALSE(block_has_selection(f.window, 0, 0));
    EXPECT_TRUE(block_has_selection(f.window, 0, 1));
    EXPECT_FALSE(block_has_selection(f.window, 5, 5));

    ScTileMgr mgr;
    ScTiles grid(&mgr, 2, 2);
    ensure_tile(grid, 0, 1);
    copy_block_to_tile(f.window, 0, 1, grid.tile_at(0, 1));
    EXPECT_EQ(grid.tile_at(0, 1)->data[3 * 64 + 5], 64 + 3 + 5);
    // Back into another block of the window.
    copy_tile_to_block(f.window, 1, 0, grid.tile_at(0, 1));
    EXPECT_EQ(f.window.at(64 + 5, 3), 64 + 3 + 5);
    EXPECT_THROW_REASON(copy_tile_to_block(f.window, 1, 1, grid.tile_at(1, 1)), "error", "selection_window.no_tile");

}

TEST(SelectionWindow, CopyAt_ClipsToBothRectangles)
{
    window_fixture src, dst;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            src.window.at(x, y) = static_cast<unsigned char>(1 + x + 10 * y);
    src.window.at(20, 0) = 200;  // outside the 10 x 10 source rectangle
    copy_window_at(dst.window, 12, 12, -3, 5, src.window, 10, 10);
    EXPECT_EQ(dst.window.at(0, 5), 1 + 3);
    EXPECT_EQ(dst.window.at(6, 11), 1 + 9 + 10 * 6);
    EXPECT_EQ(dst.window.at(6, 12), 0);   // below the destination rectangle
    EXPECT_EQ(dst.window.at(7, 5), 0);    // beyond the source's last column
    EXPECT_EQ(dst.window.at(17, 5), 0);
}

TEST(SelectionWindow, MaxBitmaps_InsideTheClippedRectangle)
{
    bitmap8 a(4, 2), b(4, 2), t(4, 2);
    const unsigned char av[] = {1, 9, 3, 7, 0, 5, 5, 5};
    const unsigned char bv[] = {4, 2, 8, 1, 6, 6, 0, 9};
    for (int i = 0; i < 8; ++i) {
        a.at(i % 4, i / 4) = av[i];
        b.at(i % 4, i / 4) = bv[i];
    }
    t.fill(100);
    max_bitmaps(t, a, b, -5, 0, 3, 9);
    const unsigned char want[] = {4, 9, 8, 100, 6, 6, 5, 100};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(t.at(i % 4, i / 4), want[i]) << i;
}

}  // namespace
}  // namespace paint
