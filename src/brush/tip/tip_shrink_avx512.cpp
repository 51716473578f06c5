// The shrinking resample of a tip on processors with AVX-512: the same sums
// as the factory's own passes (brush_bitmap_factory.cpp), for an input and
// an output of at most 32 pixels a side (small) or of up to 128 into up to
// 64 (larger).
//
// The input rows are added into the output rows as whole rows of 32-bit
// sums, vectors of sixteen; each output row is then made from its sums in
// registers (tip_shrink.h), without the two turns of the block the
// factory's passes need. A small tip's sums are two vectors a row, each
// block of sixteen output columns picking from both; a larger tip's block
// picks from a window of 32 of its row.
#include <immintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "brush/tip/brush_bitmap.h"
#include "brush/tip/tip_shrink.h"
#include "platform/core/cpu_target.h"

FP_TARGET_BEGIN_AVX512

namespace paint {

namespace {

// Sixteen output columns from a window of 32 sums (low, high): tap i of
// column j picks window value index[i row][j] with weight[i row][j] (rows
// row_stride values apart); the high halves of the totals, the first
// columns of them, to out.
inline void finish_sixteen(__m512i low, __m512i high, const std::uint32_t* index, const std::uint32_t* weight,
                           int row_stride, int taps, int columns, std::uint16_t* out)
{
    __m512i total = _mm512_setzero_si512();
    for (int i = 0; i < taps; ++i) {
        const __m512i from = _mm512_load_si512(index + i * row_stride);
        const __m512i w = _mm512_load_si512(weight + i * row_stride);
        total = _mm512_add_epi32(total, _mm512_mullo_epi32(_mm512_permutex2var_epi32(low, from, high), w));
    }
    const auto written = static_cast<__mmask32>((1u << columns) - 1);
    _mm512_mask_storeu_epi16(out, written, _mm512_castsi256_si512(_mm512_cvtepi32_epi16(_mm512_srli_epi32(total, 16))));
}

}  // namespace

bool shrink_small_tip_avx512(const BrushBitmap& input, std::uint32_t h, std::uint32_t t0, std::uint32_t u0, int len,
                             BrushBitmap& output)
{
    const int n = input.size;
    if (n <= 0 || n > small_tip_limit || len <= 0 || len > small_tip_limit || h > 256)
        return false;
    shrink_taps<small_tip_limit> taps;
    taps.make(n, h, t0, len);

    // The input rows are added into the output rows in order, so only the
    // output row being summed and the one after it are open, each in two
    // registers of sixteen sums; a row is made into its output row as soon
    // as the inputs have passed it. (Summed in a scratch, each input row's
    // adds went through memory, and the scratch was cleared first.)
    const int blocks = (len + 15) / 16;
    const __m512i zero = _mm512_setzero_si512();
    __m512i current_low = zero, current_high = zero, next_low = zero, next_high = zero;
    int row = 0;
    const auto move_on = [&]() __attribute__((always_inline)) {
        std::uint16_t* out = output.row(row);
        for (int b = 0; b < blocks; ++b)
            finish_sixteen(current_low, current_high, &taps.index[0][16 * b], &taps.weight[0][16 * b],
                           small_tip_limit, taps.count, std::min(16, len - 16 * b), out + 16 * b);
        current_low = next_low;
        current_high = next_high;
        next_low = next_high = zero;
        ++row;
    };
    const __mmask32 input_columns = n >= 32 ? __mmask32(0xFFFFFFFFu) : __mmask32((1u << n) - 1);
    std::uint32_t u = u0;
    for (int m = 0; m < n; ++m, u += h) {
        const __m512i pixels = _mm512_maskz_loadu_epi16(input_columns, input.row(m));
        const __m512i low = _mm512_cvtepu16_epi32(_mm512_castsi512_si256(pixels));
        const __m512i high = _mm512_cvtepu16_epi32(_mm512_extracti64x4_epi64(pixels, 1));
        const auto k = static_cast<int>(u >> 8);
        while (row < k && row < len)
            move_on();
        const std::uint32_t f = u & 255;
        const __m512i here = _mm512_set1_epi32(static_cast<int>(weight_here(f, h)));
        current_low = _mm512_add_epi32(current_low, _mm512_mullo_epi32(low, here));
        current_high = _mm512_add_epi32(current_high, _mm512_mullo_epi32(high, here));
        if (weight_next(f, h) != 0) {
            const __m512i beyond = _mm512_set1_epi32(static_cast<int>(weight_next(f, h)));
            next_low = _mm512_add_epi32(next_low, _mm512_mullo_epi32(low, beyond));
            next_high = _mm512_add_epi32(next_high, _mm512_mullo_epi32(high, beyond));
        }
    }
    while (row < len)
        move_on();
    return true;
}

namespace {

// The input rows of a larger shrink added into the output rows 0 .. len - 1
// (width sums a row, Chunks vectors of sixteen), by h / 256 from offset u0.
// The rows come in order, so only the output row being summed and the one
// after it are open, in registers; each is stored once, when the inputs
// have passed it.
template <int Chunks>
void sum_rows16(const BrushBitmap& input, std::uint32_t h, std::uint32_t u0, int len, unsigned int* scratch, int width)
{
    const int n = input.size;
    const auto last_columns = static_cast<__mmask32>((1u << (n - 16 * (Chunks - 1))) - 1);
    __m512i current[Chunks], next[Chunks];
    // Whole unrolled, so the open rows stay in registers.
#pragma GCC unroll 8
    for (int c = 0; c < Chunks; ++c)
        current[c] = next[c] = _mm512_setzero_si512();
    int row = 0;
    const auto move_on = [&] {
        unsigned int* line = scratch + static_cast<std::ptrdiff_t>(row) * width;
#pragma GCC unroll 8
        for (int c = 0; c < Chunks; ++c) {
            _mm512_storeu_si512(line + 16 * c, current[c]);
            current[c] = next[c];
            next[c] = _mm512_setzero_si512();
        }
        ++row;
    };
    std::uint32_t u = u0;
    for (int m = 0; m < n; ++m, u += h) {
        const std::uint16_t* pixels = input.row(m);
        const auto k = static_cast<int>(u >> 8);
        while (row < k && row < len)
            move_on();
        const std::uint32_t f = u & 255;
        const __m512i here = _mm512_set1_epi32(static_cast<int>(weight_here(f, h)));
        const __m512i beyond = _mm512_set1_epi32(static_cast<int>(weight_next(f, h)));
        __m512i values[Chunks];
#pragma GCC unroll 8
        for (int c = 0; c < Chunks; ++c) {
            // The row's last chunk leaves the tip's border (and anything
            // past it) out.
            const __mmask32 columns = c + 1 < Chunks ? __mmask32(0xFFFF) : last_columns;
            values[c] = _mm512_cvtepu16_epi32(_mm512_castsi512_si256(_mm512_maskz_loadu_epi16(columns, pixels + 16 * c)));
            current[c] = _mm512_add_epi32(current[c], _mm512_mullo_epi32(values[c], here));
        }
        if (weight_next(f, h) != 0) {
#pragma GCC unroll 8
            for (int c = 0; c < Chunks; ++c)
                next[c] = _mm512_add_epi32(next[c], _mm512_mullo_epi32(values[c], beyond));
        }
    }
    while (row < len)
        move_on();
}

// Each output row of a larger shrink from its sums (width a row in
// scratch), sixteen output columns a block, from a window of 32 input
// columns (read no further than the input's n): block by block, the
// block's Taps indices and weights held in registers over all its rows.
// (Row by row, every block read its taps again at each row, a third of the
// rows' instructions.)
template <int Taps>
void finish_blocks(const wide_shrink_blocks<16>& blocks, int n, int len, const unsigned int* scratch, int width,
                   BrushBitmap& output)
{
    for (int b = 0; b < blocks.blocks; ++b) {
        __m512i index[Taps], weight[Taps];
#pragma GCC unroll 4
        for (int i = 0; i < Taps; ++i) {
            index[i] = _mm512_load_si512(blocks.index[b][i]);
            weight[i] = _mm512_load_si512(blocks.weight[b][i]);
        }
        const int inside = n - blocks.lo[b];
        const __mmask16 window_low = inside >= 16 ? __mmask16(0xFFFF) : __mmask16((1u << inside) - 1);
        const __mmask16 window_high =
            inside >= 32 ? __mmask16(0xFFFF) : inside <= 16 ? __mmask16(0) : __mmask16((1u << (inside - 16)) - 1);
        const int columns = std::min(16, len - 16 * b);
        const auto written = static_cast<__mmask32>((1u << columns) - 1);
        const unsigned int* window = scratch + blocks.lo[b];
        for (int k = 0; k < len; ++k, window += width) {
            const __m512i low = _mm512_maskz_loadu_epi32(window_low, window);
            const __m512i high = _mm512_maskz_loadu_epi32(window_high, window + 16);
            __m512i total = _mm512_mullo_epi32(_mm512_permutex2var_epi32(low, index[0], high), weight[0]);
#pragma GCC unroll 4
            for (int i = 1; i < Taps; ++i)
                total = _mm512_add_epi32(total,
                                         _mm512_mullo_epi32(_mm512_permutex2var_epi32(low, index[i], high), weight[i]));
            _mm512_mask_storeu_epi16(output.row(k) + 16 * b, written,
                                     _mm512_castsi256_si512(_mm512_cvtepi32_epi16(_mm512_srli_epi32(total, 16))));
        }
    }
}

}  // namespace

bool shrink_large_tip_avx512(const BrushBitmap& input, std::uint32_t h, std::uint32_t t0, std::uint32_t u0, int len,
                             unsigned int* scratch, std::size_t scratch_values, BrushBitmap& output)
{
    const int n = input.size;
    const int width = (n + 15) & ~15;
    if (n <= 0 || static_cast<std::size_t>(len + 1) * static_cast<std::size_t>(width) > scratch_values)
        return false;
    wide_shrink_blocks<16> blocks;
    if (!blocks.make(n, h, t0, len))
        return false;

    switch (width / 16) {
    case 1: sum_rows16<1>(input, h, u0, len, scratch, width); break;
    case 2: sum_rows16<2>(input, h, u0, len, scratch, width); break;
    case 3: sum_rows16<3>(input, h, u0, len, scratch, width); break;
    case 4: sum_rows16<4>(input, h, u0, len, scratch, width); break;
    case 5: sum_rows16<5>(input, h, u0, len, scratch, width); break;
    case 6: sum_rows16<6>(input, h, u0, len, scratch, width); break;
    case 7: sum_rows16<7>(input, h, u0, len, scratch, width); break;
    default: sum_rows16<8>(input, h, u0, len, scratch, width); break;
    }
    switch (blocks.taps) {
    case 1: finish_blocks<1>(blocks, n, len, scratch, width, output); break;
    case 2: finish_blocks<2>(blocks, n, len, scratch, width, output); break;
    case 3: finish_blocks<3>(blocks, n, len, scratch, width, output); break;
    default: finish_blocks<4>(blocks, n, len, scratch, width, output); break;
    }
    return true;
}

}  // namespace paint

FP_TARGET_END
