// The border blur's AVX-512 wave (border_blur_lanes_avx512.h) for
// processors with VNNI: each 16-bit multiply-add of a channel's sum added
// to it in the same instruction, three instructions a channel fewer a step.
#include <immintrin.h>

#include <cstdint>

#include "platform/core/cpu_target.h"

FP_TARGET_BEGIN_AVX512VNNI

#include "brush/types/border_blur_lanes_avx512.h"
#include "brush/types/border_blur_wave.h"

namespace paint {

namespace {

struct wave_lanes_avx512_vnni : wave_lanes_avx512 {
    static reg madd16_add(reg sum, reg a, reg b) { return _mm512_dpwssd_epi32(sum, a, b); }
};

}  // namespace

void blur_dab_cells_avx512_vnni(const border_blur_area& area, const BrushBitmap& coverage, int size, int left,
                                int top, std::uint32_t amount)
{
    blur_wave<wave_lanes_avx512_vnni>(area, coverage, size, left, top, amount);
}

}  // namespace paint

FP_TARGET_END
