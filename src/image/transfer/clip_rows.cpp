#include "image/transfer/clip_rows.h"

#include <cstring>

#include <immintrin.h>

#include "image/blend/composite_kernels.h"
#include "platform/core/cpu_target.h"

namespace paint {

void over_white_row_plain(unsigned char* d, const unsigned char* s, int count)
{
    for (int i = 0; i < count; ++i, s += 4, d += 3) {
        const int a = s[3];
        for (int k = 0; k < 3; ++k)
            d[k] = static_cast<unsigned char>((65025 - a * 255 + s[k] * a) / 255);
    }
}

// In 16-bit lanes: v = value x alpha + 255 x (255 - alpha), that is 65025 -
// alpha x (255 - value), stays within 65025, and the high half of
// v x 32897 shifted down 7 is v / 255 truncated for every v up to there.
namespace {

// Four pixels of 16-bit channels per 128-bit lane; the alpha lanes come out
// as junk.
__attribute__((target("avx2"))) inline __m256i over(__m256i p)
{
    const __m256i full = _mm256_set1_epi16(255);
    __m256i a = _mm256_shufflelo_epi16(p, _MM_SHUFFLE(3, 3, 3, 3));
    a = _mm256_shufflehi_epi16(a, _MM_SHUFFLE(3, 3, 3, 3));
    const __m256i v = _mm256_sub_epi16(_mm256_set1_epi16(-511), _mm256_mullo_epi16(a, _mm256_sub_epi16(full, p)));
    return _mm256_srli_epi16(_mm256_mulhi_epu16(v, _mm256_set1_epi16(-32639)), 7);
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

FP_TARGET_BEGIN_AVX512
namespace {

inline __m512i over(__m512i p)
{
    const __m512i full = _mm512_set1_epi16(255);
    __m512i a = _mm512_shufflelo_epi16(p, _MM_SHUFFLE(3, 3, 3, 3));
    a = _mm512_shufflehi_epi16(a, _MM_SHUFFLE(3, 3, 3, 3));
    const __m512i v = _mm512_sub_epi16(_mm512_set1_epi16(-511), _mm512_mullo_epi16(a, _mm512_sub_epi16(full, p)));
    return _mm512_srli_epi16(_mm512_mulhi_epu16(v, _mm512_set1_epi16(-32639)), 7);
}

}  // namespace

// Sixteen pixels a step: each 128-bit quarter packs its four pixels' twelve
// bytes as above, a lane permute closes the gaps, and a masked store writes
// the 48 bytes.
void over_white_row_avx512(unsigned char* d, const unsigned char* s, int count)
{
    const __m512i zero = _mm512_setzero_si512();
    const __m512i pack =
        _mm512_broadcast_i32x4(_mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1));
    const __m512i close = _mm512_setr_epi32(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, 15, 15, 15, 15);
    int i = 0;
    for (; i + 16 <= count; i += 16, s += 64, d += 48) {
        const __m512i in = _mm512_loadu_si512(s);
        const __m512i q =
            _mm512_packus_epi16(over(_mm512_unpacklo_epi8(in, zero)), over(_mm512_unpackhi_epi8(in, zero)));
        const __m512i bgr = _mm512_permutexvar_epi32(close, _mm512_shuffle_epi8(q, pack));
        _mm512_mask_storeu_epi8(d, __mmask64(0xFFFFFFFFFFFFull), bgr);
    }
    over_white_row_avx2(d, s, count - i);
}
FP_TARGET_END

over_white_kernel over_white_row_path()
{
    if (!simd_kernels_enabled())
        return over_white_row_plain;
    return avx512_available() ? over_white_row_avx512 : avx2_available() ? over_white_row_avx2 : over_white_row_plain;
}

void over_white_row(unsigned char* d, const unsigned char* s, int count) { over_white_row_path()(d, s, count); }

void selected_alpha_row_plain(unsigned char* d, const unsigned char* s, const unsigned char* selected, int count)
{
    for (int x = 0; x < count; ++x, s += 4, d += 4) {
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
        d[3] = static_cast<unsigned char>(s[3] * selected[x] / 256);
    }
}

// The alpha and the selection byte are below 256, so their product is a
// 16-bit multiply in the low half of each 32-bit lane (the high halves are
// 0 x 0).
__attribute__((target("avx2"))) void selected_alpha_row_avx2(unsigned char* d, const unsigned char* s,
                                                             const unsigned char* selected, int count)
{
    const __m256i colour = _mm256_set1_epi32(0x00FFFFFF);
    int x = 0;
    for (; x + 8 <= count; x += 8, s += 32, d += 32) {
        const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
        const __m256i sel = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(selected + x)));
        const __m256i alpha = _mm256_srli_epi32(_mm256_mullo_epi16(_mm256_srli_epi32(p, 24), sel), 8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d),
                            _mm256_or_si256(_mm256_and_si256(p, colour), _mm256_slli_epi32(alpha, 24)));
    }
    selected_alpha_row_plain(d, s, selected + x, count - x);
}

FP_TARGET_BEGIN_AVX512
// Sixteen pixels a step: the product's high byte shifted up to the alpha
// byte, which a byte blend takes in place of the pixel's.
void selected_alpha_row_avx512(unsigned char* d, const unsigned char* s, const unsigned char* selected, int count)
{
    const __mmask64 alphas = 0x8888888888888888ull;
    int x = 0;
    for (; x + 16 <= count; x += 16, s += 64, d += 64) {
        const __m512i p = _mm512_loadu_si512(s);
        const __m512i sel = _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(selected + x)));
        const __m512i product = _mm512_mullo_epi16(_mm512_srli_epi32(p, 24), sel);
        _mm512_storeu_si512(d, _mm512_mask_blend_epi8(alphas, p, _mm512_slli_epi32(product, 16)));
    }
    selected_alpha_row_avx2(d, s, selected + x, count - x);
}
FP_TARGET_END

selected_alpha_kernel selected_alpha_row_path()
{
    if (!simd_kernels_enabled())
        return selected_alpha_row_plain;
    return avx512_available() ? selected_alpha_row_avx512
        : avx2_available()    ? selected_alpha_row_avx2
                              : selected_alpha_row_plain;
}

void selected_alpha_row(unsigned char* d, const unsigned char* s, const unsigned char* selected, int count)
{
    selected_alpha_row_path()(d, s, selected, count);
}

}  // namespace paint
