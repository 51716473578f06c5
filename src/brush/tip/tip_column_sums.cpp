// Small tips shrunk from remembered column sums (tip_column_sums.h), and
// the rows added with SSE2.
#include "brush/tip/tip_column_sums.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstddef>

#include "brush/tip/brush_bitmap.h"
#include "brush/tip/tip_shrink.h"

namespace paint {

namespace {

// Row m of the input's sums into the output columns: each input pixel's
// value times its weight in the column it starts in and in the next.
void sum_columns(const BrushBitmap& input, std::uint32_t h, std::uint32_t t0, std::uint32_t* sums)
{
    const int n = input.size;
    for (int m = 0; m < n; ++m) {
        const std::uint16_t* in = input.row(m);
        std::uint32_t* out = sums + static_cast<std::ptrdiff_t>(m) * tip_column_sums::columns;
        std::fill_n(out, tip_column_sums::columns, 0u);
        std::uint32_t t = t0;
        for (int p = 0; p < n; ++p, t += h) {
            const auto j = static_cast<int>(t >> 8);
            const std::uint32_t f = t & 255;
            if (j < tip_column_sums::columns)
                out[j] += in[p] * weight_here(f, h);
            if (weight_next(f, h) != 0 && j + 1 < tip_column_sums::columns)
                out[j + 1] += in[p] * weight_next(f, h);
        }
    }
}

// Four 32-bit values times w (at most 256), wrapping: SSE2 has no 32-bit
// multiply, so each value's low and high halves are multiplied as 16-bit
// values; of the high half's product only the low 16 bits stay.
inline __m128i times(__m128i v, __m128i w16)
{
    const __m128i low = _mm_mullo_epi16(v, w16);
    const __m128i high = _mm_mulhi_epu16(v, w16);
    return _mm_add_epi32(low, _mm_slli_epi32(high, 16));
}

}  // namespace

bool tip_column_sums::shrink(const BrushBitmap& input, std::uint32_t h, std::uint32_t t0, std::uint32_t u0, int len,
                             dab_path path, BrushBitmap& output)
{
    const int n = input.size;
    if (path == dab_path::scalar || n <= 0 || n > small_tip_limit || len <= 0 || len > small_tip_limit || h > 256 ||
        t0 > 255 || u0 > 255)
        return false;
    kept& at = offsets[t0];
    const bool hit = at.input == &input && at.n == n && at.h == h;
    ++window_requests;
    window_hits += hit ? 1 : 0;
    if (window_requests == 256) {
        keeping_all = window_hits * 8 >= window_requests;
        window_requests = window_hits = 0;
    }
    if (!hit) {
        if (!keeping_all && ++skipped % 16 != 0)
            return false;
        at.input = &input;
        at.n = n;
        at.h = h;
        at.sums.resize(static_cast<std::size_t>(n) * columns);
        sum_columns(input, h, t0, at.sums.data());
    }
    if (path == dab_path::sse2)
        add_tip_rows_sse2(at.sums.data(), n, h, u0, len, output);
    else
        add_tip_rows_avx2(at.sums.data(), n, h, u0, len, output);
    return true;
}

void tip_column_sums::clear()
{
    for (kept& at : offsets) {
        at.input = nullptr;
        at.n = 0;
        at.h = 0;
    }
}

void add_tip_rows_sse2(const std::uint32_t* sums, int n, std::uint32_t h, std::uint32_t u0, int len,
                       BrushBitmap& output)
{
    // The output rows' sums, each input row added into the row it starts in
    // and the next; rows from len on are dropped.
    alignas(16) std::uint32_t rows[small_tip_limit][tip_column_sums::columns];
    const int vectors = (len + 3) / 4;
    // Cleared in pairs: the pack below takes two at a time.
    const int cleared = (vectors + 1) & ~1;
    for (int k = 0; k < len; ++k)
        for (int v = 0; v < cleared; ++v)
            _mm_store_si128(reinterpret_cast<__m128i*>(rows[k] + 4 * v), _mm_setzero_si128());
    const auto add = [&](int k, const std::uint32_t* from, std::uint32_t w) {
        const __m128i w16 = _mm_set1_epi16(static_cast<short>(w));
        for (int v = 0; v < vectors; ++v) {
            auto* into = reinterpret_cast<__m128i*>(rows[k] + 4 * v);
            const __m128i x = _mm_load_si128(reinterpret_cast<const __m128i*>(from + 4 * v));
            _mm_store_si128(into, _mm_add_epi32(_mm_load_si128(into), times(x, w16)));
        }
    };
    std::uint32_t u = u0;
    for (int m = 0; m < n; ++m, u += h) {
        const auto k = static_cast<int>(u >> 8);
        const std::uint32_t f = u & 255;
        const std::uint32_t* from = sums + static_cast<std::ptrdiff_t>(m) * tip_column_sums::columns;
        if (k < len)
            add(k, from, weight_here(f, h));
        if (weight_next(f, h) != 0 && k + 1 < len)
            add(k + 1, from, weight_next(f, h));
    }
    // The high halves (below 2^16) as 16-bit values: moved down by 2^15 into
    // the signed range the pack keeps, and back.
    const __m128i half = _mm_set1_epi32(32768);
    const __m128i back = _mm_set1_epi16(static_cast<short>(0x8000));
    for (int k = 0; k < len; ++k) {
        std::uint16_t* out = output.row(k);
        alignas(16) std::uint16_t values[tip_column_sums::columns];
        for (int v = 0; v < vectors; v += 2) {
            const auto high = [&](int i) {
                return _mm_sub_epi32(_mm_srli_epi32(_mm_load_si128(reinterpret_cast<const __m128i*>(rows[k] + 4 * i)), 16),
                                     half);
            };
            const __m128i packed = _mm_xor_si128(_mm_packs_epi32(high(v), high(v + 1)), back);
            _mm_store_si128(reinterpret_cast<__m128i*>(values + 4 * v), packed);
        }
        int j = 0;
        for (; j + 8 <= len; j += 8)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j),
                             _mm_load_si128(reinterpret_cast<const __m128i*>(values + j)));
        for (; j < len; ++j)
            out[j] = values[j];
    }
}

}  // namespace paint
