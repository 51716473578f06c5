// The rows of a shrink from remembered column sums (tip_column_sums.h) on
// processors with AVX2: each output row's sums in one to four registers (as
// many as the row's pixels need), the input rows added in order, so only
// the row being summed and the one after it are open.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "brush/tip/brush_bitmap.h"
#include "brush/tip/tip_column_sums.h"
#include "brush/tip/tip_shrink.h"
#include "platform/core/cpu_target.h"

FP_TARGET_BEGIN_AVX2

namespace paint {

namespace {

// Sixteen sums' high halves as 16-bit values (below 2^16, so the unsigned
// pack keeps them), the pack's lanes put back in column order.
inline __m256i pack_high_halves(__m256i a, __m256i b)
{
    return _mm256_permute4x64_epi64(_mm256_packus_epi32(_mm256_srli_epi32(a, 16), _mm256_srli_epi32(b, 16)), 0xD8);
}

// The rows of a shrink whose output rows take V registers of eight sums
// (len at most 8 V): a small tip's rows add and multiply only the columns
// they have, where all four registers took a tip of five pixels four times
// the work.
template <int V>
void add_rows(const std::uint32_t* sums, int n, std::uint32_t h, std::uint32_t u0, int len, BrushBitmap& output)
{
    static_assert(tip_column_sums::columns == 32, "four registers of eight a row");
    const __m256i word = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    // The 32-bit words (pairs of output pixels) of the row's len pixels in
    // each half of sixteen; an odd row's last pixel is stored alone.
    const int pairs = len / 2;
    const __m256i first_words = _mm256_cmpgt_epi32(_mm256_set1_epi32(pairs), word);
    const __m256i last_words = _mm256_cmpgt_epi32(_mm256_set1_epi32(pairs - 8), word);
    int row = 0;
    const __m256i zero = _mm256_setzero_si256();
    // The sums of the row being summed (c) and of the one after it (x),
    // each in V named registers: kept as arrays they went through memory,
    // a store and a load on every add.
    const auto finish = [&](__m256i s0, __m256i s1, __m256i s2, __m256i s3) __attribute__((always_inline)) {
        auto* out = reinterpret_cast<int*>(output.row(row));
        const __m256i low = pack_high_halves(s0, V > 1 ? s1 : zero);
        _mm256_maskstore_epi32(out, first_words, low);
        __m256i last = low;
        if (V > 2) {
            last = pack_high_halves(s2, V > 3 ? s3 : zero);
            _mm256_maskstore_epi32(out + 8, last_words, last);
        }
        if (len & 1) {
            alignas(32) std::uint16_t values[16];
            _mm256_store_si256(reinterpret_cast<__m256i*>(values), last);
            output.row(row)[len - 1] = values[(len - 1) & 15];
        }
        ++row;
    };
    __m256i c0 = zero, c1 = zero, c2 = zero, c3 = zero;
    __m256i x0 = zero, x1 = zero, x2 = zero, x3 = zero;
    const auto move_on = [&]() __attribute__((always_inline)) {
        finish(c0, c1, c2, c3);
        c0 = x0;
        c1 = x1;
        c2 = x2;
        c3 = x3;
        x0 = x1 = x2 = x3 = zero;
    };
    std::uint32_t u = u0;
    for (int m = 0; m < n; ++m, u += h) {
        const auto k = static_cast<int>(u >> 8);
        while (row < k && row < len)
            move_on();
        const auto* from = reinterpret_cast<const __m256i*>(sums + static_cast<std::ptrdiff_t>(m) * tip_column_sums::columns);
        const std::uint32_t f = u & 255;
        const __m256i here = _mm256_set1_epi32(static_cast<int>(weight_here(f, h)));
        const __m256i beyond = _mm256_set1_epi32(static_cast<int>(weight_next(f, h)));
        const bool next = weight_next(f, h) != 0;
        const auto add = [&](int v, __m256i& c, __m256i& x) __attribute__((always_inline)) {
            const __m256i s = _mm256_loadu_si256(from + v);
            c = _mm256_add_epi32(c, _mm256_mullo_epi32(s, here));
            if (next)
                x = _mm256_add_epi32(x, _mm256_mullo_epi32(s, beyond));
        };
        add(0, c0, x0);
        if constexpr (V > 1)
            add(1, c1, x1);
        if constexpr (V > 2)
            add(2, c2, x2);
        if constexpr (V > 3)
            add(3, c3, x3);
    }
    while (row < len)
        move_on();
}

}  // namespace

void add_tip_rows_avx2(const std::uint32_t* sums, int n, std::uint32_t h, std::uint32_t u0, int len,
                       BrushBitmap& output)
{
    // Eight pixels a register, len of them: len / 8 rounded up.
    switch ((len + 7) / 8) {
    case 1: add_rows<1>(sums, n, h, u0, len, output); break;
    case 2: add_rows<2>(sums, n, h, u0, len, output); break;
    case 3: add_rows<3>(sums, n, h, u0, len, output); break;
    default: add_rows<4>(sums, n, h, u0, len, output); break;
    }
}

}  // namespace paint

FP_TARGET_END
