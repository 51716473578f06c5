#include "brush/stamp/paint_cells.h"

#include <emmintrin.h>

namespace paint {

namespace {

std::uint16_t lerp16(std::uint32_t a, std::uint32_t b, std::uint32_t k)
{
    return static_cast<std::uint16_t>((a * (256 - k) + b * k) >> 8);
}

// lerp16 of a cell's four values at once (the low four words), on values
// moved down by 32768 into the signed 16-bit range: a (256 - k) + b k then
// is one multiply-add of the interleaved values, and as 32768 x 256 is a
// whole number of 256ths, shifting the moved sum down arithmetically gives
// the moved result exactly, which packs back to words unchanged. Each step
// of a chain waits on the one before, so the step's length is what a dab
// waits: unpack, multiply-add, shift and pack, where products put together
// from their low and high halves took three more.
struct cell_mix {
    __m128i weights;  // 256 - k and k in each pair of words

    explicit cell_mix(std::uint32_t k) : weights(_mm_set1_epi32(static_cast<int>((256 - k) | k << 16))) {}
    __m128i operator()(__m128i a, __m128i b) const
    {
        const __m128i sum = _mm_srai_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(a, b), weights), 8);
        return _mm_packs_epi32(sum, sum);
    }
};

// A value's move into the signed range and back: its top bit flipped.
__m128i moved(__m128i v) { return _mm_xor_si128(v, _mm_set1_epi16(static_cast<short>(0x8000))); }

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
    __m128i v = refilling(moved(load_cell(cells[7])), moved(cell_of(refill)));
    store_cell(cells[7], moved(v));
    for (int n = 6; n >= 0; --n) {
        v = refilling(moved(load_cell(cells[n])), v);
        store_cell(cells[n], moved(v));
    }
    for (int k = 0; k < 3; ++k)
        out[k] = cells[0][k];
    const cell_mix picking(wgt);
    v = picking(v, moved(cell_of(pick)));
    store_cell(cells[0], moved(v));
    for (int n = 1; n < 8; ++n) {
        v = picking(moved(load_cell(cells[n])), v);
        store_cell(cells[n], moved(v));
    }
}

}  // namespace paint
