// The sixteen-pixel run of the free-transform kernel for turned rows over
// evenly spaced source rows, chosen at run time on processors with
// AVX-512: the lane code of transform_lanes.h built for that set, with the
// same bytes as the scalar kernel; the rest of each tile is the AVX2
// kernel's.
#include <immintrin.h>

#include "platform/core/cpu.h"
#include "platform/core/cpu_target.h"
#include "views/transform_kernels.h"

FP_TARGET_BEGIN_AVX512

#include "image/blend/pixel_lanes_avx512.h"
#include "views/transform_lanes.h"

namespace paint {

void transform_tile_avx512(unsigned char* pixels, const tf_walk& walk, tf_rows rows)
{
    transform_tile_avx2_with(pixels, walk, rows, even_rows_run<lanes_avx512>);
}

}  // namespace paint

FP_TARGET_END

namespace paint {

bool avx512_transform_available() { return kernel_instruction_set() >= instruction_set::avx512; }

}  // namespace paint
