// The eight- and sixteen-pixel paths of a copy to the clipboard against the
// plain formulas: laying pixels over white for the 24-bit copy and scaling alpha
// by the selection, over every value with every alpha or selection byte,
// rows of every length up to a few groups, and nothing written past the row.
#include <gtest/gtest.h>

#include <vector>

#include "image/blend/composite_kernels.h"
#include "image/transfer/clip_rows.h"

namespace paint {
namespace {

TEST(OverWhite, PlainFormulaAtItsEnds)
{
    // Transparent gives white, opaque the value itself, half alpha between.
    const unsigned char s[12] = {10, 20, 30, 0, 10, 20, 30, 255, 0, 100, 255, 128};
    unsigned char d[9] = {};
    over_white_row_plain(d, s, 3);
    const unsigned char want[9] = {255, 255, 255, 10, 20, 30, 127, 177, 255};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(d[i], want[i]) << i;
}

TEST(OverWhite, VectorPathWritesThePlainBytes)
{
    const struct {
        const char* name;
        over_white_kernel row;
        bool runs;
    } paths[] = {{"avx2", over_white_row_avx2, avx2_available()},
                 {"avx512", over_white_row_avx512, avx512_available()}};
    if (!paths[0].runs)
        GTEST_SKIP() << "no AVX2 here";
    // Every (value, alpha) pair, the channels of a pixel differing.
    std::vector<unsigned char> src;
    for (int a = 0; a < 256; ++a)
        for (int v = 0; v < 256; ++v) {
            src.push_back(static_cast<unsigned char>(v));
            src.push_back(static_cast<unsigned char>(255 - v));
            src.push_back(static_cast<unsigned char>(v * 7));
            src.push_back(static_cast<unsigned char>(a));
        }
    const int pixels = int(src.size() / 4);
    for (const auto& path : paths) {
        if (!path.runs)
            continue;
        std::vector<unsigned char> want(std::size_t(pixels) * 3 + 8, 0x5A), got = want;
        over_white_row_plain(want.data(), src.data(), pixels);
        path.row(got.data(), src.data(), pixels);
        ASSERT_EQ(got, want) << path.name;
        // Short rows and tails: the bytes past the last pixel stay as they
        // were.
        for (int n = 0; n <= 41; ++n) {
            std::vector<unsigned char> w(std::size_t(n) * 3 + 16, 0xC3), g = w;
            over_white_row_plain(w.data(), src.data() + 4 * 1000, n);
            path.row(g.data(), src.data() + 4 * 1000, n);
            EXPECT_EQ(g, w) << path.name << ", " << n << " pixels";
        }
    }
}

TEST(SelectedAlpha, VectorPathWritesThePlainBytes)
{
    const struct {
        const char* name;
        selected_alpha_kernel row;
        bool runs;
    } paths[] = {{"avx2", selected_alpha_row_avx2, avx2_available()},
                 {"avx512", selected_alpha_row_avx512, avx512_available()}};
    if (!paths[0].runs)
        GTEST_SKIP() << "no AVX2 here";
    std::vector<unsigned char> src, selected;
    for (int a = 0; a < 256; ++a)
        for (int m = 0; m < 256; ++m) {
            src.insert(src.end(), {static_cast<unsigned char>(m), static_cast<unsigned char>(a ^ m),
                                   static_cast<unsigned char>(a + m), static_cast<unsigned char>(a)});
            selected.push_back(static_cast<unsigned char>(m));
        }
    const int pixels = int(selected.size());
    for (const auto& path : paths) {
        if (!path.runs)
            continue;
        std::vector<unsigned char> want(std::size_t(pixels) * 4 + 8, 0x5A), got = want;
        selected_alpha_row_plain(want.data(), src.data(), selected.data(), pixels);
        path.row(got.data(), src.data(), selected.data(), pixels);
        ASSERT_EQ(got, want) << path.name;
        // A fully selected opaque pixel keeps its colour at alpha 254.
        EXPECT_EQ(want[std::size_t(255 * 256 + 255) * 4 + 3], 254);
        for (int n = 0; n <= 35; ++n) {
            std::vector<unsigned char> w(std::size_t(n) * 4 + 16, 0xC3), g = w;
            selected_alpha_row_plain(w.data(), src.data() + 4 * 777, selected.data() + 777, n);
            path.row(g.data(), src.data() + 4 * 777, selected.data() + 777, n);
            EXPECT_EQ(g, w) << path.name << ", " << n << " pixels";
        }
    }
}

}  // namespace
}  // namespace paint
