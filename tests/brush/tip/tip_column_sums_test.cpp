#include "brush/tip/tip_column_sums.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "brush/tip/brush_bitmap.h"
#include "brush/tip/tip_shrink.h"
#include "image/blend/composite_kernels.h"

namespace paint {
namespace {

// The column sums as the plain loop makes them, one input pixel at a time
// into the output column it starts in and the next: the reference for the
// vector forms.
std::vector<std::uint32_t> summed_one_by_one(const BrushBitmap& input, std::uint32_t h, std::uint32_t t0)
{
    const int n = input.size;
    std::vector<std::uint32_t> sums(static_cast<std::size_t>(n) * tip_column_sums::columns, 0u);
    for (int m = 0; m < n; ++m) {
        std::uint32_t* out = sums.data() + static_cast<std::size_t>(m) * tip_column_sums::columns;
        std::uint32_t t = t0;
        for (int p = 0; p < n; ++p, t += h) {
            const auto j = static_cast<int>(t >> 8);
            const std::uint32_t f = t & 255;
            if (j < tip_column_sums::columns)
                out[j] += input.at(p, m) * weight_here(f, h);
            if (weight_next(f, h) != 0 && j + 1 < tip_column_sums::columns)
                out[j + 1] += input.at(p, m) * weight_next(f, h);
        }
    }
    return sums;
}

// The vector forms' sums of caller's tips of any 16-bit values (their
// borders too, which no sum may take) at every size up to the limit, in a
// block larger than the tip as the factory's work tip is and in one of the
// tip's own size (the last row's reads end at the block's end), by every
// scale from none to a tenth and offsets across the pixel: every row's
// 32 sums those of the plain loop, the columns no input reaches 0. The
// sums array is filled with a pattern first, so a sum left unwritten shows.
TEST(TipColumnSums, VectorSumsMatchThePlainLoop)
{
    struct form {
        const char* name;
        bool available;
        bool (*sum)(const BrushBitmap&, std::uint32_t, std::uint32_t, std::uint32_t*);
    };
    const form forms[] = {
        {"AVX2", avx2_available(), sum_tip_columns_avx2},
        {"AVX-512", avx512_available(),
         [](const BrushBitmap& input, std::uint32_t h, std::uint32_t t0, std::uint32_t* sums) {
             sum_tip_columns_avx512(input, h, t0, sums);
             return true;
         }},
    };
    std::mt19937 random(20261218);
    const std::uint32_t scales[] = {256, 255, 250, 217, 200, 171, 129, 128, 100, 77, 60, 26};
    for (const form& f : forms) {
        if (!f.available)
            continue;
        for (int n = 1; n <= small_tip_limit; ++n)
            for (int capacity : {n, small_tip_limit + 8}) {
                BrushBitmap input(capacity);
                input.size = n;
                for (int y = -1; y <= n; ++y)
                    for (int x = -1; x <= n; ++x)
                        input.at(x, y) = static_cast<std::uint16_t>(random());
                for (std::uint32_t h : scales)
                    for (std::uint32_t t0 : {0u, 1u, 77u, 128u, 200u, 255u, static_cast<std::uint32_t>(random() & 255)}) {
                        std::vector<std::uint32_t> sums(static_cast<std::size_t>(n) * tip_column_sums::columns,
                                                        0xA5A5A5A5u);
                        ASSERT_TRUE(f.sum(input, h, t0, sums.data()));
                        ASSERT_EQ(sums, summed_one_by_one(input, h, t0))
                            << f.name << " input " << n << " in " << capacity << " scale " << h << " offset " << t0;
                    }
            }
    }
}

// The rows of a shrink from n rows of column sums as the plain loop adds
// them: each input row's sums weighed into the output row it starts in and
// the next, the high halves of the wrapping 32-bit totals.
std::vector<std::uint16_t> rows_one_by_one(const std::vector<std::uint32_t>& sums, int n, std::uint32_t h,
                                           std::uint32_t u0, int len)
{
    std::vector<std::uint32_t> totals(static_cast<std::size_t>(len + 1) * len, 0u);
    std::uint32_t u = u0;
    for (int m = 0; m < n; ++m, u += h) {
        const auto k = static_cast<int>(u >> 8);
        const std::uint32_t f = u & 255;
        for (int j = 0; j < len; ++j) {
            const std::uint32_t s = sums[static_cast<std::size_t>(m) * tip_column_sums::columns + j];
            if (k < len)
                totals[static_cast<std::size_t>(k) * len + j] += s * weight_here(f, h);
            if (k + 1 < len)
                totals[static_cast<std::size_t>(k + 1) * len + j] += s * weight_next(f, h);
        }
    }
    std::vector<std::uint16_t> pixels(static_cast<std::size_t>(len) * len);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<std::uint16_t>(totals[i] >> 16);
    return pixels;
}

// Every path's rows from sums of any 32-bit values, each output length up
// to the limit (odd and even, on either side of 8 and 16), inputs of every
// size, scales from none to a tenth and offsets across the pixel: the plain
// loop's pixels, and not a pixel written past the len x len corner (the
// output is filled with a pattern first).
TEST(TipColumnSums, RowsOnEveryPathMatchThePlainLoop)
{
    struct form {
        const char* name;
        bool available;
        void (*rows)(const std::uint32_t*, int, std::uint32_t, std::uint32_t, int, BrushBitmap&);
    };
    const form forms[] = {
        {"SSE2", true, add_tip_rows_sse2},
        {"AVX2", avx2_available(), add_tip_rows_avx2},
        {"AVX-512", avx512_available(), add_tip_rows_avx512},
    };
    std::mt19937 random(20261219);
    const std::uint32_t scales[] = {256, 250, 200, 129, 100, 26};
    constexpr std::uint16_t pattern = 0xBEEF;
    for (int len = 1; len <= small_tip_limit; ++len)
        for (std::uint32_t h : scales) {
            // An input of about the size that shrinks into len.
            const int n = std::min(small_tip_limit, std::max(1, static_cast<int>(len * 256 / h)));
            std::vector<std::uint32_t> sums(static_cast<std::size_t>(n) * tip_column_sums::columns);
            for (std::uint32_t& v : sums)
                v = static_cast<std::uint32_t>(random());
            const auto u0 = static_cast<std::uint32_t>(random() & 255);
            const std::vector<std::uint16_t> expected = rows_one_by_one(sums, n, h, u0, len);
            for (const form& f : forms) {
                if (!f.available)
                    continue;
                BrushBitmap output(small_tip_limit);
                for (int y = 0; y < small_tip_limit; ++y)
                    for (int x = 0; x < small_tip_limit; ++x)
                        output.at(x, y) = pattern;
                f.rows(sums.data(), n, h, u0, len, output);
                std::vector<std::uint16_t> corner;
                bool outside_kept = true;
                for (int y = 0; y < small_tip_limit; ++y)
                    for (int x = 0; x < small_tip_limit; ++x) {
                        if (x < len && y < len)
                            corner.push_back(output.at(x, y));
                        else
                            outside_kept = outside_kept && output.at(x, y) == pattern;
                    }
                EXPECT_EQ(corner, expected) << f.name << " len " << len << " input " << n << " scale " << h;
                EXPECT_TRUE(outside_kept) << f.name << " len " << len << " input " << n << " scale " << h;
            }
        }
}

}  // namespace
}  // namespace paint
