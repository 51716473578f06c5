// The border rings eight cells at a time on SSE2, in 16-bit lanes: each
// group of four cells (48 bytes, three registers of doublewords) gives its
// cells' alpha-and-blue and flag doublewords by two shuffles each, the low
// words of two groups are packed into one register, and the new alpha and
// outer flag go back to the cells one by one.
#include <emmintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "brush/kernels/border_rings.h"
#include "brush/kernels/border_rings_groups.h"
#include "image/paper/paper_cell.h"

namespace paint {

namespace {

static_assert(sizeof(paper_cell) == 12 && offsetof(paper_cell, inner) == 8 && offsetof(paper_cell, outer) == 9);

// Doubleword 3 c (alpha and blue) and 3 c + 2 (the flags: inner, outer,
// reference, spare) of four cells in a row.
struct four_cells {
    __m128i alpha_blue, flags;
};

four_cells pick_four(const paper_cell* cells)
{
    const auto* at = reinterpret_cast<const float*>(cells);
    const __m128 v0 = _mm_loadu_ps(at), v1 = _mm_loadu_ps(at + 4), v2 = _mm_loadu_ps(at + 8);
    // [d6 d4 d9 d8], then [d0 d3 d6 d9].
    const __m128 later = _mm_shuffle_ps(v1, v2, _MM_SHUFFLE(0, 1, 0, 2));
    const __m128 alpha_blue = _mm_shuffle_ps(v0, later, _MM_SHUFFLE(2, 0, 3, 0));
    // [d2 d0 d5 d4], then [d2 d5 d8 d11].
    const __m128 earlier = _mm_shuffle_ps(v0, v1, _MM_SHUFFLE(0, 1, 0, 2));
    const __m128 flags = _mm_shuffle_ps(earlier, v2, _MM_SHUFFLE(3, 0, 2, 0));
    return {_mm_castps_si128(alpha_blue), _mm_castps_si128(flags)};
}

// The low words of two registers of doublewords, in order.
__m128i low_words(__m128i first, __m128i second)
{
    return _mm_packs_epi32(_mm_srai_epi32(_mm_slli_epi32(first, 16), 16),
                           _mm_srai_epi32(_mm_slli_epi32(second, 16), 16));
}

}  // namespace

void border_rings_sse2(dab_span_context& span, std::uint32_t b, std::uint32_t interior_cap)
{
    const __m128i opacity = _mm_set1_epi16(static_cast<short>(b));
    const __m128i cap = _mm_set1_epi16(static_cast<short>(interior_cap));
    const __m128i byte = _mm_set1_epi16(0xFF), full = _mm_set1_epi16(256), zero = _mm_setzero_si128();
    auto eight = [&](paper_cell* cells, const std::uint16_t* coverage) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(coverage));
        // The cells the normal kernel drew: coverage level above 0, which
        // is coverage 255 and above.
        const __m128i undrawn = _mm_cmpeq_epi16(_mm_subs_epu16(c, _mm_set1_epi16(254)), zero);
        if (_mm_movemask_epi8(undrawn) == 0xFFFF)
            return;
        const four_cells low = pick_four(cells), high = pick_four(cells + 4);
        const __m128i a = low_words(low.alpha_blue, high.alpha_blue);
        const __m128i flags = low_words(low.flags, high.flags);
        const __m128i inner = _mm_and_si128(flags, byte), old_outer = _mm_srli_epi16(flags, 8);
        // i + c (1 - i) in 8 bits: i + (c (256 - i)) >> 16, which the
        // reference's 32-bit form gives and which stays below 256.
        const __m128i outer = _mm_add_epi16(old_outer, _mm_mulhi_epu16(c, _mm_sub_epi16(full, old_outer)));
        const __m128i ring = _mm_subs_epu16(outer, inner);
        const __m128i capped = _mm_sub_epi16(a, _mm_subs_epu16(a, cap));
        const __m128i alpha = _mm_add_epi16(_mm_mullo_epi16(ring, opacity), capped);
        alignas(16) std::uint16_t new_alpha[8], new_outer[8];
        _mm_store_si128(reinterpret_cast<__m128i*>(new_alpha),
                        _mm_or_si128(_mm_and_si128(undrawn, a), _mm_andnot_si128(undrawn, alpha)));
        _mm_store_si128(reinterpret_cast<__m128i*>(new_outer),
                        _mm_or_si128(_mm_and_si128(undrawn, old_outer), _mm_andnot_si128(undrawn, outer)));
        for (int i = 0; i < 8; ++i) {
            cells[i].a = new_alpha[i];
            cells[i].outer = static_cast<std::uint8_t>(new_outer[i]);
        }
    };
    for_each_ring_group(span, eight);
}

}  // namespace paint
