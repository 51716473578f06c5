#include "image/blend/alpha_tables.h"

#include "image/blend/composite_kernels.h"

#include <emmintrin.h>

#include <array>
#include <cstring>

namespace paint {

namespace {

struct identity_table {
    unsigned char values[256];
    constexpr identity_table()
        : values()
    {
        for (int i = 0; i < 256; ++i)
            values[i] = static_cast<unsigned char>(i);
    }
};

constexpr identity_table identity;

}  // namespace

void make_opacity_table(unsigned char* table, int opacity)
{
    for (int i = 0; i < 256; ++i)
        table[i] = static_cast<unsigned char>(i * opacity / 255);
}

const unsigned char* identity_alpha_table() { return identity.values; }

void scale_alpha_by_table(const unsigned char* table, unsigned char* out, const unsigned char* alpha, int stride,
    int count)
{
    // A layer's table is an opacity table: its entries are computed sixteen
    // at a time instead of looked up one by one.
    const int opacity = table[255];
    if ((stride == 1 || stride == 4) && count >= 32 && is_opacity_table(table, opacity)) {
        scale_alpha_by_opacity(opacity, out, alpha, stride, count);
        return;
    }
    for (int k = 0; k < count; ++k)
        out[k] = table[alpha[k * stride]];
}

bool is_opacity_table(const unsigned char* table, int opacity)
{
    using all_tables = std::array<std::array<unsigned char, 256>, 256>;
    static const all_tables tables = [] {
        all_tables t{};
        for (int o = 0; o < 256; ++o)
            make_opacity_table(t[std::size_t(o)].data(), o);
        return t;
    }();
    return opacity >= 0 && opacity < 256 && std::memcmp(table, tables[std::size_t(opacity)].data(), 256) == 0;
}

void scale_alpha_by_opacity(int opacity, unsigned char* out, const unsigned char* alpha, int stride, int count)
{
    if (stride != 1 && stride != 4)
        scale_alpha_by_opacity_scalar(opacity, out, alpha, stride, count);
    else if (avx2_available())
        scale_alpha_by_opacity_avx2(opacity, out, alpha, stride, count);
    else
        scale_alpha_by_opacity_sse2(opacity, out, alpha, stride, count);
}

void scale_alpha_by_opacity_scalar(int opacity, unsigned char* out, const unsigned char* alpha, int stride, int count)
{
    for (int k = 0; k < count; ++k)
        out[k] = static_cast<unsigned char>(alpha[k * stride] * opacity / 255);
}

namespace {

// x / 255 for sixteen-bit lanes x = alpha * opacity (at most 65025):
// (x + 1 + (x >> 8)) >> 8 equals the integer quotient over that whole range,
// and the sum stays below 65536.
inline __m128i divide_by_255(__m128i x)
{
    const __m128i sum = _mm_add_epi16(_mm_add_epi16(x, _mm_set1_epi16(1)), _mm_srli_epi16(x, 8));
    return _mm_srli_epi16(sum, 8);
}

}  // namespace

void scale_alpha_by_opacity_sse2(int opacity, unsigned char* out, const unsigned char* alpha, int stride, int count)
{
    const __m128i factor = _mm_set1_epi16(static_cast<short>(opacity));
    int k = 0;
    if (stride == 4) {
        // Sixteen alpha bytes from four loads of four pixels each. The run's
        // first group loads from its first alpha and so ends 3 bytes past its
        // last alpha, inside the next pixel: it is taken only when the run
        // has one more. Every later group loads from 3 bytes before its first
        // alpha (a byte of the run) to its last alpha and shifts the alpha
        // down.
        const __m128i low_byte = _mm_set1_epi32(0xFF);
        const auto sixteen = [&](const __m128i a0, const __m128i a1, const __m128i a2, const __m128i a3) {
            const __m128i lo = divide_by_255(_mm_mullo_epi16(_mm_packs_epi32(a0, a1), factor));
            const __m128i hi = divide_by_255(_mm_mullo_epi16(_mm_packs_epi32(a2, a3), factor));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm_packus_epi16(lo, hi));
        };
        const auto load = [](const unsigned char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
        if (count >= 17) {
            sixteen(_mm_and_si128(load(alpha), low_byte), _mm_and_si128(load(alpha + 16), low_byte),
                _mm_and_si128(load(alpha + 32), low_byte), _mm_and_si128(load(alpha + 48), low_byte));
            for (k = 16; k + 16 <= count; k += 16) {
                const unsigned char* a = alpha + 4 * k - 3;
                sixteen(_mm_srli_epi32(load(a), 24), _mm_srli_epi32(load(a + 16), 24),
                    _mm_srli_epi32(load(a + 32), 24), _mm_srli_epi32(load(a + 48), 24));
            }
        }
    } else if (stride == 1) {
        const __m128i zero = _mm_setzero_si128();
        for (; k + 16 <= count; k += 16) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(alpha + k));
            const __m128i lo = divide_by_255(_mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), factor));
            const __m128i hi = divide_by_255(_mm_mullo_epi16(_mm_unpackhi_epi8(a, zero), factor));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm_packus_epi16(lo, hi));
        }
    }
    scale_alpha_by_opacity_scalar(opacity, out + k, alpha + std::size_t(k) * std::size_t(stride), stride, count - k);
}

void scale_alpha_by_table_strided(const unsigned char* table, unsigned char* out, const unsigned char* alpha,
    int stride, int count)
{
    for (int k = 0; k < count; ++k)
        out[k * stride] = table[alpha[k * stride]];
}

void mask_pixel_alpha(unsigned char* out, const unsigned char* pixels, const unsigned char* mask, int count)
{
    for (int i = 0; i < count; ++i) {
        out[4 * i] = pixels[4 * i];
        out[4 * i + 1] = pixels[4 * i + 1];
        out[4 * i + 2] = pixels[4 * i + 2];
        out[4 * i + 3] = static_cast<unsigned char>((pixels[4 * i + 3] * mask[i]) >> 8);
    }
}

}  // namespace paint
