// The thirty-two-value path of the computed weights, chosen at run time on
// processors with AVX2; the formula and the bounds of alpha_tables.cpp.
#include <immintrin.h>

#include <cstddef>

#include "image/blend/alpha_tables.h"

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace paint {

namespace {

// x / 255 for sixteen-bit lanes x = alpha * opacity (at most 65025), exact
// as in alpha_tables.cpp.
inline __m256i divide_by_255_16(__m256i x)
{
    const __m256i sum = _mm256_add_epi16(_mm256_add_epi16(x, _mm256_set1_epi16(1)), _mm256_srli_epi16(x, 8));
    return _mm256_srli_epi16(sum, 8);
}

// Thirty-two values (0..255) in four vectors of eight 32-bit lanes, in
// order, times opacity / 255, stored as bytes.
inline void store_scaled(unsigned char* out, __m256i a0, __m256i a1, __m256i a2, __m256i a3, __m256i factor)
{
    // The packs interleave the vectors' 128-bit halves: each half of the
    // result holds four values of every vector, put back in order below.
    const __m256i lo = divide_by_255_16(_mm256_mullo_epi16(_mm256_packus_epi32(a0, a1), factor));
    const __m256i hi = divide_by_255_16(_mm256_mullo_epi16(_mm256_packus_epi32(a2, a3), factor));
    const __m256i mixed = _mm256_packus_epi16(lo, hi);
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_permutevar8x32_epi32(mixed, order));
}

inline __m256i load(const unsigned char* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }

}  // namespace

void scale_alpha_by_opacity_avx2(int opacity, unsigned char* out, const unsigned char* alpha, int stride, int count)
{
    const __m256i factor = _mm256_set1_epi16(static_cast<short>(opacity));
    int k = 0;
    if (stride == 4) {
        // As on SSE2: the run's first group loads from its first alpha (3
        // bytes past its last alpha, so only when the run has one more
        // pixel); later groups load from 3 bytes before their first alpha.
        if (count >= 33) {
            const __m256i low_byte = _mm256_set1_epi32(0xFF);
            store_scaled(out, _mm256_and_si256(load(alpha), low_byte), _mm256_and_si256(load(alpha + 32), low_byte),
                _mm256_and_si256(load(alpha + 64), low_byte), _mm256_and_si256(load(alpha + 96), low_byte), factor);
            for (k = 32; k + 32 <= count; k += 32) {
                const unsigned char* a = alpha + 4 * k - 3;
                store_scaled(out + k, _mm256_srli_epi32(load(a), 24), _mm256_srli_epi32(load(a + 32), 24),
                    _mm256_srli_epi32(load(a + 64), 24), _mm256_srli_epi32(load(a + 96), 24), factor);
            }
        }
    } else if (stride == 1) {
        for (; k + 32 <= count; k += 32) {
            const unsigned char* a = alpha + k;
            store_scaled(out + k, _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a))),
                _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a + 8))),
                _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a + 16))),
                _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a + 24))), factor);
        }
    }
    scale_alpha_by_opacity_sse2(opacity, out + k, alpha + std::size_t(k) * std::size_t(stride), stride, count - k);
}

}  // namespace paint

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
