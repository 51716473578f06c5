// The turned 4 x 4 supersampling on processors with AVX-512: the lane code
// of view_kernel_lanes_avx512.h built once for F and BW, whose 16-bit
// permutes stand in for the byte permutes (this file), and once more for F,
// BW and VBMI with the byte permutes (view_kernels_avx512vbmi.cpp, which
// includes this file with FP_VIEW_LANES_VBMI 1).
#include <immintrin.h>

#include "platform/core/cpu.h"
#include "platform/core/cpu_target.h"
#include "views/view_kernels.h"

#ifndef FP_VIEW_LANES_VBMI
#define FP_VIEW_LANES_VBMI 0
#endif

#if defined(__x86_64__) || defined(__i386__)

#if FP_VIEW_LANES_VBMI
FP_TARGET_BEGIN_AVX512VBMI
#else
FP_TARGET_BEGIN_AVX512
#endif

#include "views/view_lanes_avx512.h"
#include "views/view_kernel_lanes_avx512.h"

FP_TARGET_END

#endif

namespace paint {

namespace {

// Outside the AVX-512 code: the table may be asked for on any processor.
const view_kernel_set& turned_lanes_set()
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

}  // namespace

#if FP_VIEW_LANES_VBMI
bool view_avx512_available() { return kernel_instruction_set() >= instruction_set::avx512vbmi; }
const view_kernel_set& view_kernels_avx512() { return turned_lanes_set(); }
#else
bool view_avx512bw_available() { return kernel_instruction_set() >= instruction_set::avx512; }
const view_kernel_set& view_kernels_avx512bw() { return turned_lanes_set(); }
#endif

}  // namespace paint
