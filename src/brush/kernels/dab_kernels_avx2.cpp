// The AVX2 paths of the dab kernels: the lane code of dab_kernel_lanes.h
// built for processors with AVX2 (chosen at run time), the same values as
// the SSE2 and scalar paths.
#include <immintrin.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>

#include "brush/kernels/dab_kernels.h"

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

#define FP_DAB_LANES_WIDE 1
#include "brush/kernels/dab_kernel_lanes.h"

namespace paint {

void dab_normal_avx2(dab_span_context& span) { normal_lanes(span); }
void dab_erase_avx2(dab_span_context& span) { erase_lanes(span); }
void dab_alpha_add_avx2(dab_span_context& span) { alpha_add_lanes(span); }
void dab_pressure_erase_avx2(dab_span_context& span, int e, int s) { pressure_erase_lanes(span, e, s); }

}  // namespace paint

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
