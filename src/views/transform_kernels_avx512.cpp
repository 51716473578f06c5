// The sixteen-pixel run of the free-transform kernel for turned rows over
// evenly spaced source rows, chosen at run time on processors with
// AVX-512: the lane code of transform_lanes.h built for that set, with the
// same bytes as the scalar kernel; the rest of each tile is the AVX2
// kernel's.
#include <immintrin.h>

#include "platform/core/cpu.h"
#include "views/transform_kernels.h"

// GCC 12's own AVX-512 header fills unused lanes from a variable it leaves
// uninitialised on purpose, and warns about that at every inlined use.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,avx512f,avx512bw"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2,avx512f,avx512bw")
#endif

#include "image/blend/pixel_lanes_avx512.h"
#include "views/transform_lanes.h"

namespace paint {

void transform_tile_avx512(unsigned char* pixels, const tf_walk& walk, tf_rows rows)
{
    transform_tile_avx2_with(pixels, walk, rows, even_rows_run<lanes_avx512>);
}

}  // namespace paint

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

namespace paint {

bool avx512_transform_available() { return kernel_instruction_set() >= instruction_set::avx512; }

}  // namespace paint
