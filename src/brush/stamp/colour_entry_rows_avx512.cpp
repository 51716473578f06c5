// The AVX-512 forms of colour_entry_rows.h (colour_entry_lanes.h): eight
// entries a round, the sampling's four to a register, the refill's all
// eight in one of 16-bit values; a row's last few in a round laid over the
// one before.
#include <immintrin.h>

#include "platform/core/cpu_target.h"

FP_TARGET_BEGIN_AVX512

#include "brush/stamp/colour_entry_lanes.h"

namespace paint {

namespace {

struct entry_lanes_avx512 {
    static constexpr int entries = 8;
    using reg = __m512i;
    using mask = __mmask16;
    using under = __m512i;

    static reg set1(int v) { return _mm512_set1_epi32(v); }
    static reg add(reg a, reg b) { return _mm512_add_epi32(a, b); }
    static reg sub(reg a, reg b) { return _mm512_sub_epi32(a, b); }
    static reg mullo(reg a, reg b) { return _mm512_mullo_epi32(a, b); }
    template <int n>
    static reg shr(reg a)
    {
        return _mm512_srli_epi32(a, n);
    }
    static reg paint_of(const colour_entry_row& row)
    {
        const int b = int(row.paint[0]), g = int(row.paint[1]), r = int(row.paint[2]);
        return _mm512_setr_epi32(b, g, r, 0, b, g, r, 0, b, g, r, 0, b, g, r, 0);
    }
    // Four entries (sixteen 16-bit values) widened to 32-bit lanes.
    static reg load(const std::uint16_t* p)
    {
        return _mm512_cvtepu16_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
    }
    // Eight entries in two registers back to 32 16-bit values (all below
    // 2^16).
    static void store(std::uint16_t* p, reg first, reg second)
    {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), _mm512_cvtepi32_epi16(first));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + 16), _mm512_cvtepi32_epi16(second));
    }
    static reg spread_fourth(reg v) { return _mm512_shuffle_epi32(v, _MM_PERM_DDDD); }
    static mask differ(reg a, reg b) { return _mm512_cmpneq_epi32_mask(a, b); }
    // The colour lanes of every entry (the alpha lanes are kept).
    static constexpr __mmask16 colour_lanes = 0x7777;
    static reg colour_of(reg keep, reg v) { return _mm512_mask_blend_epi32(colour_lanes, keep, v); }
    static reg colour_where(mask m, reg keep, reg v) { return _mm512_mask_blend_epi32(m & colour_lanes, keep, v); }

    // Eight cells' alpha, blue, green, red as blue, green, red, alpha: 32
    // words out of the 48 the cells hold.
    static under cells(const paper_cell* cell)
    {
        alignas(64) static const std::uint16_t order[32] = {
            1,  2,  3,  0,  7,  8,  9,  6,  13, 14, 15, 12, 19, 20, 21, 18,
            25, 26, 27, 24, 31, 32, 33, 30, 37, 38, 39, 36, 43, 44, 45, 42};
        const auto* words = reinterpret_cast<const std::uint16_t*>(cell);
        const __m512i first = _mm512_loadu_si512(words);
        const __m512i last = _mm512_maskz_loadu_epi16(0xFFFF, words + 32);
        return _mm512_permutex2var_epi16(first, _mm512_load_si512(order), last);
    }
    static reg widen(under u, int h)
    {
        return _mm512_cvtepu16_epi32(h == 0 ? _mm512_castsi512_si256(u) : _mm512_extracti64x4_epi64(u, 1));
    }
    static void store_under(std::uint16_t* q, under u) { _mm512_storeu_si512(q, u); }
    static bool any_untaken(const std::uint16_t* q, std::uint16_t counter)
    {
        return _mm512_mask_cmpneq_epi16_mask(0x88888888u, _mm512_loadu_si512(q),
                                             _mm512_set1_epi16(static_cast<short>(counter))) != 0;
    }
};

// A round of eight entries as 32 16-bit values in one register
// (replenish_entries_words): half the instructions of the refill in 32-bit
// lanes, two registers a round with a 32-bit multiply for every mix.
struct entry_words_avx512 {
    static constexpr int entries = 8;
    using reg = __m512i;

    static reg load(const std::uint16_t* p) { return _mm512_loadu_si512(p); }
    static void store(std::uint16_t* p, reg v) { _mm512_storeu_si512(p, v); }
    static reg set1_16(short v) { return _mm512_set1_epi16(v); }
    static reg paint(short b, short g, short r)
    {
        const auto word = [](short v) { return static_cast<long long>(static_cast<std::uint16_t>(v)); };
        return _mm512_set1_epi64(word(b) | word(g) << 16 | word(r) << 32);
    }
    static reg flip(reg v) { return _mm512_xor_si512(v, _mm512_set1_epi16(short(0x8000))); }
    static reg unpack_low(reg a, reg b) { return _mm512_unpacklo_epi16(a, b); }
    static reg unpack_high(reg a, reg b) { return _mm512_unpackhi_epi16(a, b); }
    static reg madd(reg a, reg b) { return _mm512_madd_epi16(a, b); }
    static reg sar8(reg a) { return _mm512_srai_epi32(a, 8); }
    static reg pack(reg a, reg b) { return _mm512_packs_epi32(a, b); }
    static reg sub16(reg a, reg b) { return _mm512_sub_epi16(a, b); }
    static reg high_product(reg a, reg b) { return _mm512_mulhi_epu16(a, b); }
    static reg spread_alpha(reg v) { return _mm512_shufflehi_epi16(_mm512_shufflelo_epi16(v, 0xFF), 0xFF); }
    static reg colour_of(reg keep, reg v) { return _mm512_mask_blend_epi16(0x77777777u, keep, v); }
    static reg taken(reg samples, std::uint16_t counter)
    {
        return _mm512_mask_blend_epi16(0x88888888u, samples, _mm512_set1_epi16(static_cast<short>(counter)));
    }
};

}  // namespace

void sample_entries_avx512(const colour_entry_row& row, std::uint32_t a, std::uint32_t b)
{
    sample_entries_lanes<entry_lanes_avx512>(row, a, b);
}

void replenish_entries_avx512(const colour_entry_row& row, std::uint32_t m, std::uint32_t e)
{
    replenish_entries_words<entry_words_avx512>(row, m, e);
}

}  // namespace paint

FP_TARGET_END
