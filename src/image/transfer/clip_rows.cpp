#include "image/transfer/clip_rows.h"

#include <cstring>

#include <immintrin.h>

#include "image/blend/composite_kernels.h"

namespace paint {

void over_white_row_plain(unsigned char* d, const unsigned char* s, int count)
{
    for (int i = 0; i < count; ++i, s += 4, d += 3) {
        const int a = s[3];
        for (int k = 0; k < 3; ++k)
            d[k] = static_cast<unsigned char>((65025 - a * 255 + s[k] * a) / 255);
    }
}

// In 16-bit lanes: v = value x alpha + 255 x (255 - alpha) stays within
// 65025, and (v + 1 + (v >> 8)) >> 8 is v / 255 truncated for every v up to
// there.
namespace {

// Four pixels of 16-bit channels per 128-bit lane; the alpha lanes come out
// as junk.
__attribute__((target("avx2"))) inline __m256i over(__m256i p)
{
    const __m256i full = _mm256_set1_epi16(255);
    __m256i a = _mm256_shufflelo_epi16(p, _MM_SHUFFLE(3, 3, 3, 3));
    a = _mm256_shufflehi_epi16(a, _MM_SHUFFLE(3, 3, 3, 3));
    const __m256i v = _mm256_add_epi16(_mm256_mullo_epi16(p, a), _mm256_mullo_epi16(full, _mm256_sub_epi16(full, a)));
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(v, _mm256_set1_epi16(1)), _mm256_srli_epi16(v, 8)), 8);
}

}  // namespace

__attribute__((target("avx2"))) void over_white_row_avx2(unsigned char* d, const unsigned char* s, int count)
{
    const __m256i zero = _mm256_setzero_si256();
    // Per 128-bit lane: four pixels' blue, green and red, then four spare.
    const __m256i pack = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, 0, 1, 2, 4, 5, 6,
                                          8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    int i = 0;
    for (; i + 8 <= count; i += 8, s += 32, d += 24) {
        const __m256i in = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
        // Lane 0 holds pixels 0-3, lane 1 pixels 4-7.
        const __m256i q =
            _mm256_packus_epi16(over(_mm256_unpacklo_epi8(in, zero)), over(_mm256_unpackhi_epi8(in, zero)));
        const __m256i bgr = _mm256_shuffle_epi8(q, pack);
        const __m128i first = _mm256_castsi256_si128(bgr), second = _mm256_extracti128_si256(bgr, 1);
        // Sixteen bytes of the first four pixels (the last four are the
        // second group's to overwrite), then the second's twelve exactly.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), first);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(d + 12), second);
        const int last = _mm_extract_epi32(second, 2);
        std::memcpy(d + 20, &last, 4);
    }
    over_white_row_plain(d, s, count - i);
}

void over_white_row(unsigned char* d, const unsigned char* s, int count)
{
    (simd_kernels_enabled() && avx2_available() ? over_white_row_avx2 : over_white_row_plain)(d, s, count);
}

void selected_alpha_row_plain(unsigned char* d, const unsigned char* s, const unsigned char* selected, int count)
{
    for (int x = 0; x < count; ++x, s += 4, d += 4) {
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
        d[3] = static_cast<unsigned char>(s[3] * selected[x] / 256);
    }
}

__attribute__((target("avx2"))) void selected_alpha_row_avx2(unsigned char* d, const unsigned char* s,
                                                             const unsigned char* selected, int count)
{
    const __m256i colour = _mm256_set1_epi32(0x00FFFFFF);
    int x = 0;
    for (; x + 8 <= count; x += 8, s += 32, d += 32) {
        const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
        const __m256i sel = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(selected + x)));
        const __m256i alpha = _mm256_srli_epi32(_mm256_mullo_epi32(_mm256_srli_epi32(p, 24), sel), 8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d),
                            _mm256_or_si256(_mm256_and_si256(p, colour), _mm256_slli_epi32(alpha, 24)));
    }
    selected_alpha_row_plain(d, s, selected + x, count - x);
}

void selected_alpha_row(unsigned char* d, const unsigned char* s, const unsigned char* selected, int count)
{
    (simd_kernels_enabled() && avx2_available() ? selected_alpha_row_avx2 : selected_alpha_row_plain)(d, s, selected,
                                                                                                       count);
}

}  // namespace paint
