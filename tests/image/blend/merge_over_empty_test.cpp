#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "image/blend/alpha_tables.h"
#include "image/blend/blend_key.h"
#include "image/blend/blend_modes.h"
#include "image/blend/composite_kernels.h"
#include "image/blend/merge_kernels.h"
#include "platform/core/cpu.h"

namespace paint {
namespace {

struct over_empty_path {
    const char* name;
    void (*kernel)(unsigned char*, const unsigned char*, int, const unsigned char*);
    bool available;
};

std::vector<over_empty_path> over_empty_paths()
{
    return {{"scalar", merge_row_over_empty_scalar, true},
        {"sse2", merge_row_over_empty_sse2, sse2_available()},
        {"avx2", merge_row_over_empty_avx2, avx2_available()},
        {"avx512", merge_row_over_empty_avx512, avx512_available()}, {"chosen", merge_row_over_empty, true}};
}

struct over_first_path {
    const char* name;
    merge_over_first_kernel kernel;
    bool available;
};

std::vector<over_first_path> over_first_paths()
{
    return {{"sse2", merge_over_first_sse2, sse2_available()}, {"avx2", merge_over_first_avx2, avx2_available()},
        {"avx512", merge_over_first_avx512, avx512_available()}, {"chosen", merge_over_first, true}};
}

// Upper tables: opacity tables from none to full, and one that is not an
// opacity table at all.
std::vector<std::vector<unsigned char>> upper_tables()
{
    std::vector<std::vector<unsigned char>> tables;
    for (int opacity : {255, 254, 200, 128, 1, 0}) {
        tables.emplace_back(256);
        make_opacity_table(tables.back().data(), opacity);
    }
    tables.emplace_back(256);
    std::mt19937 rng(255);
    for (unsigned char& v : tables.back())
        v = static_cast<unsigned char>(rng() % 3 == 0 ? 0 : rng());
    return tables;
}

// Every upper alpha with every colour value, the three channels apart: each
// built-in merge (both paths of every mode the blend keys choose) over an
// all-0 lower row gives the bytes of the over-empty kernel on every path.
TEST(MergeOverEmpty, EqualsEveryMergeOverATransparentRow)
{
    constexpr int count = 65536 + 3;  // the vector groups and a tail
    std::vector<unsigned char> upper(4 * count);
    for (int i = 0; i < count; ++i) {
        upper[4 * i] = static_cast<unsigned char>(i >> 8);
        upper[4 * i + 1] = static_cast<unsigned char>((i >> 8) * 7 + 3);
        upper[4 * i + 2] = static_cast<unsigned char>(255 - (i >> 8));
        upper[4 * i + 3] = static_cast<unsigned char>(i);
    }
    const std::vector<unsigned char> lower(4 * count, 0);
    const merge_kernel merges[] = {merge_kernel_for(blend_normal), merge_kernel_for(blend_multiply),
        merge_kernel_for(blend_screen), merge_kernel_for(blend_add), merge_kernel_for(blend_overlay),
        merge_row_normal_scalar, merge_row_multiply_scalar, merge_row_screen_scalar, merge_row_add_scalar};
    for (const std::vector<unsigned char>& table : upper_tables()) {
        std::vector<unsigned char> expected(4 * count);
        merge_row_over_empty_scalar(expected.data(), upper.data(), count, table.data());
        for (const merge_kernel merge : merges) {
            std::vector<unsigned char> merged(4 * count);
            merge(merged.data(), lower.data(), upper.data(), count, identity_alpha_table(), table.data());
            ASSERT_EQ(merged, expected) << "opacity entry " << int(table[255]);
        }
        for (const over_empty_path& path : over_empty_paths()) {
            if (!path.available)
                continue;
            std::vector<unsigned char> got(4 * count);
            path.kernel(got.data(), upper.data(), count, table.data());
            ASSERT_EQ(got, expected) << path.name << " opacity entry " << int(table[255]);
        }
    }
}

// Random rows of every length up to 300 pixels (past one stretch of weights)
// from a source of exactly that length: the vector paths write the scalar
// bytes and nothing after the row.
TEST(MergeOverEmpty, VectorPathsEqualTheScalarReferenceOverRandomSpans)
{
    std::mt19937 rng(7016);
    const std::vector<std::vector<unsigned char>> tables = upper_tables();
    for (int count = 0; count <= 300; ++count) {
        std::unique_ptr<unsigned char[]> upper(new unsigned char[std::size_t(4 * count)]);
        for (int i = 0; i < 4 * count; ++i)
            upper[std::size_t(i)] = static_cast<unsigned char>(rng());
        // Every table in turn, and the shared identity table, which the
        // widest path takes apart from the opacity tables.
        const std::size_t pick = std::size_t(count) % (tables.size() + 1);
        const unsigned char* table = pick < tables.size() ? tables[pick].data() : identity_alpha_table();
        std::vector<unsigned char> expected(std::size_t(4 * count) + 8, 0xC3);
        merge_row_over_empty_scalar(expected.data(), upper.get(), count, table);
        for (const over_empty_path& path : over_empty_paths()) {
            if (!path.available)
                continue;
            std::vector<unsigned char> got(expected.size(), 0xC3);
            path.kernel(got.data(), upper.get(), count, table);
            ASSERT_EQ(got, expected) << path.name << " count " << count;
        }
    }
}

// A folder's first two layers in one pass against the two passes kept as
// the reference (the first layer's merge over nothing, then the merge over
// that row through the identity table), on every path and in every built-in
// mode, for first and upper tables of every kind the paths tell apart, over
// random rows of every length up to 70 pixels at the very end of their
// buffers, into a separate row and over the first row itself. Alpha leans
// to 0 and 255, so that pixels where both alphas are 0 (which must come out
// 0 whatever the first layer's colours) are common.
TEST(MergeOverFirst, EqualsTheFirstLayerOverNothingThenTheMerge)
{
    const std::vector<over_first_path> paths = over_first_paths();
    const merge_mode modes[] = {merge_mode::normal, merge_mode::multiply, merge_mode::screen, merge_mode::add};
    const std::vector<std::vector<unsigned char>> tables = upper_tables();
    const unsigned char* id = identity_alpha_table();
    const unsigned char* table_pairs[][2] = {{id, id}, {tables[3].data(), id}, {id, tables[2].data()},
        {tables[1].data(), tables[3].data()}, {tables[6].data(), id}, {tables[5].data(), tables[0].data()}};
    std::mt19937 rng(2047);
    const auto byte = [&] {
        const unsigned r = rng();
        return static_cast<unsigned char>(r % 3 == 0 ? 0 : r % 3 == 1 ? 255 : r >> 8);
    };
    for (int count = 0; count <= 70; ++count) {
        const std::size_t bytes = std::size_t(4 * count);
        std::unique_ptr<unsigned char[]> first(new unsigned char[bytes]), upper(new unsigned char[bytes]);
        for (std::size_t i = 0; i < bytes; ++i) {
            first[i] = byte();
            upper[i] = byte();
        }
        for (const auto& t : table_pairs)
            for (const merge_mode mode : modes) {
                std::vector<unsigned char> lower(bytes), expected(bytes);
                merge_row_over_empty_scalar(lower.data(), first.get(), count, t[0]);
                const merge_kernel merge = mode == merge_mode::normal ? merge_row_normal_scalar
                                           : mode == merge_mode::multiply ? merge_row_multiply_scalar
                                           : mode == merge_mode::screen   ? merge_row_screen_scalar
                                                                          : merge_row_add_scalar;
                merge(expected.data(), lower.data(), upper.get(), count, id, t[1]);
                std::unique_ptr<unsigned char[]> got(new unsigned char[bytes]);
                merge_over_first_scalar(mode, got.get(), first.get(), upper.get(), count, t[0], t[1]);
                ASSERT_EQ(std::vector<unsigned char>(got.get(), got.get() + bytes), expected)
                    << "scalar mode " << int(mode) << " count " << count;
                for (const over_first_path& p : paths) {
                    if (!p.available)
                        continue;
                    p.kernel(mode, got.get(), first.get(), upper.get(), count, t[0], t[1]);
                    ASSERT_EQ(std::vector<unsigned char>(got.get(), got.get() + bytes), expected)
                        << p.name << " mode " << int(mode) << " count " << count << " tables " << int(t[0][255])
                        << "/" << int(t[1][255]);
                    std::unique_ptr<unsigned char[]> in_place(new unsigned char[bytes]);
                    std::copy(first.get(), first.get() + bytes, in_place.get());
                    p.kernel(mode, in_place.get(), in_place.get(), upper.get(), count, t[0], t[1]);
                    ASSERT_EQ(std::vector<unsigned char>(in_place.get(), in_place.get() + bytes), expected)
                        << p.name << " over the first row, mode " << int(mode) << " count " << count;
                }
            }
    }
    // The kernels merge_kernel_for gives for the built-in modes, and no
    // other.
    EXPECT_EQ(built_in_merge(merge_kernel_for(blend_normal)), merge_mode::normal);
    EXPECT_EQ(built_in_merge(merge_kernel_for(blend_multiply)), merge_mode::multiply);
    EXPECT_EQ(built_in_merge(merge_kernel_for(blend_screen)), merge_mode::screen);
    EXPECT_EQ(built_in_merge(merge_kernel_for(blend_add)), merge_mode::add);
    EXPECT_EQ(built_in_merge(merge_row_multiply_float), std::nullopt);
}

// Every pair of first and upper alpha (a first alpha of 0 under an upper
// alpha of 0 is the lane whose cover is 0), with random colours, a tail of
// seven pixels past the last whole register, and each kind of table pair the
// paths tell apart: every path and mode gives the two-pass bytes.
TEST(MergeOverFirst, EqualsTheTwoPassesForEveryAlphaPair)
{
    const std::vector<over_first_path> paths = over_first_paths();
    const std::pair<merge_mode, merge_kernel> modes[] = {{merge_mode::normal, merge_row_normal_scalar},
        {merge_mode::multiply, merge_row_multiply_scalar}, {merge_mode::screen, merge_row_screen_scalar},
        {merge_mode::add, merge_row_add_scalar}};
    const std::vector<std::vector<unsigned char>> tables = upper_tables();
    const unsigned char* id = identity_alpha_table();
    const unsigned char* table_pairs[][2] = {
        {id, id}, {tables[2].data(), id}, {id, tables[3].data()}, {tables[6].data(), tables[1].data()}};
    constexpr int count = 65536 + 7;
    std::vector<unsigned char> first(4 * count), upper(4 * count);
    std::mt19937 rng(4961);
    for (int i = 0; i < count; ++i) {
        for (int k = 0; k < 3; ++k) {
            first[std::size_t(4 * i + k)] = static_cast<unsigned char>(rng());
            upper[std::size_t(4 * i + k)] = static_cast<unsigned char>(rng());
        }
        first[std::size_t(4 * i + 3)] = static_cast<unsigned char>(i < 65536 ? i & 255 : rng());
        upper[std::size_t(4 * i + 3)] = static_cast<unsigned char>(i < 65536 ? i >> 8 : rng());
    }
    for (const auto& t : table_pairs)
        for (const auto& [mode, merge] : modes) {
            std::vector<unsigned char> lower(4 * count), expected(4 * count);
            merge_row_over_empty_scalar(lower.data(), first.data(), count, t[0]);
            merge(expected.data(), lower.data(), upper.data(), count, id, t[1]);
            for (const over_first_path& p : paths) {
                if (!p.available)
                    continue;
                std::vector<unsigned char> got(4 * count);
                p.kernel(mode, got.data(), first.data(), upper.data(), count, t[0], t[1]);
                ASSERT_EQ(got, expected) << p.name << " mode " << int(mode) << " tables " << int(t[0][255]) << "/"
                                         << int(t[1][255]);
            }
        }
}

}  // namespace
}  // namespace paint
