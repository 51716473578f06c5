// Dilation and erosion by a disk against a brute-force reference, the block
// ranges of the rectangle forms, and the one-pixel growth with edge ramps.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "image/bitmap/bitmap.h"
#include "image/mask/mask_morphology.h"
#include "platform/core/exception.h"
#include "support/throw_reason.h"

namespace paint {
namespace {

using bitmap8 = c_bitmap<unsigned char>;

void copy_into(bitmap8& dst, const bitmap8& src)
{
    for (int y = 0; y < src.height; ++y)
        std::copy(src.row(y), src.row(y) + src.width, dst.row(y));
}

// The definition: maximum (or minimum) over the disk, cut by the borders.
void reference(const bitmap8& src, int r, bool dilate, bitmap8& out)
{
    const int w = int(src.width), h = src.height;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int best = dilate ? 0 : 255;
            for (int j = -r; j <= r; ++j)
                for (int i = -r; i <= r; ++i) {
                    if (i * i + j * j > r * r || x + i < 0 || y + j < 0 || x + i >= w || y + j >= h)
                        continue;
                    const int v = src.at(x + i, y + j);
                    best = dilate ? std::max(best, v) : std::min(best, v);
                }
            out.at(x, y) = static_cast<unsigned char>(best);
        }
}

// Random masks of three kinds: sparse grey points, blobs with soft edges,
// and dense noise.
void random_mask(bitmap8& bm, int kind, unsigned seed)
{
    std::mt19937 rng(seed);
    bm.fill(0);
    const int w = int(bm.width), h = bm.height;
    if (kind == 0) {
        for (int k = 0; k < w * h / 50; ++k)
            bm.at(int(rng() % w), int(rng() % h)) = static_cast<unsigned char>(1 + rng() % 255);
    } else if (kind == 1) {
        for (int k = 0; k < 6; ++k) {
            const int cx = int(rng() % w), cy = int(rng() % h), rad = 3 + int(rng() % 20);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
                    if (d2 <= rad * rad)
                        bm.at(x, y) = std::max<unsigned char>(bm.at(x, y), static_cast<unsigned char>(255 - d2 % 97));
                }
        }
    } else {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                bm.at(x, y) = static_cast<unsigned char>(rng() % 4 ? 255 - rng() % 8 : rng() % 256);
    }
}

std::string first_difference(const bitmap8& a, const bitmap8& b)
{
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < int(a.width); ++x)
            if (a.at(x, y) != b.at(x, y))
                return "(" + std::to_string(x) + ", " + std::to_string(y) + "): " + std::to_string(a.at(x, y))
                    + " vs " + std::to_string(b.at(x, y));
    return "";
}

// Whether a byte of the 64 x 64 block (column, row) of a w x h area is set,
// one byte at a time.
bool block_has_data_bytewise(const unsigned char* data, int stride, int w, int h, int column, int row)
{
    for (int y = std::max(0, row * 64); y < std::min(h, row * 64 + 64); ++y)
        for (int x = std::max(0, column * 64); x < std::min(w, column * 64 + 64); ++x)
            if (data[std::ptrdiff_t(y) * stride + x])
                return true;
    return false;
}

TEST(Bitmap8, TileIsClear_SeesEveryByteOfItsBlockAndNoOther)
{
    // Blocks cut short at the right and bottom, and a view whose rows start
    // off the bitmap's eight-byte words.
    bitmap8 bm(150, 70);
    bm.fill(0);
    c_bitmap_shift<unsigned char> view(&bm, 3, 1, 140, 66, false);
    // Every column along rows at the blocks' and the view's edges, and every
    // row down columns at them.
    std::vector<std::pair<int, int>> places;
    for (int y : {0, 1, 63, 64, 65, 66, 69})
        for (int x = 0; x < int(bm.width); ++x)
            places.emplace_back(x, y);
    for (int x : {0, 2, 3, 7, 8, 10, 11, 63, 64, 66, 67, 127, 128, 131, 142, 143, 149})
        for (int y = 0; y < bm.height; ++y)
            places.emplace_back(x, y);
    for (auto [x, y] : places) {
        bm.at(x, y) = 1;
        for (int r = -1; r <= 1; ++r)
            for (int c = -1; c <= 3; ++c) {
                const bool whole = block_has_data_bytewise(bm.data, bm.stride, int(bm.width), bm.height, c, r);
                const bool in_view = block_has_data_bytewise(view.data, view.stride, view.width, view.height, c, r);
                ASSERT_EQ(bm.tile_is_clear(c, r), !whole) << x << "," << y << " block " << c << "," << r;
                ASSERT_EQ(view.tile_is_clear(c, r), !in_view) << x << "," << y << " block " << c << "," << r;
                ASSERT_EQ(mask_tile_has_data(view, c, r), in_view) << x << "," << y << " block " << c << "," << r;
            }
        bm.at(x, y) = 0;
    }
}

