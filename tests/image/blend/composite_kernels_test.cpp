/*
 * Runs the composite row kernels, scalar and SSE2, AVX2 and AVX-512, and compares the bytes they
 * write with the plain formulas of namespace ref. Some tests walk the whole grid of destination
 * and source values that full_grid builds and expect_grid checks; others use random rows of many
 * lengths, offsets and weight strides, with the kernels taken from vector_paths. The kernels blend
 * in place, so a test keeps or recomputes the original destination before each call. The normal
 * kernel has two formulas, one for whole groups of four pixels and one for the last one to three,
 * and the expected values follow that split.
 */
#include "image/blend/composite_kernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "foundation/settings/setting_values.h"
#include "support/setting_guard.h"
#include "image/blend/alpha_tables.h"
#include "image/blend/blend_reference.h"
#include "platform/core/cpu.h"

namespace paint {
namespace {

using kernel_formula = int (*)(int, int, int);

// Every destination and source value, for the given weights; one row per
// weight, alpha bytes random (they must come out unchanged).
struct grid_case {
    // dest and source hold 65536 pixels of four bytes, weights one byte per pixel, so a kernel
    // reads them with weight stride 1.
    std::vector<unsigned char> dest, source, weights;
};

// 65536 pixels are exactly the 256 * 256 pairs of destination and source, so one grid settles a
// kernel for one weight.
grid_case full_grid(int w)
{
    // Seeding with the weight makes the random alpha bytes the same on each run, so a failure can
    // be repeated.
    std::mt19937 rng(static_cast<unsigned>(w));
    grid_case g{std::vector<unsigned char>(65536 * 4), std::vector<unsigned char>(65536 * 4),
        std::vector<unsigned char>(65536, static_cast<unsigned char>(w))};
    for (int i = 0; i < 65536; ++i) {
        // The pixel index encodes the pair: pixel 4660 (0x1234) has d = 0x34 = 52 and s = 0x12 =
        // 18. expect_grid decodes the index the same way, so the two must change together.
        const unsigned char d = static_cast<unsigned char>(i & 255), s = static_cast<unsigned char>(i >> 8);
        for (int c = 0; c < 3; ++c) {
            g.dest[4 * i + c] = d;
            g.source[4 * i + c] = s;
        }
        // Destination and source alpha are drawn separately, so a kernel that blended or copied
        // alpha would show up as a changed byte somewhere in the grid.
        g.dest[4 * i + 3] = static_cast<unsigned char>(rng());
        g.source[4 * i + 3] = static_cast<unsigned char>(rng());
    }
    return g;
}

// Recovers d and s from the pixel index instead of reading them from the grid; before serves only
// for the alpha bytes. A failed ASSERT leaves just this function, so the calling loop goes on to
// the next kernel or weight.
void expect_grid(const grid_case& before, const std::vector<unsigned char>& after, int w, kernel_formula f,
    const char* name)
{
    for (int i = 0; i < 65536; ++i) {
        const int d = i & 255, s = i >> 8;
        ASSERT_EQ(after[4 * i], f(d, s, w)) << name << " d=" << d << " s=" << s << " w=" << w;
        // The three colours of a pixel start out equal, so comparing the second and third with the
        // first also checks them against the formula.
        ASSERT_EQ(after[4 * i + 1], after[4 * i]);
        ASSERT_EQ(after[4 * i + 2], after[4 * i]);
        ASSERT_EQ(after[4 * i + 3], before.dest[4 * i + 3]) << name << ": alpha changed";
    }
}

// The other tests lean on this one: where a scalar kernel supplies the expected bytes, its
// agreement with the formula is established here.
TEST(CompositeKernels, ScalarKernelsFollowTheirFormulas)
{
    struct row {
        const char* name;
        composite_kernel kernel;
        kernel_formula formula;
    };
    const row rows[] = {
        {"normal", blend_row_normal_scalar, ref::normal_scalar},
        {"multiply", blend_row_multiply_scalar, ref::multiply},
        {"screen", blend_row_screen_scalar, ref::screen},
        {"overlay", blend_row_overlay_scalar, ref::overlay},
        {"add", blend_row_add_scalar, ref::add},
    };
    // The ends of the range, their neighbours and the values around the middle are where rounding
    // and truncation are most likely to go wrong.
    for (int w : {0, 1, 2, 64, 127, 128, 129, 200, 254, 255}) {
        const grid_case g = full_grid(w);
        for (const row& r : rows) {
            // Each kernel gets a fresh copy, because it overwrites its destination and g.dest is
            // still needed for the next row and for the alpha check.
            std::vector<unsigned char> d = g.dest;
            r.kernel(d.data(), g.source.data(), g.weights.data(), 1, 65536);
            expect_grid(g, d, w, r.formula, r.name);
        }
    }
}

// Covers 256 weights times 65536 pairs, about 16.8 million inputs for each vector path of the
// normal kernel.
TEST(CompositeKernels, VectorPathsFollowTheirFormulaOnEveryInput)
{
    if (!sse2_available())
        GTEST_SKIP() << "no SSE2";
    // The grid's 65536 pixels are a multiple of four, so no pixel falls into the scalar tail and
    // normal_vector is the right formula for the whole row.
    for (int w = 0; w < 256; ++w) {
        const grid_case g = full_grid(w);
        std::vector<unsigned char> d = g.dest;
        blend_row_normal_sse2(d.data(), g.source.data(), g.weights.data(), 1, 65536);
        expect_grid(g, d, w, ref::normal_vector, "sse2");
        // The wider paths are tested only where the processor has them, since running an
        // unsupported instruction would end the whole test program.
        if (avx2_available()) {
            // The SSE2 call has already blended into d, so it has to be set back to the original
            // destination first.
            d = g.dest;
            blend_row_normal_avx2(d.data(), g.source.data(), g.weights.data(), 1, 65536);
            expect_grid(g, d, w, ref::normal_vector, "avx2");
        }
        if (avx512_available()) {
            d = g.dest;
            blend_row_normal_avx512(d.data(), g.source.data(), g.weights.data(), 1, 65536);
            expect_grid(g, d, w, ref::normal_vector, "avx512");
        }
    }
}

// The vector paths of the other kernels compute their formulas exactly; the
// weights sweep the edges and a stride through the range.
TEST(CompositeKernels, OtherVectorPathsComputeTheirFormulasExactly)
{
    if (!sse2_available())
        GTEST_SKIP() << "no SSE2";
    struct row {
        const char* name;
        composite_kernel kernel;
        kernel_formula formula;
    };
    // For these four kernels one formula serves both the registers and the tail, unlike normal, so
    // the same ref function stands for each path.
    std::vector<row> rows = {
        {"multiply sse2", blend_row_multiply_sse2, ref::multiply},
        {"screen sse2", blend_row_screen_sse2, ref::screen},
        {"overlay sse2", blend_row_overlay_sse2, ref::overlay},
        {"add sse2", blend_row_add_sse2, ref::add},
    };
    if (avx2_available()) {
        rows.push_back({"multiply avx2", blend_row_multiply_avx2, ref::multiply});
        rows.push_back({"screen avx2", blend_row_screen_avx2, ref::screen});
        rows.push_back({"overlay avx2", blend_row_overlay_avx2, ref::overlay});
        rows.push_back({"add avx2", blend_row_add_avx2, ref::add});
    }
    if (avx512_available()) {
        rows.push_back({"multiply avx512", blend_row_multiply_avx512, ref::multiply});
        rows.push_back({"screen avx512", blend_row_screen_avx512, ref::screen});
        rows.push_back({"overlay avx512", blend_row_overlay_avx512, ref::overlay});
        rows.push_back({"add avx512", blend_row_add_avx512, ref::add});
    }
    // 0 is missing here because the sweep in steps of 5 adds it. That sweep also ends on 255,
    // which is then simply tested twice.
    std::vector<int> weights = {1, 2, 126, 127, 128, 129, 253, 254, 255};
    for (int w = 0; w < 256; w += 5)
        weights.push_back(w);
    for (int w : weights) {
        const grid_case g = full_grid(w);
        for (const row& r : rows) {
            std::vector<unsigned char> d = g.dest;
            r.kernel(d.data(), g.source.data(), g.weights.data(), 1, 65536);
            expect_grid(g, d, w, r.formula, r.name);
        }
    }
}

// The separable kernels divide products of bytes by 255 and by 65025 from
// 16-bit multiplies; every path on every weight with every destination and
// source is the whole range of what they divide.
TEST(CompositeKernels, SeparablePathsFollowTheirFormulasOnEveryInput)
{
    if (!sse2_available())
        GTEST_SKIP() << "no SSE2";
    struct row {
        const char* name;
        composite_kernel kernel;
        kernel_formula formula;
    };
    // add is not in this list, so on the full grid its vector paths meet only the sampled weights
    // of the test above.
    std::vector<row> rows = {
        {"multiply sse2", blend_row_multiply_sse2, ref::multiply},
        {"screen sse2", blend_row_screen_sse2, ref::screen},
        {"overlay sse2", blend_row_overlay_sse2, ref::overlay},
    };
    if (avx2_available()) {
        rows.push_back({"multiply avx2", blend_row_multiply_avx2, ref::multiply});
        rows.push_back({"screen avx2", blend_row_screen_avx2, ref::screen});
        rows.push_back({"overlay avx2", blend_row_overlay_avx2, ref::overlay});
    }
    if (avx512_available()) {
        rows.push_back({"multiply avx512", blend_row_multiply_avx512, ref::multiply});
        rows.push_back({"screen avx512", blend_row_screen_avx512, ref::screen});
        rows.push_back({"overlay avx512", blend_row_overlay_avx512, ref::overlay});
    }
    for (int w = 0; w < 256; ++w) {
        const grid_case g = full_grid(w);
        for (const row& r : rows) {
            std::vector<unsigned char> d = g.dest;
            r.kernel(d.data(), g.source.data(), g.weights.data(), 1, 65536);
            expect_grid(g, d, w, r.formula, r.name);
        }
    }
}

// Compares the two reference formulas with each other and runs no kernel. It shows how far a pixel
// may shift when it moves from a group of four into the tail, or from the vector path to the
// scalar one.
TEST(CompositeKernels, ScalarAndVectorNormalDifferByAtMostOne)
{
    int differing = 0;
    for (int w = 0; w < 256; ++w)
        for (int d = 0; d < 256; ++d)
            for (int s = 0; s < 256; ++s) {
                // With d = 128, s = 0, w = 2 the scalar form shifts a negative difference: (-256 *
                // 257 + 256) >> 16 = -1, giving 127. The vector form shifts the whole sum: (128 *
                // 253 * 257 + 256) >> 16 = 8322944 >> 16 = 126.
                const int diff = ref::normal_scalar(d, s, w) - ref::normal_vector(d, s, w);
                ASSERT_LE(std::abs(diff), 1);
                differing += diff != 0;
            }
    // If the formulas agreed everywhere, the tests that choose between them by pixel position
    // would prove nothing about that choice.
    EXPECT_GT(differing, 0);
}

// Runs of odd lengths, both weight strides, aligned and misaligned rows, in
// buffers of exactly the run's size (so a sanitizer sees any access past
// the run). Groups of four take the vector formula, the last one to three
// pixels the scalar one.
// Every vector path of the composite kernels this processor runs, with the
// formula of its registers and of the last one to three pixels of a run.
struct vector_path {
    const char* name;
    composite_kernel kernel;
    // formula applies to pixels below count / 4 * 4 and tail to the rest. They differ only for the
    // normal kernel.
    kernel_formula formula, tail;
};

// The SSE2 entries go in without a check, so a caller must make sure of sse2_available() before
// running what this returns. The wider paths are added only when the processor has them.
std::vector<vector_path> vector_paths()
{
    std::vector<vector_path> paths = {{"normal sse2", blend_row_normal_sse2, ref::normal_vector, ref::normal_scalar},
        {"multiply sse2", blend_row_multiply_sse2, ref::multiply, ref::multiply},
        {"screen sse2", blend_row_screen_sse2, ref::screen, ref::screen},
        {"overlay sse2", blend_row_overlay_sse2, ref::overlay, ref::overlay},
        {"add sse2", blend_row_add_sse2, ref::add, ref::add}};
    if (avx2_available()) {
        paths.push_back({"normal avx2", blend_row_normal_avx2, ref::normal_vector, ref::normal_scalar});
        paths.push_back({"multiply avx2", blend_row_multiply_avx2, ref::multiply, ref::multiply});
        paths.push_back({"screen avx2", blend_row_screen_avx2, ref::screen, ref::screen});
        paths.push_back({"overlay avx2", blend_row_overlay_avx2, ref::overlay, ref::overlay});
        paths.push_back({"add avx2", blend_row_add_avx2, ref::add, ref::add});
    }
    if (avx512_available()) {
        paths.push_back({"normal avx512", blend_row_normal_avx512, ref::normal_vector, ref::normal_scalar});
        paths.push_back({"multiply avx512", blend_row_multiply_avx512, ref::multiply, ref::multiply});
        paths.push_back({"screen avx512", blend_row_screen_avx512, ref::screen, ref::screen});
        paths.push_back({"overlay avx512", blend_row_overlay_avx512, ref::overlay, ref::overlay});
        paths.push_back({"add avx512", blend_row_add_avx512, ref::add, ref::add});
    }
    return paths;
}

// A layer-like row: stretches of 1 to 40 pixels that are all transparent,
// all opaque or of mixed alpha, with random colours.
std::vector<unsigned char> stretched_pixels(std::mt19937& rng, int count)
{
    // The colours are random even where alpha is 0, so a kernel that let a transparent source
    // pixel through would change the destination visibly.
    std::vector<unsigned char> px(std::size_t(count) * 4);
    for (int i = 0; i < count;) {
        const unsigned kind = rng() % 3;
        // The stretch is 1 plus 0 to 39 pixels long, cut off at the row's end. At i = 590 of 600 a
        // draw of 39 gives min(600, 630) = 600. The end is always past i, so the outer loop
        // advances.
        const int end = std::min(count, i + 1 + int(rng() % 40));
        for (; i < end; ++i) {
            for (int c = 0; c < 3; ++c)
                px[std::size_t(4 * i + c)] = static_cast<unsigned char>(rng());
            px[std::size_t(4 * i + 3)] = static_cast<unsigned char>(kind == 0 ? 0 : kind == 1 ? 255 : rng());
        }
    }
    return px;
}

TEST(CompositeKernels, VectorRunsOfAnyLengthTouchOnlyTheRun)
{
    if (!sse2_available())
        GTEST_SKIP() << "no SSE2";
    std::mt19937 rng(42);
    const std::vector<vector_path> paths = vector_paths();
    // The short lengths cover the empty run, tails alone and groups with each tail length; the
    // long ones sit on and next to multiples of the register widths.
    for (int count : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 15, 16, 17, 31, 64, 4095, 4096}) {
        // Stride 0 stands for the source's own alpha (stride 4 at source + 3).
        for (int stream : {1, 0, 4, 3}) {
            // Streams 0 and 4 both step by four bytes, but stream 0 reads the weights from the
            // source pixels themselves and stream 4 from a buffer of its own.
            const int stride = stream == 0 ? 4 : stream;
            // Moves both rows by zero, one or two whole pixels from the start of their allocation,
            // so register-wide loads and stores meet different alignments.
            for (int misalign : {0, 4, 8}) {
                for (const vector_path& p : paths) {
                    // The slack lies in front of the run, so the run's last byte is also the last
                    // byte of the buffer.
                    std::vector<unsigned char> dest_store(count * 4 + misalign), src_store(count * 4 + misalign);
                    for (auto& b : dest_store)
                        b = static_cast<unsigned char>(rng());
                    for (auto& b : src_store)
                        b = static_cast<unsigned char>(rng());
                    // At least one byte is kept so that the weight pointer has storage behind it
                    // when count is 0.
                    std::vector<unsigned char> weight_store(std::max(count * stride, 1));
                    for (auto& b : weight_store)
                        b = static_cast<unsigned char>(rng());
                    unsigned char* dest = dest_store.data() + misalign;
                    const unsigned char* src = src_store.data() + misalign;
                    const unsigned char* weights = stream == 0 ? src + 3 : weight_store.data();
                    // The kernel overwrites dest, so the original colours and alpha are saved here
                    // for computing the expected bytes.
                    const std::vector<unsigned char> before(dest, dest + count * 4);
                    p.kernel(dest, src, weights, stride, count);
                    // Rounds down to whole groups of four: for count 11 this is 8, so pixels 8, 9
                    // and 10 are checked against the tail formula.
                    const int grouped = count / 4 * 4;
                    for (int i = 0; i < count; ++i) {
                        const int w = weights[i * stride];
                        for (int c = 0; c < 3; ++c) {
                            const int d = before[4 * i + c], s = src[4 * i + c];
                            const int expected = i < grouped ? p.formula(d, s, w) : p.tail(d, s, w);
                            ASSERT_EQ(dest[4 * i + c], expected)
                                << p.name << " count " << count << " stream " << stream << " pixel " << i;
                        }
                        ASSERT_EQ(dest[4 * i + 3], before[4 * i + 3]);
                    }
                }
            }
        }
    }
}

// Compares two vector paths directly, without a formula, so that switching between them cannot
// change a picture.
TEST(CompositeKernels, WidePathMatchesSse2BitForBit)
{
    if (!avx2_available())
        GTEST_SKIP() << "no AVX2";
    std::mt19937 rng(7);
    for (int count = 0; count < 80; ++count) {
        // One extra pixel lies in front of the run. Whole buffers are compared afterwards, so a
        // write to that pixel by one path alone would be noticed too.
        std::vector<unsigned char> a(count * 4 + 4), src(count * 4 + 4);
        for (auto& b : a)
            b = static_cast<unsigned char>(rng());
        for (auto& b : src)
            b = static_cast<unsigned char>(rng());
        std::vector<unsigned char> b = a;
        // The run starts at byte 4, so byte 7 is the alpha of its first source pixel, and stride 4
        // steps from alpha to alpha.
        blend_row_normal_sse2(a.data() + 4, src.data() + 4, src.data() + 7, 4, count);
        blend_row_normal_avx2(b.data() + 4, src.data() + 4, src.data() + 7, 4, count);
        ASSERT_EQ(a, b) << count;
    }
}

// The sixteen-pixel paths against the scalar kernels over random rows of
// every length from 0 to 131 pixels (groups of sixteen, eight and four and
// every tail), at several byte offsets, each row at the very end of a buffer
// of exactly its size, for every weight stream. Weights lean to 0 and 255
// (where the formulas have their edges) and follow a layer's opacity; the
// normal kernel's groups of four follow the vector formula and its last one
// to three pixels the scalar one, on every path alike.
TEST(CompositeKernels, WidePathsGiveTheScalarBytesOnRandomRows)
{
    if (!avx512_available())
        GTEST_SKIP() << "no AVX-512";
    struct path {
        const char* name;
        composite_kernel wide, scalar;
        // Marks the kernel whose scalar version cannot supply the expected bytes, because its
        // groups of four follow another formula than its tail.
        bool normal;
    };
    const path paths[] = {
        {"normal", blend_row_normal_avx512, blend_row_normal_scalar, true},
        {"multiply", blend_row_multiply_avx512, blend_row_multiply_scalar, false},
        {"screen", blend_row_screen_avx512, blend_row_screen_scalar, false},
        {"overlay", blend_row_overlay_avx512, blend_row_overlay_scalar, false},
        {"add", blend_row_add_avx512, blend_row_add_scalar, false},
    };
    std::mt19937 rng(131);
    // Half of the draws land on 0 or 255. The others take bits 8 to 15, which the choice did not
    // use: r = 0x1236 leaves remainder 2 and gives 0x12 = 18.
    const auto byte = [&] {
        const unsigned r = rng();
        return static_cast<unsigned char>(r % 4 == 0 ? 0 : r % 4 == 1 ? 255 : r >> 8);
    };
    for (int count = 0; count <= 131; ++count)
        for (int offset : {0, 1, 3, 4, 12, 60})
            // Stream 0: the source's own alpha; 1: contiguous weights; 4 and
            // 3: other strides, which the AVX2 path takes whole.
            for (int stream : {0, 1, 4, 3})
                for (const path& p : paths) {
                    const int stride = stream == 0 ? 4 : stream;
                    // The offset goes in front, so the run ends exactly at the end of the
                    // allocation whatever its length.
                    const std::size_t bytes = std::size_t(offset + 4 * count);
                    std::unique_ptr<unsigned char[]> dest_store(new unsigned char[bytes]),
                        src_store(new unsigned char[bytes]);
                    for (std::size_t i = 0; i < bytes; ++i) {
                        dest_store[i] = byte();
                        src_store[i] = byte();
                    }
                    // Only the bytes up to the last weight are counted: 5 pixels at stride 3 need
                    // 4 * 3 + 1 = 13. An empty run is handled apart, since the formula would go
                    // negative there.
                    const std::size_t weight_bytes = count ? std::size_t((count - 1) * stride + 1) : 0;
                    std::unique_ptr<unsigned char[]> weight_store(new unsigned char[weight_bytes + 1]);
                    // Scales the contiguous stream only, as a layer's opacity would: at opacity
                    // 100 a weight of 255 becomes 100 and one of 53 becomes 53 * 100 / 255 = 20.
                    const int opacity = int(rng() % 256);
                    for (std::size_t i = 0; i < weight_bytes; ++i)
                        weight_store[i] = static_cast<unsigned char>(stream == 1 ? byte() * opacity / 255 : byte());
                    unsigned char* dest = dest_store.get() + offset;
                    const unsigned char* src = src_store.get() + offset;
                    const unsigned char* weights = stream == 0 ? src + 3 : weight_store.get();
                    // Must be copied before p.wide runs, which blends into dest. Both branches
                    // below then turn this copy into the expected row.
                    std::vector<unsigned char> expected(dest, dest + 4 * count);
                    if (p.normal) {
                        const int grouped = count / 4 * 4;
                        for (int i = 0; i < count; ++i)
                            for (int c = 0; c < 3; ++c) {
                                // expected still holds the original destination byte here, because
                                // each byte is read once and replaced only afterwards. The alpha
                                // bytes are not visited and so stay as copied.
                                const int d = expected[std::size_t(4 * i + c)], s = src[4 * i + c];
                                const int w = weights[i * stride];
                                expected[std::size_t(4 * i + c)] = static_cast<unsigned char>(
                                    i < grouped ? ref::normal_vector(d, s, w) : ref::normal_scalar(d, s, w));
                            }
                    } else {
                        p.scalar(expected.data(), src, weights, stride, count);
                    }
                    p.wide(dest, src, weights, stride, count);
                    ASSERT_EQ(std::vector<unsigned char>(dest, dest + 4 * count), expected)
                        << p.name << " count " << count << " offset " << offset << " stream " << stream;
                }
}

// Registers whose weights are all 0 are left alone and, in the normal
// kernel, registers whose weights are all 255 take the source colours; both
// must give the formula's bytes, next to registers of mixed weights and
// across the registers that skip the test after a mixed one.
TEST(CompositeKernels, StretchesOfOneWeightKeepTheFormulaBytes)
{
    if (!sse2_available())
        GTEST_SKIP() << "no SSE2";
    std::mt19937 rng(7);
    for (int round = 0; round < 40; ++round) {
        // Between 1 and 600 pixels, long enough for many stretches of up to 40, whose borders fall
        // at arbitrary places within the registers.
        const int count = 1 + int(rng() % 600);
        const std::vector<unsigned char> src = stretched_pixels(rng, count), dest = stretched_pixels(rng, count);
        std::vector<unsigned char> alpha(static_cast<std::size_t>(count)), alpha_apart(std::size_t(3 * count));
        // All three streams carry the same weights, the alphas of the source, so the expected
        // bytes below do not depend on the stream.
        for (int i = 0; i < count; ++i)
            alpha[std::size_t(i)] = alpha_apart[std::size_t(3 * i)] = src[std::size_t(4 * i + 3)];
        // Stride 0 stands for the source's own alpha; 1 and 3 take the same
        // weights from a stream.
        for (int stream : {0, 1, 3})
            for (const vector_path& p : vector_paths()) {
                std::vector<unsigned char> d = dest;
                const unsigned char* weights =
                    stream == 0 ? src.data() + 3 : stream == 1 ? alpha.data() : alpha_apart.data();
                const int stride = stream == 0 ? 4 : stream;
                p.kernel(d.data(), src.data(), weights, stride, count);
                const int grouped = count / 4 * 4;
                for (int i = 0; i < count; ++i)
                    for (int c = 0; c < 4; ++c) {
                        const std::size_t at = std::size_t(4 * i + c);
                        const int w = alpha[std::size_t(i)];
                        // The general formula also covers the plain stretches. At weight 0
                        // normal_vector is (65535 * d + 256) >> 16, which is d, since the
                        // remainder 256 - d stays between 1 and 256; at weight 255 it gives s in
                        // the same way.
                        const int expected =
                            c == 3 ? dest[at] : (i < grouped ? p.formula : p.tail)(dest[at], src[at], w);
                        ASSERT_EQ(d[at], expected) << p.name << " round " << round << " stream " << stream << " pixel " << i;
                    }
            }
    }
}

// Registers of weights 0 and 255 but for one lane of another weight (next
// to 0 and 255, and in the middle) at every place of a sixteen-pixel row
// must blend as mixed ones: the test for plain registers may not take them.
TEST(CompositeKernels, OneOtherWeightMakesARegisterMixed)
{
    if (!sse2_available())
        GTEST_SKIP() << "no SSE2";
    std::mt19937 rng(16);
    // Sixteen pixels fill one AVX-512 register, two AVX2 or four SSE2 registers, so each lane of
    // each width takes its turn as the odd one. There is no tail, which is why only p.formula is
    // used below.
    constexpr int count = 16;
    for (int other : {1, 2, 127, 128, 253, 254})
        for (int place = 0; place < count; ++place) {
            std::vector<unsigned char> src(4 * count), dest(4 * count), alpha(count), alpha_apart(3 * count);
            for (int i = 0; i < 4 * count; ++i) {
                src[std::size_t(i)] = static_cast<unsigned char>(rng());
                dest[std::size_t(i)] = static_cast<unsigned char>(rng());
            }
            for (int i = 0; i < count; ++i) {
                // The other lanes mix 0 and 255 at random, so some registers are plain but for the
                // one lane and others are mixed already.
                const int w = i == place ? other : rng() % 2 ? 255 : 0;
                src[std::size_t(4 * i + 3)] = alpha[std::size_t(i)] = alpha_apart[std::size_t(3 * i)] =
                    static_cast<unsigned char>(w);
            }
            for (int stream : {0, 1, 3})
                for (const vector_path& p : vector_paths()) {
                    std::vector<unsigned char> d = dest;
                    const unsigned char* weights =
                        stream == 0 ? src.data() + 3 : stream == 1 ? alpha.data() : alpha_apart.data();
                    p.kernel(d.data(), src.data(), weights, stream == 0 ? 4 : stream, count);
                    for (int i = 0; i < count; ++i)
                        for (int c = 0; c < 4; ++c) {
                            const std::size_t at = std::size_t(4 * i + c);
                            const int expected = c == 3 ? dest[at] : p.formula(dest[at], src[at], alpha[std::size_t(i)]);
                            ASSERT_EQ(d[at], expected)
                                << p.name << " weight " << other << " at " << place << " stream " << stream << " pixel " << i;
                        }
                }
        }
}

// The normal kernel through an opacity gives the bytes of the weight
// stream scale_alpha_by_opacity makes, blended by the same path, at every
// opacity; blended onto pixels read from elsewhere, the bytes of those
// pixels copied and blended in place, and nothing written past the run.
TEST(CompositeKernels, NormalThroughAnOpacityEqualsItsWeightStream)
{
    struct path {
        const char* name;
        // Takes the opacity in place of a weight stream and a stride, and reads the source's own
        // alpha itself.
        void (*fused)(unsigned char*, const unsigned char*, int, int);
        composite_kernel streamed;
        normal_onto_kernel onto;
    };
    // Each fused kernel is paired with the streamed kernel of the same path, because the scalar
    // and vector formulas of normal may differ by one.
    std::vector<path> paths = {
        {"scalar", blend_row_normal_opacity_scalar, blend_row_normal_scalar, blend_row_normal_onto_scalar}};
    if (sse2_available())
        paths.push_back({"sse2", blend_row_normal_opacity_sse2, blend_row_normal_sse2, blend_row_normal_onto_sse2});
    if (avx2_available())
        paths.push_back({"avx2", blend_row_normal_opacity_avx2, blend_row_normal_avx2, blend_row_normal_onto_avx2});
    if (avx512_available())
        paths.push_back(
            {"avx512", blend_row_normal_opacity_avx512, blend_row_normal_avx512, blend_row_normal_onto_avx512});
    std::mt19937 rng(11);
    for (int opacity = 0; opacity < 256; ++opacity)
        for (int count : {0, 1, 3, 4, 7, 8, 15, 16, 17, 33, 300, 700})
            for (int misalign : {0, 4}) {
                // The rows have one pixel more than the run. With misalign 0 it lies behind the
                // run and with 4 in front of it, so stray writes on either side are caught.
                std::vector<unsigned char> src_store = stretched_pixels(rng, count + 1);
                const std::vector<unsigned char> dest_store = stretched_pixels(rng, count + 1);
                const unsigned char* src = src_store.data() + misalign;
                std::vector<unsigned char> weights(std::size_t(count) + 1);
                // Reads every fourth byte from the first alpha on and writes the weights
                // contiguously, hence the stride of 1 in the streamed call.
                scale_alpha_by_opacity_scalar(opacity, weights.data(), src + 3, 4, count);
                for (const path& p : paths) {
                    std::vector<unsigned char> fused = dest_store, streamed = dest_store;
                    // Whole buffers are compared after these two calls, so the spare pixel and the
                    // alpha bytes have to agree as well.
                    p.fused(fused.data() + misalign, src, opacity, count);
                    p.streamed(streamed.data() + misalign, src, weights.data(), 1, count);
                    ASSERT_EQ(fused, streamed) << p.name << " opacity " << opacity << " count " << count;
                    // Onto a buffer of other bytes: the run takes the bytes
                    // blended in place, the pixels around it stay.
                    std::vector<unsigned char> onto(dest_store.size(), 0xA5), expected = onto;
                    // The pixels underneath come from dest_store while the result goes into onto,
                    // so all four bytes of each pixel in the run have to be written, alpha
                    // included.
                    p.onto(onto.data() + misalign, dest_store.data() + misalign, src, opacity, count);
                    // Only the run is replaced in expected; the spare pixel keeps the filler byte,
                    // which the kernel must leave standing.
                    std::copy_n(fused.begin() + misalign, 4 * count, expected.begin() + misalign);
                    ASSERT_EQ(onto, expected) << p.name << " onto, opacity " << opacity << " count " << count;
                }
            }
}

TEST(CompositeKernels, NormalFollowsTheKernelLevelSetting)
{
    // The loop below assigns the global simd_level, so the guard is held for the whole test.
    test::setting_guard keep{simd_level};
    // d = 128, s = 0, w = 2: the scalar formula gives 127, the vector one 126.
    ASSERT_NE(ref::normal_scalar(128, 0, 2), ref::normal_vector(128, 0, 2));
    // 3 and 4 lie on either side of the level where the vector path starts; 0 and 10 are well away
    // from it.
    for (int level : {0, 3, 4, 10}) {
        simd_level = level;
        // Four equal pixels make exactly one group, so a vector path uses its register formula and
        // not the scalar tail, which would hide the difference.
        std::vector<unsigned char> dest(16, 128), src(16, 0), weights(4, 2);
        blend_row_normal(dest.data(), src.data(), weights.data(), 1, 4);
        // The level alone is not enough: without SSE2 the scalar result is expected at every
        // level.
        const bool vector = level >= 4 && sse2_available();
        EXPECT_EQ(dest[0], vector ? ref::normal_vector(128, 0, 2) : ref::normal_scalar(128, 0, 2)) << level;
    }
}

TEST(CompositeKernels, EdgeCases)
{
    const composite_kernel all[] = {blend_row_normal_scalar, blend_row_multiply_scalar, blend_row_screen_scalar,
        blend_row_overlay_scalar, blend_row_add_scalar, blend_row_normal_sse2, blend_row_multiply_sse2,
        blend_row_screen_sse2, blend_row_overlay_sse2, blend_row_add_sse2};
    std::mt19937 rng(3);
    for (composite_kernel k : all) {
        std::vector<unsigned char> dest(64), src(64), weights(16, 0);
        for (auto& b : dest)
            b = static_cast<unsigned char>(rng());
        for (auto& b : src)
            b = static_cast<unsigned char>(rng());
        // The weights are all 0 here, so the whole destination, alpha included, must equal this
        // copy after the call.
        const auto before = dest;
        k(dest.data(), src.data(), weights.data(), 1, 16);
        EXPECT_EQ(dest, before) << "weight 0 changes nothing";
    }
    // Full weight must give the source exactly in both forms of normal. A kernel may therefore
    // copy the source colours for a register of weights 255.
    for (int d = 0; d < 256; ++d)
        for (int s = 0; s < 256; ++s) {
            EXPECT_EQ(ref::normal_scalar(d, s, 255), s);
            EXPECT_EQ(ref::normal_vector(d, s, 255), s);
        }
    // With s = w = 255 multiply becomes (65535 * d + 255) >> 16. The remainder 255 - d is never
    // negative, so the result is d even at d = 255. Screen does the same on the inverted values.
    for (int d = 0; d < 256; ++d) {
        EXPECT_EQ(ref::multiply(d, 255, 255), d) << "white multiplies to nothing";
        EXPECT_EQ(ref::screen(d, 0, 255), d) << "black screens to nothing";
    }
    // The same on every kernel: a row of all 256 values stays as it was.
    struct neutral {
        const char* name;
        composite_kernel kernel;
        unsigned char source;
        // Holds the processor check, so that the table can list all paths and the loop passes over
        // those that cannot run.
        bool runs;
    };
    const neutral neutrals[] = {
        {"multiply scalar", blend_row_multiply_scalar, 255, true},
        {"multiply sse2", blend_row_multiply_sse2, 255, sse2_available()},
        {"multiply avx2", blend_row_multiply_avx2, 255, avx2_available()},
        {"screen scalar", blend_row_screen_scalar, 0, true},
        {"screen sse2", blend_row_screen_sse2, 0, sse2_available()},
        {"screen avx2", blend_row_screen_avx2, 0, avx2_available()},
        {"multiply avx512", blend_row_multiply_avx512, 255, avx512_available()},
        {"screen avx512", blend_row_screen_avx512, 0, avx512_available()},
    };
    for (const neutral& n : neutrals) {
        if (!n.runs)
            continue;
        std::vector<unsigned char> dest(256 * 4), src(256 * 4, n.source), weights(256, 255);
        for (int i = 0; i < 256; ++i) {
            dest[4 * i] = dest[4 * i + 1] = dest[4 * i + 2] = static_cast<unsigned char>(i);
            // 255 - i differs from i for every i, so a kernel that wrote a colour into the alpha
            // byte would be caught at each pixel.
            dest[4 * i + 3] = static_cast<unsigned char>(255 - i);
        }
        const auto before = dest;
        n.kernel(dest.data(), src.data(), weights.data(), 1, 256);
        EXPECT_EQ(dest, before) << n.name;
    }
    // Overlay at d = 128 takes the upper branch.
    unsigned char dest[4] = {128, 128, 128, 0}, src[4] = {40, 40, 40, 255}, w = 255;
    blend_row_overlay(dest, src, &w, 1, 1);
    // Traced: 2 * 127 * 215 / 255 = 214, so the blend value is 255 - 214 = 41, and full weight
    // keeps it at 41. The lower branch would give 2 * 128 * 40 / 255 = 40, so this one pixel tells
    // the branches apart.
    EXPECT_EQ(dest[0], ((255 - (2 * 127 * 215) / 255) * 255 * 257 + 255) >> 16);
}

}  // namespace
}  // namespace paint
