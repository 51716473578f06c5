// The column sums of a small tip (tip_column_sums.h) on processors with
// AVX-512: each input row in two registers of sixteen 32-bit values, each
// block of sixteen output columns picking its first, second, ... input
// column from both (tip_shrink.h's taps), weighting and adding. Row by row
// one input pixel at a time, these sums took three times as long as the
// rows made from them.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "brush/tip/brush_bitmap.h"
#include "brush/tip/tip_column_sums.h"
#include "brush/tip/tip_shrink.h"
#include "platform/core/cpu_target.h"

FP_TARGET_BEGIN_AVX512

namespace paint {

void sum_tip_columns_avx512(const BrushBitmap& input, std::uint32_t h, std::uint32_t t0, std::uint32_t* sums)
{
    static_assert(tip_column_sums::columns == 32, "two blocks of sixteen a row");
    const int n = input.size;
    if (n <= 0 || n > small_tip_limit)
        return;
    // Every column of the row is summed, not only those of the request at
    // hand: later requests with the same offset may be a column longer.
    shrink_taps<small_tip_limit> taps;
    taps.make(n, h, t0, tip_column_sums::columns);
    const __mmask32 input_columns = n >= 32 ? __mmask32(0xFFFFFFFFu) : __mmask32((1u << n) - 1);
    for (int m = 0; m < n; ++m) {
        // The tip's border and anything past the row are left out.
        const __m512i pixels = _mm512_maskz_loadu_epi16(input_columns, input.row(m));
        const __m512i low = _mm512_cvtepu16_epi32(_mm512_castsi512_si256(pixels));
        const __m512i high = _mm512_cvtepu16_epi32(_mm512_extracti64x4_epi64(pixels, 1));
        __m512i first = _mm512_setzero_si512(), second = _mm512_setzero_si512();
        for (int i = 0; i < taps.count; ++i) {
            const auto pick = [&](int block) __attribute__((always_inline)) {
                const __m512i from = _mm512_load_si512(&taps.index[i][16 * block]);
                const __m512i w = _mm512_load_si512(&taps.weight[i][16 * block]);
                return _mm512_mullo_epi32(_mm512_permutex2var_epi32(low, from, high), w);
            };
            first = _mm512_add_epi32(first, pick(0));
            second = _mm512_add_epi32(second, pick(1));
        }
        std::uint32_t* out = sums + static_cast<std::ptrdiff_t>(m) * tip_column_sums::columns;
        _mm512_storeu_si512(out, first);
        _mm512_storeu_si512(out + 16, second);
    }
}

}  // namespace paint

FP_TARGET_END
