#include "brush/tip/tip_memo.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

namespace paint {
namespace {

// A tip whose pixels name its key, so a recall that finds another key's
// entry shows in its pixels.
void fill_for(BrushBitmap& tip, int id)
{
    tip.size = 2 + id % 5;
    for (int y = 0; y < tip.size; ++y)
        for (int x = 0; x < tip.size; ++x)
            tip.at(x, y) = static_cast<std::uint16_t>(id * 7 + y * tip.size + x);
}

tip_memo::key key_of(int id) { return {0, 1, id % 3, id / 3, 0, 0, 0, 0, 0, id}; }

// Many more keys than the memory holds, asked for at random: entries come
// and go (the oldest dropped past 256, or past a byte budget that holds
// only some of them, the tips of varied sizes) while others are found,
// each one always with its own pixels, and every kept entry stays
// reachable.
TEST(TipMemo, RecallsEachKeptTipWithItsOwnPixelsAsEntriesComeAndGo)
{
    struct budget_case {
        std::size_t bytes;
        int least_hits;
    };
    for (const budget_case& c : {budget_case{1u << 20, 5000}, budget_case{2000, 1500}}) {
        SCOPED_TRACE(testing::Message() << "budget " << c.bytes);
        tip_memo memo(c.bytes);
        std::mt19937 random(75);
        BrushBitmap made(8);
        BrushBitmap found(8);
        int hits = 0;
        for (int step = 0; step < 20000; ++step) {
            const int id = static_cast<int>(random() % 400);
            if (memo.recall(key_of(id), found)) {
                ++hits;
                fill_for(made, id);
                ASSERT_EQ(found.size, made.size) << "key " << id;
                for (int y = 0; y < made.size; ++y)
                    for (int x = 0; x < made.size; ++x)
                        ASSERT_EQ(found.at(x, y), made.at(x, y)) << "key " << id;
            } else {
                fill_for(made, id);
                memo.remember(key_of(id), made);
            }
            ASSERT_LE(memo.entries(), 256u);
            ASSERT_LE(memo.bytes(), c.bytes);
        }
        EXPECT_GT(hits, c.least_hits);
        std::size_t reachable = 0;
        for (int id = 0; id < 400; ++id)
            reachable += memo.recall(key_of(id), found) ? 1 : 0;
        EXPECT_EQ(reachable, memo.entries());
        memo.clear();
        EXPECT_FALSE(memo.recall(key_of(1), found));
        EXPECT_EQ(memo.entries(), 0u);
    }
}

}  // namespace
}  // namespace paint
