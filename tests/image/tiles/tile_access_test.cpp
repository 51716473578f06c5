/*
 * Checks the scoped reader and writer that show a stored tile as plain pixels, one or four bytes
 * each. Raw tiles are shown in place, while one-bit and eight-bit tiles are expanded into pixels.
 * A writer folds its pixels back into the record when it is destroyed, so the tests open it in an
 * inner block and look at the stored bytes after that block. Buffers come from a manager and are
 * released to it at the end.
 */
#include "image/tiles/tile_access.h"

#include <gtest/gtest.h>

#include <cstring>

#include "image/tiles/tile_mgr.h"

namespace paint {
namespace {

TEST(TileAccess, EmptyTilesOpenWithoutPixelsAndAllocateNothing)
{
    for (std::uint8_t type : {tile_type_full, tile_type_bits, tile_type_alpha}) {
        t_tile<64, 4> t;
        t_tile<64, 1> t1;
        t.type = t1.type = type;
        {
            t_tile_r<64, 4> r(&t);
            t_tile_w<64, 4> w(&t);
            t_tile_r<64, 1> r1(&t1);
            // Closing a writer on a tile without a buffer must not create one, which is checked
            // after the block.
            t_tile_w<64, 1> w1(&t1);
            EXPECT_EQ(r.pixels, nullptr);
            EXPECT_EQ(r.size, 0);
            EXPECT_EQ(w.pixels, nullptr);
            EXPECT_EQ(r1.pixels, nullptr);
            EXPECT_EQ(w1.pixels, nullptr);
        }
        EXPECT_EQ(t.data, nullptr);
        EXPECT_EQ(t1.data, nullptr);
    }
    t_tile_r<64, 4> null_reader(nullptr);
    EXPECT_EQ(null_reader.pixels, nullptr);
}

TEST(TileAccess, RawTilesAreShownInPlace)
{
    TileMgr mgr;
    t_tile<64, 4> t;
    mgr.alloc(&t);
    t_tile_r<64, 4> r(&t);
    t_tile_w<64, 4> w(&t);
    // The same address means no copy is made, so writes through w reach the tile directly.
    EXPECT_EQ(r.pixels, t.data);
    EXPECT_EQ(w.pixels, t.data);
    EXPECT_EQ(r.size, 16384);
    mgr.release(&t);
}

TEST(TileAccess, OneBitTileWritesBackBitsWhereAlphaIsNotZero)
{
    TileMgr mgr;
    t_tile<64, 4> t;
    t.type = tile_type_bits;
    t.color[0] = 200, t.color[1] = 100, t.color[2] = 50; // red, green, blue
    mgr.alloc(&t);
    std::memset(t.data, 0, 512);
    // Pixels run from the high bit down: 0x01 in byte 0 is pixel 7, and 0x40 in byte 1 is pixel 8
    // + 1 = 9.
    t.data[0] = 0x01; // pixel 7 set
    {
        t_tile_w<64, 4> w(&t);
        ASSERT_NE(w.pixels, nullptr);
        EXPECT_EQ(w.pixels[4 * 7 + 3], 255);
        EXPECT_EQ(w.pixels[4 * 0 + 0], 50); // blue from the record
        // The record keeps red first but pixels have blue first, so color[0] shows up at offset 2.
        // Pixel 0 has its bit clear and still carries the colour.
        EXPECT_EQ(w.pixels[4 * 0 + 2], 200);
        w.pixels[4 * 9 + 3] = 1; // faint paint still sets the bit
        w.pixels[4 * 7 + 3] = 0; // clears it
        w.pixels[4 * 9 + 0] = 17; // colour is dropped
    }
    EXPECT_EQ(t.data[0], 0x00);
    EXPECT_EQ(t.data[1], 0x40);
    EXPECT_EQ(t.color[2], 50);
    mgr.release(&t);
}

TEST(TileAccess, EightBitTileReadsRecordColourEverywhere)
{
    TileMgr mgr;
    t_tile<64, 4> t;
    t.type = tile_type_alpha;
    t.color[0] = 1, t.color[1] = 2, t.color[2] = 3;
    mgr.alloc(&t);
    for (int i = 0; i < 4096; ++i)
        t.data[i] = static_cast<unsigned char>(i % 3 == 0 ? 0 : i);
    {
        t_tile_r<64, 4> r(&t);
        // Pixels 0, 3 and 4095 have alpha 0 and must show the record's colour all the same.
        for (int i : {0, 1, 3, 4095}) {
            const unsigned char expected[4] = {3, 2, 1, t.data[i]};
            EXPECT_EQ(0, std::memcmp(r.pixels + 4 * i, expected, 4)) << i;
        }
    }
    {
        t_tile_w<64, 4> w(&t);
        // Only this alpha changes; the writer puts the others back as they were.
        w.pixels[4 * 5 + 3] = 99;
    }
    EXPECT_EQ(t.data[5], 99);
    EXPECT_EQ(t.data[0], 0);
    mgr.release(&t);
}

TEST(TileAccess, OneChannelBitsExpandTo0Or255AndFoldBack)
{
    ScTileMgr mgr;
    t_tile<64, 1> t;
    t.type = tile_type_bits;
    mgr.alloc(&t);
    std::memset(t.data, 0, 512);
    // Byte 511 starts at pixel 511 * 8 = 4088, held in its top bit.
    t.data[511] = 0x80; // pixel 4088
    {
        t_tile_r<64, 1> r(&t);
        EXPECT_EQ(r.pixels[4088], 255);
        EXPECT_EQ(r.pixels[4089], 0);
    }
    {
        t_tile_w<64, 1> w(&t);
        w.pixels[4088] = 0;
        w.pixels[0] = 3;
    }
    EXPECT_EQ(t.data[511], 0);
    // The value 3 is stored only as a set bit and would read back as 255.
    EXPECT_EQ(t.data[0], 0x80);
    mgr.release(&t);
}

}  // namespace
}  // namespace paint
