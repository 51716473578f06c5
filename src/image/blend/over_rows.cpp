#include "image/blend/over_rows.h"

#include <immintrin.h>

#include "image/blend/composite_kernels.h"

namespace paint {

void over_rows_scalar(unsigned char* out, const unsigned char* bottom, const unsigned char* top, int count)
{
    for (int i = 0; i < count; ++i, out += 4, bottom += 4, top += 4) {
        const int b = top[3];
        const int c = bottom[3];
        if (b == 0) {
            if (out != bottom)
                for (int k = 0; k < 4; ++k)
                    out[k] = bottom[k];
            continue;
        }
        const int a = (b + c) * 256 - b * c;
        int px[3];
        for (int k = 0; k < 3; ++k)
            px[k] = (top[k] * b * 256 + bottom[k] * c * 256 - c * b * bottom[k]) / a;
        out[0] = static_cast<unsigned char>(px[0]);
        out[1] = static_cast<unsigned char>(px[1]);
        out[2] = static_cast<unsigned char>(px[2]);
        out[3] = static_cast<unsigned char>(a >> 8);
    }
}

void over_rows(unsigned char* out, const unsigned char* bottom, const unsigned char* top, int count)
{
    const auto kernel = !simd_kernels_enabled() ? over_rows_scalar
                        : avx512_available()    ? over_rows_avx512
                        : avx2_available()      ? over_rows_avx2
                                                : over_rows_sse2;
    kernel(out, bottom, top, count);
}

bool over_gives_top_scalar(const unsigned char* bottom, const unsigned char* top, int count)
{
    for (int i = 0; i < count; ++i)
        if (bottom[4 * i + 3] != 0 || top[4 * i + 3] == 0)
            return false;
    return true;
}

namespace {

// Both rows' pixels are gathered a run of 64 at a time, the bottom's by or
// (its alphas stay 0 only if every one is) and the top's by the least byte
// (its alphas stay above 0 only if every one is), and the run's alpha bytes
// are tested at its end.
constexpr int gives_top_run = 64;

}  // namespace

bool over_gives_top_sse2(const unsigned char* bottom, const unsigned char* top, int count)
{
    const __m128i alpha = _mm_set1_epi32(int(0xFF000000u));
    int i = 0;
    for (; i + gives_top_run <= count; i += gives_top_run) {
        __m128i any = _mm_setzero_si128(), least = _mm_set1_epi8(-1);
        for (int k = i; k < i + gives_top_run; k += 4) {
            any = _mm_or_si128(any, _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + 4 * k)));
            least = _mm_min_epu8(least, _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + 4 * k)));
        }
        // Alpha bytes: 0 in any, and not 0 in least.
        const __m128i zero = _mm_setzero_si128();
        const __m128i zero_alpha = _mm_cmpeq_epi8(_mm_and_si128(least, alpha), zero);
        const __m128i wrong = _mm_and_si128(_mm_or_si128(any, zero_alpha), alpha);
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(wrong, zero)) != 0xFFFF)
            return false;
    }
    return over_gives_top_scalar(bottom + 4 * i, top + 4 * i, count - i);
}

__attribute__((target("avx2"))) bool over_gives_top_avx2(const unsigned char* bottom, const unsigned char* top, int count)
{
    const __m256i alpha = _mm256_set1_epi32(int(0xFF000000u));
    // The first run alone, so that a row that does not qualify costs little;
    // the rest in runs of eight times as many pixels where they fit.
    int i = 0, run = gives_top_run;
    while (i + run <= count) {
        __m256i any = _mm256_setzero_si256(), least = _mm256_set1_epi8(-1);
        const unsigned char* const b = bottom + 4 * i;
        const unsigned char* const t = top + 4 * i;
#pragma GCC unroll 8
        for (int k = 0; k < 4 * run; k += 32) {
            any = _mm256_or_si256(any, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + k)));
            least = _mm256_min_epu8(least, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t + k)));
        }
        const __m256i zero_alpha = _mm256_cmpeq_epi8(_mm256_and_si256(least, alpha), _mm256_setzero_si256());
        if (!_mm256_testz_si256(_mm256_or_si256(any, zero_alpha), alpha))
            return false;
        i += run;
        run = i + 8 * gives_top_run <= count ? 8 * gives_top_run : gives_top_run;
    }
    return over_gives_top_scalar(bottom + 4 * i, top + 4 * i, count - i);
}

bool over_gives_top(const unsigned char* bottom, const unsigned char* top, int count)
{
    const auto check = !simd_kernels_enabled() ? over_gives_top_scalar
                       : avx2_available()      ? over_gives_top_avx2
                                               : over_gives_top_sse2;
    return check(bottom, top, count);
}

}  // namespace paint
