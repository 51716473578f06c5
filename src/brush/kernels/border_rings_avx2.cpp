// The border rings eight cells at a time on AVX2: the eight cells' 96 bytes
// are loaded as three registers, each cell's alpha-and-blue and flag
// doublewords picked out of them by permutes, and the changed doublewords
// of the cells drawn blended back in before the three are stored whole.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "brush/kernels/border_rings.h"
#include "image/paper/paper_cell.h"
#include "platform/core/cpu_target.h"

FP_TARGET_BEGIN_AVX2

#include "brush/kernels/border_rings_eight.h"
#include "brush/kernels/border_rings_groups.h"

namespace paint {

namespace {

// A cell is three doublewords: alpha and blue, green and red, then the flag
// bytes (inner, outer, reference, spare). Cell c's first lies at doubleword
// 3 c of the eight cells, its flags at 3 c + 2.
static_assert(sizeof(paper_cell) == 12 && offsetof(paper_cell, inner) == 8 && offsetof(paper_cell, outer) == 9);

struct ring_tables {
    // Of register r's doublewords: the cell each belongs to (0 where it is
    // neither part), all ones where it is a cell's alpha-and-blue or flags,
    // and where it is the flags.
    alignas(32) std::int32_t cell[3][8];
    alignas(32) std::int32_t changed[3][8];
    alignas(32) std::int32_t is_flags[3][8];
    // For each cell (lane): its alpha-and-blue's doubleword in register r,
    // and all ones where register r holds it; the same for the flags.
    alignas(32) std::int32_t alpha_blue_at[3][8];
    alignas(32) std::int32_t alpha_blue_in[3][8];
    alignas(32) std::int32_t flags_at[3][8];
    alignas(32) std::int32_t flags_in[3][8];
};

constexpr ring_tables make_ring_tables()
{
    ring_tables t{};
    for (int c = 0; c < 8; ++c) {
        const int alpha_blue = 3 * c, flags = 3 * c + 2;
        t.cell[alpha_blue / 8][alpha_blue % 8] = c;
        t.changed[alpha_blue / 8][alpha_blue % 8] = -1;
        t.alpha_blue_at[alpha_blue / 8][c] = alpha_blue % 8;
        t.alpha_blue_in[alpha_blue / 8][c] = -1;
        t.cell[flags / 8][flags % 8] = c;
        t.changed[flags / 8][flags % 8] = -1;
        t.is_flags[flags / 8][flags % 8] = -1;
        t.flags_at[flags / 8][c] = flags % 8;
        t.flags_in[flags / 8][c] = -1;
    }
    return t;
}

constexpr ring_tables tables = make_ring_tables();

__m256i table_row(const std::int32_t (&row)[8]) { return _mm256_load_si256(reinterpret_cast<const __m256i*>(row)); }

// Each cell's doubleword out of the three registers, in lane order.
__m256i pick(const __m256i* v, const std::int32_t (&at)[3][8], const std::int32_t (&in)[3][8])
{
    const __m256i first = _mm256_permutevar8x32_epi32(v[0], table_row(at[0]));
    const __m256i second = _mm256_blendv_epi8(first, _mm256_permutevar8x32_epi32(v[1], table_row(at[1])),
                                              table_row(in[1]));
    return _mm256_blendv_epi8(second, _mm256_permutevar8x32_epi32(v[2], table_row(at[2])), table_row(in[2]));
}

}  // namespace

void border_rings_avx2(dab_span_context& span, std::uint32_t b, std::uint32_t interior_cap)
{
    const ring_constants constants{_mm256_set1_epi32(int(b)), _mm256_set1_epi32(int(interior_cap))};
    const __m256i low_word = _mm256_set1_epi32(0xFFFF);
    // Inlined by force: called once a group, its three registers went
    // through the stack and its tables and constants were loaded again for
    // every eight cells.
    auto eight = [&](paper_cell* cells, const std::uint16_t* coverage) __attribute__((always_inline)) {
        auto* at = reinterpret_cast<__m256i*>(cells);
        const __m256i v[3] = {_mm256_loadu_si256(at), _mm256_loadu_si256(at + 1), _mm256_loadu_si256(at + 2)};
        const __m256i alpha_blue = pick(v, tables.alpha_blue_at, tables.alpha_blue_in);
        const __m256i flags = pick(v, tables.flags_at, tables.flags_in);
        const __m256i c = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(coverage)));
        const ring_lanes rings =
            rings_of_eight(constants, _mm256_and_si256(alpha_blue, low_word), _mm256_and_si256(flags, low_word), c);
        if (_mm256_testz_si256(rings.drawn, rings.drawn))
            return;
        const __m256i new_alpha_blue = _mm256_or_si256(_mm256_andnot_si256(low_word, alpha_blue), rings.alpha);
        const __m256i new_flags = _mm256_or_si256(_mm256_andnot_si256(low_word, flags), rings.flags);
        for (int r = 0; r < 3; ++r) {
            const __m256i cell = table_row(tables.cell[r]);
            const __m256i source = _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(new_alpha_blue, cell),
                                                      _mm256_permutevar8x32_epi32(new_flags, cell),
                                                      table_row(tables.is_flags[r]));
            const __m256i where =
                _mm256_and_si256(_mm256_permutevar8x32_epi32(rings.drawn, cell), table_row(tables.changed[r]));
            _mm256_storeu_si256(at + r, _mm256_blendv_epi8(v[r], source, where));
        }
    };
    for_each_ring_group(span, eight);
}

}  // namespace paint

FP_TARGET_END
