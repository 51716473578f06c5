#include "image/tiles/tile_memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "image/tiles/tile_mgr.h"
#include "image/tiles/tile_pack.h"

namespace paint {
namespace {

TEST(TileMemory, BuffersAreWholeSeparateAndHandedOutAgain)
{
    std::vector<unsigned char*> taken;
    std::set<const unsigned char*> seen;
    // More than one 2 MiB step, so buffers cross into a second one.
    for (int i = 0; i < 300; ++i) {
        unsigned char* b = take_tile_block_buffer();
        ASSERT_TRUE(is_tile_block_buffer(b));
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b) % 64, 0u);
        std::memset(b, i & 255, tile_block_buffer_bytes);  // every byte is the caller's
        EXPECT_TRUE(seen.insert(b).second);
        taken.push_back(b);
    }
    for (std::size_t i = 0; i < taken.size(); ++i)
        ASSERT_EQ(taken[i][tile_block_buffer_bytes - 1], i & 255) << "buffer " << i << " overlaps the next";
    free_tile_buffer(taken.back());
    EXPECT_EQ(take_tile_block_buffer(), taken.back());
    for (unsigned char* b : taken)
        free_tile_buffer(b);
    // Any other buffer is deleted as new[] made it; null is ignored.
    unsigned char* other = new unsigned char[100];
    EXPECT_FALSE(is_tile_block_buffer(other));
    free_tile_buffer(other);
    free_tile_buffer(nullptr);
}

// The new memory a reader has faulted in before filling buffers: every
// buffer handed out for the first time since the last look lies in it, end
// to end, and none handed out again does.
TEST(TileMemory, NewMemoryHoldsTheBuffersFirstHandedOutSinceTheLastLook)
{
    std::vector<unsigned char*> taken;
    // Buffers other tests gave back are handed out again first: none of
    // them is new.
    take_new_tile_memory();
    tile_memory_run run;
    while (!run.bytes) {
        taken.push_back(take_tile_block_buffer());
        run = take_new_tile_memory();
    }
    EXPECT_EQ(run.start, taken.back());
    EXPECT_EQ(run.bytes, tile_block_buffer_bytes);

    // More than one 2 MiB step of new buffers, end to end.
    const std::size_t before = taken.size();
    for (int i = 0; i < 200; ++i)
        taken.push_back(take_tile_block_buffer());
    const tile_memory_run next = take_new_tile_memory();
    EXPECT_EQ(next.start, run.start + run.bytes);
    EXPECT_EQ(next.bytes, 200 * tile_block_buffer_bytes);
    for (std::size_t i = before; i < taken.size(); ++i)
        ASSERT_EQ(taken[i], next.start + (i - before) * tile_block_buffer_bytes) << "buffer " << i - before;
    EXPECT_EQ(take_new_tile_memory().bytes, 0u);

    // Buffers given back and taken again are not new; the next one is.
    for (int i = 0; i < 3; ++i) {
        free_tile_buffer(taken.back());
        taken.pop_back();
    }
    for (int i = 0; i < 3; ++i)
        taken.push_back(take_tile_block_buffer());
    EXPECT_EQ(take_new_tile_memory().bytes, 0u);
    taken.push_back(take_tile_block_buffer());
    const tile_memory_run last = take_new_tile_memory();
    EXPECT_EQ(last.start, taken.back());
    EXPECT_EQ(last.start, next.start + next.bytes);
    EXPECT_EQ(last.bytes, tile_block_buffer_bytes);
    for (unsigned char* b : taken)
        free_tile_buffer(b);
}

