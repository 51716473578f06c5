// The AVX2 forms of colour_entry_rows.h (colour_entry_lanes.h): four
// entries a round, the sampling's two to a register, the refill's all four
// in one of 16-bit values; a row's last few in a round laid over the one
// before.
#include <immintrin.h>

#include "platform/core/cpu_target.h"

FP_TARGET_BEGIN_AVX2

#include "brush/stamp/colour_entry_lanes.h"

namespace paint {

namespace {

struct entry_lanes_avx2 {
    static constexpr int entries = 4;
    using reg = __m256i;
    using mask = __m256i;
    struct under {
        __m128i half[2];
    };

    static reg set1(int v) { return _mm256_set1_epi32(v); }
    static reg add(reg a, reg b) { return _mm256_add_epi32(a, b); }
    static reg sub(reg a, reg b) { return _mm256_sub_epi32(a, b); }
    static reg mullo(reg a, reg b) { return _mm256_mullo_epi32(a, b); }
    template <int n>
    static reg shr(reg a)
    {
        return _mm256_srli_epi32(a, n);
    }
    static reg paint_of(const colour_entry_row& row)
    {
        const int b = int(row.paint[0]), g = int(row.paint[1]), r = int(row.paint[2]);
        return _mm256_setr_epi32(b, g, r, 0, b, g, r, 0);
    }
    // Two entries (eight 16-bit values) widened to 32-bit lanes.
    static reg load(const std::uint16_t* p)
    {
        return _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    }
    // Four entries in two registers back to sixteen 16-bit values (all
    // below 2^16).
    static void store(std::uint16_t* p, reg first, reg second)
    {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p),
                            _mm256_permute4x64_epi64(_mm256_packus_epi32(first, second), _MM_SHUFFLE(3, 1, 2, 0)));
    }
    static reg spread_fourth(reg v) { return _mm256_shuffle_epi32(v, _MM_SHUFFLE(3, 3, 3, 3)); }
    static mask differ(reg a, reg b) { return _mm256_xor_si256(_mm256_cmpeq_epi32(a, b), set1(-1)); }
    // The colour lanes of every entry (alpha lanes 3 and 7 are kept).
    static reg colour_of(reg keep, reg v) { return _mm256_blend_epi32(keep, v, 0x77); }
    static reg colour_where(mask m, reg keep, reg v) { return _mm256_blendv_epi8(keep, colour_of(keep, v), m); }

    // Two cells' alpha, blue, green, red as blue, green, red, alpha.
    static __m128i two_cells(const paper_cell* cell)
    {
        const __m128i both = _mm_castps_si128(
            _mm_loadh_pi(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&cell[0].a))),
                         reinterpret_cast<const __m64*>(&cell[1].a)));
        return _mm_shuffle_epi8(both, _mm_setr_epi8(2, 3, 4, 5, 6, 7, 0, 1, 10, 11, 12, 13, 14, 15, 8, 9));
    }
    static under cells(const paper_cell* cell) { return {{two_cells(cell), two_cells(cell + 2)}}; }
    static reg widen(const under& u, int h) { return _mm256_cvtepu16_epi32(u.half[h]); }
    static void store_under(std::uint16_t* q, const under& u)
    {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(q), u.half[0]);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(q + 8), u.half[1]);
    }
    // The alpha slot is bytes 6 and 7 of each entry's eight.
    static bool any_untaken(const std::uint16_t* q, std::uint16_t counter)
    {
        const __m256i same = _mm256_cmpeq_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(q)),
                                                _mm256_set1_epi16(static_cast<short>(counter)));
        constexpr std::uint32_t alpha_bytes = 0xC0C0C0C0u;
        return (static_cast<std::uint32_t>(_mm256_movemask_epi8(same)) & alpha_bytes) != alpha_bytes;
    }
};

// A round of four entries as sixteen 16-bit values in one register
// (replenish_entries_words).
struct entry_words_avx2 {
    static constexpr int entries = 4;
    using reg = __m256i;

    static reg load(const std::uint16_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
    static void store(std::uint16_t* p, reg v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
    static reg set1_16(short v) { return _mm256_set1_epi16(v); }
    static reg paint(short b, short g, short r) { return _mm256_setr_epi16(b, g, r, 0, b, g, r, 0, b, g, r, 0, b, g, r, 0); }
    static reg flip(reg v) { return _mm256_xor_si256(v, _mm256_set1_epi16(short(0x8000))); }
    static reg unpack_low(reg a, reg b) { return _mm256_unpacklo_epi16(a, b); }
    static reg unpack_high(reg a, reg b) { return _mm256_unpackhi_epi16(a, b); }
    static reg madd(reg a, reg b) { return _mm256_madd_epi16(a, b); }
    static reg sar8(reg a) { return _mm256_srai_epi32(a, 8); }
    static reg pack(reg a, reg b) { return _mm256_packs_epi32(a, b); }
    static reg sub16(reg a, reg b) { return _mm256_sub_epi16(a, b); }
    static reg high_product(reg a, reg b) { return _mm256_mulhi_epu16(a, b); }
    static reg spread_alpha(reg v) { return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(v, 0xFF), 0xFF); }
    static reg colour_of(reg keep, reg v) { return _mm256_blend_epi16(keep, v, 0x77); }
    static reg taken(reg samples, std::uint16_t counter)
    {
        return _mm256_blend_epi16(samples, _mm256_set1_epi16(static_cast<short>(counter)), 0x88);
    }
};

}  // namespace

void sample_entries_avx2(const colour_entry_row& row, std::uint32_t a, std::uint32_t b)
{
    sample_entries_lanes<entry_lanes_avx2>(row, a, b);
}

void replenish_entries_avx2(const colour_entry_row& row, std::uint32_t m, std::uint32_t e)
{
    replenish_entries_words<entry_words_avx2>(row, m, e);
}

}  // namespace paint

FP_TARGET_END
