// The column sums of a small tip (tip_column_sums.h) on processors with
// AVX-512: each input row in two registers of sixteen 32-bit values, each
// block of sixteen output columns picking its first, second, ... input
// column from both (tip_shrink.h's taps), weighting and adding. Row by row
// one input pixel at a time, these sums took three times as long as the
// rows made from them. And the rows themselves, sixteen pixels a register.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "brush/tip/brush_bitmap.h"
#include "brush/tip/tip_column_sums.h"
#include "brush/tip/tip_shrink.h"
#include "platform/core/cpu_target.h"

FP_TARGET_BEGIN_AVX512

namespace paint {

namespace {

// The rows of a shrink whose output rows take V registers of sixteen sums
// (len at most 16 V): the row being summed (c) and the one after it (x),
// each row's high halves narrowed to 16 bits and stored under a mask of
// its len pixels. Where AVX2's rows took a register of eight more for
// every eight pixels (three for a 19-pixel dab), these take one for
// sixteen.
template <int V>
void add_rows(const std::uint32_t* sums, int n, std::uint32_t h, std::uint32_t u0, int len, BrushBitmap& output)
{
    static_assert(tip_column_sums::columns == 32, "two registers of sixteen a row");
    const __mmask32 row_pixels = len >= 32 ? __mmask32(0xFFFFFFFFu) : __mmask32((1u << len) - 1);
    const __m512i zero = _mm512_setzero_si512();
    __m512i c0 = zero, c1 = zero, x0 = zero, x1 = zero;
    int row = 0;
    const auto move_on = [&]() __attribute__((always_inline)) {
        const __m256i low = _mm512_cvtepi32_epi16(_mm512_srli_epi32(c0, 16));
        const __m512i both = V > 1 ? _mm512_inserti64x4(_mm512_castsi256_si512(low),
                                                        _mm512_cvtepi32_epi16(_mm512_srli_epi32(c1, 16)), 1)
                                   : _mm512_castsi256_si512(low);
        _mm512_mask_storeu_epi16(output.row(row), row_pixels, both);
        c0 = x0;
        c1 = x1;
        x0 = x1 = zero;
        ++row;
    };
    std::uint32_t u = u0;
    for (int m = 0; m < n; ++m, u += h) {
        const auto k = static_cast<int>(u >> 8);
        while (row < k && row < len)
            move_on();
        const std::uint32_t* from = sums + static_cast<std::ptrdiff_t>(m) * tip_column_sums::columns;
        const std::uint32_t f = u & 255;
        const __m512i here = _mm512_set1_epi32(static_cast<int>(weight_here(f, h)));
        const __m512i s0 = _mm512_loadu_si512(from);
        c0 = _mm512_add_epi32(c0, _mm512_mullo_epi32(s0, here));
        const __m512i s1 = V > 1 ? _mm512_loadu_si512(from + 16) : zero;
        if (V > 1)
            c1 = _mm512_add_epi32(c1, _mm512_mullo_epi32(s1, here));
        if (weight_next(f, h) != 0) {
            const __m512i beyond = _mm512_set1_epi32(static_cast<int>(weight_next(f, h)));
            x0 = _mm512_add_epi32(x0, _mm512_mullo_epi32(s0, beyond));
            if (V > 1)
                x1 = _mm512_add_epi32(x1, _mm512_mullo_epi32(s1, beyond));
        }
    }
    while (row < len)
        move_on();
}

}  // namespace

void add_tip_rows_avx512(const std::uint32_t* sums, int n, std::uint32_t h, std::uint32_t u0, int len,
                         BrushBitmap& output)
{
    if (len <= 16)
        add_rows<1>(sums, n, h, u0, len, output);
    else
        add_rows<2>(sums, n, h, u0, len, output);
}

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
