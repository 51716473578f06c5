#include "brush/stamp/paint_cells.h"

#include <emmintrin.h>

namespace paint {

namespace {

std::uint16_t lerp16(std::uint32_t a, std::uint32_t b, std::uint32_t k)
{
    return static_cast<std::uint16_t>((a * (256 - k) + b * k) >> 8);
}

// lerp16 of a cell's four values at once (the low four words): each
// product is put together from its low and high 16 bits, the sum stays
// below 2^24 for weights up to 256, and its value after the shift (at most
// 65535) goes back to a word through the signed pack, moved by 32768.
struct cell_mix {
    __m128i k, keep;

    explicit cell_mix(std::uint32_t weight)
        : k(_mm_set1_epi16(static_cast<short>(weight))), keep(_mm_set1_epi16(static_cast<short>(256 - weight)))
    {
    }
    __m128i operator()(__m128i a, __m128i b) const
    {
        const __m128i pa = _mm_unpacklo_epi16(_mm_mullo_epi16(a, keep), _mm_mulhi_epu16(a, keep));
        const __m128i pb = _mm_unpacklo_epi16(_mm_mullo_epi16(b, k), _mm_mulhi_epu16(b, k));
        const __m128i v = _mm_sub_epi32(_mm_srli_epi32(_mm_add_epi32(pa, pb), 8), _mm_set1_epi32(32768));
        return _mm_xor_si128(_mm_packs_epi32(v, v), _mm_set1_epi16(static_cast<short>(0x8000)));
    }
};

__m128i load_cell(const std::uint16_t (&cell)[4]) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(cell)); }

void store_cell(std::uint16_t (&cell)[4], __m128i v) { _mm_storel_epi64(reinterpret_cast<__m128i*>(cell), v); }

__m128i cell_of(const std::uint32_t (&v)[4])
{
    return _mm_setr_epi16(static_cast<short>(v[0]), static_cast<short>(v[1]), static_cast<short>(v[2]),
                          static_cast<short>(v[3]), 0, 0, 0, 0);
}

}  // namespace

void mix_paint_cells_scalar(std::uint16_t (&cells)[8][4], const std::uint32_t (&refill)[4],
                            const std::uint32_t (&pick)[4], std::uint32_t s, std::uint32_t wgt,
                            std::uint16_t (&out)[3])
{
    for (int k = 0; k < 4; ++k)
        cells[7][k] = lerp16(cells[7][k], refill[k], s);
    for (int n = 6; n >= 0; --n)
        for (int k = 0; k < 4; ++k)
            cells[n][k] = lerp16(cells[n][k], cells[n + 1][k], s);
    for (int k = 0; k < 3; ++k)
        out[k] = cells[0][k];
    for (int k = 0; k < 4; ++k)
        cells[0][k] = lerp16(cells[0][k], pick[k], wgt);
    for (int n = 1; n < 8; ++n)
        for (int k = 0; k < 4; ++k)
            cells[n][k] = lerp16(cells[n][k], cells[n - 1][k], wgt);
}

void mix_paint_cells(std::uint16_t (&cells)[8][4], const std::uint32_t (&refill)[4], const std::uint32_t (&pick)[4],
                     std::uint32_t s, std::uint32_t wgt, std::uint16_t (&out)[3])
{
    // The four values of a cell one at a time were most of a small dab's
    // colour mixing, about 600 instructions a dab.
    bool words = s <= 256 && wgt <= 256;
    for (int k = 0; k < 4; ++k)
        words = words && refill[k] <= 0xFFFF && pick[k] <= 0xFFFF;
    if (!words) {
        mix_paint_cells_scalar(cells, refill, pick, s, wgt, out);
        return;
    }
    const cell_mix refilling(s);
    __m128i v = refilling(load_cell(cells[7]), cell_of(refill));
    store_cell(cells[7], v);
    for (int n = 6; n >= 0; --n) {
        v = refilling(load_cell(cells[n]), v);
        store_cell(cells[n], v);
    }
    for (int k = 0; k < 3; ++k)
        out[k] = cells[0][k];
    const cell_mix picking(wgt);
    v = picking(v, cell_of(pick));
    store_cell(cells[0], v);
    for (int n = 1; n < 8; ++n) {
        v = picking(load_cell(cells[n]), v);
        store_cell(cells[n], v);
    }
}

}  // namespace paint
