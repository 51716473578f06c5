// The AVX-512 paths of the composite kernels, sixteen pixels at a time,
// chosen at run time on processors with AVX-512 (foundation and byte/word
// instructions): the lane code of composite_lanes.h built for that set.
#include <immintrin.h>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx512f,avx512bw"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx512f,avx512bw")
// GCC 12's AVX-512 headers fill the unused merge source of the unmasked
// shifts and conversions with a self-initialised "undefined" vector, which
// its own uninitialised-use check then reports once they are inlined.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "image/blend/pixel_lanes_avx512.h"
#include "image/blend/composite_lanes.h"

namespace paint {

void blend_row_normal_avx512(unsigned char* d, const unsigned char* s, const unsigned char* w, int stride, int count)
{
    composite_row<lanes_avx512, normal_op>(d, s, w, stride, count, blend_row_normal_avx2);
}

void blend_row_multiply_avx512(unsigned char* d, const unsigned char* s, const unsigned char* w, int stride, int count)
{
    composite_row<lanes_avx512, multiply_op>(d, s, w, stride, count, blend_row_multiply_avx2);
}

void blend_row_screen_avx512(unsigned char* d, const unsigned char* s, const unsigned char* w, int stride, int count)
{
    composite_row<lanes_avx512, screen_op>(d, s, w, stride, count, blend_row_screen_avx2);
}

void blend_row_overlay_avx512(unsigned char* d, const unsigned char* s, const unsigned char* w, int stride, int count)
{
    composite_row<lanes_avx512, overlay_op>(d, s, w, stride, count, blend_row_overlay_avx2);
}

void blend_row_add_avx512(unsigned char* d, const unsigned char* s, const unsigned char* w, int stride, int count)
{
    composite_row<lanes_avx512, add_op>(d, s, w, stride, count, blend_row_add_avx2);
}

void blend_row_normal_opacity_avx512(unsigned char* d, const unsigned char* s, int opacity, int count)
{
    normal_opacity_row<lanes_avx512>(d, s, opacity, count, blend_row_normal_avx2);
}

}  // namespace paint

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC diagnostic pop
#pragma GCC pop_options
#endif
