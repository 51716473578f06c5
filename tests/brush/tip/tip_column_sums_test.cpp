#include "brush/tip/tip_column_sums.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace paint
