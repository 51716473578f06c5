#include "image/display/display_kernels.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "image/blend/composite_kernels.h"
#include "platform/core/cpu.h"

namespace paint {
namespace {

struct reduce_path {
    const char* name;
    reduce_kernel kernel;
    bool available;
};

std::vector<reduce_path> reduce_paths()
{
    return {{"scalar", reduce_row_scalar, true}, {"sse2", reduce_row_sse2, sse2_available()},
        {"avx2", reduce_row_avx2, avx2_available()}, {"chosen", reduce_row, true},
        {"chosen once", reduce_row_path(), true}};
}

// The mean of the 2 x 2 block, written out independently of the kernels.
int block_mean(int a, int b, int c, int d) { return (a + b + c + d) / 4; }

TEST(ReduceKernels, EveryPathTakesTheBlockMeanAtTheExtremes)
{
    // Each colour byte of a block gets its own corner values, so a byte
    // taken from the wrong pixel or channel shows.
    const int corners[][4] = {{0, 0, 0, 0}, {255, 255, 255, 255}, {255, 255, 255, 254}, {1, 1, 1, 0}, {3, 0, 0, 0},
        {0, 255, 0, 255}, {200, 100, 50, 25}, {254, 255, 253, 255}};
    constexpr int count = 37;  // every path's groups and its tail
    for (const reduce_path& path : reduce_paths()) {
        if (!path.available)
            continue;
        std::vector<unsigned char> top(6 * count), bottom(6 * count), dest(3 * count);
        for (int x = 0; x < count; ++x)
            for (int k = 0; k < 3; ++k) {
                const int* v = corners[(x + 3 * k) % 8];
                top[6 * x + k] = static_cast<unsigned char>(v[0]);
                top[6 * x + 3 + k] = static_cast<unsigned char>(v[1]);
                bottom[6 * x + k] = static_cast<unsigned char>(v[2]);
                bottom[6 * x + 3 + k] = static_cast<unsigned char>(v[3]);
            }
        path.kernel(dest.data(), top.data(), bottom.data(), count);
        for (int x = 0; x < count; ++x)
            for (int k = 0; k < 3; ++k) {
                const int* v = corners[(x + 3 * k) % 8];
                ASSERT_EQ(dest[3 * x + k], block_mean(v[0], v[1], v[2], v[3]))
                    << path.name << " pixel " << x << " channel " << k;
            }
    }
}

// Random rows at every length up to 80 pixels and every start offset within
// a group, the sources in buffers of exactly the bytes the call may read:
// the vector paths write what the scalar reference writes and nothing
// outside 3 * count bytes.
TEST(ReduceKernels, VectorPathsEqualTheScalarReferenceOverRandomSpans)
{
    std::mt19937 rng(4961);
    for (int count = 0; count <= 80; ++count)
        for (int offset = 0; offset < 4; ++offset) {
            const std::size_t in = std::size_t(6 * count) + std::size_t(3 * offset);
            const std::size_t out = std::size_t(3 * count) + std::size_t(offset);
            // Exact sizes on the heap, so a read past the end is an error
            // under the address sanitizer.
            std::unique_ptr<unsigned char[]> top(new unsigned char[in]), bottom(new unsigned char[in]);
            for (std::size_t i = 0; i < in; ++i) {
                top[i] = static_cast<unsigned char>(rng());
                bottom[i] = static_cast<unsigned char>(rng());
            }
            std::vector<unsigned char> expected(out + 8, 0xA5);
            reduce_row_scalar(expected.data() + offset, top.get() + 3 * offset, bottom.get() + 3 * offset, count);
            for (const reduce_path& path : reduce_paths()) {
                if (!path.available)
                    continue;
                std::vector<unsigned char> got(out + 8, 0xA5);
                path.kernel(got.data() + offset, top.get() + 3 * offset, bottom.get() + 3 * offset, count);
                ASSERT_EQ(got, expected) << path.name << " count " << count << " offset " << offset;
            }
        }
}

// The mean from rows of four-byte pixels, every path against the old way
// to the same bytes: the rows' colours copied into 24-bit rows and reduced
// there by the scalar reference. Random rows at every length up to 80
// output pixels and every byte offset within a pixel, the sources exactly
// as long as the call may read, and nothing written past 3 * count bytes.
TEST(ReduceKernels, FourByteRowsGiveTheMeanOfTheirColourCopies)
{
    const reduce_path paths[] = {{"scalar", reduce_row_rgba_scalar, true},
        {"sse2", reduce_row_rgba_sse2, sse2_available()}, {"avx2", reduce_row_rgba_avx2, avx2_available()},
        {"chosen", reduce_row_rgba, true}, {"chosen once", reduce_row_rgba_path(), true}};
    std::mt19937 rng(1024);
    for (int count = 0; count <= 80; ++count)
        for (int offset = 0; offset < 4; ++offset) {
            const std::size_t in = std::size_t(8 * count) + std::size_t(offset);
            std::unique_ptr<unsigned char[]> top(new unsigned char[in]), bottom(new unsigned char[in]);
            for (std::size_t i = 0; i < in; ++i) {
                // Every eighth row at the extremes, where a lost carry shows.
                const unsigned v = rng();
                top[i] = static_cast<unsigned char>(count % 8 == 3 ? (v & 1 ? 255 : 254) : v);
                bottom[i] = static_cast<unsigned char>(count % 8 == 3 ? 255 : v >> 8);
            }
            std::vector<unsigned char> top24(std::size_t(6 * count)), bottom24(std::size_t(6 * count));
            copy_row_rgb_scalar(top24.data(), top.get() + offset, 2 * count);
            copy_row_rgb_scalar(bottom24.data(), bottom.get() + offset, 2 * count);
            std::vector<unsigned char> expected(std::size_t(3 * count) + 8, 0xA5);
            reduce_row_scalar(expected.data(), top24.data(), bottom24.data(), count);
            for (const reduce_path& path : paths) {
                if (!path.available)
                    continue;
                std::vector<unsigned char> got(expected.size(), 0xA5);
                path.kernel(got.data(), top.get() + offset, bottom.get() + offset, count);
                ASSERT_EQ(got, expected) << path.name << " count " << count << " offset " << offset;
            }
        }
}

struct copy_path {
    const char* name;
    copy_kernel kernel;
    bool available;
};

// Random tile rows at every length up to 70 pixels and every byte offset of
// the source within a pixel, the source exactly as long as the call may
// read: every path writes the colour bytes in order, skips the alpha bytes,
// and leaves everything after 3 * count bytes alone.
TEST(CompositeCopyKernels, EveryPathWritesTheColourBytesAndNothingElse)
{
    const copy_path paths[] = {{"scalar", copy_row_rgb_scalar, true}, {"sse2", copy_row_rgb_sse2, sse2_available()},
        {"avx2", copy_row_rgb_avx2, avx2_available()}, {"chosen", copy_row_rgb, true},
        {"chosen once", copy_row_rgb_path(), true}};
    std::mt19937 rng(7016);
    for (int count = 0; count <= 70; ++count)
        for (int offset = 0; offset < 4; ++offset) {
            const std::size_t in = std::size_t(4 * count) + std::size_t(offset);
            std::unique_ptr<unsigned char[]> source(new unsigned char[in]);
            for (std::size_t i = 0; i < in; ++i)
                source[i] = static_cast<unsigned char>(rng());
            std::vector<unsigned char> expected(std::size_t(3 * count) + 8, 0x5A);
            for (int x = 0; x < count; ++x)
                for (int k = 0; k < 3; ++k)
                    expected[std::size_t(3 * x + k)] = source[std::size_t(offset + 4 * x + k)];
            for (const copy_path& path : paths) {
                if (!path.available)
                    continue;
                std::vector<unsigned char> got(expected.size(), 0x5A);
                path.kernel(got.data(), source.get() + offset, count);
                ASSERT_EQ(got, expected) << path.name << " count " << count << " offset " << offset;
            }
        }
}

}  // namespace
}  // namespace paint
