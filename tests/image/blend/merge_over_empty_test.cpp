#include <gtest/gtest.h>

#include <memory>
#include <random>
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

}  // namespace
}  // namespace paint
