#include "tools/vector/vec_stroke_kernels.h"

#include "image/blend/composite_kernels.h"

namespace vec {

box_kernels box_kernels_scalar() { return {box_filter_plain, box_count_plain}; }

box_kernels box_kernels_in_use()
{
    return paint::simd_kernels_enabled() && paint::avx2_available() ? box_kernels_avx2() : box_kernels_scalar();
}

}  // namespace vec
