// The column sums of a small tip and the rows of a shrink from them
// (tip_column_sums.h) on processors with AVX2. The sums take eight input
// rows at a time turned over, a register a column, so each output column
// is a few multiplies and adds of whole registers: picking each output
// column's input columns out of the rows with permutes and blends took
// twice the time. The rows keep each output row's sums in one to four
// registers (as many as the row's pixels need), the input rows added in
// order, so only the row being summed and the one after it are open.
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

// The taps of the column sums by output column. With h at most 256 an
// input column weighs into the output column it starts in and the next, and
// each output column is the start of an input column but the last: column
// j takes the input column before the first that starts in it (its weight
// beyond its own column, 0 where it has none, and input column -1 before
// the first) and those starting in it. So column j takes input columns
// first[j] .. first[j] + taps - 1 with the weights weight[0][j],
// weight[1][j] ..., 0 past its own.
struct column_taps {
    static constexpr int most = small_tip_limit + 1;
    // Tap i of every column in a row (a row for the column past the last
    // as well, 32-byte aligned).
    static constexpr int row = tip_column_sums::columns + 8;
    int first[tip_column_sums::columns];
    alignas(32) std::uint32_t weight[most][row];
    int columns = 0;  // the output columns any input column weighs into
    int taps = 0;     // the most taps of any column

    void make(int n, std::uint32_t h, std::uint32_t t0)
    {
        // A column holds at most 256 / h input columns starting in it
        // and the one before: the taps' rows cleared up to that many.
        const int bound = std::min(most, 1 + static_cast<int>((255 + h) / h));
        for (int i = 0; i < bound; ++i)
            std::fill_n(weight[i], tip_column_sums::columns + 1, 0u);
        // Column j's taps so far (start: the first input column starting
        // in it).
        int j = 0, start = 0;
        first[0] = -1;
        taps = 1;
        std::uint32_t t = t0;
        for (int p = 0; p < n; ++p, t += h) {
            if (static_cast<int>(t >> 8) != j) {
                taps = std::max(taps, 1 + p - start);
                if (++j == tip_column_sums::columns)
                    break;
                start = p;
                first[j] = p - 1;
            }
            const std::uint32_t f = t & 255;
            weight[1 + p - start][j] = weight_here(f, h);
            weight[0][j + 1] = weight_next(f, h);
        }
        columns = j;
        if (j < tip_column_sums::columns) {
            taps = std::max(taps, 1 + n - start);
            columns = j + 1;
            // The last input column's weight beyond its own: a column
            // that no input column starts in.
            if (j + 1 < tip_column_sums::columns && weight[0][j + 1] != 0) {
                first[j + 1] = n - 1;
                columns = j + 2;
            }
        }
        // The block's columns past the last reached weigh input column -1
        // (and the next ones) by 0.
        for (int c = columns; c < (columns + 7) / 8 * 8; ++c)
            first[c] = -1;
    }
};

// Eight 32-bit registers (eight rows of eight columns each) turned over:
// register r then holds row r's eight columns.
inline void turn_over_eight(__m256i (&v)[8])
{
    const __m256i t0 = _mm256_unpacklo_epi32(v[0], v[1]), t1 = _mm256_unpackhi_epi32(v[0], v[1]);
    const __m256i t2 = _mm256_unpacklo_epi32(v[2], v[3]), t3 = _mm256_unpackhi_epi32(v[2], v[3]);
    const __m256i t4 = _mm256_unpacklo_epi32(v[4], v[5]), t5 = _mm256_unpackhi_epi32(v[4], v[5]);
    const __m256i t6 = _mm256_unpacklo_epi32(v[6], v[7]), t7 = _mm256_unpackhi_epi32(v[6], v[7]);
    const __m256i u0 = _mm256_unpacklo_epi64(t0, t2), u1 = _mm256_unpackhi_epi64(t0, t2);
    const __m256i u2 = _mm256_unpacklo_epi64(t1, t3), u3 = _mm256_unpackhi_epi64(t1, t3);
    const __m256i u4 = _mm256_unpacklo_epi64(t4, t6), u5 = _mm256_unpackhi_epi64(t4, t6);
    const __m256i u6 = _mm256_unpacklo_epi64(t5, t7), u7 = _mm256_unpackhi_epi64(t5, t7);
    v[0] = _mm256_permute2x128_si256(u0, u4, 0x20);
    v[1] = _mm256_permute2x128_si256(u1, u5, 0x20);
    v[2] = _mm256_permute2x128_si256(u2, u6, 0x20);
    v[3] = _mm256_permute2x128_si256(u3, u7, 0x20);
    v[4] = _mm256_permute2x128_si256(u0, u4, 0x31);
    v[5] = _mm256_permute2x128_si256(u1, u5, 0x31);
    v[6] = _mm256_permute2x128_si256(u2, u6, 0x31);
    v[7] = _mm256_permute2x128_si256(u3, u7, 0x31);
}

