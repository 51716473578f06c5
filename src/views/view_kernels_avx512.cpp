// The turned 4 x 4 supersampling on processors with AVX-512 F and BW (no
// VBMI): the lane code of view_kernel_lanes_avx512.h with 16-bit permutes
// in place of the byte permutes.
// GCC 12's AVX-512 intrinsics start their results from a deliberately
// unset register, which its own uninitialised-value warning then reports
// wherever they are inlined.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>

#include "platform/core/cpu.h"
#include "views/view_kernels.h"

#if defined(__x86_64__) || defined(__i386__)

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx512f,avx512bw"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx512f,avx512bw")
#endif

#define FP_VIEW_LANES_VBMI 0
#include "views/view_kernel_lanes_avx512.h"

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#endif

namespace paint {

bool view_avx512bw_available() { return kernel_instruction_set() >= instruction_set::avx512; }

// Outside the AVX-512 code: the table may be asked for on any processor.
const view_kernel_set& view_kernels_avx512bw()
{
    static const view_kernel_set set = [] {
        view_kernel_set k = view_kernels_avx2();
#if defined(__x86_64__) || defined(__i386__)
        k.supersample = supersample_turned_lanes;
#endif
        return k;
    }();
    return set;
}

}  // namespace paint
