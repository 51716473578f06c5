// The tip factory's shrinking resample eight 32-bit sums at a time, built
// for processors with AVX2 (chosen at run time). The same two passes as the
// SSE2 path in brush_bitmap_factory.cpp: input rows into output rows, the
// result turned over, its rows (the input columns) into output columns, and
// turned over once more into the tip. Every scratch row is padded to whole
// groups of eight, so no pass has a tail of single values: the padding
// columns and rows hold zeros or sums nothing reads.
#include "brush/tip/tip_resample.h"

#include <immintrin.h>

#include <algorithm>
#include <cstring>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace paint {

namespace {

int whole_eights(int v) { return (v + 7) & ~7; }

// Eight rows of eight 32-bit values turned over in place: r[i] lane j takes
// r[j] lane i.
inline void turn_eight(__m256i r[8])
{
    __m256i t[8], u[8];
    for (int i = 0; i < 8; i += 2) {
        t[i] = _mm256_unpacklo_epi32(r[i], r[i + 1]);
        t[i + 1] = _mm256_unpackhi_epi32(r[i], r[i + 1]);
    }
    for (int i = 0; i < 8; i += 4) {
        u[i] = _mm256_unpacklo_epi64(t[i], t[i + 2]);
        u[i + 1] = _mm256_unpackhi_epi64(t[i], t[i + 2]);
        u[i + 2] = _mm256_unpacklo_epi64(t[i + 1], t[i + 3]);
        u[i + 3] = _mm256_unpackhi_epi64(t[i + 1], t[i + 3]);
    }
    for (int i = 0; i < 4; ++i) {
        r[i] = _mm256_permute2x128_si256(u[i], u[i + 4], 0x20);
        r[i + 4] = _mm256_permute2x128_si256(u[i], u[i + 4], 0x31);
    }
}

inline __m256i load8(const unsigned int* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
inline void store8(unsigned int* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }

// b[0 .. width) += w a[0 .. width), width a multiple of eight.
inline void add_weighted8(unsigned int* b, __m256i a, std::uint32_t w)
{
    store8(b, _mm256_add_epi32(load8(b), _mm256_mullo_epi32(a, _mm256_set1_epi32(static_cast<int>(w)))));
}

}  // namespace

bool resample_shrink_avx2(const BrushBitmap& input, std::uint32_t h, std::uint32_t t0, std::uint32_t u0, int len,
                          unsigned int* first, unsigned int* second, std::size_t scratch_values, BrushBitmap& result)
{
    const int n = input.size;
    if (n <= 0 || len <= 0 || h > 256)
        return false;
    const int columns = whole_eights(n);   // input columns, padded
    const int rows = whole_eights(len + 1);  // output rows and columns 0 .. len, padded
    // The eight-value reads of the last input row end inside its block.
    const std::ptrdiff_t block_values = static_cast<std::ptrdiff_t>(input.stride) * input.stride;
    if (input.row(n - 1) + columns > input.block + block_values)
        return false;
    const std::size_t largest = static_cast<std::size_t>(rows) * static_cast<std::size_t>(std::max(columns, rows));
    if (largest > scratch_values)
        return false;
    const auto here = [h](std::uint32_t f) { return f + h < 256 ? h : 256 - f; };
    const auto next = [h](std::uint32_t f) { return f + h < 256 ? 0 : f + h - 256; };

    // Input rows into output rows: down[k][p], rows x columns.
    unsigned int* down = first;
    std::memset(down, 0, sizeof(unsigned int) * static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns));
    std::uint32_t u = u0;
    for (int m = 0; m < n; ++m, u += h) {
        const auto k = static_cast<std::ptrdiff_t>(u >> 8);
        const std::uint32_t f = u & 255;
        const std::uint16_t* in = input.row(m);
        unsigned int* out0 = down + k * columns;
        const std::uint32_t w0 = here(f), w1 = next(f);
        for (int c = 0; c < columns; c += 8) {
            const __m256i v = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + c)));
            add_weighted8(out0 + c, v, w0);
            if (w1 != 0)
                add_weighted8(out0 + columns + c, v, w1);
        }
    }

    // Turned over: turned[p][k], columns x rows.
    unsigned int* turned = second;
    for (int k = 0; k < rows; k += 8)
        for (int p = 0; p < columns; p += 8) {
            __m256i block[8];
            for (int i = 0; i < 8; ++i)
                block[i] = load8(down + static_cast<std::ptrdiff_t>(k + i) * columns + p);
            turn_eight(block);
            for (int i = 0; i < 8; ++i)
                store8(turned + static_cast<std::ptrdiff_t>(p + i) * rows + k, block[i]);
        }

    // Input columns into output columns: sums[j][k], rows x rows.
    unsigned int* sums = first;
    std::memset(sums, 0, sizeof(unsigned int) * static_cast<std::size_t>(rows) * static_cast<std::size_t>(rows));
    std::uint32_t t = t0;
    for (int p = 0; p < n; ++p, t += h) {
        const auto j = static_cast<std::ptrdiff_t>(t >> 8);
        const std::uint32_t f = t & 255;
        const unsigned int* in = turned + static_cast<std::ptrdiff_t>(p) * rows;
        unsigned int* out0 = sums + j * rows;
        const std::uint32_t w0 = here(f), w1 = next(f);
        for (int k = 0; k < rows; k += 8) {
            const __m256i v = load8(in + k);
            add_weighted8(out0 + k, v, w0);
            if (w1 != 0)
                add_weighted8(out0 + rows + k, v, w1);
        }
    }

    // Turned over once more into the tip, the high halves of the sums.
    for (int j = 0; j < len; j += 8)
        for (int k = 0; k < len; k += 8) {
            __m256i block[8];
            for (int i = 0; i < 8; ++i)
                block[i] = _mm256_srli_epi32(load8(sums + static_cast<std::ptrdiff_t>(j + i) * rows + k), 16);
            turn_eight(block);
            const int row_end = std::min(8, len - k);
            const int width = std::min(8, len - j);
            for (int i = 0; i < row_end; ++i) {
                // Values below 2^16 pack without saturating.
                const __m128i packed = _mm_packus_epi32(_mm256_castsi256_si128(block[i]), _mm256_extracti128_si256(block[i], 1));
                std::uint16_t* out = result.row(k + i) + j;
                if (width == 8) {
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), packed);
                } else {
                    alignas(16) std::uint16_t values[8];
                    _mm_store_si128(reinterpret_cast<__m128i*>(values), packed);
                    std::copy_n(values, width, out);
                }
            }
        }
    result.size = len;
    return true;
}

}  // namespace paint

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
