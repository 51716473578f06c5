/*
 * Checks the row kernels that merge or composite four-byte pixels, alpha in the last byte, along
 * with the alpha tables that feed them. Rows come from seeded generators and go through a kernel,
 * and the bytes are compared exactly with a reference formula or with the scalar kernel, the one
 * float spot check aside. The merge kernels map the lower and upper alphas through one table each
 * before merging, so expected values start from the tabled alphas. Where a kernel is also run in
 * place, that run comes after the last use of the row it overwrites. Paths the CPU lacks are
 * skipped.
 */
#include "image/blend/merge_kernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "image/blend/alpha_tables.h"
#include "image/blend/composite_kernels.h"
#include "image/blend/blend_reference.h"
#include "image/blend/over_rows.h"
#include "platform/core/cpu.h"

#include <cstring>
#include <memory>

namespace paint {
namespace {

using merge_formula = int (*)(int a, int b, int d, int s);

// The generator is taken by reference, so two calls in a row give different pixels, while a fixed
// seed gives the same rows on every run.
std::vector<unsigned char> random_row(int count, std::mt19937& rng)
{
    // The count is in pixels, and the vector holds exactly four bytes for each, with no spare
    // bytes behind the last one.
    std::vector<unsigned char> v(count * 4);
    for (auto& b : v)
        b = static_cast<unsigned char>(rng());
    return v;
}

// Rows where alpha takes every value, colours random, with edge values mixed in.
void fill_systematic(std::vector<unsigned char>& lower, std::vector<unsigned char>& upper, std::mt19937& rng)
{
    // The pixel count comes from the lower row alone, so the upper row must be at least as long.
    // It takes 65536 pixels to meet every alpha pair.
    const int count = static_cast<int>(lower.size() / 4);
    const unsigned char edges[] = {0, 1, 127, 128, 254, 255};
    for (int i = 0; i < count; ++i) {
        // The low byte of the index is the lower alpha and the next byte the upper one, so 65536
        // pixels hold each pair exactly once. Pixel 4660, which is 0x1234, gets lower alpha 52 and
        // upper alpha 18.
        lower[4 * i + 3] = static_cast<unsigned char>(i & 255);
        upper[4 * i + 3] = static_cast<unsigned char>((i >> 8) & 255);
        for (int c = 0; c < 3; ++c) {
            // The steps of 7 and 5 share no factor with 256, so over a full row the edge colours
            // meet every alpha value instead of the same few. Both rows take edge colours together
            // at every 35th pixel.
            lower[4 * i + c] = (i % 7 == 0) ? edges[rng() % 6] : static_cast<unsigned char>(rng());
            upper[4 * i + c] = (i % 5 == 0) ? edges[rng() % 6] : static_cast<unsigned char>(rng());
        }
    }
}

// Runs each available kernel over all 65536 alpha pairs for five pairs of tables and compares
// every byte with the reference functions, first into a separate row and then in place.
TEST(MergeKernels, FollowTheirFormulasForEveryAlphaPair)
{
    struct row {
        const char* name;
        merge_kernel kernel;
        // Called with the tabled lower alpha, the tabled upper alpha, the lower colour and the
        // upper colour, in that order. Swapping the last two would still compile.
        merge_formula colour;
        // Kept apart from the colour formula because the add kernels are checked against a
        // different alpha function from the other three modes.
        int (*alpha)(int, int);
    };
    // The name is more than a label: the loop below searches it for the instruction set to decide
    // whether the CPU can run the kernel. A new vector row must therefore carry that word in its
    // name.
    const row rows[] = {
        {"normal", merge_row_normal_scalar, ref::merge_normal, ref::merge_alpha},
        {"multiply", merge_row_multiply_scalar, ref::merge_multiply, ref::merge_alpha},
        {"screen", merge_row_screen_scalar, ref::merge_screen, ref::merge_alpha},
        {"add", merge_row_add_scalar, ref::merge_add, ref::merge_add_alpha},
        {"normal sse2", merge_row_normal_sse2, ref::merge_normal, ref::merge_alpha},
        {"multiply sse2", merge_row_multiply_sse2, ref::merge_multiply, ref::merge_alpha},
        {"screen sse2", merge_row_screen_sse2, ref::merge_screen, ref::merge_alpha},
        {"add sse2", merge_row_add_sse2, ref::merge_add, ref::merge_add_alpha},
        {"normal avx2", merge_row_normal_avx2, ref::merge_normal, ref::merge_alpha},
        {"multiply avx2", merge_row_multiply_avx2, ref::merge_multiply, ref::merge_alpha},
        {"screen avx2", merge_row_screen_avx2, ref::merge_screen, ref::merge_alpha},
        {"add avx2", merge_row_add_avx2, ref::merge_add, ref::merge_add_alpha},
        {"normal avx512", merge_row_normal_avx512, ref::merge_normal, ref::merge_alpha},
        {"multiply avx512", merge_row_multiply_avx512, ref::merge_multiply, ref::merge_alpha},
        {"screen avx512", merge_row_screen_avx512, ref::merge_screen, ref::merge_alpha},
        {"add avx512", merge_row_add_avx512, ref::merge_add, ref::merge_add_alpha},
    };
    std::mt19937 rng(11);
    unsigned char half[256];
    make_opacity_table(half, 128);
    // Opacity tables on either side or both, and a table that is no
    // opacity table.
    unsigned char most[256], skewed[256];
    make_opacity_table(most, 201);
    // Climbs in steps of two to 254 at entry 127, then falls from 255 at entry 128 to 128 at entry
    // 255. Its last entry thus equals that of the table for opacity 128, while entry 100 is 200
    // and not 50, so a path that judged a table by its last entry alone would give wrong bytes.
    for (int i = 0; i < 256; ++i)
        skewed[i] = static_cast<unsigned char>(i < 128 ? 2 * i : 383 - i);
    // The first table of each pair maps the lower alpha and the second the upper alpha.
    const unsigned char* tables[][2] = {{identity_alpha_table(), identity_alpha_table()}, {half, identity_alpha_table()},
        {identity_alpha_table(), half}, {half, most}, {identity_alpha_table(), skewed}};
    for (const row& r : rows) {
        // Scalar names contain none of these words, so those rows run on every machine. Calling a
        // kernel whose instructions the CPU lacks would end the whole test program.
        if ((std::strstr(r.name, "sse2") && !sse2_available()) || (std::strstr(r.name, "avx2") && !avx2_available()) ||
            (std::strstr(r.name, "avx512") && !avx512_available()))
            continue;
        for (auto& t : tables) {
            std::vector<unsigned char> lower(65536 * 4), upper(65536 * 4);
            // The rows are filled anew for each pair of tables, which is needed because the
            // in-place call at the end of the loop body overwrites the lower row.
            fill_systematic(lower, upper, rng);
            std::vector<unsigned char> out(lower.size());
            r.kernel(out.data(), lower.data(), upper.data(), 65536, t[0], t[1]);
            for (int i = 0; i < 65536; ++i) {
                // The formulas take the alphas after the table lookup. Raw alphas would agree only
                // where the table leaves the value unchanged.
                const int a = t[0][lower[4 * i + 3]], b = t[1][upper[4 * i + 3]];
                for (int c = 0; c < 3; ++c) {
                    // An upper alpha of 0 is decided after the lookup, so a nonzero raw alpha that
                    // the table maps to 0 also keeps the lower colour. The formula is not called
                    // for such pixels.
                    const int expected = b == 0 ? lower[4 * i + c] : r.colour(a, b, lower[4 * i + c], upper[4 * i + c]);
                    ASSERT_EQ(out[4 * i + c], expected) << r.name << " a=" << a << " b=" << b;
                }
                ASSERT_EQ(out[4 * i + 3], b == 0 ? a : r.alpha(a, b)) << r.name << " a=" << a << " b=" << b;
            }
            // In place over the lower row gives the same bytes.
            r.kernel(lower.data(), lower.data(), upper.data(), 65536, t[0], t[1]);
            ASSERT_EQ(lower, out) << r.name;
        }
    }
}

// Covers the kernels called without an instruction set in their name, and the float multiply. The
// upper colours of 99 differ from all the lower ones, so any that leaked through would show.
TEST(MergeKernels, UpperAlphaZeroKeepsTheLowerPixelWithTabledAlpha)
{
    unsigned char half[256];
    make_opacity_table(half, 128);
    const merge_kernel all[] = {merge_row_normal, merge_row_multiply, merge_row_screen, merge_row_add,
        merge_row_multiply_float};
    for (merge_kernel k : all) {
        unsigned char lower[4] = {10, 20, 30, 200}, upper[4] = {99, 99, 99, 0}, out[4];
        k(out, lower, upper, 1, half, identity_alpha_table());
        EXPECT_EQ(out[0], 10);
        EXPECT_EQ(out[2], 30);
        // The colours stay as they were but the alpha still goes through the lower table: 200 *
        // 128 / 255 gives 100.
        EXPECT_EQ(out[3], half[200]);
    }
}

// Recomputes the float merge pixel by pixel and asks for equal bytes, so the expected expression
// has to keep its order of operations: float arithmetic rounds at each step, and a regrouped form
// could truncate to a different byte.
TEST(MergeKernels, FloatMultiplyFollowsItsFormula)
{
    std::mt19937 rng(5);
    std::vector<unsigned char> lower = random_row(20000, rng), upper = random_row(20000, rng);
    // The first 256 pixels take every upper alpha over a lower alpha of 255, which the table then
    // lowers to 200. The rest keep their random alphas.
    for (int i = 0; i < 256; ++i)
        upper[4 * i + 3] = static_cast<unsigned char>(i), lower[4 * i + 3] = 255;
    unsigned char tl[256];
    make_opacity_table(tl, 200);
    std::vector<unsigned char> out(lower.size());
    merge_row_multiply_float(out.data(), lower.data(), upper.data(), 20000, tl, identity_alpha_table());
    // This is 1/255 as a float, which brings bytes into the range 0 to 1.
    const float unit = 0.00392156862745098f;
    for (int i = 0; i < 20000; ++i) {
        const float u = upper[4 * i + 3] * unit, l = tl[lower[4 * i + 3]] * unit;
        // With no upper alpha only the result alpha is compared here. Leaving early also keeps the
        // division by the combined alpha away from pixels where both alphas are 0.
        if (u == 0.0f) {
            ASSERT_EQ(out[4 * i + 3], static_cast<int>(l * 255.0f));
            continue;
        }
        // The combined alpha is u + l - u * l. As u is above 0 at this point, it is above 0 too
        // and can be divided by.
        const float o = u * l, c = u + l - o;
        for (int k = 0; k < 3; ++k) {
            const float s = upper[4 * i + k] * unit, d = lower[4 * i + k] * unit;
            // The multiplied colour s * d counts where both pixels cover, the plain upper colour
            // where only the upper one does, and the lower colour where only the lower one does.
            // Dividing by the combined alpha gives a straight colour, and the cast drops the
            // fraction instead of rounding.
            ASSERT_EQ(out[4 * i + k], static_cast<int>((u * ((1.0f - l) * s + l * s * d) - d * o + l * d) / c * 255.0f));
        }
        ASSERT_EQ(out[4 * i + 3], static_cast<int>(c * 255.0f));
    }
    // Opaque white over opaque colour leaves the colour (up to the float truncation).
    unsigned char lo[4] = {10, 100, 200, 255}, up[4] = {255, 255, 255, 255}, res[4];
    merge_row_multiply_float(res, lo, up, 1, identity_alpha_table(), identity_alpha_table());
    // With both alphas and the upper colour at 1, the formula comes down to the lower colour. The
    // tolerance of 1 allows for a value just under a whole number being cut down.
    EXPECT_NEAR(res[0], 10, 1);
    EXPECT_NEAR(res[2], 200, 1);
    EXPECT_EQ(res[3], 255);
}

// Checks the scalar row against the integer formula. The SSE2 row and the in-place call are
// compared with that same output, so they are held to the formula as well.
TEST(OverRows, FollowsTheStraightAlphaFormula)
{
    std::mt19937 rng(9);
    std::vector<unsigned char> bottom(65536 * 4), top(65536 * 4);
    fill_systematic(bottom, top, rng);
    std::vector<unsigned char> out(bottom.size());
    over_rows_scalar(out.data(), bottom.data(), top.data(), 65536);
    if (sse2_available()) {
        std::vector<unsigned char> vector_out(bottom.size());
        over_rows_sse2(vector_out.data(), bottom.data(), top.data(), 65536);
        ASSERT_EQ(vector_out, out);
    }
    for (int i = 0; i < 65536; ++i) {
        const int b = top[4 * i + 3], c = bottom[4 * i + 3];
        // A transparent top leaves all four bottom bytes alone, hidden colours included. It also
        // keeps a divisor of 0 out of the formula below.
        if (b == 0) {
            for (int k = 0; k < 4; ++k)
                ASSERT_EQ(out[4 * i + k], bottom[4 * i + k]);
            continue;
        }
        // The combined alpha scaled by 256. Two alphas of 128 give 65536 - 16384 = 49152, and
        // shifting right by 8 gives 192. Two of 255 give 65535, which shifts to 255, so the result
        // fits a byte. The colour weights b * 256 and c * (256 - b) add up to this same number,
        // which keeps each colour within 255.
        const int a = (b + c) * 256 - b * c;
        for (int k = 0; k < 3; ++k)
            ASSERT_EQ(out[4 * i + k], (top[4 * i + k] * b * 256 + bottom[4 * i + k] * c * 256 - c * b * bottom[4 * i + k]) / a);
        ASSERT_EQ(out[4 * i + 3], a >> 8);
    }
    // Draws onto the bottom row itself, so it must come after the loop that reads the original
    // bottom pixels.
    draw_row_over(bottom.data(), top.data(), 65536);
    EXPECT_EQ(bottom, out);
}

// Odd row lengths in buffers of exactly the row's size, in place and not:
// the vector paths give the scalar bytes and touch nothing past the row.
TEST(MergeKernels, VectorPathsMatchScalarOnOddRows)
{
    // SSE2 is settled here for the whole test, which is why the loop below looks only for the two
    // wider sets in the names.
    if (!sse2_available())
        GTEST_SKIP() << "no SSE2";
    using over_kernel = void (*)(unsigned char*, const unsigned char*, const unsigned char*, int);
    // Pairs a vector kernel with the scalar one whose bytes it must repeat.
    struct row {
        const char* name;
        merge_kernel vector, scalar;
    };
    const row rows[] = {
        {"normal", merge_row_normal_sse2, merge_row_normal_scalar},
        {"multiply", merge_row_multiply_sse2, merge_row_multiply_scalar},
        {"screen", merge_row_screen_sse2, merge_row_screen_scalar},
        {"add", merge_row_add_sse2, merge_row_add_scalar},
        {"normal avx2", merge_row_normal_avx2, merge_row_normal_scalar},
        {"multiply avx2", merge_row_multiply_avx2, merge_row_multiply_scalar},
        {"screen avx2", merge_row_screen_avx2, merge_row_screen_scalar},
        {"add avx2", merge_row_add_avx2, merge_row_add_scalar},
        {"normal avx512", merge_row_normal_avx512, merge_row_normal_scalar},
        {"multiply avx512", merge_row_multiply_avx512, merge_row_multiply_scalar},
        {"screen avx512", merge_row_screen_avx512, merge_row_screen_scalar},
        {"add avx512", merge_row_add_avx512, merge_row_add_scalar},
    };
    unsigned char half[256];
    make_opacity_table(half, 128);
    std::mt19937 rng(21);
    // The lengths lie at and around groups of 4, 8 and 16 pixels, so there are rows shorter than
    // one register, rows that fill registers exactly and rows that leave a tail. The long row of
    // 4095 also ends in a tail.
    for (int count : {1, 3, 4, 5, 6, 7, 8, 9, 12, 15, 17, 4095}) {
        const std::vector<unsigned char> lower = random_row(count, rng), upper = random_row(count, rng);
        for (const row& r : rows) {
            if ((std::strstr(r.name, "avx2") && !avx2_available()) ||
                (std::strstr(r.name, "avx512") && !avx512_available()))
                continue;
            std::vector<unsigned char> expected(count * 4), got(count * 4);
            r.scalar(expected.data(), lower.data(), upper.data(), count, half, identity_alpha_table());
            r.vector(got.data(), lower.data(), upper.data(), count, half, identity_alpha_table());
            ASSERT_EQ(got, expected) << r.name << " " << count;
            // The in-place run works on a copy, because the other kernels and the compositing
            // paths below still need the original lower row.
            std::vector<unsigned char> in_place = lower;
            r.vector(in_place.data(), in_place.data(), upper.data(), count, half, identity_alpha_table());
            ASSERT_EQ(in_place, expected) << r.name << " " << count << " in place";
        }
        // The scalar path comes first because the others are compared with entry 0, and AVX2 comes
        // last so that a smaller path count is enough to leave it out.
        const over_kernel overs[] = {over_rows_scalar, over_rows_sse2, over_rows_avx2};
        const int paths = avx2_available() ? 3 : 2;
        std::vector<unsigned char> results[3];
        for (int k = 0; k < paths; ++k) {
            // Each path starts from its own copy of the bottom row and composites onto it in
            // place.
            results[k] = lower;
            overs[k](results[k].data(), results[k].data(), upper.data(), count);
        }
        for (int k = 1; k < paths; ++k)
            ASSERT_EQ(results[k], results[0]) << "over " << count << " path " << k;
    }
}

// The sixteen-pixel paths against the scalar kernels over random rows of
// every length from 0 to 131 pixels, at several byte offsets, each row at
// the very end of a buffer of exactly its size, into a separate row and in
// place, for every pair of alpha tables the paths tell apart: the shared
// identity table, opacity tables (full, partial and none; a full one that is
// not the shared table), and tables to look up, which the AVX2 path takes.
// Alpha leans to 0 and 255, where the merges keep or replace the lower pixel.
TEST(MergeKernels, WidePathsGiveTheScalarBytesOnRandomRows)
{
    if (!avx512_available())
        GTEST_SKIP() << "no AVX-512";
    struct row {
        const char* name;
        merge_kernel wide, scalar;
    };
    const row rows[] = {
        {"normal", merge_row_normal_avx512, merge_row_normal_scalar},
        {"multiply", merge_row_multiply_avx512, merge_row_multiply_scalar},
        {"screen", merge_row_screen_avx512, merge_row_screen_scalar},
        {"add", merge_row_add_avx512, merge_row_add_scalar},
    };
    // The full table holds the same values as the identity table at another address, so a path
    // that recognises the shared table by its pointer has to reach the same bytes without that
    // shortcut. The none table maps every alpha to 0.
    unsigned char full[256], most[256], half[256], none[256], skewed[256];
    make_opacity_table(full, 255);
    make_opacity_table(most, 201);
    make_opacity_table(half, 128);
    make_opacity_table(none, 0);
    for (int i = 0; i < 256; ++i)
        skewed[i] = static_cast<unsigned char>(i < 128 ? 2 * i : 383 - i);
    const unsigned char* id = identity_alpha_table();
    const unsigned char* tables[][2] = {{id, id}, {id, full}, {full, half}, {most, id}, {half, most}, {id, none},
        {none, full}, {id, skewed}, {skewed, half}};
    std::mt19937 rng(4096);
    // The lowest two bits choose the kind of byte and bits 8 to 15 supply its value, so the choice
    // does not restrict the value. About a quarter of the bytes are forced to 0 and a quarter to
    // 255, colours as well as alphas.
    const auto byte = [&] {
        const unsigned r = rng();
        return static_cast<unsigned char>(r % 4 == 0 ? 0 : r % 4 == 1 ? 255 : r >> 8);
    };
    // Length 0 is included: the kernels then get rows without a single byte and must neither read
    // nor write. In all this makes 132 * 6 * 9 * 4 = 28512 cases.
    for (int count = 0; count <= 131; ++count)
        for (int offset : {0, 1, 3, 4, 12, 60})
            for (const auto& t : tables)
                for (const row& r : rows) {
                    // The offset goes in front and nothing is added behind. With offset 3 and 5
                    // pixels the buffer has 23 bytes and the row fills bytes 3 to 22, so one byte
                    // further would already be outside the allocation.
                    const std::size_t bytes = std::size_t(offset + 4 * count);
                    std::unique_ptr<unsigned char[]> lower_store(new unsigned char[bytes]),
                        upper_store(new unsigned char[bytes]), out_store(new unsigned char[bytes]);
                    for (std::size_t i = 0; i < bytes; ++i) {
                        lower_store[i] = byte();
                        upper_store[i] = byte();
                    }
                    unsigned char* lower = lower_store.get() + offset;
                    const unsigned char* upper = upper_store.get() + offset;
                    unsigned char* out = out_store.get() + offset;
                    std::vector<unsigned char> expected(std::size_t(4 * count));
                    // The expected bytes are taken before any call writes to the lower row, and
                    // they serve both comparisons below.
                    r.scalar(expected.data(), lower, upper, count, t[0], t[1]);
                    r.wide(out, lower, upper, count, t[0], t[1]);
                    ASSERT_EQ(std::vector<unsigned char>(out, out + 4 * count), expected)
                        << r.name << " count " << count << " offset " << offset << " tables " << int(t[0][255]) << "/"
                        << int(t[1][255]);
                    // Overwrites the lower row, so it comes last. The buffers are built again for
                    // the next case.
                    r.wide(lower, lower, upper, count, t[0], t[1]);
                    ASSERT_EQ(std::vector<unsigned char>(lower, lower + 4 * count), expected)
                        << r.name << " in place, count " << count << " offset " << offset;
                }
}

// Every path against the scalar kernel over rows made of runs in which the
// bottom is transparent (its colours left as they were, as a lift leaves
// them), the top is, both are, or neither: runs of 1 to 40 pixels, so whole
// registers of each kind and registers that mix them both come up. Every
// length from 0 to 70 and a long row, at several byte offsets, each row at
// the end of a buffer of exactly its size, into a separate row and in place.
TEST(OverRows, PathsGiveTheScalarBytesOverTransparentRuns)
{
    using over_kernel = void (*)(unsigned char*, const unsigned char*, const unsigned char*, int);
    // Availability is stored with the kernel, so the CPU is asked once, when the list below is
    // built, and the test loop only reads the flag.
    struct path {
        const char* name;
        over_kernel kernel;
        bool available;
    };
    const path paths[] = {
        {"sse2", over_rows_sse2, sse2_available()},
        {"avx2", over_rows_avx2, avx2_available()},
        {"avx512", over_rows_avx512, avx512_available()},
    };
    std::mt19937 rng(77);
    std::vector<int> counts;
    for (int count = 0; count <= 70; ++count)
        counts.push_back(count);
    // The long row of 4109 pixels leaves 13 over after any register of up to 16 pixels, so it runs
    // the main loop many times and still ends in a tail.
    counts.push_back(4096 + 13);
    for (int count : counts)
        for (int offset : {0, 4, 12, 60, 3}) {
            const std::size_t bytes = std::size_t(offset + 4 * count);
            std::vector<unsigned char> bottom_store(bytes), top_store(bytes);
            for (std::size_t i = 0; i < bytes; ++i) {
                bottom_store[i] = static_cast<unsigned char>(rng());
                top_store[i] = static_cast<unsigned char>(rng());
            }
            unsigned char* bottom = bottom_store.data() + offset;
            unsigned char* top = top_store.data() + offset;
            for (int i = 0; i < count;) {
                // The run is at least one pixel, so the loop always moves on, and it is cut at the
                // end of the row: with 10 pixels left, a draw of 25 gives 10.
                const int run = std::min(count - i, 1 + int(rng() % 40));
                // Kind 0 clears the bottom alpha, 1 the top, 2 both, and 3 leaves the random
                // alphas as they are.
                const unsigned kind = rng() % 4;
                for (int k = i; k < i + run; ++k) {
                    if (kind == 0 || kind == 2)
                        bottom[4 * k + 3] = 0;
                    if (kind == 1 || kind == 2)
                        top[4 * k + 3] = 0;
                }
                i += run;
            }
            std::vector<unsigned char> expected(std::size_t(4 * count));
            // One scalar result serves all paths. That holds because no path writes to the bottom
            // row: each gets its own output or its own copy.
            over_rows_scalar(expected.data(), bottom, top, count);
            for (const path& p : paths) {
                if (!p.available)
                    continue;
                std::vector<unsigned char> out_store(bytes);
                unsigned char* out = out_store.data() + offset;
                p.kernel(out, bottom, top, count);
                ASSERT_EQ(std::vector<unsigned char>(out, out + 4 * count), expected)
                    << p.name << " count " << count << " offset " << offset;
                // The whole store is copied, with the bytes in front of the row, so the row keeps
                // the same offset as in the original buffer.
                std::vector<unsigned char> in_place(bottom_store);
                p.kernel(in_place.data() + offset, in_place.data() + offset, top, count);
                ASSERT_EQ(std::vector<unsigned char>(in_place.begin() + offset, in_place.end()), expected)
                    << p.name << " in place, count " << count << " offset " << offset;
            }
        }
}

// An opaque top over an opaque bottom must stay at 255, not 254: 65535 shifted right by 8 is 255.
// Over a transparent bottom, a top alpha of 128 must come through unchanged along with its colour,
// as the bottom has no weight.
TEST(OverRows, AlphaEdgeCases)
{
    unsigned char row[8] = {0, 0, 0, 255, 0, 0, 0, 0};
    const unsigned char top[8] = {9, 9, 9, 255, 9, 9, 9, 128};
    draw_row_over(row, top, 2);
    EXPECT_EQ(row[3], 255);
    EXPECT_EQ(row[7], 128);
    EXPECT_EQ(row[4], 9);
}

// The computed weights against the formula for every opacity, both strides,
// runs of odd lengths in buffers of exactly the bytes read; and the table
// form, which computes only for a true opacity table.
TEST(AlphaTables, ComputedWeightsEqualTheFormula)
{
    // The one-multiply quotient the vector paths take below opacity 255.
    for (int opacity = 0; opacity < 255; ++opacity)
        for (int alpha = 0; alpha < 256; ++alpha)
            ASSERT_EQ((alpha * opacity_multiplier(opacity)) >> 16, alpha * opacity / 255) << alpha << " " << opacity;
    std::mt19937 random(0x5ca1e);
    for (int stride : {1, 4})
        for (int count : {1, 16, 17, 31, 32, 33, 47, 48, 49, 63, 64, 65, 100, 128, 129, 4096}) {
            // The count of bytes from the first alpha to the last, without the rest of the last
            // pixel. For 17 alphas at stride 4 that is 16 * 4 + 1 = 65, so a path that loads whole
            // pixels at the end would read outside the buffer.
            const std::size_t bytes = std::size_t((count - 1) * stride + 1);
            std::vector<unsigned char> alpha(bytes);
            for (unsigned char& a : alpha)
                a = static_cast<unsigned char>(random());
            alpha.back() = 254;
            // Must come after the line above: with a count of 1 both write the same byte, and the
            // check of the first weight against the opacity needs 255 there.
            alpha[0] = 255;
            for (int opacity = 0; opacity < 256; ++opacity) {
                std::vector<unsigned char> fast(static_cast<std::size_t>(count)), plain(fast), looked(fast);
                scale_alpha_by_opacity_sse2(opacity, fast.data(), alpha.data(), stride, count);
                scale_alpha_by_opacity_scalar(opacity, plain.data(), alpha.data(), stride, count);
                unsigned char table[256];
                make_opacity_table(table, opacity);
                // Goes through the table form with a true opacity table, which must give the same
                // weights as the forms that take the opacity directly.
                scale_alpha_by_table(table, looked.data(), alpha.data(), stride, count);
                ASSERT_EQ(fast, plain) << "stride " << stride << " count " << count << " opacity " << opacity;
                if (avx2_available()) {
                    std::vector<unsigned char> wide(fast.size());
                    scale_alpha_by_opacity_avx2(opacity, wide.data(), alpha.data(), stride, count);
                    ASSERT_EQ(wide, plain) << "stride " << stride << " count " << count << " opacity " << opacity;
                }
                ASSERT_EQ(looked, plain) << "stride " << stride << " count " << count << " opacity " << opacity;
                // An alpha of 255 times the opacity, divided by 255, is the opacity itself. This
                // ties the scalar result to a known value, where the other comparisons only show
                // that the paths agree.
                ASSERT_EQ(int(plain[0]), opacity);
            }
        }
    // A table that is not an opacity table (its last entry alone matches
    // one) is looked up.
    unsigned char odd[256];
    make_opacity_table(odd, 200);
    // The formula gives 10 * 200 / 255 = 7 for this entry. With all 64 alphas set to 10, an output
    // of 99 shows that the table was read and 7 would show that the weights were computed.
    odd[10] = 99;
    EXPECT_FALSE(is_opacity_table(odd, 200));
    std::vector<unsigned char> alpha(64, 10), out(64);
    scale_alpha_by_table(odd, out.data(), alpha.data(), 1, 64);
    EXPECT_EQ(out[63], 99);
}

// Checks single table entries, then the packed and strided weight outputs and the masking of pixel
// alpha, with numbers small enough to follow by hand.
TEST(AlphaTables, OpacityTablesAndWeightStreams)
{
    unsigned char table[256];
    make_opacity_table(table, 128);
    EXPECT_EQ(table[255], 128);
    EXPECT_EQ(table[100], 100 * 128 / 255);
    EXPECT_EQ(identity_alpha_table()[77], 77);

    const unsigned char pixels[12] = {1, 2, 3, 255, 4, 5, 6, 100, 7, 8, 9, 0};
    unsigned char weights[3];
    // Starting at byte 3 with stride 4 visits only the alphas 255, 100 and 0, and the weights are
    // written side by side.
    scale_alpha_by_table(table, weights, pixels + 3, 4, 3);
    EXPECT_EQ(weights[0], 128);
    EXPECT_EQ(weights[1], table[100]);
    EXPECT_EQ(weights[2], 0);
    unsigned char strided[12] = {};
    // Here the output also advances four bytes per weight, so the second one lands at index 4. The
    // array starts as zeros, and the check of index 1 shows that the bytes between are not
    // written.
    scale_alpha_by_table_strided(table, strided, pixels + 3, 4, 3);
    EXPECT_EQ(strided[0], 128);
    EXPECT_EQ(strided[4], table[100]);
    EXPECT_EQ(strided[1], 0);

    unsigned char masked[12];
    const unsigned char mask[3] = {255, 128, 255};
    mask_pixel_alpha(masked, pixels, mask, 3);
    EXPECT_EQ(masked[3], 254); // (255 * 255) >> 8
    // 100 * 128 is 12800, and shifting right by 8 gives 50. Dividing by 255 would give 50 as well,
    // so it is the first pixel, with 254 and not 255, that tells the two apart.
    EXPECT_EQ(masked[7], 50);
    EXPECT_EQ(masked[4], 4);
}

}  // namespace
}  // namespace paint
