/*
 * Checks how a tile manager lends pixel buffers to tile records and takes them back. For a record
 * without a buffer, alloc reuses the one released last or makes a fresh one; release empties the
 * record again. The record's type and kind steer these steps, so the tests set them before the
 * call.
 */
#include "image/tiles/tile_mgr.h"

#include <gtest/gtest.h>

#include "image/tiles/tile_pack.h"

namespace paint {
namespace {

TEST(TileMgr, AllocGivesTypeSizesAndCountsFreshBuffers)
{
    struct row {
        int type;
        int four_channel;
        int one_channel;
    };
    // Type 0 grows with the channel count, 64 * 64 * 4 = 16384 against 4096. Types 1 and 2 do not:
    // 512 is one bit for each pixel and 4096 one byte.
    for (const row& r : {row{0, 16384, 4096}, row{1, 512, 512}, row{2, 4096, 4096}}) {
        TileMgr mgr4;
        ScTileMgr mgr1;
        t_tile<64, 4> t4;
        t_tile<64, 1> t1;
        t4.type = t1.type = static_cast<std::uint8_t>(r.type);
        mgr4.alloc(&t4);
        mgr1.alloc(&t1);
        EXPECT_EQ(t4.data_size, r.four_channel) << "type " << r.type;
        EXPECT_EQ(t1.data_size, r.one_channel) << "type " << r.type;
        EXPECT_EQ(mgr4.alloc_count(), 1);
        mgr4.release(&t4);
        mgr1.release(&t1);
    }
}

TEST(TileMgr, PoolIsLastInFirstOutAndKeepsOldPixels)
{
    TileMgr mgr;
    t_tile<64, 4> a, b;
    mgr.alloc(&a);
    mgr.alloc(&b);
    unsigned char* first = a.data;
    unsigned char* second = b.data;
    second[0] = 77;
    mgr.release(&a);
    mgr.release(&b);
    EXPECT_EQ(a.data, nullptr);
    EXPECT_EQ(a.data_size, 0);

    t_tile<64, 4> c;
    mgr.alloc(&c);
    EXPECT_EQ(c.data, second);
    EXPECT_EQ(c.data[0], 77); // not cleared: callers clear or fill
    t_tile<64, 4> d;
    mgr.alloc(&d);
    EXPECT_EQ(d.data, first);
    // Four allocs but two fresh buffers: taking one from the pool is not counted.
    EXPECT_EQ(mgr.alloc_count(), 2);
    mgr.release(&c);
    mgr.release(&d);
}

TEST(TileMgr, AllocKeepsAnExistingBufferWhateverItsSize)
{
    TileMgr mgr;
    t_tile<64, 4> t;
    mgr.alloc(&t); // 16384 bytes
    unsigned char* buffer = t.data;
    t.type = tile_type_bits;
    mgr.alloc(&t);
    EXPECT_EQ(t.data, buffer);
    EXPECT_EQ(t.data_size, 16384);
    mgr.alloc(nullptr); // ignored
    // Put back before release, so that the type matches the 16384-byte buffer being returned.
    t.type = tile_type_full;
    mgr.release(&t);
}

TEST(TileMgr, ReleaseFreesPackedBuffersAndPoolsRawOnes)
{
    TileMgr mgr;
    t_tile<64, 4> packed;
    mgr.alloc(&packed);
    std::fill(packed.data, packed.data + packed.data_size, 9);
    pack_tile(&packed);
    ASSERT_EQ(packed.kind, tile_kind_plane_runs);
    ASSERT_LE(packed.data_size, 8191);
    mgr.release(&packed);
    EXPECT_EQ(mgr.pooled(tile_type_full), 0);

    t_tile<64, 4> fixed;
    mgr.alloc(&fixed);
    // A fixed tile still has its full-size raw buffer, so it can be pooled, and its kind goes back
    // to raw for the next pixels.
    fixed.kind = tile_kind_raw_fixed;
    mgr.release(&fixed);
    EXPECT_EQ(mgr.pooled(tile_type_full), 1);
    EXPECT_EQ(fixed.kind, tile_kind_raw);
    EXPECT_EQ(fixed.type, tile_type_full);
}

TEST(TileMgr, OneChannelTypeDecidesBetweenFullAndEightBitPools)
{
    ScTileMgr mgr;
    t_tile<64, 1> full, alpha;
    alpha.type = tile_type_alpha;
    alpha.color[0] = 5;
    mgr.alloc(&full);
    mgr.alloc(&alpha);
    // With equal sizes, only the type can tell the two pools apart.
    ASSERT_EQ(full.data_size, alpha.data_size);
    mgr.release(&full);
    mgr.release(&alpha);
    EXPECT_EQ(mgr.pooled(tile_type_full), 1);
    EXPECT_EQ(mgr.pooled(tile_type_alpha), 1);
    EXPECT_EQ(alpha.type, tile_type_alpha); // type and colour stay
    EXPECT_EQ(alpha.color[0], 5);
}

}  // namespace
}  // namespace paint
