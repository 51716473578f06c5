// The fills' kept work bitmaps: a bitmap comes back cleared wherever the
// last holder said it wrote (to the 64 x 64 blocks around that), less what
// the taker writes whole; a bitmap of another size replaces the kept ones,
// and the span block is reused.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include "image/fill/fill_work_bitmaps.h"
#include "platform/core/reserved_memory.h"

namespace paint {
namespace {

bool all_zero(const c_bitmap<unsigned char>& b)
{
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < int(b.width); ++x)
            if (b.at(x, y))
                return false;
    return true;
}

TEST(FillWorkBitmaps, ComeBackClearedAroundWhatWasWritten)
{
    fill_work_bitmaps pool;
    // Writes inside the said rectangle and inside the blocks that cover it.
    struct written_case {
        int left, top, right, bottom;
    } cases[] = {{0, 0, 300, 200}, {70, 65, 71, 66}, {-5, -5, 1000, 1000}, {250, 130, 300, 200}};
    for (const auto& c : cases) {
        auto b = pool.take(300, 200);
        ASSERT_TRUE(all_zero(*b));
        const int x0 = std::max(0, c.left) / 64 * 64, y0 = std::max(0, c.top) / 64 * 64;
        const int x1 = std::min(300, (std::min(c.right, 300) + 63) / 64 * 64);
        const int y1 = std::min(200, (std::min(c.bottom, 200) + 63) / 64 * 64);
        b->fill_box(x0, y0, x1, y1, 9);
        pool.give_back(std::move(b), c.left, c.top, c.right, c.bottom);
    }
    auto again = pool.take(300, 200);
    EXPECT_TRUE(all_zero(*again));

    // Four wait, of any sizes; when all are taken a bitmap of another size
    // than the one coming back makes room.
    auto small = std::make_unique<c_bitmap<unsigned char>>(10, 10, c_bitmap<unsigned char>::zeroed);
    c_bitmap<unsigned char>* small_one = small.get();
    pool.give_back(std::move(small), 0, 0, 10, 10);
    auto a = pool.take(300, 200), b = pool.take(300, 200), c = pool.take(300, 200);
    std::set<c_bitmap<unsigned char>*> large{again.get(), a.get(), b.get(), c.get()};
    pool.give_back(std::move(a), 0, 0, 0, 0);
    pool.give_back(std::move(b), 0, 0, 0, 0);
    pool.give_back(std::move(again), 0, 0, 0, 0);
    auto back = pool.take(10, 10);
    EXPECT_EQ(back.get(), small_one);
    pool.give_back(std::move(back), 0, 0, 0, 0);
    pool.give_back(std::move(c), 0, 0, 0, 0);  // takes the small one's place
    std::vector<std::unique_ptr<c_bitmap<unsigned char>>> taken;
    std::set<c_bitmap<unsigned char>*> found;
    for (int i = 0; i < 4; ++i) {
        taken.push_back(pool.take(300, 200));
        found.insert(taken.back().get());
    }
    EXPECT_EQ(found, large);
}

// A taker that writes a rectangle whole before reading it finds every value
// outside it 0, wherever the last holder wrote; inside it, what was there
// may stay. The rectangle lies over, across, beside, inside and around the
// written blocks, and outside the bitmap.
TEST(FillWorkBitmaps, ComeBackClearedOutsideWhatTheTakerWritesWhole)
{
    const fill_work_bitmaps::box cases[] = {
        {0, 0, 0, 0},         {0, 0, 300, 200},     {64, 64, 128, 128},  {70, 60, 250, 140},
        {-20, 100, 400, 110}, {130, 0, 131, 200},   {0, 150, 300, 400},  {200, 10, 100, 190},
        {10, 180, 290, 20},   {-50, -50, -10, -10}, {310, 0, 400, 200},  {0, 65, 300, 127},
    };
    for (const fill_work_bitmaps::box& w : cases) {
        fill_work_bitmaps pool;
        auto first = pool.take(300, 200);
        // The last holder wrote rows 40..159 of columns 50..219 (the
        // blocks 0..255 x 0..191 are taken as written).
        first->fill_box(50, 40, 220, 160, 7);
        first->at(0, 0) = 3;
        first->at(255, 191) = 5;
        pool.give_back(std::move(first), 50, 40, 220, 160);
        auto b = pool.take(300, 200, false, w);
        for (int y = 0; y < b->height; ++y)
            for (int x = 0; x < int(b->width); ++x) {
                const bool inside = x >= w.left && x < w.right && y >= w.top && y < w.bottom;
                ASSERT_TRUE(inside || b->at(x, y) == 0) << "x " << x << " y " << y << " written " << w.left
                                                        << "," << w.top << "," << w.right << "," << w.bottom;
            }
        // Written whole and given back, it comes back cleared.
        b->fill_box(w.left, w.top, w.right, w.bottom, 9);
        pool.give_back(std::move(b), w.left, w.top, w.right, w.bottom);
        EXPECT_TRUE(all_zero(*pool.take(300, 200)));
    }
}

TEST(FillWorkBitmaps, KeepsTheLargerSpanBlockUpToTheLimit)
{
    fill_work_bitmaps pool;
    void* small = std::malloc(100);
    void* large = std::malloc(1000);
    pool.give_back_block(small, 100);
    pool.give_back_block(large, 1000);
    std::size_t bytes = 0;
    EXPECT_EQ(pool.take_block(bytes), large);
    EXPECT_EQ(bytes, 1000u);
    EXPECT_EQ(pool.take_block(bytes), nullptr);
    EXPECT_EQ(bytes, 0u);
    pool.give_back_block(large, 1000);
    pool.give_back_block(std::malloc(16), fill_work_bitmaps::largest_kept_block + 1);  // freed at once
    EXPECT_EQ(pool.take_block(bytes), large);
    std::free(large);
}

// Zeroed blocks, small ones from the heap and large ones mapped whole: one
// given back serves a later fill that wants no more, zeroed; the larger of
// two is kept; a wider want gets a new block; a block above the limit and
// the kept ones are freed (the sanitised builds check each free).
TEST(FillWorkBitmaps, ZeroedBlocksComeBackForFillsTheyHold)
{
    for (const std::size_t size : {std::size_t(3000), std::size_t(6) << 20}) {
        fill_work_bitmaps pool;
        std::size_t bytes = 0;
        auto* block = static_cast<unsigned char*>(pool.take_zeroed_block(size, bytes));
        ASSERT_NE(block, nullptr);
        ASSERT_EQ(bytes, size);
        for (std::size_t i = 0; i < size; ++i)
            ASSERT_EQ(block[i], 0) << i;
        block[0] = block[size - 1] = 1;  // written, and cleared again
        block[0] = block[size - 1] = 0;
        pool.give_back_zeroed_block(block, bytes);
        std::size_t again_bytes = 0;
        EXPECT_EQ(pool.take_zeroed_block(size / 2, again_bytes), block);
        EXPECT_EQ(again_bytes, size);
        std::size_t smaller_bytes = 0;
        void* smaller = pool.take_zeroed_block(size / 3, smaller_bytes);
        ASSERT_NE(smaller, nullptr);
        EXPECT_NE(smaller, block);
        pool.give_back_zeroed_block(smaller, smaller_bytes);  // kept until the larger comes
        pool.give_back_zeroed_block(block, again_bytes);      // the smaller is freed
        std::size_t wider_bytes = 0;
        void* wider = pool.take_zeroed_block(size + 1, wider_bytes);
        ASSERT_NE(wider, nullptr);
        EXPECT_NE(wider, block);
        EXPECT_EQ(static_cast<unsigned char*>(wider)[size], 0);
        pool.give_back_zeroed_block(wider, wider_bytes);
        std::size_t large_bytes = 0;
        void* large = pool.take_zeroed_block(fill_work_bitmaps::largest_kept_block + 1, large_bytes);
        ASSERT_NE(large, nullptr);
        pool.give_back_zeroed_block(large, large_bytes);  // freed at once
        std::size_t kept_bytes = 0;
        EXPECT_EQ(pool.take_zeroed_block(size, kept_bytes), wider);
        pool.give_back_zeroed_block(wider, kept_bytes);
        pool.release();
    }
}

// A large bitmap the taker means to write whole comes with its memory held
// and zeroed, new or kept (a kept one may hold only what its last holder
// wrote). The first take does not ask for it and is given back unread, so
// the kept case starts from a bitmap whose memory was never written (unless
// the allocator hands out memory an earlier test already touched, which is
// why its held share is not checked).
TEST(FillWorkBitmaps, ALargeBitmapToBeWrittenComesHeld)
{
    fill_work_bitmaps pool;
    struct take_case {
        const char* what;
        bool provide, held;
    } cases[] = {{"new", false, false}, {"kept", true, true}, {"new, provided", true, true}};
    std::unique_ptr<c_bitmap<unsigned char>> taken[3];
    for (int k = 0; k < 3; ++k) {
        if (k == 2)
            taken[1].reset();  // nothing kept
        taken[k] = pool.take(4096, 4096, cases[k].provide);
        const c_bitmap<unsigned char>& b = *taken[k];
        const std::size_t bytes = std::size_t(b.stride) * std::size_t(b.height);
        const std::size_t held = platform::keep_held_pages(b.data, bytes, SIZE_MAX);
        if (!cases[k].held) {
            // Not read either: a read takes the system's zero page in.
            pool.give_back(std::move(taken[k]), 0, 0, 0, 0);
            continue;
        }
        EXPECT_GE(held, bytes / platform::page_bytes() * platform::page_bytes() - platform::page_bytes())
            << cases[k].what;
        std::vector<unsigned char> zero(b.width, 0);
        for (int y = 0; y < b.height; ++y)
            ASSERT_EQ(std::memcmp(b.row(y), zero.data(), zero.size()), 0) << cases[k].what << ", row " << y;
    }
}

// A large bitmap taken unprovided gets memory for the rows asked for, with
// a large page's margin either side, and none elsewhere; its bytes stay 0.
TEST(FillWorkBitmaps, ProvidedRowsAloneComeHeld)
{
    fill_work_bitmaps pool;
    std::unique_ptr<c_bitmap<unsigned char>> b = pool.take(4096, 4096);
    const std::size_t row_bytes = std::size_t(b->stride);
    auto held = [&](int top, int bottom) {
        return platform::keep_held_pages(b->row(top), row_bytes * std::size_t(bottom - top), SIZE_MAX);
    };
    // The allocator may hand out memory an earlier test touched: it goes
    // back to the system first.
    platform::keep_held_pages(b->row(0), row_bytes * 4096, 0);
    ASSERT_EQ(held(0, 4096), 0u);
    // Rows 1536..2047 are 6 to 8 MiB in; a large page reaches at most 2 MiB
    // (512 rows) past them.
    provide_bitmap_rows(*b, 1536, 2048);
    EXPECT_GE(held(1536, 2048), row_bytes * 512 - platform::page_bytes());
    EXPECT_EQ(held(0, 1024), 0u);
    EXPECT_EQ(held(2560, 4096), 0u);
    // Rows outside the bitmap are left out.
    provide_bitmap_rows(*b, 3584, 5000);
    EXPECT_GE(held(3584, 4096), row_bytes * 512 - platform::page_bytes());
    EXPECT_EQ(held(0, 1024), 0u);
    EXPECT_TRUE(all_zero(*b));
    pool.give_back(std::move(b), 0, 0, 0, 0);
}

// Of the kept bitmaps of one size, the one the system holds the most memory
// of goes first: the most any holder wrote, or the whole when provided. A
// fill takes its mask before its spare and its visited marks, so the mask
// does not take pages no fill has written.
TEST(FillWorkBitmaps, TheBitmapHeldTheMostGoesFirst)
{
    using bitmap_ptr = std::unique_ptr<c_bitmap<unsigned char>>;
    fill_work_bitmaps pool;
    // Given back in the order the fill ends with them: the visited marks
    // (never written), the spare (some rows), the mask (all of it).
    bitmap_ptr visited = pool.take(300, 200), spare = pool.take(300, 200), mask = pool.take(300, 200);
    const c_bitmap<unsigned char>* order[] = {mask.get(), spare.get(), visited.get()};
    spare->fill_box(0, 64, 300, 128, 5);
    mask->fill_box(0, 0, 300, 200, 7);
    pool.give_back(std::move(visited), 0, 0, 0, 0);
    pool.give_back(std::move(spare), 10, 70, 290, 100);
    pool.give_back(std::move(mask), 0, 0, 300, 200);
    // The next fill writes nothing into any of them and gives them back in
    // the same order; what they held before still counts.
    for (int round = 0; round < 2; ++round) {
        bitmap_ptr taken[3];
        for (int k = 0; k < 3; ++k) {
            taken[k] = pool.take(300, 200);
            EXPECT_EQ(taken[k].get(), order[k]) << "round " << round << ", take " << k;
            EXPECT_TRUE(all_zero(*taken[k]));
        }
        for (int k = 2; k >= 0; --k)
            pool.give_back(std::move(taken[k]), 0, 0, 0, 0);
    }

    // A large bitmap provided when taken is held whole, though its holder
    // said it wrote nothing: it goes before one with rows written.
    bitmap_ptr rows = pool.take(4096, 4096), whole = pool.take(4096, 4096, true);
    const c_bitmap<unsigned char>* whole_one = whole.get();
    rows->fill_box(0, 0, 4096, 1024, 3);
    pool.give_back(std::move(rows), 0, 0, 4096, 1024);
    pool.give_back(std::move(whole), 0, 0, 0, 0);
    bitmap_ptr first = pool.take(4096, 4096);
    EXPECT_EQ(first.get(), whole_one);
    pool.give_back(std::move(first), 0, 0, 0, 0);
}

}  // namespace
}  // namespace paint
