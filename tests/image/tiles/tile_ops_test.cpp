#include "image/tiles/tile_ops.h"

#include <gtest/gtest.h>

#include <cstring>
#include <type_traits>
#include <vector>

#include "image/tiles/tile_access.h"
#include "image/tiles/tile_mgr.h"
#include "image/tiles/tile_pack.h"
#include "platform/core/exception.h"
#include "support/throw_reason.h"

namespace paint {
namespace {

// The tile kinds are distinct types: a one-channel mask tile does not compile
// where a four-channel colour tile is wanted, nor the other way round, while
// code that only moves buffers takes either as a plain record.
template <class Tile>
concept fills_as_colour_tile = requires(Tile* tile) { fill_tile(tile, 0, 0, 0, 0); };
template <class Tile>
concept fills_as_mask_tile = requires(Tile* tile) { fill_mask_tile(tile, 0); };
static_assert(fills_as_colour_tile<t_tile<64, 4>> && !fills_as_colour_tile<t_tile<64, 1>>);
static_assert(fills_as_mask_tile<t_tile<64, 1>> && !fills_as_mask_tile<t_tile<64, 4>>);
static_assert(!std::is_convertible_v<t_tile<64, 1>*, t_tile<64, 4>*>);
static_assert(std::is_convertible_v<t_tile<64, 1>*, tile_record*> && std::is_convertible_v<t_tile<64, 4>*, tile_record*>);

// A standalone tile whose pixel (x, y) is blue x, green y, red tag, alpha 255.
struct tagged_tile : standalone_tile {
    explicit tagged_tile(unsigned char tag)
    {
        data = new unsigned char[16384];
        data_size = 16384;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                unsigned char* p = data + (y * 64 + x) * 4;
                p[0] = static_cast<unsigned char>(x), p[1] = static_cast<unsigned char>(y), p[2] = tag, p[3] = 255;
            }
    }
    const unsigned char* at(int x, int y) const { return data + (y * 64 + x) * 4; }
};

struct cleared_tile : standalone_tile {
    explicit cleared_tile(std::uint8_t t = tile_type_full)
    {
        type = t;
        const int size = tile_sizes<64, 4>::of_type(t);
        data = new unsigned char[size]();
        data_size = size;
    }
    const unsigned char* at(int x, int y) const { return data + (y * 64 + x) * 4; }
};

TEST(TileOps, CopyNeedsBuffersAndCopyTileClearsFromEmpty)
{
    tagged_tile src(1);
    cleared_tile dest;
    standalone_tile empty;
    copy_tile_data(&dest, &src);
    EXPECT_EQ(0, std::memcmp(dest.data, src.data, 16384));
    EXPECT_THROW_REASON(copy_tile_data(&dest, &empty), "error", "tile_ops.copy_without_data");
    EXPECT_THROW_REASON(copy_tile_data(&empty, &src), "error", "tile_ops.copy_without_data");
    EXPECT_FALSE(tile_has_data(&empty));
    EXPECT_FALSE(tile_has_data(nullptr));

    copy_tile(&dest, &empty);
    EXPECT_EQ(dest.data[16383], 0);
    EXPECT_EQ(dest.data[0], 0);

    // A packed source is read through its form.
    pack_tile(&src);
    copy_tile(&dest, &src);
    EXPECT_EQ(dest.at(5, 6)[0], 5);
    EXPECT_EQ(dest.at(5, 6)[1], 6);
}

// The streamed copy gives the bytes an ordinary copy gives, whole tiles and
// lengths that end inside a group of four 16-byte stores or inside a wide
// register's (32 or 64 bytes), to destinations aligned to 64, 32 and 16
// bytes and to one that is not, and leaves the bytes past its end.
TEST(TileOps, StreamedBytesAreTheCopiedBytes)
{
    struct stream_case {
        std::size_t offset, bytes;
    };
    const stream_case cases[] = {{0, 16384}, {0, 256}, {0, 16}, {0, 48}, {0, 112}, {4, 256}, {16, 80},
        {0, 176}, {32, 16384}, {32, 208}, {16, 16384}};
    std::vector<unsigned char> from(16384 + 64);
    for (std::size_t i = 0; i < from.size(); ++i)
        from[i] = static_cast<unsigned char>(i * 37 + 11);
    for (const stream_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset << ", " << c.bytes << " bytes");
        alignas(64) static unsigned char to[16384 + 128];
        std::memset(to, 0xa5, sizeof to);
        stream_bytes(to + c.offset, from.data() + 3, c.bytes);
        EXPECT_EQ(std::memcmp(to + c.offset, from.data() + 3, c.bytes), 0);
        for (std::size_t i = 0; i < sizeof to; ++i) {
            if (i < c.offset || i >= c.offset + c.bytes) {
                ASSERT_EQ(to[i], 0xa5) << "byte " << i;
            }
        }
    }
}

