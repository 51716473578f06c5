// The AVX2 path of the computed weights, thirty-two values at a time,
// chosen at run time on processors with AVX2: the lane code of
// alpha_lanes.h built for that set.
#include <immintrin.h>

#include "image/blend/alpha_tables.h"
#include "platform/core/cpu_target.h"

FP_TARGET_BEGIN_AVX2

#include "image/blend/pixel_lanes_avx2.h"
#include "image/blend/alpha_lanes.h"

namespace paint {

void scale_alpha_by_opacity_avx2(int opacity, unsigned char* out, const unsigned char* alpha, int stride, int count)
{
    scale_alpha_lanes<lanes_avx2>(opacity, out, alpha, stride, count, scale_alpha_by_opacity_sse2);
}

}  // namespace paint

FP_TARGET_END
