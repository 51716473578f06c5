// The AVX-512 paths of the composite kernels, sixteen pixels at a time,
// chosen at run time on processors with AVX-512 (foundation and byte/word
// instructions): the lane code of composite_lanes.h built for that set.
#include <immintrin.h>

#include <cstring>

#include "platform/core/cpu_target.h"

FP_TARGET_BEGIN_AVX512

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

void blend_row_normal_onto_avx512(
    unsigned char* d, const unsigned char* below, const unsigned char* s, int opacity, int count)
{
    normal_onto_row<lanes_avx512>(d, below, s, opacity, count, blend_row_normal_avx2);
}

}  // namespace paint

FP_TARGET_END
