#include "platform/user/changed_span.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace {

using platform::changed_span;
using platform::pixel_span;

// Pixel by pixel, as the present first found the change.
pixel_span reference_span(const std::uint32_t* kept, const std::uint32_t* fresh, int count)
{
    int first = 0;
    while (first < count && kept[first] == fresh[first])
        ++first;
    if (first == count)
        return {};
    int last = count - 1;
    while (kept[last] == fresh[last])
        --last;
    return {first, last + 1};
}

void expect_span(const std::vector<std::uint32_t>& kept, const std::vector<std::uint32_t>& fresh, int offset,
                 int count, const char* what)
{
    const pixel_span want = reference_span(kept.data() + offset, fresh.data() + offset, count);
    const pixel_span got = changed_span(kept.data() + offset, fresh.data() + offset, count);
    ASSERT_EQ(got.empty(), want.empty()) << what << " count " << count << " offset " << offset;
    if (want.empty())
        return;
    ASSERT_EQ(got.first, want.first) << what << " count " << count << " offset " << offset;
    ASSERT_EQ(got.end, want.end) << what << " count " << count << " offset " << offset;
}

// Every pair of changed pixels (one pixel when both are the same) in rows
// of every length to past two steps of thirty-two, the rows off any
// alignment; the pixels between the two changed or not at random.
TEST(ChangedSpan, FindsTheFirstAndLastChangedPixelOfEveryRow)
{
    std::mt19937 random(17);
    constexpr int longest = 69;
    constexpr int margin = 3;
    for (int count = 0; count <= longest; ++count)
        for (int offset = 0; offset <= margin; ++offset) {
            std::vector<std::uint32_t> kept(longest + 2 * margin);
            for (std::uint32_t& p : kept)
                p = random();
            std::vector<std::uint32_t> fresh = kept;
            expect_span(kept, fresh, offset, count, "same");
            for (int a = 0; a < count; ++a)
                for (int b = a; b < count; ++b) {
                    fresh = kept;
                    // Outside the row, every pixel differs: the search must
                    // not read past either end as part of the row.
                    for (int i = 0; i < offset; ++i)
                        fresh[std::size_t(i)] = ~kept[std::size_t(i)];
                    for (std::size_t i = std::size_t(offset + count); i < fresh.size(); ++i)
                        fresh[i] = ~kept[i];
                    for (int i = a + 1; i < b; ++i)
                        if (random() & 1)
                            fresh[std::size_t(offset + i)] ^= 1u << (random() % 32);
                    fresh[std::size_t(offset + a)] ^= 1u << (random() % 32);
                    fresh[std::size_t(offset + b)] ^= 0x80000000u >> (random() % 32);
                    if (a == b && fresh[std::size_t(offset + a)] == kept[std::size_t(offset + a)])
                        fresh[std::size_t(offset + a)] ^= 1u;
                    expect_span(kept, fresh, offset, count, "pair");
                }
        }
}

// Canvas-wide rows with a dab's width changed somewhere inside.
TEST(ChangedSpan, FindsADabsWidthInALongRow)
{
    std::mt19937 random(5);
    std::vector<std::uint32_t> kept(1607);
    for (std::uint32_t& p : kept)
        p = random() & 0xffffffu;
    for (int run = 0; run < 500; ++run) {
        std::vector<std::uint32_t> fresh = kept;
        const int count = 1 + int(random() % 1600);
        const int offset = int(random() % 7);
        const int first = int(random() % unsigned(count));
        const int last = std::min(count - 1, first + int(random() % 40));
        for (int i = first; i <= last; ++i)
            fresh[std::size_t(offset + i)] ^= 1u << (random() % 24);
        fresh[std::size_t(offset + first)] ^= 0x1000000u;
        fresh[std::size_t(offset + last)] ^= 0x2000000u;
        expect_span(kept, fresh, offset, count, "dab");
    }
}

}  // namespace