// Rows streamed each from a row of its own give the bytes of copying each
// row in turn (a tile whose rows repeat, rows read from anywhere): rows of
// whole lines and rows that are not, to destinations aligned to 64, 32 and
// 16 bytes and to one that is not, leaving the bytes past the last row.
TEST(TileOps, StreamedRowsAreTheCopiedRows)
{
    struct rows_case {
        std::size_t offset, row_bytes, count;
    };
    const rows_case cases[] = {{0, 256, 64}, {32, 256, 64}, {16, 256, 64}, {4, 256, 7}, {0, 256, 1},
        {0, 80, 9}, {16, 48, 5}, {0, 128, 3}, {48, 64, 20}, {0, 256, 0}};
    std::vector<unsigned char> from(16384 + 64);
    for (std::size_t i = 0; i < from.size(); ++i)
        from[i] = static_cast<unsigned char>(i * 53 + 7);
    for (const rows_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset << ", " << c.count << " rows of " << c.row_bytes);
        // Runs of rows one after another, rows from here and there, some
        // the same row again, some at odd addresses.
        std::vector<const unsigned char*> rows(c.count);
        const std::size_t run_from = c.count % 2 ? 5 : 64;
        for (std::size_t k = 0; k < c.count; ++k)
            rows[k] = from.data() + (k % 7 < 3 ? run_from + k * c.row_bytes % 4000
                                     : k % 7 == 3 ? std::size_t(rows[k - 1] - from.data())
                                                  : (k * 211) % 9000 + k % 3);
        alignas(64) static unsigned char to[16384 + 128], expected[16384 + 128];
        std::memset(to, 0xa5, sizeof to);
        std::memset(expected, 0xa5, sizeof expected);
        for (std::size_t k = 0; k < c.count; ++k)
            std::memcpy(expected + c.offset + k * c.row_bytes, rows[k], c.row_bytes);
        stream_rows(to + c.offset, rows.data(), c.row_bytes, c.count);
        for (std::size_t i = 0; i < sizeof to; ++i)
            ASSERT_EQ(to[i], expected[i]) << "byte " << i;
    }
}

TEST(TileOps, MaskCopyAndFill)
{
    std::vector<unsigned char> a_pixels(4096), b_pixels(4096);
    t_tile<64, 1> a, b;
    a.data = a_pixels.data();
    a.data_size = 4096;
    b.data = b_pixels.data();
    b.data_size = 4096;
    fill_mask_tile(&b, 77);
    copy_mask_tile_data(&a, &b);
    EXPECT_EQ(a.data[4095], 77);
}

TEST(TileOps, FillKeepsWhatTheFormHolds)
{
    cleared_tile full, bits(tile_type_bits), alpha(tile_type_alpha);
    fill_tile(&full, 10, 20, 30, 40);
    const unsigned char expected[4] = {30, 20, 10, 40};
    EXPECT_EQ(0, std::memcmp(full.at(63, 63), expected, 4));
    fill_tile(&bits, 10, 20, 30, 1);
    EXPECT_EQ(bits.data[0], 0xFF);
    EXPECT_EQ(bits.data[511], 0xFF);
    fill_tile(&alpha, 10, 20, 30, 40);
    EXPECT_EQ(alpha.data[4095], 40);
    EXPECT_EQ(alpha.color[0], 0); // colour lives in the record, untouched

    standalone_tile empty;
    fill_tile(&empty, 1, 2, 3, 4);
    EXPECT_EQ(empty.data, nullptr);
}

TEST(TileOps, PlaceTilePartCopiesOnlyTheOverlap)
{
    tagged_tile src(7);
    struct row {
        int dx, dy;
    };
    for (const row r : {row{0, 0}, row{10, -5}, row{-63, 63}, row{-64, 0}, row{0, -64}, row{5, 5}}) {
        cleared_tile dest;
        place_tile_part(&dest, src.data, r.dx, r.dy);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const int sx = x - r.dx, sy = y - r.dy;
                const bool inside = sx >= 0 && sx < 64 && sy >= 0 && sy < 64;
                ASSERT_EQ(dest.at(x, y)[3], inside ? 255 : 0) << r.dx << "," << r.dy << " at " << x << "," << y;
                if (inside) {
                    ASSERT_EQ(dest.at(x, y)[0], sx);
                }
            }
    }
    standalone_tile empty;
    place_tile_part(&empty, src.data, 0, 0);
    EXPECT_EQ(empty.data, nullptr);
}

