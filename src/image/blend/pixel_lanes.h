// The lane types the blend kernels are written over: one register of whole
// pixels (4 bytes each) and the 16-bit operations on its unpacked halves.
// Each instruction set's file raises the processor target to its set,
// includes that set's lane type and then the kernel code (composite_lanes.h,
// merge_lanes.h), which is the same for all of them:
//
//   lanes_sse2    four pixels, SSE2 (pixel_lanes_sse2.h)
//   lanes_avx2    eight pixels, AVX2 (pixel_lanes_avx2.h)
//   lanes_avx512  sixteen pixels, AVX-512 F and BW (pixel_lanes_avx512.h)
//
// Each type gives the same operations under the same names: whole-register
// loads and stores, 16-bit arithmetic on unpacked halves, 32-bit and
// single-precision lanes (one a pixel), and the weight fetches.
// Unpack and pack work within each 128-bit part of a register, so a register
// unpacked into its low and high halves and packed back keeps its pixels in
// order on every lane type.
#pragma once

#include <cstdint>
#include <cstring>

namespace paint {
namespace {

// The weight of one pixel spread over blue, green and red, alpha 0.
inline std::uint32_t spread_one_weight(unsigned char w) { return w * 0x010101u; }

}  // namespace
}  // namespace paint
