// The border blur's wave (border_blur_wave.h) for processors with AVX-512:
// sixteen rows to a register in their natural lane order, one register to
// a block, the rows staged (border_blur_lanes_avx512.h). (The lanes first
// gathered their cells from the paper and scattered the blurred ones back.
// Reading eight cells of each row with plain loads and transposing them in
// registers, and writing them back so, cost as much as the gathers and
// scatters they replaced: bench/border_blur_bench.cpp, load 7-13, size 35
// 5.2-7.3 us against 4.5-6.5; without any gather or scatter, results
// unwritten, the wave would take 3.4. Staging the rows as the AVX2 lanes do
// was then no faster than gathering them: alternated at load 18-21, size 18
// 1.3-1.6 us against 1.3-1.7, 35 4.0-5.3 against 4.0-5.3, 114 32-44
// against 32-38. Staged, the wave passes over runs of alike steps on the
// staged cell words, and staged it is quicker: the same benchmark, VNNI
// wave, alternated on one core, four runs each: size 18 1.39-1.51 us
// against 1.50-1.61, 35 3.85-4.32 against 4.34-4.71, along an inked line 35
// 3.17-3.35 against 3.70-3.79; side by side on two cores, swapped, the
// pressure eraser's squares of 91 cells 12.9-14.0 us against 16.0-16.2 on
// the quicker core, 114 cells along an inked line 17.5-18.5 against 21.9,
// 114 random cells 24.1-24.8 against 25.0-26.4.)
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
    blur_wave<wave_lanes_avx512>(area, coverage, size, left, top, amount);
}

void blur_quotients_avx512(const std::int32_t* sums, const std::int32_t* divisors, std::int32_t* quotients,
                           int count)
{
    wave_quotients<wave_lanes_avx512>(sums, divisors, quotients, count);
}

}  // namespace paint

FP_TARGET_END
