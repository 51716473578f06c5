/*
 * Compares the blend kernels byte by byte with the plain reference functions in ref. Random tiles
 * go through composite_row, which changes colour but leaves the lower alpha alone, and through
 * merge_tile_pixels, which computes a new alpha too. Both run for known and unknown keys at
 * opacity 255 and 128. The last test puts recording functions in a plug-in entry and checks the
 * pointers and numbers they receive.
 */
#include "image/blend/blend_modes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "foundation/settings/setting_values.h"
#include "support/setting_guard.h"
#include "image/blend/alpha_tables.h"
#include "image/blend/blend_func_data.h"
#include "image/blend/blend_reference.h"
#include "platform/core/cpu.h"

namespace paint {
namespace {

// The expected behaviour for one key. In composite, d and s are the lower and upper colour and w
// is the weight. In the merge functions, a is the lower alpha and b the upper alpha after opacity
// has been applied.
struct key_case {
    const char* code;
    int (*composite)(int d, int s, int w); // null: normal
    int (*merge)(int a, int b, int d, int s);
    int (*merge_alpha)(int a, int b);
};

// Every key the kernels know, and keys they do not (composited and merged as normal).
const key_case keys[] = {
    {"norm", nullptr, ref::merge_normal, ref::merge_alpha},
    {"mul ", ref::multiply, ref::merge_multiply, ref::merge_alpha},
    {"lddg", ref::add, ref::merge_add, ref::merge_add_alpha},
    {"scrn", ref::screen, ref::merge_screen, ref::merge_alpha},
    {"over", ref::overlay, ref::merge_normal, ref::merge_alpha},
    {"qass", nullptr, ref::merge_normal, ref::merge_alpha},
    {"diff", nullptr, ref::merge_normal, ref::merge_alpha},
    {"dark", nullptr, ref::merge_normal, ref::merge_alpha},
};

blend_key key_of(const char* code)
{
    return make_blend_key({code[0], code[1], code[2], code[3], 0});
}

struct tile_pair {
    std::vector<unsigned char> lower, upper;
};

// Builds two tiles of 4096 pixels, four bytes each with alpha in the last, hence 16384 bytes. A
// given seed yields the same tiles on each run, so a failure can be repeated.
tile_pair random_tiles(unsigned seed)
{
    std::mt19937 rng(seed);
    tile_pair t{std::vector<unsigned char>(16384), std::vector<unsigned char>(16384)};
    for (auto& b : t.lower)
        b = static_cast<unsigned char>(rng());
    for (auto& b : t.upper)
        b = static_cast<unsigned char>(rng());
    // Overwrites the alpha of the first 256 upper pixels with 0 to 255, so the edge values 0 and
    // 255 are covered whatever the random bytes were.
    for (int i = 0; i < 256; ++i)
        t.upper[4 * i + 3] = static_cast<unsigned char>(i); // every alpha, 0 included
    return t;
}

TEST(BlendModes, KeysAreFourCharacterCodes)
{
    // This is 0x6D726F6E, whose bytes from the low end are 6E 6F 72 6D, the letters "norm". The
    // key thus reads as text in little-endian memory.
    EXPECT_EQ(blend_normal, 1836216174);
    const blend_key k = blend_multiply;
    unsigned char bytes[4];
    std::memcpy(bytes, &k, 4);
    EXPECT_EQ(0, std::memcmp(bytes, "mul ", 4));
    EXPECT_NE(find_blend_mode(blend_overlay), nullptr);
    EXPECT_EQ(find_blend_mode(key_of("diff")), nullptr);
}

// A layer tile composited the way the compositor does it: weights are the
// source alpha at stride 4 at full opacity, else the opacity table applied
// into a contiguous buffer.
TEST(BlendModes, EveryKeyCompositesAtFullAndHalfOpacity)
{
    // simd_level is a global that the loop below overwrites, so it is put under a guard before the
    // first change.
    test::setting_guard keep{simd_level};
    for (int level : {0, 4}) {
        simd_level = level;
        // Level 4 alone is not enough: on a processor without SSE2 the scalar result is expected
        // at that level too.
        const bool vector = level >= 4 && sse2_available();
        for (const key_case& k : keys) {
            for (int opacity : {255, 128}) {
                tile_pair t = random_tiles(static_cast<unsigned>(opacity + level));
                unsigned char table[256];
                make_opacity_table(table, opacity);
                std::vector<unsigned char> weights(4096);
                // Points at the alpha byte of the first upper pixel; a stride of 4 then steps from
                // one alpha to the next without copying.
                const unsigned char* w = t.upper.data() + 3;
                int stride = 4;
                if (opacity != 255) {
                    scale_alpha_by_table(table, weights.data(), t.upper.data() + 3, 4, 4096);
                    w = weights.data();
                    stride = 1;
                }
                // Works on a copy because t.lower is needed unchanged as input to the reference
                // below.
                std::vector<unsigned char> dest = t.lower;
                composite_row(key_of(k.code), nullptr, dest.data(), t.upper.data(), w, stride, 4096);
                for (int i = 0; i < 4096; ++i) {
                    const int wi = w[i * stride];
                    for (int c = 0; c < 3; ++c) {
                        const int d = t.lower[4 * i + c], s = t.upper[4 * i + c];
                        // Normal compositing has separate vector and scalar references, so its
                        // result depends on the level. The modes with a composite function have
                        // one reference and must give the same bytes at both levels.
                        const int expected = k.composite ? k.composite(d, s, wi)
                            : vector                     ? ref::normal_vector(d, s, wi)
                                                         : ref::normal_scalar(d, s, wi);
                        ASSERT_EQ(dest[4 * i + c], expected) << k.code << " opacity " << opacity << " level " << level;
                    }
                    // Compositing must leave the lower tile's alpha as it was.
                    ASSERT_EQ(dest[4 * i + 3], t.lower[4 * i + 3]);
                }
            }
        }
    }
}

TEST(BlendModes, EveryKeyMergesAtFullAndHalfOpacity)
{
    for (const key_case& k : keys) {
        for (int opacity : {255, 128}) {
            tile_pair t = random_tiles(static_cast<unsigned>(opacity) * 3);
            unsigned char table[256];
            make_opacity_table(table, opacity);
            std::vector<unsigned char> lower = t.lower;
            merge_tile_pixels(key_of(k.code), nullptr, lower.data(), t.upper.data(), table);
            for (int i = 0; i < 4096; ++i) {
                // The upper alpha is looked up in the opacity table first, so b can be 0 even
                // where the stored alpha is not.
                const int a = t.lower[4 * i + 3], b = table[t.upper[4 * i + 3]];
                for (int c = 0; c < 3; ++c) {
                    const int d = t.lower[4 * i + c], s = t.upper[4 * i + c];
                    // Where b is 0 the lower pixel stays untouched, colour and alpha alike, and
                    // the reference functions are not consulted. The first pixel, with its alpha
                    // of 0, exercises this.
                    ASSERT_EQ(lower[4 * i + c], b == 0 ? d : k.merge(a, b, d, s)) << k.code << " opacity " << opacity;
                }
                ASSERT_EQ(lower[4 * i + 3], b == 0 ? a : k.merge_alpha(a, b)) << k.code;
            }
        }
    }
}

// What a plug-in received on its last call.
struct plugin_calls {
    // The record is a global because plug-in entries are plain function pointers and have no way
    // to carry a test object along.
    int blends = 0, merges = 0;
    const uint8_t *dest = nullptr, *source = nullptr, *weights = nullptr, *lower = nullptr, *lower_alpha = nullptr;
    int32_t args[6] = {};
    // A copy and not a pointer, so the test can read the values after the merge call has returned.
    std::vector<unsigned char> upper_alpha;
} calls;

void fake_blend(uint8_t* dest, const uint8_t* source, const uint8_t* weights, int32_t bpp, int32_t stride,
    int32_t channels, int32_t count, int32_t index)
{
    ++calls.blends;
    calls.dest = dest, calls.source = source, calls.weights = weights;
    // A blend call passes five numbers; the trailing 0 fills the sixth place so that the same
    // array serves both kinds of call.
    const int32_t a[] = {bpp, stride, channels, count, index, 0};
    std::memcpy(calls.args, a, sizeof a);
    dest[0] = 42;
}

void fake_merge(uint8_t* out, const uint8_t* upper, const uint8_t* lower, const uint8_t* upper_alpha,
    const uint8_t* lower_alpha, int32_t s1, int32_t s2, int32_t s3, int32_t channels, int32_t count, int32_t index)
{
    ++calls.merges;
    calls.dest = out, calls.source = upper, calls.lower = lower, calls.lower_alpha = lower_alpha;
    const int32_t a[] = {s1, s2, s3, channels, count, index};
    std::memcpy(calls.args, a, sizeof a);
    // Reads 16384 bytes, so the alpha buffer handed to a plug-in must span 4096 entries at stride
    // 4. The test looks at the first byte of each group of four.
    calls.upper_alpha.assign(upper_alpha, upper_alpha + 16384);
}

TEST(BlendModes, PluginEntriesTakeOverCompositeAndMerge)
{
    // Clears what an earlier run of the test in the same process may have left in the global
    // record.
    calls = {};
    c_blend_func_data entry;
    entry.blend = fake_blend;
    entry.merge = fake_merge;
    entry.index = 3;
    tile_pair t = random_tiles(1);

    composite_row(blend_plugin, &entry, t.lower.data(), t.upper.data(), t.upper.data() + 3, 4, 100);
    EXPECT_EQ(calls.blends, 1);
    EXPECT_EQ(calls.dest, t.lower.data());
    EXPECT_EQ(calls.source, t.upper.data());
    EXPECT_EQ(calls.weights, t.upper.data() + 3);
    // In order: 4 bytes per pixel, weight stride 4, 3 colour channels, 100 pixels, the entry's
    // index 3, and the filler 0.
    const int32_t blend_args[] = {4, 4, 3, 100, 3, 0};
    EXPECT_EQ(0, std::memcmp(calls.args, blend_args, sizeof blend_args));

    unsigned char table[256];
    make_opacity_table(table, 100);
    merge_tile_pixels(blend_plugin, &entry, t.lower.data(), t.upper.data(), table);
    EXPECT_EQ(calls.merges, 1);
    // Output and lower tile are the same address: the merge works in place, so a plug-in must cope
    // with its input being overwritten as it writes.
    EXPECT_EQ(calls.dest, t.lower.data());
    EXPECT_EQ(calls.lower, t.lower.data());
    EXPECT_EQ(calls.source, t.upper.data());
    EXPECT_EQ(calls.lower_alpha, t.lower.data() + 3);
    // Three strides of 4, then 3 channels, 4096 pixels and index 3.
    const int32_t merge_args[] = {4, 4, 4, 3, 4096, 3};
    EXPECT_EQ(0, std::memcmp(calls.args, merge_args, sizeof merge_args));
    for (int i = 0; i < 4096; ++i)
        ASSERT_EQ(calls.upper_alpha[4 * i], table[t.upper[4 * i + 3]]);

    // Without a merge function the plug-in layer merges as normal.
    entry.merge = nullptr;
    // Copied at this point and not earlier, because fake_blend has already written 42 into the
    // first byte of the lower tile.
    std::vector<unsigned char> expected = t.lower;
    merge_row_normal(expected.data(), expected.data(), t.upper.data(), 4096, identity_alpha_table(), table);
    merge_tile_pixels(blend_plugin, &entry, t.lower.data(), t.upper.data(), table);
    EXPECT_EQ(t.lower, expected);
    // Still 1, so the second merge did not reach the plug-in's function.
    EXPECT_EQ(calls.merges, 1);
}

}  // namespace
}  // namespace paint