TEST(MaskMorphology, DilateAndErode_EqualBruteForceOnRandomMasks)
{
    const int radii[] = {0, 1, 2, 10};
    for (int kind = 0; kind < 3; ++kind)
        for (int r : radii) {
            SCOPED_TRACE("kind " + std::to_string(kind) + " r " + std::to_string(r));
            bitmap8 src(150, 97), work(150, 97), scratch(150, 97), expect(150, 97);
            random_mask(src, kind, 1234u + unsigned(kind * 31 + r));

            copy_into(work, src);
            work.dilate(r, scratch);
            reference(src, r, true, expect);
            EXPECT_EQ(first_difference(work, expect), "") << "dilate";

            copy_into(work, src);
            work.erode_rect(r, scratch, 0, 0, 150, 97);
            reference(src, r, false, expect);
            EXPECT_EQ(first_difference(work, expect), "") << "erode";

            bitmap8 target(150, 97);
            target.fill(77);
            target.dilate_from(src, r, 0, 0, 149, 96);
            reference(src, r, true, expect);
            EXPECT_EQ(first_difference(target, expect), "") << "dilate_from";
        }
}

TEST(MaskMorphology, DilateSinglePixel_GivesThirteenPixelDisk)
{
    bitmap8 bm(20, 20), scratch(20, 20);
    bm.fill(0);
    bm.at(10, 10) = 255;
    bm.dilate(2, scratch);
    int count = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            const int d2 = (x - 10) * (x - 10) + (y - 10) * (y - 10);
            EXPECT_EQ(bm.at(x, y), d2 <= 4 ? 255 : 0) << x << "," << y;
            count += bm.at(x, y) ? 1 : 0;
        }
    EXPECT_EQ(count, 13);
}

TEST(MaskMorphology, ErodeFull_StaysFullAtBorders)
{
    bitmap8 bm(70, 70), scratch(80, 80);
    bm.fill(255);
    bm.erode_rect(5, scratch, 0, 0, 70, 70);
    for (int y = 0; y < 70; ++y)
        for (int x = 0; x < 70; ++x)
            ASSERT_EQ(bm.at(x, y), 255);
}

TEST(MaskMorphology, RectForms_TouchOnlyTheirBlocks)
{
    bitmap8 bm(200, 150), scratch(200, 150);
    bm.fill(0);
    bm.fill_rect(10, 10, 20, 20, 200);   // block (0, 0)
    bm.fill_rect(150, 100, 10, 10, 180); // block (2, 1)
    bitmap8 copy(200, 150);
    copy_into(copy, bm);

    // Only the top-left block: the other blob is gone, and erosion leaves
    // 255 outside the block.
    bm.dilate_rect(3, scratch, 0, 0, 64, 64);
    EXPECT_EQ(bm.at(155, 105), 0);
    EXPECT_EQ(bm.at(8, 20), 200);
    copy_into(bm, copy);
    bm.erode_rect(3, scratch, 0, 0, 64, 64);
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 200; ++x) {
            if (x >= 64 || y >= 64) {
                ASSERT_EQ(bm.at(x, y), 255) << x << "," << y;
            }
        }
    EXPECT_EQ(bm.at(20, 20), 200);
    EXPECT_EQ(bm.at(11, 20), 0);

    // dilate_from clears and fills only its block range (x1, y1 inclusive).
    bitmap8 target(200, 150);
    target.fill(9);
    target.dilate_from(copy, 2, 128, 64, 191, 127);
    EXPECT_EQ(target.at(10, 10), 9);
    EXPECT_EQ(target.at(149, 105), 180);
    EXPECT_EQ(target.at(130, 70), 0);

    bitmap8 other(199, 150);
    EXPECT_THROW_REASON(target.dilate_from(other, 1, 0, 0, 10, 10), "error", "mask.dilate_from_bad_source");
}

TEST(MaskMorphology, TileNearData_LooksAtTheEightNeighbours)
{
    TileProp flags(4, 3);
    flags.set(1, 1, 1);
    EXPECT_TRUE(tile_near_data(0, 0, flags));
    EXPECT_TRUE(tile_near_data(2, 2, flags));
    EXPECT_FALSE(tile_near_data(3, 0, flags));
    EXPECT_FALSE(tile_near_data(-1, 0, flags));
    EXPECT_FALSE(tile_near_data(4, 1, flags));
}

