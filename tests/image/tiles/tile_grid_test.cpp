/*
 * Checks the grid of 64 x 64 tile records that covers a picture: lookups, placing a tile at any
 * pixel offset, the bounds of the painted area, and the type and colour given to records. Records
 * start without pixels, and ensure_tile or put_tile gives them buffers from the manager. The
 * manager is declared before its grid in each test, because the grid hands buffers back when it
 * ends. The helpers read stored bytes directly, so they suit unpacked four-channel tiles.
 */
#include "image/tiles/tile_grid.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "image/tiles/tile_access.h"
#include "image/tiles/tile_ops.h"
#include "image/tiles/tile_pack.h"
#include "platform/core/exception.h"
#include "platform/core/reserved_memory.h"
#include "support/throw_reason.h"

namespace paint {
namespace {

// A standalone source tile whose pixel (x, y) is blue x, green y, red 9,
// alpha 255: where it lands shows where each pixel went.
struct marker_tile : standalone_tile {
    marker_tile()
    {
        data = new unsigned char[16384];
        data_size = 16384;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                // Coordinates up to 63 fit in a byte, and alpha 255 tells a placed pixel from the
                // zeroed ground around it.
                unsigned char* p = data + (y * 64 + x) * 4;
                p[0] = static_cast<unsigned char>(x), p[1] = static_cast<unsigned char>(y), p[2] = 9, p[3] = 255;
            }
    }
};

const unsigned char* pixel_at(const Tiles& g, int x, int y)
{
    // The quotient picks the tile and the remainder the pixel in it: x = 95 is column 1, pixel 31.
    // Coordinates must not be negative. A null result means that no pixels are stored there, which
    // differs from a stored pixel of alpha 0.
    const auto* t = g.find(x / 64, y / 64);
    if (!t || !t->data)
        return nullptr;
    return t->data + ((y % 64) * 64 + x % 64) * 4;
}

// Draws the grid as text, '#' for a tile with data and '.' for one without, with '/' after each
// row, so a failed comparison shows the layout.
std::string present_tiles(const Tiles& g)
{
    std::string s;
    for (int r = 0; r < g.rows; ++r) {
        for (int c = 0; c < g.columns; ++c)
            s += tile_has_data(g.find(c, r)) ? '#' : '.';
        s += '/';
    }
    return s;
}

TEST(TileGrid, SizeAndOutsideLookups)
{
    TileMgr mgr;
    // Sizes in pixels round up to whole tiles: 65 pixels need two columns and 1 pixel needs one
    // row.
    Tiles g(&mgr, tiles_for(65), tiles_for(1));
    EXPECT_EQ(g.columns, 2);
    EXPECT_EQ(g.rows, 1);
    EXPECT_NE(g.tile_at(1, 0), nullptr);
    EXPECT_EQ(g.tile_at(-1, 0), nullptr);
    EXPECT_EQ(g.tile_at(2, 0), nullptr);
    EXPECT_EQ(g.tile_at(0, 1), nullptr);
    EXPECT_THROW_REASON(Tiles(&mgr, -1, 1), "error", "tile_grid.bad_size");
}

TEST(TileGrid, FreeTilesReturnsBuffersToThePool)
{
    TileMgr mgr;
    {
        Tiles g(&mgr, 2, 2);
        ensure_tile(g, 0, 0);
        ensure_tile(g, 1, 1);
        ensure_tile(g, 5, 5); // outside: nothing
        // A newly ensured tile is cleared, so unpainted pixels read as transparent.
        EXPECT_EQ(g.tile_at(0, 0)->data[100], 0);
        pack_tile(g.tile_at(1, 1));
    }
    // Read after the grid has ended. Two buffers were taken, none for the tile outside.
    EXPECT_EQ(mgr.alloc_count(), 2);
    EXPECT_EQ(mgr.pooled(tile_type_full), 1); // the packed one was freed
}

TEST(TileGrid, PutTileMakesPresentOnlyTheTilesItTouches)
{
    struct row {
        int x, y;
        const char* present;
    };
    // A multiple of 64 touches one tile on that axis, any other offset two. At (70, 130) the
    // source covers x 70 to 133 and y 130 to 193, so columns 1 and 2 and rows 2 and 3. At x = 200
    // the second column would be 4, outside the grid, and is dropped.
    const row rows[] = {
        {64, 128, "..../..../.#../"},
        {70, 128, "..../..../.##./"},
        {70, 130, "..../..../.##./.##./"},
        {-10, -10, "#.../..../..../"},
        {-70, 0, "#.../..../..../"}, // (x + 63) / 64 truncates to column 0: made present, left clear
        {200, 0, "...#/..../..../"},
    };
    marker_tile src;
    for (const row& r : rows) {
        TileMgr mgr;
        // A drawn row takes five characters, four tiles and a slash, so 15 characters mean 3 rows.
        const int rows_needed = std::string(r.present).size() / 5;
        Tiles g(&mgr, 4, rows_needed);
        g.put_tile(&src, r.x, r.y);
        EXPECT_EQ(present_tiles(g), r.present) << r.x << "," << r.y;
    }
}

TEST(TileGrid, PutTilePlacesEveryPixelAtItsOffset)
{
    marker_tile src;
    // The offsets cover an aligned tile, unaligned ones, and tiles cut off at the left edge, the
    // top edge or both.
    for (auto [x, y] : {std::pair{64, 128}, {70, 130}, {-10, -10}, {-60, 5}, {3, -63}, {100, 100}}) {
        TileMgr mgr;
        Tiles g(&mgr, 4, 4);
        g.put_tile(&src, x, y);
        for (int py = 0; py < 256; ++py)
            for (int px = 0; px < 256; ++px) {
                const unsigned char* p = pixel_at(g, px, py);
                // The source pixel that should have landed here. With x = -10, grid pixel 0 must
                // show source column 10, and source columns 0 to 9 are lost.
                const int sx = px - x, sy = py - y;
                if (sx >= 0 && sx < 64 && sy >= 0 && sy < 64) {
                    ASSERT_NE(p, nullptr);
                    ASSERT_EQ(p[0], sx) << x << "," << y << " at " << px << "," << py;
                    ASSERT_EQ(p[1], sy);
                    ASSERT_EQ(p[3], 255);
                } else if (p) {
                    // A touched tile is made whole, so its pixels outside the source exist but
                    // must have stayed clear.
                    ASSERT_EQ(p[3], 0) << x << "," << y << " at " << px << "," << py;
                }
            }
    }
}

TEST(TileGrid, PutTileReadsPackedSourcesAndSkipsEmptyOnes)
{
    TileMgr mgr;
    Tiles g(&mgr, 2, 2);
    standalone_tile empty;
    // A source without pixels, or no source at all, must not even make the tiles it would cover.
    g.put_tile(&empty, 10, 10);
    g.put_tile(nullptr, 10, 10);
    EXPECT_EQ(present_tiles(g), "../../");

    standalone_tile solid;
    solid.data = new unsigned char[16384];
    solid.data_size = 16384;
    std::memset(solid.data, 200, 16384);
    pack_tile(&solid);
    // Makes sure the source really is packed; otherwise the put below would only repeat the raw
    // case.
    ASSERT_EQ(solid.kind, tile_kind_plane_runs);
    g.put_tile(&solid, 32, 32);
    // The source covers 32 to 95 on both axes. Pixels 95 and 96 both lie in tile (1, 1), so the
    // second lookup finds a buffer and tests the edge itself.
    EXPECT_EQ(pixel_at(g, 95, 95)[3], 200);
    EXPECT_EQ(pixel_at(g, 96, 96)[3], 0);
}

TEST(TileGrid, OneChannelPutTile)
{
    ScTileMgr mgr;
    ScTiles g(&mgr, 2, 1);
    std::vector<unsigned char> pixels(4096);
    t_tile<64, 1> src;
    src.data = pixels.data();
    src.data_size = 4096;
    for (int i = 0; i < 4096; ++i)
        src.data[i] = static_cast<unsigned char>(i % 64 + 1);
    // Each source byte is its column plus 1. Column 0 lands at x = 40 and reads 1. Tile 1 begins
    // with source column 64 - 40 = 24 and reads 25, and its column 40 lies just past the last
    // source column, which lands at 39.
    g.put_tile(&src, 40, 0);
    EXPECT_EQ(g.tile_at(0, 0)->data[39], 0);
    EXPECT_EQ(g.tile_at(0, 0)->data[40], 1);
    EXPECT_EQ(g.tile_at(1, 0)->data[64 * 5 + 0], 25);
    EXPECT_EQ(g.tile_at(1, 0)->data[40], 0);
}

// Sets alpha 1 at pixel (x, y) of tile (column, row).
void paint_alpha(Tiles& g, int column, int row, int x, int y)
{
    ensure_tile(g, column, row);
    // Alpha 1 is the smallest value that counts as painted, so a bound that used a higher
    // threshold would miss it.
    g.tile_at(column, row)->data[(y * 64 + x) * 4 + 3] = 1;
}

TEST(TileGrid, OpaqueBounds)
{
    TileMgr mgr;
    Tiles g(&mgr, 3, 2);
    EXPECT_EQ(g.opaque_left(), -1);
    ensure_tile(g, 0, 0);
    ensure_tile(g, 2, 1);
    EXPECT_EQ(g.opaque_left(), -1); // tiles present, every alpha 0
    EXPECT_EQ(g.opaque_right(), -1);
    EXPECT_EQ(g.opaque_top(), -1);
    EXPECT_EQ(g.opaque_bottom(), -1);

    // Column 1 starts at x = 64, so pixel 36 of the tile is x = 100 in the grid. With one painted
    // pixel, left equals right and top equals bottom.
    paint_alpha(g, 1, 0, 100 - 64, 7);
    EXPECT_EQ(g.opaque_left(), 100);
    EXPECT_EQ(g.opaque_right(), 100);
    EXPECT_EQ(g.opaque_top(), 7);
    EXPECT_EQ(g.opaque_bottom(), 7);

    paint_alpha(g, 1, 1, 10, 60);  // (74, 124)
    paint_alpha(g, 2, 1, 63, 0);   // (191, 64)
    // Each side may come from a different pixel: left and bottom from (74, 124), right from (191,
    // 64), and top still from (100, 7).
    EXPECT_EQ(g.opaque_left(), 74);
    EXPECT_EQ(g.opaque_right(), 191);
    EXPECT_EQ(g.opaque_top(), 7);
    EXPECT_EQ(g.opaque_bottom(), 124);
}

TEST(TileGrid, KindAndColourWords)
{
    TileMgr mgr;
    Tiles g(&mgr, 2, 1);
    ensure_tile(g, 0, 0);
    g.set_tile_kind_and_color(0x30201002u); // type 2, red 0x10, green 0x20, blue 0x30
    // The type tells how a buffer is laid out, so a tile that already has one keeps its type and
    // takes only the colour.
    EXPECT_EQ(g.tile_at(0, 0)->type, tile_type_full); // has a buffer: unchanged
    EXPECT_EQ(g.tile_at(1, 0)->type, tile_type_alpha);
    for (int c = 0; c < 2; ++c) {
        EXPECT_EQ(g.tile_at(c, 0)->color[0], 0x10);
        EXPECT_EQ(g.tile_at(c, 0)->color[1], 0x20);
        EXPECT_EQ(g.tile_at(c, 0)->color[2], 0x30);
    }
    ensure_tile(g, 1, 0);
    // The buffer made now follows the new type: one byte for each of the 64 * 64 pixels.
    EXPECT_EQ(g.tile_at(1, 0)->data_size, 4096);

    // The colour reaches this tile although it has a buffer by now.
    g.set_tile_color(RGB(1, 2, 3));
    EXPECT_EQ(g.tile_at(1, 0)->color[0], 1);
    EXPECT_EQ(g.tile_at(1, 0)->color[2], 3);
}

// Records made after the grid's kind and colour are set take them, in
// every place, whether the blank record is all zeros or not.
TEST(TileGrid, RecordsMadeLaterStartAsTheBlankRecord)
{
    struct blank_case {
        std::uint32_t word;  // as set_tile_kind_and_color takes it; 0 sets nothing
        std::uint8_t type, red, green, blue;
    };
    // The last word leaves the type at 0 and sets only red, so the blank record is not all zeros
    // even though its type is.
    const blank_case cases[] = {
        {0, 0, 0, 0, 0},
        {0x30201002u, tile_type_alpha, 0x10, 0x20, 0x30},
        {0x00000100u, 0, 1, 0, 0},
    };
    TileMgr mgr;
    for (const blank_case& k : cases) {
        Tiles g(&mgr, 37, 23);
        if (k.word)
            g.set_tile_kind_and_color(k.word);
        // Setting the type and colour must not make the records. The lookups below therefore see
        // records made afterwards.
        ASSERT_FALSE(g.made());
        for (int r = 0; r < g.rows; ++r)
            for (int c = 0; c < g.columns; ++c) {
                const t_tile<64, 4>* t = g.tile_at(c, r);
                ASSERT_EQ(t->data, nullptr);
                ASSERT_EQ(t->data_size, 0);
                ASSERT_EQ(t->kind, 0);
                ASSERT_EQ(t->type, k.type) << k.word << " at " << c << ", " << r;
                ASSERT_EQ(t->color[0], k.red);
                ASSERT_EQ(t->color[1], k.green);
                ASSERT_EQ(t->color[2], k.blue);
            }
        // The last record of the grid must still take a buffer like any other.
        ensure_tile(g, 36, 22);
        EXPECT_NE(g.tile_at(36, 22)->data, nullptr);
    }
}

// A large grid (a paint undo record of a big picture) takes memory for its
// records only where they are written.
TEST(TileGrid, BlankRecordsTakeNoMemoryUntilWritten)
{
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizers' allocators make memory resident as they hand it out";
#endif
    TileMgr mgr;
    Tiles g(&mgr, 2000, 2000);  // 4 million records, about 96 MB
    // Measured after the grid is built, so the difference shows what the two writes below cost.
    const std::size_t before = platform::resident_bytes();
    g.tile_at(1000, 1000)->type = tile_type_alpha;
    ensure_tile(g, 3, 1999);
    // The limit of 8 MiB leaves room for the pages around two records and for one tile buffer, yet
    // lies far below the size of the whole record array.
    EXPECT_LT(platform::resident_bytes() - before, std::size_t(8) << 20);
    EXPECT_EQ(g.tile_at(1000, 1000)->type, tile_type_alpha);
    // A record that was never written still reads as blank.
    EXPECT_EQ(g.tile_at(1999, 1999)->data, nullptr);
    EXPECT_NE(g.tile_at(3, 1999)->data, nullptr);
}

}  // namespace
}  // namespace paint
