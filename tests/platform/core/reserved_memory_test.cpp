#include "platform/core/reserved_memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Populating a stretch of a reserved block: every page the stretch touches
// is held afterwards, the others are not, and no byte changes, whether its
// page was written before or not.
TEST(ReservedMemory, PopulatingHoldsThePagesAndKeepsEveryByte)
{
    const std::size_t page = platform::page_bytes();
    constexpr std::size_t pages = 16;
    struct stretch {
        std::size_t from, bytes;  // in bytes from the block's start
        std::size_t first_page, end_page;
    };
    const stretch cases[] = {
        {0, pages * page, 0, pages},              // the whole block
        {3 * page, 2 * page, 3, 5},                // whole pages inside
        {3 * page + 100, 2 * page, 3, 6},          // begins and ends inside pages
        {7 * page - 1, 2, 6, 8},                   // two bytes across a boundary
        {9 * page + 5, 1, 9, 10},                  // one byte
        {4 * page, 0, 0, 0},                       // nothing
    };
    for (const stretch& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.from << ", " << c.bytes << " bytes");
        auto* block = static_cast<unsigned char*>(platform::reserve_zeroed(pages * page));
        ASSERT_NE(block, nullptr);
        // Pages 4 and 12 hold something already; page 4 lies in some stretches.
        std::vector<unsigned char> expected(pages * page, 0);
        for (std::size_t p : {std::size_t(4), std::size_t(12)})
            for (std::size_t i = 0; i < page; ++i)
                block[p * page + i] = expected[p * page + i] = static_cast<unsigned char>(i * 7 + p);

        EXPECT_TRUE(platform::populate_pages(block + c.from, c.bytes));

        std::size_t held = 0;
        for (std::size_t p = 0; p < pages; ++p) {
            const bool inside = p >= c.first_page && p < c.end_page;
            held += inside || p == 4 || p == 12;
        }
        // Counted before the bytes are read, which maps pages too;
        // allowed every byte, keep_held_pages only counts.
        EXPECT_EQ(platform::keep_held_pages(block, pages * page, pages * page), held * page);
        for (std::size_t i = 0; i < expected.size(); ++i)
            ASSERT_EQ(block[i], expected[i]) << "byte " << i;
        platform::free_reserved(block, pages * page);
    }
}

}  // namespace
