// A small blend plug-in written against the plug-in header, as a library
// author would write it ("dark": the darker of the two colours), linked
// into the test so the prototypes the header declares for plug-ins are
// checked against the function types the host calls through.
#define FP_BLEND_PLUGIN
#include "image/blend/blend_plugin.h"

#include <gtest/gtest.h>

#include <type_traits>
#include <vector>

#include "image/blend/alpha_tables.h"
#include "image/blend/blend_func_data.h"
#include "image/blend/blend_modes.h"

extern "C" {

int32_t get_blend_func_count(void) { return 1; }
const char* get_blend_func_key(int32_t) { return "drk"; }
const char* get_blend_func_name(int32_t) { return "Darken"; }

void blend(uint8_t* dest, const uint8_t* source, const uint8_t* weights, int32_t bytes_per_pixel,
    int32_t weight_stride, int32_t channels, int32_t count, int32_t)
{
    for (int32_t i = 0; i < count; ++i) {
        const int w = weights[i * weight_stride];
        for (int32_t c = 0; c < channels; ++c) {
            uint8_t& d = dest[i * bytes_per_pixel + c];
            const int s = source[i * bytes_per_pixel + c];
            const int dark = s < d ? s : d;
            d = static_cast<uint8_t>(d + (dark - d) * w / 255);
        }
    }
}

void merge(uint8_t* out, const uint8_t* upper, const uint8_t* lower, const uint8_t* upper_alpha,
    const uint8_t* lower_alpha, int32_t upper_alpha_stride, int32_t lower_alpha_stride, int32_t bytes_per_pixel,
    int32_t channels, int32_t count, int32_t)
{
    for (int32_t i = 0; i < count; ++i) {
        const int b = upper_alpha[i * upper_alpha_stride];
        const int a = lower_alpha[i * lower_alpha_stride];
        for (int32_t c = 0; c < channels; ++c) {
            const int d = lower[i * bytes_per_pixel + c], s = upper[i * bytes_per_pixel + c];
            out[i * bytes_per_pixel + c] = static_cast<uint8_t>(b ? (s < d ? s : d) : d);
        }
        out[i * bytes_per_pixel + 3] = static_cast<uint8_t>(a > b ? a : b);
    }
}

}  // extern "C"

namespace paint {
namespace {

static_assert(std::is_same_v<decltype(&blend), fp_blend_fn>);
static_assert(std::is_same_v<decltype(&merge), fp_merge_fn>);
static_assert(std::is_same_v<decltype(&get_blend_func_count), fp_get_blend_func_count_fn>);
static_assert(std::is_same_v<decltype(&get_blend_func_key), fp_get_blend_func_key_fn>);
static_assert(std::is_same_v<decltype(&get_blend_func_name), fp_get_blend_func_name_fn>);

TEST(BlendPlugin, HostDrivesAPluginThroughTheHeaderTypes)
{
    c_blend_func_data entry;
    entry.blend = blend;
    entry.merge = merge;
    entry.name = get_blend_func_name(0);
    entry.index = 0;

    // Layer pixels over a composite: the darker colour wins where the layer covers.
    std::vector<unsigned char> dest = {200, 50, 100, 255, 200, 50, 100, 255};
    const std::vector<unsigned char> src = {100, 100, 100, 255, 100, 100, 100, 0};
    composite_row(blend_plugin, &entry, dest.data(), src.data(), src.data() + 3, 4, 2);
    EXPECT_EQ(dest, (std::vector<unsigned char>{100, 50, 100, 255, 200, 50, 100, 255}));

    std::vector<unsigned char> lower(16384, 0), upper(16384, 0);
    lower[0] = 200, lower[3] = 100;
    upper[0] = 10, upper[3] = 255;
    merge_tile_pixels(blend_plugin, &entry, lower.data(), upper.data(), identity_alpha_table());
    EXPECT_EQ(lower[0], 10);
    EXPECT_EQ(lower[3], 255);
}

}  // namespace
}  // namespace paint
