/* A blend plug-in for the benchmark: plain "normal" blending written in C
 * as a plug-in author would, so the benchmark sees what a row costs when it
 * goes through a plug-in rather than the built-in kernel. */
#define FP_BLEND_PLUGIN
#include "image/blend/blend_plugin.h"

int32_t get_blend_func_count(void) { return 1; }
const char* get_blend_func_key(int32_t index) { return index == 0 ? "bnrm" : 0; }
const char* get_blend_func_name(int32_t index) { return index == 0 ? "Bench normal" : 0; }

void blend(uint8_t* dest, const uint8_t* source, const uint8_t* weights, int32_t bytes_per_pixel,
    int32_t weight_stride, int32_t channels, int32_t count, int32_t index)
{
    (void)index;
    for (int32_t i = 0; i < count; ++i) {
        const int w = weights[i * weight_stride];
        for (int32_t c = 0; c < channels; ++c) {
            uint8_t* d = &dest[i * bytes_per_pixel + c];
            *d = (uint8_t)(*d + ((int)source[i * bytes_per_pixel + c] - (int)*d) * w / 255);
        }
    }
}
