// The eight-pixel path of the normal composite kernel, chosen at run time on
// processors with AVX2. It computes the SSE2 path's formula bit for bit (see
// composite_sse2.cpp for why the 16-bit multiply is exact): groups of eight,
// then one group of four through the SSE2 path and the same scalar tail, so
// pixels never depend on the processor.
#include <immintrin.h>

#include "image/blend/composite_kernels.h"
#include "image/blend/normal_vector.h"

namespace paint {

bool avx2_available()
{
#if defined(__x86_64__) || defined(__i386__)
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
#else
    return false;
#endif
}

__attribute__((target("avx2"))) void blend_row_normal_avx2(
    unsigned char* d, const unsigned char* s, const unsigned char* w, int stride, int count)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i c255 = _mm256_set1_epi16(255);
    const __m256i one = _mm256_set1_epi16(1);
    const __m256i c257 = _mm256_set1_epi16(257);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const unsigned char* wp = w + i * stride;
        const __m256i wv = _mm256_set_epi32(static_cast<int>(detail::spread_weight(wp[7 * stride])),
            static_cast<int>(detail::spread_weight(wp[6 * stride])), static_cast<int>(detail::spread_weight(wp[5 * stride])),
            static_cast<int>(detail::spread_weight(wp[4 * stride])), static_cast<int>(detail::spread_weight(wp[3 * stride])),
            static_cast<int>(detail::spread_weight(wp[2 * stride])), static_cast<int>(detail::spread_weight(wp[stride])),
            static_cast<int>(detail::spread_weight(wp[0])));
        __m256i* dp = reinterpret_cast<__m256i*>(d + 4 * i);
        const __m256i dv = _mm256_loadu_si256(dp);
        const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 4 * i));
        // Unpack and pack work within each 128-bit half, so the order of the
        // pixels comes back as it went in.
        const __m256i wl = _mm256_unpacklo_epi8(wv, zero), wh = _mm256_unpackhi_epi8(wv, zero);
        const __m256i xl = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(dv, zero), _mm256_sub_epi16(c255, wl)),
            _mm256_mullo_epi16(_mm256_unpacklo_epi8(sv, zero), wl));
        const __m256i xh = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(dv, zero), _mm256_sub_epi16(c255, wh)),
            _mm256_mullo_epi16(_mm256_unpackhi_epi8(sv, zero), wh));
        const __m256i rl = _mm256_mulhi_epu16(_mm256_add_epi16(xl, one), c257);
        const __m256i rh = _mm256_mulhi_epu16(_mm256_add_epi16(xh, one), c257);
        _mm256_storeu_si256(dp, _mm256_packus_epi16(rl, rh));
    }
    blend_row_normal_sse2(d + 4 * i, s + 4 * i, w + i * stride, stride, count - i);
}

}  // namespace paint
