/* Blend plug-ins for the application's tests, one source built as several
 * libraries (FP_TEST_PLUGIN_A, _B, _C), each written against the plug-in
 * header as an outside author would.
 *
 * A: "Darken" (key "drk", three characters) and "Lighten" ("lgt "), with
 *    three faulty entries between them: a null name, a five-character key
 *    and a null key. Has merge.
 * B: "Darken B" with the same key, its blend writes the inverted source;
 *    no merge.
 * C: only two of the four required exports. */
#define FP_BLEND_PLUGIN
#include "image/blend/blend_plugin.h"

#include <stddef.h>

static inline uint8_t mix(uint8_t d, uint8_t s, int w) { return (uint8_t)(d + ((int)s - (int)d) * w / 255); }

#if defined(FP_TEST_PLUGIN_A)

static const char* const keys[] = {"drk", "lite", "toolong", NULL, "lgt "};
static const char* const names[] = {"Darken", NULL, "Long", "NoKey", "Lighten"};

int32_t get_blend_func_count(void) { return 5; }
const char* get_blend_func_key(int32_t i) { return keys[i]; }
const char* get_blend_func_name(int32_t i) { return names[i]; }

static uint8_t pick(uint8_t d, uint8_t s, int32_t index)
{
    if (index == 4)
        return s > d ? s : d;
    return s < d ? s : d;
}

void blend(uint8_t* dest, const uint8_t* source, const uint8_t* weights, int32_t bytes_per_pixel,
    int32_t weight_stride, int32_t channels, int32_t count, int32_t index)
{
    for (int32_t i = 0; i < count; ++i) {
        const int w = weights[i * weight_stride];
        for (int32_t c = 0; c < channels; ++c) {
            uint8_t* d = &dest[i * bytes_per_pixel + c];
            *d = mix(*d, pick(*d, source[i * bytes_per_pixel + c], index), w);
        }
    }
}

void merge(uint8_t* out, const uint8_t* upper, const uint8_t* lower, const uint8_t* upper_alpha,
    const uint8_t* lower_alpha, int32_t upper_alpha_stride, int32_t lower_alpha_stride, int32_t bytes_per_pixel,
    int32_t channels, int32_t count, int32_t index)
{
    for (int32_t i = 0; i < count; ++i) {
        const int b = upper_alpha[i * upper_alpha_stride];
        const int a = lower_alpha[i * lower_alpha_stride];
        for (int32_t c = 0; c < channels; ++c) {
            const uint8_t d = lower[i * bytes_per_pixel + c];
            out[i * bytes_per_pixel + c] = mix(d, pick(d, upper[i * bytes_per_pixel + c], index), b);
        }
        out[i * bytes_per_pixel + 3] = (uint8_t)(a > b ? a : b);
    }
}

#elif defined(FP_TEST_PLUGIN_B)

int32_t get_blend_func_count(void) { return 1; }
const char* get_blend_func_key(int32_t i) { return i == 0 ? "drk " : NULL; }
const char* get_blend_func_name(int32_t i) { return i == 0 ? "Darken B" : NULL; }

void blend(uint8_t* dest, const uint8_t* source, const uint8_t* weights, int32_t bytes_per_pixel,
    int32_t weight_stride, int32_t channels, int32_t count, int32_t index)
{
    (void)index;
    for (int32_t i = 0; i < count; ++i)
        for (int32_t c = 0; c < channels; ++c) {
            uint8_t* d = &dest[i * bytes_per_pixel + c];
            *d = mix(*d, (uint8_t)(255 - source[i * bytes_per_pixel + c]), weights[i * weight_stride]);
        }
}

#elif defined(FP_TEST_PLUGIN_C)

int32_t get_blend_func_count(void) { return 1; }

void blend(uint8_t* dest, const uint8_t* source, const uint8_t* weights, int32_t bytes_per_pixel,
    int32_t weight_stride, int32_t channels, int32_t count, int32_t index)
{
    (void)dest, (void)source, (void)weights, (void)bytes_per_pixel;
    (void)weight_stride, (void)channels, (void)count, (void)index;
}

#endif
