// The border rings of eight cells in 32-bit lanes, for the AVX2 pass
// (border_rings_avx2.cpp; the AVX-512 pass takes sixteen in the same steps).
// Included only where the processor target is AVX2 or above.
#pragma once

#include <immintrin.h>

#include <cstdint>

namespace paint {
namespace {

struct ring_constants {
    __m256i opacity, cap;
};

struct ring_lanes {
    __m256i alpha;      // the new alpha
    __m256i flags;      // inner | outer << 8
    __m256i drawn;      // all ones where the normal kernel drew the cell
};

// a: the cells' alpha after the normal kernel; flags: inner | outer << 8;
// c: the coverage.
inline ring_lanes rings_of_eight(const ring_constants& k, __m256i a, __m256i flags, __m256i c)
{
    const __m256i byte = _mm256_set1_epi32(255), zero = _mm256_setzero_si256();
    const __m256i by257 = _mm256_set1_epi32(257), half = _mm256_set1_epi32(127), low_word = _mm256_set1_epi32(0xFFFF);
    // The cells the normal kernel drew: coverage level above 0.
    const __m256i level = _mm256_srli_epi32(_mm256_add_epi32(_mm256_mullo_epi32(c, by257), half), 16);
    const __m256i drawn = _mm256_xor_si256(_mm256_cmpeq_epi32(level, zero), _mm256_set1_epi32(-1));
    const __m256i inner = _mm256_and_si256(flags, byte), old_outer = _mm256_srli_epi32(flags, 8);
    // i + c (1 - i) in 8 bits, wrapping in 32 bits as the reference does.
    const __m256i outer = _mm256_srli_epi32(
        _mm256_sub_epi32(_mm256_add_epi32(_mm256_slli_epi32(old_outer, 24), _mm256_slli_epi32(c, 16)),
                         _mm256_mullo_epi32(_mm256_slli_epi32(old_outer, 8), c)),
        24);
    const __m256i ring = _mm256_max_epi32(_mm256_sub_epi32(outer, inner), zero);
    const __m256i alpha =
        _mm256_and_si256(_mm256_add_epi32(_mm256_mullo_epi32(ring, k.opacity), _mm256_min_epu32(k.cap, a)), low_word);
    return {alpha, _mm256_or_si256(inner, _mm256_slli_epi32(outer, 8)), drawn};
}

}  // namespace
}  // namespace paint
