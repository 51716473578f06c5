#include "image/fill/fill_coverage.h"

#include <emmintrin.h>

namespace paint {

void fill_coverage_row(const unsigned char* mask, const unsigned char* selection, int opacity, std::uint16_t* out,
                       int count)
{
    int i = 0;
    if (opacity >= 0 && opacity <= 256) {
        // Eight pixels a step in 16-bit lanes: mask times opacity is at most
        // 255 * 256, mask times selection at most 65025, and that times an
        // opacity below 256, over 256, is the high half of its product with
        // opacity * 256.
        const __m128i zero = _mm_setzero_si128();
        const __m128i weight = _mm_set1_epi16(short(opacity));
        const __m128i high_weight = _mm_set1_epi16(short(opacity << 8));
        for (; i + 8 <= count; i += 8) {
            const __m128i m = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(mask + i)), zero);
            __m128i c;
            if (!selection) {
                c = _mm_mullo_epi16(m, weight);
            } else {
                const __m128i s =
                    _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(selection + i)), zero);
                const __m128i ms = _mm_mullo_epi16(m, s);
                c = opacity == 256 ? ms : _mm_mulhi_epu16(ms, high_weight);
            }
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), c);
        }
    }
    for (; i < count; ++i)
        out[i] = selection ? std::uint16_t((mask[i] * selection[i] * opacity) >> 8) : std::uint16_t(mask[i] * opacity);
}

}  // namespace paint
