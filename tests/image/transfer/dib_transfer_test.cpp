// DIBs into tile grids and back: 24- and 32-bit round trips across tile
// borders, 8-bit DIBs as grey, clipping, and compositing over white.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "foundation/dib.h"
#include "image/document/doc_fixture.h"
#include "image/transfer/dib_transfer.h"

namespace paint {
namespace {

using namespace doc_fixture;

class DibTransferTest : public doc_test {};

// A DIB of 8 bits per pixel on our own buffer (grey ramp with noise).
struct dib8 : c_dib8b_base {
    dib8(int w, int h) : data(std::size_t((w + 3) & ~3) * std::size_t(std::abs(h)))
    {
        width = w;
        height = h;
        stride = (w + 3) & ~3;
        bits = data.data();
    }
    std::vector<BYTE> data;
};

void fill_random(c_dib_base& dib, unsigned seed)
{
    std::mt19937 rng(seed);
    for (int y = 0; y < dib_rows(&dib); ++y)
        for (int x = 0; x < dib.width * dib.bytes_per_pixel; ++x)
            dib_row(&dib, y)[x] = static_cast<BYTE>(rng());
}

TEST_F(DibTransferTest, Dib32_RoundTripThroughTilesKeepsEveryByte)
{
    c_dib32b in, out;
    ASSERT_TRUE(in.create(150, 70));
    ASSERT_TRUE(out.create(150, 70));
    fill_random(in, 1);
    Tiles grid(&app.mgr, 3, 2);
    draw_dib32_into_tiles(&app.mgr, &grid, 0, 0, 150, 70, &in, 0, 0, true);
    blit_tiles(&out, 0, 0, 150, 70, &grid, 0, 0);
    for (int y = 0; y < 70; ++y)
        ASSERT_EQ(std::memcmp(dib_row(&in, y), dib_row(&out, y), 150 * 4), 0) << y;
}

TEST_F(DibTransferTest, Dib24_RoundTripAndGreyFromEightBits)
{
    c_dib24 in, out;
    ASSERT_TRUE(in.create(131, 65));
    ASSERT_TRUE(out.create(131, 65));
    fill_random(in, 2);
    Tiles grid(&app.mgr, 3, 2);
    draw_dib24_into_tiles(&app.mgr, &grid, 0, 0, 131, 65, &in, 0, 0);
    blit_tiles(&out, 0, 0, 131, 65, &grid, 0, 0);
    for (int y = 0; y < 65; ++y)
        ASSERT_EQ(std::memcmp(dib_row(&in, y), dib_row(&out, y), 131 * 3), 0) << y;

    dib8 grey(70, 66);
    fill_random(grey, 3);
    Tiles grid8(&app.mgr, 2, 2);
    draw_dib8_into_tiles(&app.mgr, &grid8, 0, 0, 70, 66, &grey, 0, 0);
    c_dib24 back;
    ASSERT_TRUE(back.create(70, 66));
    blit_tiles(&back, 0, 0, 70, 66, &grid8, 0, 0);
    for (int y = 0; y < 66; ++y)
        for (int x = 0; x < 70; ++x) {
            const BYTE v = dib_row(&grey, y)[x];
            const BYTE* p = dib_row(&back, y) + 3 * x;
            ASSERT_TRUE(p[0] == v && p[1] == v && p[2] == v) << x << "," << y;
        }
}

TEST_F(DibTransferTest, TopDownDibsAreReadFromTheTop)
{
    dib8 grey(4, -3);  // top-down
    std::fill(grey.data.begin(), grey.data.end(), 0);
    grey.data[0] = 200;  // first row in memory is the top row
    Tiles grid(&app.mgr, 1, 1);
    draw_dib8_into_tiles(&app.mgr, &grid, 0, 0, 4, 3, &grey, 0, 0);
    unsigned char p[4];
    tile_pixel(grid.tile_at(0, 0), 0, 0, p);
    EXPECT_EQ(p[2], 200);
}

TEST_F(DibTransferTest, ClippingOnBothSides)
{
    c_dib32b src;
    ASSERT_TRUE(src.create(10, 10));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            BYTE* p = dib_row(&src, y) + 4 * x;
            p[0] = BYTE(x), p[1] = BYTE(y), p[2] = 7, p[3] = 9;
        }
    Tiles grid(&app.mgr, 2, 1);
    // A negative destination moves the source start: grid (0, 0) gets
    // source (3, 2); the part beyond the grid's right edge is dropped.
    draw_dib32_into_tiles(&app.mgr, &grid, -3, -2, 10, 10, &src, 0, 0, false);
    unsigned char p[4];
    tile_pixel(grid.tile_at(0, 0), 0, 0, p);
    EXPECT_EQ(p[0], 3);
    EXPECT_EQ(p[1], 2);
    EXPECT_EQ(p[3], 255);  // alpha not kept: opaque
    tile_pixel(grid.tile_at(0, 0), 7, 0, p);
    EXPECT_EQ(p[3], 0);  // beyond the source
    EXPECT_EQ(grid.tile_at(1, 0)->data, nullptr);

    // A negative source moves the destination forward: (60, 0) from source
    // (-2, 0) starts at grid x 62 with source x 0, across the tile border.
    draw_dib32_into_tiles(&app.mgr, &grid, 60, 0, 10, 1, &src, -2, 0, true);
    tile_pixel(grid.tile_at(0, 0), 63, 0, p);
    EXPECT_EQ(p[0], 1);
    EXPECT_EQ(p[3], 9);
    tile_pixel(grid.tile_at(1, 0), 0, 0, p);
    EXPECT_EQ(p[0], 2);
    tile_pixel(grid.tile_at(1, 0), 5, 0, p);
    EXPECT_EQ(p[0], 7);
    tile_pixel(grid.tile_at(1, 0), 6, 0, p);
    EXPECT_EQ(p[3], 0);

    // Out of the grid: destination clipped to the DIB.
    c_dib32b out;
    ASSERT_TRUE(out.create(4, 4));
    std::memset(out.bits, 0xAB, std::size_t(out.stride) * 4);
    blit_tiles(&out, -1, 2, 10, 10, &grid, 0, 0);
    EXPECT_EQ(dib_row(&out, 1)[0], 0xAB);
    EXPECT_EQ(dib_row(&out, 2)[0], 4);  // grid (1, 0) = source (4, 2)
    EXPECT_EQ(dib_row(&out, 3)[4 * 3], 7);  // grid (4, 1) = source (7, 3)
}

TEST_F(DibTransferTest, Dib24Blit_CompositesOverWhite)
{
    Tiles grid(&app.mgr, 2, 1);
    fill_tile_with(&app.mgr, grid.tile_at(0, 0), [](int x, int, unsigned char* p) {
        p[0] = 30, p[1] = 20, p[2] = 10;
        p[3] = x == 0 ? 0 : x == 1 ? 255 : 128;
    });
    c_dib24 out;
    ASSERT_TRUE(out.create(70, 1));
    blit_tiles(&out, 0, 0, 70, 1, &grid, 0, 0);
    const BYTE* p = dib_row(&out, 0);
    EXPECT_EQ(p[0], 255);  // alpha 0: white
    EXPECT_EQ(p[2], 255);
    EXPECT_EQ(p[3], 30);   // alpha 255: the colour
    EXPECT_EQ(p[5], 10);
    EXPECT_EQ(p[6], (255 * 127 + 30 * 128) / 255);
    EXPECT_EQ(p[3 * 65], 255);  // empty tile: white
}

}  // namespace
}  // namespace paint