// The column sums of eight input rows from row m on (rows past the input's
// n read row n - 1 and are not stored): the rows' pixels turned over into
// one register a column (the eight rows' values), each output column the
// weighted sum of its taps' registers, the sums turned back into rows of
// eight columns. Taps is the most taps of a column, or 0 for any number.
// by_column has room for input columns -1 .. 31 and, past the row, the
// taps' zeros.
template <int Taps>
void sum_eight_rows(const BrushBitmap& input, const column_taps& taps, int m, __m256i* by_column,
                    const __m256i (&pairs)[2], std::uint32_t* sums)
{
    const int n = input.size;
    const int* rows[8];
#pragma GCC unroll 8
    for (int r = 0; r < 8; ++r)
        rows[r] = reinterpret_cast<const int*>(input.row(std::min(m + r, n - 1)));
    const int halves = (n + 15) / 16;
    for (int half = 0; half < halves; ++half) {
        // Sixteen columns of each row: the pairs of pixels within the row
        // (an odd row's last pair takes the border beside it, which no tap
        // picks); 16-bit pairs of rows, then 32-bit pairs of those, then
        // 64-bit: each 128-bit half of register k then holds column k
        // (low half) or 8 + k (high half) of the eight rows.
        __m256i a[8];
#pragma GCC unroll 8
        for (int r = 0; r < 8; ++r)
            a[r] = _mm256_maskload_epi32(rows[r] + 8 * half, pairs[half]);
        __m256i b[8], c[8];
#pragma GCC unroll 8
        for (int r = 0; r < 8; r += 2) {
            b[r] = _mm256_unpacklo_epi16(a[r], a[r + 1]);
            b[r + 1] = _mm256_unpackhi_epi16(a[r], a[r + 1]);
        }
#pragma GCC unroll 8
        for (int q = 0; q < 8; q += 4) {
            c[q] = _mm256_unpacklo_epi32(b[q], b[q + 2]);
            c[q + 1] = _mm256_unpackhi_epi32(b[q], b[q + 2]);
            c[q + 2] = _mm256_unpacklo_epi32(b[q + 1], b[q + 3]);
            c[q + 3] = _mm256_unpackhi_epi32(b[q + 1], b[q + 3]);
        }
        __m256i* column = by_column + 16 * half;
#pragma GCC unroll 8
        for (int k = 0; k < 4; ++k) {
            const __m256i even = _mm256_unpacklo_epi64(c[k], c[k + 4]);
            const __m256i odd = _mm256_unpackhi_epi64(c[k], c[k + 4]);
            column[2 * k] = _mm256_cvtepu16_epi32(_mm256_castsi256_si128(even));
            column[2 * k + 1] = _mm256_cvtepu16_epi32(_mm256_castsi256_si128(odd));
            column[8 + 2 * k] = _mm256_cvtepu16_epi32(_mm256_extracti128_si256(even, 1));
            column[8 + 2 * k + 1] = _mm256_cvtepu16_epi32(_mm256_extracti128_si256(odd, 1));
        }
    }
    std::uint32_t* out = sums + static_cast<std::ptrdiff_t>(m) * tip_column_sums::columns;
    // A whole group's rows stored in one unrolled run; the last group's
    // fewer one by one.
    const int rows_here = std::min(8, n - m);
    const auto store_rows = [&](int block, const __m256i (&v)[8]) __attribute__((always_inline)) {
        if (rows_here == 8) {
#pragma GCC unroll 8
            for (int r = 0; r < 8; ++r)
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + r * tip_column_sums::columns + 8 * block), v[r]);
        } else {
            for (int r = 0; r < rows_here; ++r)
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + r * tip_column_sums::columns + 8 * block), v[r]);
        }
    };
    int block = 0;
    for (; 8 * block < taps.columns; ++block) {
        __m256i v[8];
#pragma GCC unroll 8
        for (int k = 0; k < 8; ++k) {
            const int j = 8 * block + k;
            const __m256i* from = by_column + taps.first[j];
            const auto weight = [&](int i) { return _mm256_set1_epi32(static_cast<int>(taps.weight[i][j])); };
            __m256i total = _mm256_mullo_epi32(from[0], weight(0));
            const int count = Taps > 0 ? Taps : taps.taps;
            for (int i = 1; i < count; ++i)
                total = _mm256_add_epi32(total, _mm256_mullo_epi32(from[i], weight(i)));
            v[k] = total;
        }
        turn_over_eight(v);
        store_rows(block, v);
    }
    // Columns no input column reaches hold 0.
    const __m256i zeros[8] = {};
    for (; block < 4; ++block)
        store_rows(block, zeros);
}

}  // namespace

bool sum_tip_columns_avx2(const BrushBitmap& input, std::uint32_t h, std::uint32_t t0, std::uint32_t* sums)
{
    static_assert(tip_column_sums::columns == 32, "four blocks of eight a row");
    const int n = input.size;
    if (n <= 0 || n > small_tip_limit || h == 0 || h > 256 || t0 > 255)
        return false;
    column_taps taps;
    taps.make(n, h, t0);
    // The input columns turned over, one register each, after a register
    // of zeros for input column -1 and before registers of zeros for the
    // taps of weight 0 past the row (a column's taps reach at most
    // taps.taps - 1 columns beyond the row's last).
    alignas(32) __m256i turned[1 + 2 * 16 + column_taps::most];
    turned[0] = _mm256_setzero_si256();
    __m256i* const by_column = turned + 1;
    for (int p = 16 * ((n + 15) / 16); p < n + taps.taps; ++p)
        by_column[p] = _mm256_setzero_si256();
    const __m256i pair = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const int row_pairs = (n + 1) / 2;
    const __m256i pairs[2] = {_mm256_cmpgt_epi32(_mm256_set1_epi32(row_pairs), pair),
                              _mm256_cmpgt_epi32(_mm256_set1_epi32(row_pairs - 8), pair)};
    for (int m = 0; m < n; m += 8)
        switch (taps.taps) {
        case 1: sum_eight_rows<1>(input, taps, m, by_column, pairs, sums); break;
        case 2: sum_eight_rows<2>(input, taps, m, by_column, pairs, sums); break;
        case 3: sum_eight_rows<3>(input, taps, m, by_column, pairs, sums); break;
        case 4: sum_eight_rows<4>(input, taps, m, by_column, pairs, sums); break;
        default: sum_eight_rows<0>(input, taps, m, by_column, pairs, sums); break;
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
