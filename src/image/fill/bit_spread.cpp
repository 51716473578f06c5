#include "image/fill/bit_spread.h"

#include <cstring>

#include <immintrin.h>

#include "image/blend/composite_kernels.h"

namespace paint {

namespace {

// Eight bits spread to eight bytes of 0xFF or 0.
struct byte_spread {
    std::uint64_t bytes[256];
    constexpr byte_spread() : bytes()
    {
        for (int v = 0; v < 256; ++v)
            for (int i = 0; i < 8; ++i)
                if (v >> i & 1)
                    bytes[v] |= std::uint64_t(0xFF) << (8 * i);
    }
};
constexpr byte_spread spread;

// One word whose pixels are not all inside the row.
void spread_word_plain(unsigned char* row, int end, int base, std::uint64_t w)
{
    for (int g = 0; g < 8; ++g) {
        const unsigned byte = unsigned(w >> (8 * g)) & 0xFF;
        if (!byte)
            continue;
        unsigned char* p = row + base + 8 * g;
        if (base + 8 * g + 8 <= end) {
            // Bytes of a clear bit are written back as they were.
            std::uint64_t v;
            std::memcpy(&v, p, 8);
            v |= spread.bytes[byte];
            std::memcpy(p, &v, 8);
        } else {
            for (int i = 0; i < 8; ++i)
                if (byte >> i & 1)
                    p[i] = 255;
        }
    }
}

using spread_fn = void (*)(unsigned char*, int, int, const std::uint64_t*, int);

spread_fn pick()
{
    if (!simd_kernels_enabled())
        return spread_bits_plain;
    return avx512_available() ? spread_bits_avx512 : avx2_available() ? spread_bits_avx2 : spread_bits_plain;
}

}  // namespace

void spread_bits_plain(unsigned char* row, int end, int x, const std::uint64_t* bits, int words)
{
    for (int k = 0; k < words; ++k) {
        const std::uint64_t w = bits[k];
        const int base = x + 64 * k;
        if (w == ~std::uint64_t(0) && base + 64 <= end) {
            std::memset(row + base, 255, 64);
            continue;
        }
        spread_word_plain(row, end, base, w);
    }
}

namespace {

// Bit i of a 32-bit group to byte i as 0xFF or 0: each byte takes the
// group's byte i / 8 and tests its own bit of it.
__attribute__((target("avx2"))) inline __m256i expand_bits(std::uint32_t half)
{
    const __m256i pick_byte = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2,
                                               2, 3, 3, 3, 3, 3, 3, 3, 3);
    const __m256i bit = _mm256_set1_epi64x(std::int64_t(0x8040201008040201ull));
    const __m256i b = _mm256_shuffle_epi8(_mm256_set1_epi32(std::int32_t(half)), pick_byte);
    return _mm256_cmpeq_epi8(_mm256_and_si256(b, bit), bit);
}

}  // namespace

__attribute__((target("avx2"))) void spread_bits_avx2(unsigned char* row, int end, int x,
                                                      const std::uint64_t* bits, int words)
{
    for (int k = 0; k < words; ++k) {
        const std::uint64_t w = bits[k];
        const int base = x + 64 * k;
        if (!w)
            continue;
        if (base + 64 > end) {
            spread_word_plain(row, end, base, w);
            continue;
        }
        auto* p = reinterpret_cast<__m256i*>(row + base);
        _mm256_storeu_si256(p, _mm256_or_si256(_mm256_loadu_si256(p), expand_bits(std::uint32_t(w))));
        _mm256_storeu_si256(p + 1, _mm256_or_si256(_mm256_loadu_si256(p + 1), expand_bits(std::uint32_t(w >> 32))));
    }
}

// A masked store writes 0xFF at the set bits and leaves every other byte
// untouched.
__attribute__((target("avx512f,avx512bw"))) void spread_bits_avx512(unsigned char* row, int end, int x,
                                                                    const std::uint64_t* bits, int words)
{
    const __m512i all = _mm512_set1_epi8(-1);
    for (int k = 0; k < words; ++k) {
        const std::uint64_t w = bits[k];
        const int base = x + 64 * k;
        if (!w)
            continue;
        if (base + 64 > end) {
            spread_word_plain(row, end, base, w);
            continue;
        }
        _mm512_mask_storeu_epi8(row + base, __mmask64(w), all);
    }
}

void spread_bits(unsigned char* row, int end, int x, const std::uint64_t* bits, int words)
{
    pick()(row, end, x, bits, words);
}

}  // namespace paint
