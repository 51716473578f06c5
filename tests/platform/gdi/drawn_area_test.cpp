#include "platform/gdi/drawn_area.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

constexpr int side = 96;

// Each pixel of a side x side grid: how many of the given rectangles hold it.
std::vector<int> coverage(const std::vector<RECT>& rects)
{
    std::vector<int> grid(side * side, 0);
    for (const RECT& r : rects)
        for (LONG y = r.top; y < r.bottom; ++y)
            for (LONG x = r.left; x < r.right; ++x)
                ++grid[std::size_t(y * side + x)];
    return grid;
}

RECT random_rect(std::mt19937& random, int most)
{
    const int left = int(random() % side), top = int(random() % side);
    const int right = std::min(side, left + int(random() % unsigned(most)));
    const int bottom = std::min(side, top + int(random() % unsigned(most)));
    return RECT{left, top, right, bottom};
}

// Rectangles at random, some of them on a grid of tiles as a canvas blits
// them, some empty: every pixel added stays in the area, the bounds are the
// box of all added; while the area has room, it covers nothing else.
TEST(DrawnArea, HoldsEveryPixelAddedAndWithRoomNothingElse)
{
    std::mt19937 random(3);
    for (int run = 0; run < 300; ++run) {
        drawn_area area;
        std::vector<RECT> added;
        const int count = 1 + int(random() % 60);
        for (int i = 0; i < count; ++i) {
            RECT r = random_rect(random, run % 3 ? 24 : 70);
            if (random() % 2) {
                // A run of 16-pixel tiles of one row.
                const int row = int(random() % 6), first = int(random() % 6);
                r = RECT{16 * first, 16 * row, 16 * (first + 1 + int(random() % 3)), 16 * (row + 1)};
                r.right = std::min<LONG>(r.right, side);
            }
            area.add(r);
            added.push_back(r);
            ASSERT_LE(area.rects().size(), drawn_area::most_rects);
            const std::vector<int> want = coverage(added), got = coverage(area.rects());
            bool merged_apart = false;
            for (std::size_t p = 0; p < want.size(); ++p) {
                ASSERT_TRUE(!want[p] || got[p]) << "run " << run << " pixel " << p;
                merged_apart |= got[p] && !want[p];
            }
            // Only a full area joins rectangles that leave pixels between.
            if (area.rects().size() < drawn_area::most_rects) {
                ASSERT_FALSE(merged_apart) << "run " << run << " rect " << i;
            }
        }
        RECT box{};
        bool any = false;
        for (const RECT& r : added)
            if (r.right > r.left && r.bottom > r.top) {
                box = any ? RECT{std::min(box.left, r.left), std::min(box.top, r.top), std::max(box.right, r.right),
                                 std::max(box.bottom, r.bottom)}
                          : r;
                any = true;
            }
        const RECT bounds = area.bounds();
        EXPECT_EQ(area.empty(), !any);
        EXPECT_EQ(bounds.left, box.left);
        EXPECT_EQ(bounds.top, box.top);
        EXPECT_EQ(bounds.right, box.right);
        EXPECT_EQ(bounds.bottom, box.bottom);
        area.clear();
        EXPECT_TRUE(area.empty());
    }
}

// A row of tiles blitted one by one, and the rows under it, make one
// rectangle; one inside another adds nothing.
TEST(DrawnArea, JoinsNeighboursThatMakeOneRectangle)
{
    drawn_area area;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column)
            area.add(RECT{16 * column, 16 * row, 16 * (column + 1), 16 * (row + 1)});
    ASSERT_EQ(area.rects().size(), 1u);
    EXPECT_EQ(area.rects()[0].right, 64);
    EXPECT_EQ(area.rects()[0].bottom, 48);
    area.add(RECT{5, 5, 20, 20});
    EXPECT_EQ(area.rects().size(), 1u);
    area.add(RECT{70, 0, 80, 10});
    EXPECT_EQ(area.rects().size(), 2u);
    // A column or a row left between keeps them apart.
    area.add(RECT{81, 0, 90, 10});
    EXPECT_EQ(area.rects().size(), 3u);
    area.add(RECT{81, 11, 90, 20});
    EXPECT_EQ(area.rects().size(), 4u);
    area.add(RECT{81, 10, 90, 11});
    EXPECT_EQ(area.rects().size(), 3u);
}

}  // namespace