// Text fixtures: '.' 0, '#' 255, digits d -> d * 28.
void load(bitmap8& bm, const std::vector<std::string>& rows)
{
    for (int y = 0; y < bm.height; ++y)
        for (int x = 0; x < int(bm.width); ++x) {
            const char c = rows[y][x];
            bm.at(x, y) = c == '#' ? 255 : c == '.' ? 0 : static_cast<unsigned char>((c - '0') * 28);
        }
}

TEST(GrowOnePixel, SinglePixel_GivesAPlusOfHalfStrength)
{
    bitmap8 in(9, 9), out(9, 9);
    in.fill(0);
    in.at(4, 4) = 255;
    out.grow_one_pixel(in, 0, 0, 9, 9);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x) {
            const int d = std::abs(x - 4) + std::abs(y - 4);
            EXPECT_EQ(out.at(x, y), d == 0 ? 255 : d == 1 ? 127 : 0) << x << "," << y;
        }
}

TEST(GrowOnePixel, StraightEdge_RampsBetweenItsEnds)
{
    // A horizontal bar: the rim above it runs from one bar end to the other,
    // both ends outside the input, so it gets an arch rising from the ends.
    bitmap8 in(12, 5), out(12, 5);
    load(in, {"............", "............", "..########..", "............", "............"});
    out.grow_one_pixel(in, 0, 0, 12, 5);
    // Row 1 holds the rim from x = 2 to 9; its walk ends at x = 1 and 10 (a
    // = 0 there): n = 9, step 510 / 9 = 56.
    const int expect[] = {56, 112, 168, 224, 224, 168, 112, 56};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(out.at(2 + i, 1), expect[i]) << i;
        EXPECT_EQ(out.at(2 + i, 3), expect[i]) << i;
    }
    // The bar itself stays, the side rims (one pixel between their ends) too.
    EXPECT_EQ(out.at(5, 2), 255);
    EXPECT_EQ(out.at(1, 2), 127);
    EXPECT_EQ(out.at(0, 0), 0);
}

TEST(GrowOnePixel, LongRim_FallsToZero)
{
    // A rim of more than 510 pixels between two outside ends: 510 / n = 0.
    bitmap8 in(600, 3), out(600, 3);
    in.fill(0);
    in.fill_rect(2, 1, 596, 1, 255);
    out.grow_one_pixel(in, 0, 0, 600, 3);
    EXPECT_EQ(out.at(300, 0), 0);
    EXPECT_EQ(out.at(300, 1), 255);
}

TEST(GrowOnePixel, RectangleSidesBlockSidewaysGrowth)
{
    bitmap8 in(6, 3), out(6, 3);
    load(in, {"......", "...#..", "......"});
    out.fill(33);
    out.grow_one_pixel(in, 3, 0, 6, 3);
    EXPECT_EQ(out.at(2, 1), 33);  // outside the rectangle: untouched
    EXPECT_EQ(out.at(3, 1), 255);
    EXPECT_NE(out.at(4, 1), 0);
}

TEST(Bitmap8, FillRectClipsAndShiftViewsSeeTheirWindow)
{
    bitmap8 bm(100, 80);
    bm.fill(0);
    bm.fill_rect(-5, -5, 10, 10, 7);
    bm.fill_rect(95, 75, 50, 50, 9);
    EXPECT_EQ(bm.at(0, 0), 7);
    EXPECT_EQ(bm.at(4, 4), 7);
    EXPECT_EQ(bm.at(5, 5), 0);
    EXPECT_EQ(bm.at(99, 79), 9);
    EXPECT_EQ(bm.data - bm.buffer, 100);  // one spare row

    EXPECT_FALSE(bm.tile_is_clear(0, 0));
    EXPECT_FALSE(bm.tile_is_clear(1, 1));
    EXPECT_TRUE(bm.tile_is_clear(1, 0));

    c_bitmap_shift<unsigned char> view(&bm, 1, 1, 64, 64, false);
    EXPECT_EQ(view.at(0, 0), 7);
    EXPECT_EQ(view.stride, 100);
    EXPECT_FALSE(view.tile_is_clear(0, 0));
    EXPECT_TRUE(mask_tile_has_data(view, 0, 0));
    EXPECT_FALSE(mask_tile_has_data(view, 1, 0));

    bitmap8 target(10, 10);
    target.fill(5);
    view.merge_max_into(target);
    EXPECT_EQ(target.at(0, 0), 7);
    EXPECT_EQ(target.at(3, 3), 7);
    EXPECT_EQ(target.at(4, 4), 5);

    EXPECT_THROW_REASON(bitmap8(-1, 3), "error", "bitmap8.negative_size");
}

}  // namespace
}  // namespace paint
