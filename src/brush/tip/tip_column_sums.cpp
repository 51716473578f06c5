// Small tips shrunk from remembered column sums (tip_column_sums.h), and
// the rows added with SSE2.
#include "brush/tip/tip_column_sums.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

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

// The high halves of eight sums as 16-bit values: shifted down arithmetically
// each lies within the signed 16-bit range, which the pack keeps, and its
// low 16 bits are the high half.
inline __m128i pack_high_halves(__m128i a, __m128i b)
{
    return _mm_packs_epi32(_mm_srai_epi32(a, 16), _mm_srai_epi32(b, 16));
}

// The first left (1 to 7) values of eight into out, nothing past them
// written: four, two and one by the bits of left. (Through an array and
// a loop the compiler called the library's copy for each row.)
inline void store_first(std::uint16_t* out, __m128i values, int left)
{
    if (left & 4) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out), values);
        values = _mm_srli_si128(values, 8);
        out += 4;
    }
    if (left & 2) {
        const auto two = static_cast<std::uint32_t>(_mm_cvtsi128_si32(values));
        std::memcpy(out, &two, sizeof two);
        values = _mm_srli_si128(values, 4);
        out += 2;
    }
    if (left & 1)
        *out = static_cast<std::uint16_t>(_mm_cvtsi128_si32(values));
}

// The rows of a shrink with each output row's sums in V registers of four
// (len at most 4 V): the row being summed (c) and the one after it (x).
// Summed through an array in memory, every add was a load and a store, a
// chain the processor could not overlap from one input row to the next.
template <int V>
void add_rows_in_registers(const std::uint32_t* sums, int n, std::uint32_t h, std::uint32_t u0, int len,
                           BrushBitmap& output)
{
    const __m128i zero = _mm_setzero_si128();
    __m128i c[V], x[V];
#pragma GCC unroll 8
    for (int v = 0; v < V; ++v)
        c[v] = x[v] = zero;
    int row = 0;
    const auto move_on = [&]() __attribute__((always_inline)) {
        std::uint16_t* out = output.row(row);
#pragma GCC unroll 8
        for (int v = 0; v < V; v += 2) {
            const __m128i packed = pack_high_halves(c[v], v + 1 < V ? c[v + 1] : zero);
            const int left = len - 4 * v;
            if (left >= 8) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * v), packed);
            } else {
                store_first(out + 4 * v, packed, left);
            }
        }
#pragma GCC unroll 8
        for (int v = 0; v < V; ++v) {
            c[v] = x[v];
            x[v] = zero;
        }
        ++row;
    };
    // A row inside one output row weighs h there.
    const __m128i whole = _mm_set1_epi16(static_cast<short>(h));
    std::uint32_t u = u0;
    for (int m = 0; m < n; ++m, u += h) {
        const auto k = static_cast<int>(u >> 8);
        while (row < k && row < len)
            move_on();
        // Rows from here on fall past the last output row.
        if (k >= len)
            break;
        const std::uint32_t* from = sums + static_cast<std::ptrdiff_t>(m) * tip_column_sums::columns;
        const std::uint32_t f = u & 255;
        if (weight_next(f, h) != 0) {
            // The only row reaching into the next output row (a row is at
            // most one output row long, and the next row starts there):
            // its part sets the next row's sums.
            const __m128i here = _mm_set1_epi16(static_cast<short>(weight_here(f, h)));
            const __m128i beyond = _mm_set1_epi16(static_cast<short>(weight_next(f, h)));
#pragma GCC unroll 8
            for (int v = 0; v < V; ++v) {
                const __m128i s = _mm_load_si128(reinterpret_cast<const __m128i*>(from + 4 * v));
                c[v] = _mm_add_epi32(c[v], times(s, here));
                x[v] = times(s, beyond);
            }
        } else {
#pragma GCC unroll 8
            for (int v = 0; v < V; ++v)
                c[v] = _mm_add_epi32(c[v], times(_mm_load_si128(reinterpret_cast<const __m128i*>(from + 4 * v)), whole));
        }
    }
    while (row < len)
        move_on();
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
        // Room for the largest input once, left as it is: every sum is
        // written. (Grown with the input's size as a vector, the new part
        // was cleared first, as long again as the AVX2 sums themselves on
        // a stroke whose pressure moves its size.)
        if (!at.sums)
            at.sums = std::make_unique_for_overwrite<std::uint32_t[]>(static_cast<std::size_t>(small_tip_limit) * columns);
        if (path == dab_path::avx512)
            sum_tip_columns_avx512(input, h, t0, at.sums.get());
        else if (path != dab_path::avx2 || !sum_tip_columns_avx2(input, h, t0, at.sums.get()))
            sum_columns(input, h, t0, at.sums.get());
    }
    if (path == dab_path::sse2)
        add_tip_rows_sse2(at.sums.get(), n, h, u0, len, output);
    else if (path == dab_path::avx2)
        add_tip_rows_avx2(at.sums.get(), n, h, u0, len, output);
    else
        add_tip_rows_avx512(at.sums.get(), n, h, u0, len, output);
    return true;
}

void tip_column_sums::fetch_ahead(std::uint32_t t0, int n) const
{
    if (t0 > 255 || n <= 0 || n > small_tip_limit)
        return;
    const kept& at = offsets[t0];
    if (!at.sums || at.n != n)
        return;
    // A row of sums is two lines of 64 bytes.
    static_assert(columns * sizeof(std::uint32_t) == 128);
    const char* from = reinterpret_cast<const char*>(at.sums.get());
    for (int m = 0; m < n; ++m) {
        _mm_prefetch(from + 128 * m, _MM_HINT_T0);
        _mm_prefetch(from + 128 * m + 64, _MM_HINT_T0);
    }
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
    // Rows of up to four values a register, len of them: len / 4 rounded up.
    switch ((len + 3) / 4) {
    case 1: add_rows_in_registers<1>(sums, n, h, u0, len, output); break;
    case 2: add_rows_in_registers<2>(sums, n, h, u0, len, output); break;
    case 3: add_rows_in_registers<3>(sums, n, h, u0, len, output); break;
    case 4: add_rows_in_registers<4>(sums, n, h, u0, len, output); break;
    case 5: add_rows_in_registers<5>(sums, n, h, u0, len, output); break;
    case 6: add_rows_in_registers<6>(sums, n, h, u0, len, output); break;
    case 7: add_rows_in_registers<7>(sums, n, h, u0, len, output); break;
    default: add_rows_in_registers<8>(sums, n, h, u0, len, output); break;
    }
}

}  // namespace paint
