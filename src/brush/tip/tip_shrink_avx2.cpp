// The shrinking resample of a tiny tip on processors with AVX2 (the tips of
// the smallest dabs): the same sums as the factory's own passes
// (brush_bitmap_factory.cpp), for an input and an output of at most eight
// pixels a side, every row of sums in one register (tip_shrink.h).
#include <immintrin.h>

#include <cstdint>

#include "brush/tip/brush_bitmap.h"
#include "brush/tip/tip_shrink.h"
#include "platform/core/cpu_target.h"

FP_TARGET_BEGIN_AVX2

namespace paint {

bool shrink_tiny_tip_avx2(const BrushBitmap& input, std::uint32_t h, std::uint32_t t0, std::uint32_t u0, int len,
                          BrushBitmap& output)
{
    const int n = input.size;
    if (n <= 0 || n > tiny_tip_limit || len <= 0 || len > tiny_tip_limit || h > 256)
        return false;
    shrink_taps<tiny_tip_limit> taps;
    taps.make(n, h, t0, len);

    // The input rows are added into the output rows in order, so only the
    // output row being summed and the one after it are open; an output row
    // is finished as soon as the inputs have passed it.
    const auto finish = [&](__m256i sums, int k) {
        __m256i total = _mm256_setzero_si256();
        for (int i = 0; i < taps.count; ++i) {
            const __m256i from = _mm256_load_si256(reinterpret_cast<const __m256i*>(taps.index[i]));
            const __m256i w = _mm256_load_si256(reinterpret_cast<const __m256i*>(taps.weight[i]));
            total = _mm256_add_epi32(total, _mm256_mullo_epi32(_mm256_permutevar8x32_epi32(sums, from), w));
        }
        // The high halves as eight 16-bit values (below 2^16, so the
        // unsigned pack keeps them), then the row's len of them.
        const __m256i high = _mm256_srli_epi32(total, 16);
        alignas(16) std::uint16_t values[tiny_tip_limit];
        _mm_store_si128(reinterpret_cast<__m128i*>(values),
                        _mm_packus_epi32(_mm256_castsi256_si128(high), _mm256_extracti128_si256(high, 1)));
        std::uint16_t* out = output.row(k);
        for (int j = 0; j < tiny_tip_limit; ++j)
            if (j < len)
                out[j] = values[j];
    };
    const __m256i column = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i input_columns = _mm256_cmpgt_epi32(_mm256_set1_epi32(n), column);
    const __m128i input_pairs = _mm_cmpgt_epi32(_mm_set1_epi32((n + 1) / 2), _mm_setr_epi32(0, 1, 2, 3));
    __m256i current = _mm256_setzero_si256(), next = _mm256_setzero_si256();
    int row = 0;
    const auto move_on = [&] {
        finish(current, row++);
        current = next;
        next = _mm256_setzero_si256();
    };
    std::uint32_t u = u0;
    for (int m = 0; m < n; ++m, u += h) {
        // The row's pixels in pairs; an odd row's last pair reaches into
        // the tip's border (or the next pixel of a larger block), which the
        // mask of input columns then drops.
        const __m128i pairs =
            _mm_maskload_epi32(reinterpret_cast<const int*>(input.row(m)), input_pairs);
        const __m256i pixels = _mm256_and_si256(_mm256_cvtepu16_epi32(pairs), input_columns);
        const auto k = static_cast<int>(u >> 8);
        while (row < k && row < len)
            move_on();
        const std::uint32_t f = u & 255;
        current = _mm256_add_epi32(current, _mm256_mullo_epi32(pixels, _mm256_set1_epi32(int(weight_here(f, h)))));
        if (weight_next(f, h) != 0)
            next = _mm256_add_epi32(next, _mm256_mullo_epi32(pixels, _mm256_set1_epi32(int(weight_next(f, h)))));
    }
    while (row < len)
        move_on();
    return true;
}

}  // namespace paint

FP_TARGET_END
