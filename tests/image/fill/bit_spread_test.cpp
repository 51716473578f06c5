// The vector paths that write a fill's found bits into a mask row against
// the plain form: the same bytes over rows that already hold values, with
// empty, full and mixed words, rows whose end falls inside a word, and the
// bytes past the row's end untouched.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "image/blend/composite_kernels.h"
#include "image/fill/bit_spread.h"

namespace paint {
namespace {

using spread_fn = void (*)(unsigned char*, int, int, const std::uint64_t*, int);

struct path {
    const char* name;
    spread_fn fn;
    bool runs;
};

std::vector<path> vector_paths()
{
    return {{"avx2", spread_bits_avx2, avx2_available()},
            {"avx512", spread_bits_avx512, avx512_available()},
            {"chosen", spread_bits, true}};
}

TEST(BitSpread, EveryPathWritesThePlainFormsBytes)
{
    std::mt19937_64 random(71);
    struct row_case {
        int x, end, words;
    };
    // The end inside the last word, on its boundary, and words starting
    // away from the row's first pixel.
    const row_case cases[] = {{0, 64, 1}, {0, 200, 4}, {64, 256, 3}, {128, 137, 1}, {0, 4000, 63}, {320, 1000, 11}};
    for (const path& p : vector_paths()) {
        if (!p.runs)
            continue;
        for (const row_case& c : cases)
            for (int pattern = 0; pattern < 5; ++pattern) {
                std::vector<std::uint64_t> bits(std::size_t(c.words));
                for (int k = 0; k < c.words; ++k) {
                    std::uint64_t w = pattern == 0   ? 0
                                      : pattern == 1 ? ~std::uint64_t(0)
                                      : pattern == 2 ? 0xAAAAAAAAAAAAAAAAull
                                                     : random();
                    if (pattern == 4 && k % 3 == 0)
                        w = ~std::uint64_t(0);
                    // No bit at or past the end.
                    const int base = c.x + 64 * k;
                    if (base >= c.end)
                        w = 0;
                    else if (base + 64 > c.end)
                        w &= (std::uint64_t(1) << (c.end - base)) - 1;
                    bits[std::size_t(k)] = w;
                }
                // The row's own bytes, and 70 guard bytes past its end.
                std::vector<unsigned char> want(std::size_t(c.end) + 70);
                for (auto& b : want)
                    b = static_cast<unsigned char>(random() % 3 == 0 ? random() : 0);
                std::vector<unsigned char> got = want;
                spread_bits_plain(want.data(), c.end, c.x, bits.data(), c.words);
                p.fn(got.data(), c.end, c.x, bits.data(), c.words);
                EXPECT_EQ(got, want) << p.name << " x " << c.x << " end " << c.end << " pattern " << pattern;
            }
    }
}

TEST(BitSpread, PlainFormSetsExactlyTheMarkedPixels)
{
    std::vector<unsigned char> row(130, 7);
    const std::uint64_t bits[3] = {0x8000000000000001ull, 0, 0x3ull};
    spread_bits_plain(row.data(), 130, 0, bits, 3);
    for (int x = 0; x < 130; ++x)
        EXPECT_EQ(row[std::size_t(x)], (x == 0 || x == 63 || x == 128 || x == 129) ? 255 : 7) << x;
}

}  // namespace
}  // namespace paint
