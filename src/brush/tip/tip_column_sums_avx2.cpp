// The rows of a shrink from remembered column sums (tip_column_sums.h) on
// processors with AVX2: each output row's sums in one to four registers (as
// many as the row's pixels need), the input rows added in order, so only
// the row being summed and the one after it are open.
#include <immintrin.h>

#include <algorithm>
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

// Eight output columns' taps for the column sums: the taps' input columns
// lie within three registers of eight from register base on; tap i picks
// lane index[i] of each and keeps the pick from the first where in_first[i],
// from the third where in_third[i], else from the second.
struct column_block {
    int base = 0;
    __m256i index[small_tip_limit + 1];
    __m256i in_first[small_tip_limit + 1];
    __m256i in_third[small_tip_limit + 1];
    __m256i weight[small_tip_limit + 1];
};

}  // namespace

bool sum_tip_columns_avx2(const BrushBitmap& input, std::uint32_t h, std::uint32_t t0, std::uint32_t* sums)
{
    static_assert(tip_column_sums::columns == 32, "four blocks of eight a row");
    const int n = input.size;
    if (n <= 0 || n > small_tip_limit)
        return false;
    shrink_taps<small_tip_limit> taps;
    taps.make(n, h, t0, tip_column_sums::columns);
    column_block block[4];
    for (int b = 0; b < 4; ++b) {
        // The lowest input column a tap of the block's columns weighs.
        int lo = small_tip_limit, hi = -1;
        for (int i = 0; i < taps.count; ++i)
            for (int j = 8 * b; j < 8 * b + 8; ++j)
                if (taps.weight[i][j] != 0) {
                    lo = std::min(lo, static_cast<int>(taps.index[i][j]));
                    hi = std::max(hi, static_cast<int>(taps.index[i][j]));
                }
        if (hi < lo)
            lo = hi = 0;
        column_block& k = block[b];
        k.base = lo / 8;
        // A shrink to below about a half: the columns reach too far.
        if (hi - 8 * k.base >= 24)
            return false;
        const __m256i origin = _mm256_set1_epi32(8 * k.base);
        for (int i = 0; i < taps.count; ++i) {
            const __m256i weight = _mm256_load_si256(reinterpret_cast<const __m256i*>(&taps.weight[i][8 * b]));
            const __m256i index = _mm256_load_si256(reinterpret_cast<const __m256i*>(&taps.index[i][8 * b]));
            const __m256i unused = _mm256_cmpeq_epi32(weight, _mm256_setzero_si256());
            const __m256i at = _mm256_andnot_si256(unused, _mm256_sub_epi32(index, origin));
            k.index[i] = at;
            k.in_first[i] = _mm256_cmpgt_epi32(_mm256_set1_epi32(8), at);
            k.in_third[i] = _mm256_cmpgt_epi32(at, _mm256_set1_epi32(15));
            k.weight[i] = weight;
        }
    }
    const __m256i column = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    // The row's pixels in pairs, sixteen pairs in two moves; an odd row's
    // last pair reaches into the tip's border, which no tap picks.
    const int pairs = (n + 1) / 2;
    const __m256i first_pairs = _mm256_cmpgt_epi32(_mm256_set1_epi32(pairs), column);
    const __m256i last_pairs = _mm256_cmpgt_epi32(_mm256_set1_epi32(pairs - 8), column);
    // The row's registers of eight, two of zeros after them for the blocks
    // whose three registers reach past the row: each is stored and read
    // whole, so the reads take the stores' values straight away.
    alignas(32) __m256i row[6];
    row[4] = row[5] = _mm256_setzero_si256();
    for (int m = 0; m < n; ++m) {
        const auto* pixel_pairs = reinterpret_cast<const int*>(input.row(m));
        const __m256i first = _mm256_maskload_epi32(pixel_pairs, first_pairs);
        const __m256i last = _mm256_maskload_epi32(pixel_pairs + 8, last_pairs);
        const __m128i halves[4] = {_mm256_castsi256_si128(first), _mm256_extracti128_si256(first, 1),
                                   _mm256_castsi256_si128(last), _mm256_extracti128_si256(last, 1)};
        for (int v = 0; v < 4; ++v)
            row[v] = _mm256_cvtepu16_epi32(halves[v]);
        std::uint32_t* out = sums + static_cast<std::ptrdiff_t>(m) * tip_column_sums::columns;
        for (int b = 0; b < 4; ++b) {
            const column_block& k = block[b];
            const __m256i r0 = row[k.base], r1 = row[k.base + 1], r2 = row[k.base + 2];
            __m256i total = _mm256_setzero_si256();
            for (int i = 0; i < taps.count; ++i) {
                const __m256i middle = _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(r1, k.index[i]),
                                                          _mm256_permutevar8x32_epi32(r0, k.index[i]), k.in_first[i]);
                const __m256i picked =
                    _mm256_blendv_epi8(middle, _mm256_permutevar8x32_epi32(r2, k.index[i]), k.in_third[i]);
                total = _mm256_add_epi32(total, _mm256_mullo_epi32(picked, k.weight[i]));
            }
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 8 * b), total);
        }
    }
    return true;
}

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
