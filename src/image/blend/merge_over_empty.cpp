// The merge of a row over an empty (all 0) lower row. Every built-in merge
// gives the upper pixel there: with lower alpha a = 0 and lower colour d = 0
// each colour formula reduces to (255 b s) / (255 b) = s and the alpha to b
// (the upper alpha b after its table), and b = 0 keeps the lower pixel, 0.
#include <immintrin.h>

#include <algorithm>
#include <cstring>

#include "image/blend/alpha_tables.h"
#include "image/blend/composite_kernels.h"
#include "image/blend/merge_kernels.h"

namespace paint {

namespace {

// One pixel with its upper alpha b after the table.
inline void over_empty(unsigned char* out, const unsigned char* upper, unsigned char b)
{
    for (int k = 0; k < 3; ++k)
        out[k] = b ? upper[k] : 0;
    out[3] = b;
}

}  // namespace

void merge_row_over_empty_scalar(unsigned char* out, const unsigned char* upper, int count,
    const unsigned char* upper_table)
{
    for (int i = 0; i < count; ++i, out += 4, upper += 4)
        over_empty(out, upper, upper_table[upper[3]]);
}

namespace {

// The upper alpha through the table, a stretch at a time.
constexpr int stretch = 256;

// Four pixels: colours kept and alpha replaced where the weight is not 0,
// else 0. weights holds their four weights.
inline __m128i select4(const unsigned char* upper, const unsigned char* weights)
{
    const __m128i zero = _mm_setzero_si128();
    int w;
    std::memcpy(&w, weights, sizeof w);
    const __m128i b = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(w), zero), zero);
    const __m128i colours = _mm_and_si128(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(upper)), _mm_set1_epi32(0x00FFFFFF));
    return _mm_andnot_si128(_mm_cmpeq_epi32(b, zero), _mm_or_si128(colours, _mm_slli_epi32(b, 24)));
}

// The groups of eight of a stretch of n pixels on AVX2; gives how many
// pixels it did.
__attribute__((target("avx2"))) int select_eights(
    unsigned char* out, const unsigned char* upper, const unsigned char* weights, int n)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i colour_bytes = _mm256_set1_epi32(0x00FFFFFF);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i b = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(weights + i)));
        const __m256i colours =
            _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(upper + 4 * i)), colour_bytes);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * i),
            _mm256_andnot_si256(_mm256_cmpeq_epi32(b, zero), _mm256_or_si256(colours, _mm256_slli_epi32(b, 24))));
    }
    return i;
}

int no_wide_groups(unsigned char*, const unsigned char*, const unsigned char*, int) { return 0; }

// The row a stretch at a time: its weights through the table, the wide
// groups, then groups of four and the last pixels.
void over_empty_stretches(unsigned char* out, const unsigned char* upper, int count, const unsigned char* upper_table,
    int (*wide)(unsigned char*, const unsigned char*, const unsigned char*, int))
{
    unsigned char weights[stretch];
    while (count > 0) {
        const int n = std::min(count, stretch);
        scale_alpha_by_table(upper_table, weights, upper + 3, 4, n);
        int i = wide(out, upper, weights, n);
        for (; i + 4 <= n; i += 4)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * i), select4(upper + 4 * i, weights + i));
        for (; i < n; ++i)
            over_empty(out + 4 * i, upper + 4 * i, weights[i]);
        out += 4 * n;
        upper += 4 * n;
        count -= n;
    }
}

}  // namespace

void merge_row_over_empty_sse2(unsigned char* out, const unsigned char* upper, int count,
    const unsigned char* upper_table)
{
    over_empty_stretches(out, upper, count, upper_table, no_wide_groups);
}

void merge_row_over_empty_avx2(unsigned char* out, const unsigned char* upper, int count,
    const unsigned char* upper_table)
{
    over_empty_stretches(out, upper, count, upper_table, select_eights);
}

void merge_row_over_empty(unsigned char* out, const unsigned char* upper, int count, const unsigned char* upper_table)
{
    const auto kernel = !simd_kernels_enabled() ? merge_row_over_empty_scalar
                        : avx512_available()    ? merge_row_over_empty_avx512
                        : avx2_available()      ? merge_row_over_empty_avx2
                                                : merge_row_over_empty_sse2;
    kernel(out, upper, count, upper_table);
}

}  // namespace paint