TEST(TileOps, ComposeShiftedTileTakesTheFourQuarters)
{
    tagged_tile tl(1), tr(2), bl(3), br(4);
    {
        cleared_tile dest;
        compose_shifted_tile(&dest, &tl, &tr, &bl, &br, 0, 0);
        EXPECT_EQ(dest.at(0, 0)[2], 4); // the bottom-right tile covers everything
        EXPECT_EQ(dest.at(63, 63)[2], 4);
    }
    cleared_tile dest;
    compose_shifted_tile(&dest, &tl, &tr, &bl, &br, 10 - 64, 20); // dx taken modulo 64
    struct probe {
        int x, y, tag, sx, sy;
    };
    for (const probe p : {probe{0, 0, 1, 54, 44}, probe{9, 19, 1, 63, 63}, probe{10, 0, 2, 0, 44},
             probe{63, 19, 2, 53, 63}, probe{0, 20, 3, 54, 0}, probe{9, 63, 3, 63, 43}, probe{10, 20, 4, 0, 0},
             probe{63, 63, 4, 53, 43}}) {
        const unsigned char* px = dest.at(p.x, p.y);
        EXPECT_EQ(px[2], p.tag) << p.x << "," << p.y;
        EXPECT_EQ(px[0], p.sx) << p.x << "," << p.y;
        EXPECT_EQ(px[1], p.sy) << p.x << "," << p.y;
    }

    // Empty and missing sources add nothing; a destination needs a buffer.
    cleared_tile clear;
    standalone_tile empty;
    compose_shifted_tile(&clear, nullptr, &empty, nullptr, nullptr, 3, 3);
    EXPECT_EQ(clear.at(1, 1)[3], 0);
    EXPECT_THROW_REASON(compose_shifted_tile(&empty, &tl, &tr, &bl, &br, 0, 0), "error", "tile_ops.compose_without_data");
}

TEST(TileOps, ComposeDrawsOverWhatIsThere)
{
    cleared_tile dest;
    fill_tile(&dest, 0, 0, 255, 255); // opaque blue
    cleared_tile half;
    fill_tile(&half, 255, 0, 0, 128); // half red
    compose_shifted_tile(&dest, nullptr, nullptr, nullptr, &half, 0, 0);
    // over: A = (128 + 255) * 256 - 128 * 255 = 65408; red = 255 * 128 * 256 / A
    EXPECT_EQ(dest.at(0, 0)[2], 255 * 128 * 256 / 65408);
    EXPECT_EQ(dest.at(0, 0)[0], (255 * 255 * 256 - 255 * 128 * 255) / 65408);
    EXPECT_EQ(dest.at(0, 0)[3], 255);
}

TEST(TileOps, OpaqueBoundsOfOneTile)
{
    cleared_tile t;
    standalone_tile empty;
    EXPECT_EQ(tile_opaque_left(&t), -1);
    EXPECT_EQ(tile_opaque_bottom(&empty), -1);
    EXPECT_EQ(tile_is_transparent(&t), 1);
    EXPECT_EQ(tile_is_transparent(&empty), 1);
    t.data[(5 * 64 + 40) * 4 + 3] = 1;
    t.data[(30 * 64 + 2) * 4 + 3] = 9;
    EXPECT_EQ(tile_opaque_left(&t), 2);
    EXPECT_EQ(tile_opaque_right(&t), 40);
    EXPECT_EQ(tile_opaque_top(&t), 5);
    EXPECT_EQ(tile_opaque_bottom(&t), 30);
    EXPECT_EQ(tile_is_transparent(&t), 0);
    EXPECT_THROW_REASON(tile_opaque_left(nullptr), "error", "tile_ops.no_tile");
    EXPECT_THROW_REASON(tile_opaque_right(nullptr), "error", "tile_ops.no_tile");
    EXPECT_THROW_REASON(tile_opaque_top(nullptr), "error", "tile_ops.no_tile");
    EXPECT_THROW_REASON(tile_opaque_bottom(nullptr), "error", "tile_ops.no_tile");
    EXPECT_THROW_REASON(tile_is_transparent(nullptr), "error", "tile_ops.no_tile");
}

}  // namespace
}  // namespace paint
