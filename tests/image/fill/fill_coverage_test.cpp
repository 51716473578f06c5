// The coverage a fill lays on a row against the per-pixel products it was
// first written as: every mask and selection value pair at the opacities
// that take each route (none, the ends, the 256 that needs no division,
// values outside 0 .. 256), rows of every length up to two steps and over
// a tile, and the values past the row left alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "image/fill/fill_coverage.h"

namespace paint {
namespace {

// The products as each pixel was once covered.
std::uint16_t reference_coverage(unsigned char m, const unsigned char* s, int opacity)
{
    return s ? std::uint16_t((m * *s * opacity) >> 8) : std::uint16_t(m * opacity);
}

TEST(FillCoverage, EveryPixelHasThePerPixelProduct)
{
    // Every mask value against every selection value: 65536 pixels.
    std::vector<unsigned char> mask(65536 + 8), selection(65536 + 8);
    for (std::size_t i = 0; i < 65536; ++i) {
        mask[i] = static_cast<unsigned char>(i & 255);
        selection[i] = static_cast<unsigned char>(i >> 8);
    }
    const int opacities[] = {0, 1, 2, 127, 128, 129, 200, 255, 256, 257, 300, -1};
    for (const int opacity : opacities)
        for (const bool selected : {false, true}) {
            // An odd start, so the steps read unaligned, and a tail.
            const int from = 3, count = 65536 - 5;
            std::vector<std::uint16_t> out(std::size_t(count) + 4, 0xBEEF);
            fill_coverage_row(mask.data() + from, selected ? selection.data() + from : nullptr, opacity, out.data(),
                              count);
            int wrong = 0;
            for (int i = 0; i < count && wrong < 3; ++i) {
                const std::size_t k = std::size_t(from + i);
                const std::uint16_t want = reference_coverage(mask[k], selected ? &selection[k] : nullptr, opacity);
                if (out[std::size_t(i)] != want) {
                    ++wrong;
                    ADD_FAILURE() << "opacity " << opacity << (selected ? " with" : " without") << " selection, mask "
                                  << int(mask[k]) << " selection " << int(selection[k]) << ": "
                                  << out[std::size_t(i)] << " instead of " << want;
                }
            }
            for (std::size_t i = std::size_t(count); i < out.size(); ++i)
                EXPECT_EQ(out[i], 0xBEEF) << "written past the row, opacity " << opacity;
        }
}

TEST(FillCoverage, RowsOfEveryLengthEndWhereTheyEnd)
{
    // Lengths around the eight-pixel step, a tile's 64 and none.
    std::vector<unsigned char> mask(80), selection(80);
    for (std::size_t i = 0; i < mask.size(); ++i) {
        mask[i] = static_cast<unsigned char>(37 * i + 11);
        selection[i] = static_cast<unsigned char>(255 - 13 * i);
    }
    for (int count = 0; count <= 70; ++count)
        for (const bool selected : {false, true}) {
            std::vector<std::uint16_t> out(80, 0xBEEF);
            fill_coverage_row(mask.data(), selected ? selection.data() : nullptr, 181, out.data(), count);
            for (int i = 0; i < 80; ++i) {
                const std::size_t k = std::size_t(i);
                const std::uint16_t want =
                    i < count ? reference_coverage(mask[k], selected ? &selection[k] : nullptr, 181) : 0xBEEF;
                ASSERT_EQ(out[k], want) << "length " << count << ", pixel " << i
                                        << (selected ? " with" : " without") << " selection";
            }
        }
}

}  // namespace
}  // namespace paint