// Full buffers of the managers come from the blocks and go back to them
// wherever the record ends: the pool, a packed tile, a destroyed record.
TEST(TileMemory, FullTileBuffersComeFromTheBlocksAndReturnThere)
{
    unsigned char* pooled;
    {
        TileMgr mgr;
        t_tile<64, 4> full, bits;
        bits.type = tile_type_bits;
        mgr.alloc(&full);
        mgr.alloc(&bits);
        EXPECT_TRUE(is_tile_block_buffer(full.data));
        EXPECT_FALSE(is_tile_block_buffer(bits.data));
        pooled = full.data;
        mgr.release(&full);
        mgr.release(&bits);
    }
    // The manager's end gave its pool back.
    unsigned char* again = take_tile_block_buffer();
    EXPECT_EQ(again, pooled);

    // A uniform tile packs: its full buffer goes back, and unpacking in
    // place takes one again.
    {
        standalone_tile t;
        t.data = again;
        t.data_size = 64 * 64 * 4;
        std::memset(t.data, 7, 64 * 64 * 4);
        pack_tile(&t);
        ASSERT_EQ(t.kind, tile_kind_plane_runs);
        EXPECT_FALSE(is_tile_block_buffer(t.data));
        unpack_tile_in_place(&t);
        EXPECT_TRUE(is_tile_block_buffer(t.data));
        EXPECT_EQ(t.data[64 * 64 * 4 - 1], 7);
    }
}

// The one-channel manager's whole-tile buffers (a selection backup holds
// thousands) come from their own blocks, whole and apart, and go back to
// them from the pool or a destroyed record; its one-bit buffers stay on the
// heap.
TEST(TileMemory, OneChannelTileBuffersComeFromTheirOwnBlocks)
{
    std::vector<t_tile<64, 1>> tiles(700);  // more than one 2 MiB step
    std::set<const unsigned char*> seen;
    {
        ScTileMgr mgr;
        for (std::size_t i = 0; i < tiles.size(); ++i) {
            t_tile<64, 1>& t = tiles[i];
            t.type = i % 3 == 0 ? tile_type_alpha : tile_type_full;
            mgr.alloc(&t);
            ASSERT_TRUE(is_tile_block_buffer(t.data));
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(t.data) % 64, 0u);
            EXPECT_EQ(t.data_size, 64 * 64);
            std::memset(t.data, int(i & 255), 64 * 64 + ScTileMgr::slack);
            EXPECT_TRUE(seen.insert(t.data).second);
        }
        for (std::size_t i = 0; i < tiles.size(); ++i)
            ASSERT_EQ(tiles[i].data[64 * 64], i & 255) << "buffer " << i << " overlaps the next";
        t_tile<64, 1> bits;
        bits.type = tile_type_bits;
        mgr.alloc(&bits);
        EXPECT_FALSE(is_tile_block_buffer(bits.data));
        mgr.release(&bits);
        // Given back to the pool, a buffer is handed out again by it.
        unsigned char* pooled = tiles.back().data;
        mgr.release(&tiles.back());
        mgr.alloc(&tiles.back());
        EXPECT_EQ(tiles.back().data, pooled);
        mgr.release(&tiles.back());
    }
    // The manager's end gave its pool back to the blocks; a record freed
    // on its own gives its buffer back too.
    unsigned char* again = take_channel_block_buffer();
    EXPECT_TRUE(seen.count(again));
    free_tile_buffer(again);
    for (std::size_t i = 0; i + 1 < tiles.size(); ++i)
        free_tile_buffer(tiles[i].data);
}

// A stretch cut at its large pages: the parts follow one another, cover the
// stretch exactly, and each lies inside one 2 MiB page.
TEST(TileMemory, NewStretchCutsAtItsLargePages)
{
    constexpr std::uintptr_t page = tile_memory_parts::part_bytes;
    struct parts_case {
        std::uintptr_t start, bytes;
        int count;
    };
    const parts_case cases[] = {
        {0, 0, 0},
        {5 * page + 100, 50, 1},
        {5 * page, page, 1},
        {5 * page + 100, page, 2},
        {5 * page + page - 1, 2 * page + 2, 4},
    };
    for (const parts_case& c : cases) {
        const tile_memory_parts parts{{reinterpret_cast<unsigned char*>(c.start), c.bytes}};
        ASSERT_EQ(parts.count(), c.count) << c.start << " " << c.bytes;
        std::uintptr_t at = c.start;
        for (int i = 0; i < parts.count(); ++i) {
            const tile_memory_run part = parts.part(i);
            const auto from = reinterpret_cast<std::uintptr_t>(part.start);
            EXPECT_EQ(from, at);
            EXPECT_GT(part.bytes, 0u);
            EXPECT_EQ(from / page, (from + part.bytes - 1) / page);
            at = from + part.bytes;
        }
        EXPECT_EQ(at, c.start + c.bytes);
    }
}

}  // namespace
}  // namespace paint
