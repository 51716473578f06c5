// The border blur's wave (border_blur_wave.h) for processors with AVX-512:
// sixteen rows to a register in their natural lane order, one register to
// a block. Each lane gathers its cells from the paper and the blurred ones
// go back by scatter. (Reading eight cells of each row with plain loads and
// transposing them in registers, and writing them back so, cost as much as
// the gathers and scatters they replaced: bench/border_blur_bench.cpp, load
// 7-13, size 35 5.2-7.3 us against 4.5-6.5; without any gather or scatter,
// results unwritten, the wave would take 3.4. Staging the rows as the AVX2
// lanes do was no faster either: alternated at load 18-21, size 18 1.3-1.6
// us against 1.3-1.7, 35 4.0-5.3 against 4.0-5.3, 114 32-44 against
// 32-38.)
#include <immintrin.h>

#include <cstdint>

#include "platform/core/cpu_target.h"

FP_TARGET_BEGIN_AVX512

#include "brush/types/border_blur_lanes_avx512.h"
#include "brush/types/border_blur_wave.h"

namespace paint {

void blur_dab_cells_avx512(const border_blur_area& area, const BrushBitmap& coverage, int size, int left, int top,
                           std::uint32_t amount)
{
    blur_wave<staged_wave_lanes<wave_lanes_avx512>>(area, coverage, size, left, top, amount);
}

void blur_quotients_avx512(const std::int32_t* sums, const std::int32_t* divisors, std::int32_t* quotients,
                           int count)
{
    wave_quotients<wave_lanes_avx512>(sums, divisors, quotients, count);
}

}  // namespace paint

FP_TARGET_END
