// The border blur's wave (border_blur_avx2.cpp) for processors with
// AVX-512: sixteen rows to a vector in their natural lane order, up to
// thirty-two rows to a block, the same values as the row-by-row blur.
//
// Lane j of a block blurs column x0 + t - j at step t. Its left neighbour is
// what it gave the step before, its upper one what lane j - 1 gave the step
// before (the finished row above the block for lane 0); its right and lower
// neighbours are still unblurred, read from the block's cells staged by
// step, the lanes side by side.
#include <immintrin.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "brush/tip/brush_bitmap.h"
#include "brush/types/border_blur.h"
#include "brush/types/border_blur_blocks.h"
#include "platform/core/cpu_target.h"

FP_TARGET_BEGIN_AVX512

namespace paint {

namespace {

constexpr int lanes = 16;

struct cells16 {
    __m512i a, b, g, r;
};

// Word indices for the 16-bit permutes of two vectors (64 words, the
// first's before the second's). Loading: alpha of cells 0-15, then blue
// (part 0), green then red (part 1). Storing eight cells from the channels
// packed alpha and blue in the first vector (words 0-15, 16-31), green and
// red in the second (32-47, 48-63): channel i % 4 of cell i / 4, for cells
// 0-7 (part 2) and 8-15 (part 3).
__m512i word_indices(int part)
{
    alignas(64) std::uint16_t at[32];
    for (int i = 0; i < 32; ++i) {
        const int channel = part < 2 ? 2 * part + i / 16 : i % 4;
        const int cell = part < 2 ? i % 16 : 8 * (part - 2) + i / 4;
        at[i] = std::uint16_t(part < 2 ? 4 * cell + channel : 16 * channel + cell);
    }
    return _mm512_load_si512(at);
}

// floor(s / d) of each lane, for 0 <= s < 2^27 and 1 <= d <= 1275, given
// 1 / d in two halves, as the AVX2 wave takes it.
__m512i quotient(__m512i s, __m512d inverse_low, __m512d inverse_high)
{
    const __m512d nudge = _mm512_set1_pd(1.0 / 65536);
    const __m512d low =
        _mm512_add_pd(_mm512_mul_pd(_mm512_cvtepi32_pd(_mm512_castsi512_si256(s)), inverse_low), nudge);
    const __m512d high =
        _mm512_add_pd(_mm512_mul_pd(_mm512_cvtepi32_pd(_mm512_extracti64x4_epi64(s, 1)), inverse_high), nudge);
    return _mm512_inserti64x4(_mm512_castsi256_si512(_mm512_cvttpd_epi32(low)), _mm512_cvttpd_epi32(high), 1);
}

struct staging {
    std::vector<std::int32_t> above, below;  // four channels of the row over and under the block, per step
    std::vector<std::uint32_t> active;       // per step, a bit per lane blurring a covered cell
};

using block = blur_block_rows<2 * lanes>;

// The lanes' cell addresses, eight to a vector: the cell of each lane's row
// at column first_column - lane, and which lanes' rows the paper holds.
struct lane_cells {
    __m512i low, high;
    __mmask16 rows;
};

template <int G>
void blur_block(const border_blur_area& area, const block& k, std::uint32_t amount, staging& s)
{
    constexpr int width = G * lanes;
    const int columns = area.paper.stride;
    const int steps = k.x_end - k.x0 + k.rows - 1;
    s.above.assign(std::size_t(steps) * 4, 0);
    s.below.assign(std::size_t(steps) * 4, 0);
    auto stage_row = [&](std::vector<std::int32_t>& to, int y, int x_of_step0) {
        if (y < 0 || y >= area.paper_rows)
            return;
        const paper_cell* row = area.paper.rows[y];
        for (int t = std::max(0, -x_of_step0); t < steps && x_of_step0 + t < columns; ++t) {
            const paper_cell& c = row[x_of_step0 + t];
            std::int32_t* v = &to[std::size_t(t) * 4];
            v[0] = c.a;
            v[1] = c.b;
            v[2] = c.g;
            v[3] = c.r;
        }
    };
    stage_row(s.above, k.y0 - 1, k.x0);
    if (k.rows == width)
        stage_row(s.below, k.y0 + width, k.x0 - (width - 1));
    s.active.assign(std::size_t(steps), 0);
    for (int l = 0; l < k.rows; ++l) {
        std::uint32_t* bits = s.active.data() + (k.first[l] - k.x0 + l);
        const std::uint16_t* cover = k.cover[l] + (k.first[l] - k.left);
        const std::uint32_t bit = 1u << l;
        const int count = k.end[l] - k.first[l];
        const __m512i lane_bit = _mm512_set1_epi32(int(bit));
        int n = 0;
        for (; n + 16 <= count; n += 16) {
            const __m512i c = _mm512_cvtepu16_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(cover + n)));
            const __m512i b = _mm512_loadu_si512(bits + n);
            _mm512_storeu_si512(bits + n, _mm512_mask_or_epi32(b, _mm512_test_epi32_mask(c, c), b, lane_bit));
        }
        for (; n < count; ++n)
            bits[n] |= cover[n] != 0 ? bit : 0;
    }

    const __m512i alpha_blue = word_indices(0), green_red = word_indices(1);
    const __m512i first_cells = word_indices(2), last_cells = word_indices(3);
    const __m512i amt = _mm512_set1_epi32(int(amount));
    const __m512i zero = _mm512_setzero_si512(), one = _mm512_set1_epi32(1);
    const __m512i last_right = _mm512_set1_epi32(area.width - 1), paper_columns = _mm512_set1_epi32(columns);
    const __m512i ceiling = _mm512_set1_epi32(65535), whole = _mm512_set1_epi32(1024);
    const __m512d unit = _mm512_set1_pd(1.0);
    const __m512i lane_index = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m512i cell_step = _mm512_set1_epi64(sizeof(paper_cell));
    // Each lane reads its row from the paper as the wave passes: the cell
    // right of the one it blurs (and at the start the two before); rows and
    // columns beyond the paper read as 0. Lanes past the block's rows and
    // the one under it read nothing.
    auto lane_cells_at = [&](int g, int first_column) {
        alignas(64) std::int64_t at[lanes];
        __mmask16 rows = 0;
        for (int j = 0; j < lanes; ++j) {
            const int l = g * lanes + j, y = k.y0 + l;
            at[j] = 0;
            if (l <= k.rows && y < area.paper_rows) {
                at[j] = std::int64_t(reinterpret_cast<std::uintptr_t>(area.paper.rows[y])) +
                        std::int64_t(first_column - l) * std::int64_t(sizeof(paper_cell));
                rows = __mmask16(rows | (1u << j));
            }
        }
        return lane_cells{_mm512_load_si512(at), _mm512_load_si512(at + 8), rows};
    };
    auto gather = [&](const lane_cells& c, __m512i column) {
        const __mmask16 in = _mm512_mask_cmplt_epu32_mask(c.rows, column, paper_columns);
        const __m512i low = _mm512_mask_i64gather_epi64(zero, __mmask8(in), c.low, nullptr, 1);
        const __m512i high = _mm512_mask_i64gather_epi64(zero, __mmask8(in >> 8), c.high, nullptr, 1);
        return cells16{low, high, zero, zero};
    };
    auto channels = [&](const cells16& words) {
        const __m512i ab = _mm512_permutex2var_epi16(words.a, alpha_blue, words.b);
        const __m512i gr = _mm512_permutex2var_epi16(words.a, green_red, words.b);
        return cells16{_mm512_cvtepu16_epi32(_mm512_castsi512_si256(ab)),
                       _mm512_cvtepu16_epi32(_mm512_extracti64x4_epi64(ab, 1)),
                       _mm512_cvtepu16_epi32(_mm512_castsi512_si256(gr)),
                       _mm512_cvtepu16_epi32(_mm512_extracti64x4_epi64(gr, 1))};
    };
    struct group_lanes {
        __mmask16 down_in;
        __m512i rows_in, x, column;
        lane_cells right, centre;
    };
    group_lanes lanes_of[G];
    cells16 left[G], centre[G];
    for (int g = 0; g < G; ++g) {
        group_lanes& q = lanes_of[g];
        const __m512i lane_y = _mm512_add_epi32(lane_index, _mm512_set1_epi32(k.y0 + g * lanes));
        const __mmask16 up_in = _mm512_cmpgt_epi32_mask(lane_y, zero);
        q.down_in = _mm512_cmpgt_epi32_mask(_mm512_set1_epi32(area.height - 1), lane_y);
        q.rows_in = _mm512_mask_add_epi32(_mm512_maskz_mov_epi32(up_in, one), q.down_in,
                                          _mm512_maskz_mov_epi32(up_in, one), one);
        q.x = _mm512_sub_epi32(_mm512_set1_epi32(k.x0 - g * lanes), lane_index);
        const lane_cells before = lane_cells_at(g, k.x0 - 1);
        left[g] = channels(gather(before, _mm512_sub_epi32(q.x, one)));
        q.centre = lane_cells_at(g, k.x0);
        centre[g] = channels(gather(q.centre, q.x));
        q.right = lane_cells_at(g, k.x0 + 1);
        q.column = _mm512_add_epi32(q.x, one);
    }
    for (int t = 0; t < steps; ++t) {
        cells16 right[G];
        for (int g = 0; g < G; ++g)
            right[g] = channels(gather(lanes_of[g].right, lanes_of[g].column));
        const std::int32_t* a = &s.above[std::size_t(t) * 4];
        const std::int32_t* b = &s.below[std::size_t(t) * 4];
        const std::uint32_t active = s.active[std::size_t(t)];
        cells16 result[G];
        for (int g = 0; g < G; ++g) {
            group_lanes& q = lanes_of[g];
            // Lane l - 1's value in lane l, the first lane's from the row
            // above or the group before; lane l + 1's in lane l, the last
            // lane's from the row below or the group after.
            auto shifted_up = [&](__m512i v, __m512i before, std::int32_t edge) {
                return _mm512_alignr_epi32(v, g == 0 ? _mm512_set1_epi32(edge) : before, 15);
            };
            auto shifted_down = [&](__m512i v, __m512i after, std::int32_t edge) {
                return _mm512_alignr_epi32(g == G - 1 ? _mm512_set1_epi32(edge) : after, v, 1);
            };
            const cells16& l16 = left[g];
            const cells16& c16 = centre[g];
            const cells16& r16 = right[g];
            const cells16& before = left[std::max(g - 1, 0)];
            const cells16& after = right[std::min(g + 1, G - 1)];
            const cells16 up{shifted_up(l16.a, before.a, a[0]), shifted_up(l16.b, before.b, a[1]),
                             shifted_up(l16.g, before.g, a[2]), shifted_up(l16.r, before.r, a[3])};
            const cells16 down{shifted_down(r16.a, after.a, b[0]), shifted_down(r16.b, after.b, b[1]),
                               shifted_down(r16.g, after.g, b[2]), shifted_down(r16.r, after.r, b[3])};
            const __m512i own = _mm512_srli_epi32(c16.a, 8);
            const __m512i wu = _mm512_mulhi_epu16(up.a, amt), wl = _mm512_mulhi_epu16(l16.a, amt);
            const __m512i wr = _mm512_mulhi_epu16(r16.a, amt), wd = _mm512_mulhi_epu16(down.a, amt);
            const __m512i total =
                _mm512_add_epi32(_mm512_add_epi32(_mm512_add_epi32(own, wr), wd), _mm512_add_epi32(wu, wl));
            auto weighted = [&](__m512i c, __m512i u, __m512i l, __m512i r, __m512i d) {
                const __m512i settled = _mm512_add_epi32(
                    _mm512_add_epi32(_mm512_mullo_epi32(own, c), _mm512_mullo_epi32(wr, r)), _mm512_mullo_epi32(wd, d));
                return _mm512_add_epi32(settled, _mm512_add_epi32(_mm512_mullo_epi32(wu, u), _mm512_mullo_epi32(wl, l)));
            };
            const __m512i divisor = _mm512_max_epi32(total, one);
            const __m512d inverse_low = _mm512_div_pd(unit, _mm512_cvtepi32_pd(_mm512_castsi512_si256(divisor)));
            const __m512d inverse_high = _mm512_div_pd(unit, _mm512_cvtepi32_pd(_mm512_extracti64x4_epi64(divisor, 1)));
            const __m512i nb = quotient(weighted(c16.b, up.b, l16.b, r16.b, down.b), inverse_low, inverse_high);
            const __m512i ng = quotient(weighted(c16.g, up.g, l16.g, r16.g, down.g), inverse_low, inverse_high);
            const __m512i nr = quotient(weighted(c16.r, up.r, l16.r, r16.r, down.r), inverse_low, inverse_high);
            // Alpha moves toward the neighbours in the picture.
            const __mmask16 left_in = _mm512_cmpgt_epi32_mask(q.x, zero);
            const __mmask16 right_in = _mm512_cmpgt_epi32_mask(last_right, q.x);
            const __m512i with_left = _mm512_mask_add_epi32(q.rows_in, left_in, q.rows_in, one);
            const __m512i counted = _mm512_mask_add_epi32(with_left, right_in, with_left, one);
            const __m512i share = _mm512_sub_epi32(whole, _mm512_mullo_epi32(amt, counted));
            const __m512i alpha_sum =
                _mm512_add_epi32(_mm512_add_epi32(_mm512_maskz_mov_epi32(right_in, r16.a),
                                                  _mm512_maskz_mov_epi32(q.down_in, down.a)),
                                 _mm512_add_epi32(up.a, l16.a));
            const __m512i na = _mm512_min_epu32(
                _mm512_srli_epi32(
                    _mm512_add_epi32(_mm512_mullo_epi32(share, c16.a), _mm512_mullo_epi32(amt, alpha_sum)), 10),
                ceiling);
            const auto covered = __mmask16((active >> (g * lanes)) & 0xFFFFu);
            const __mmask16 blurred = _mm512_mask_cmpneq_epi32_mask(covered, total, zero);
            result[g] = cells16{_mm512_mask_blend_epi32(blurred, c16.a, na), _mm512_mask_blend_epi32(blurred, c16.b, nb),
                                _mm512_mask_blend_epi32(blurred, c16.g, ng),
                                _mm512_mask_blend_epi32(blurred, c16.r, nr)};
            // Only the blurred cells change; each goes back to the paper at
            // once, where no lane reads it again.
            const __m512i ab = _mm512_inserti64x4(_mm512_castsi256_si512(_mm512_cvtepi32_epi16(result[g].a)),
                                                  _mm512_cvtepi32_epi16(result[g].b), 1);
            const __m512i gr = _mm512_inserti64x4(_mm512_castsi256_si512(_mm512_cvtepi32_epi16(result[g].g)),
                                                  _mm512_cvtepi32_epi16(result[g].r), 1);
            _mm512_mask_i64scatter_epi64(nullptr, __mmask8(blurred), q.centre.low,
                                         _mm512_permutex2var_epi16(ab, first_cells, gr), 1);
            _mm512_mask_i64scatter_epi64(nullptr, __mmask8(blurred >> 8), q.centre.high,
                                         _mm512_permutex2var_epi16(ab, last_cells, gr), 1);
            q.x = _mm512_add_epi32(q.x, one);
            q.column = _mm512_add_epi32(q.column, one);
            q.centre.low = _mm512_add_epi64(q.centre.low, cell_step);
            q.centre.high = _mm512_add_epi64(q.centre.high, cell_step);
            q.right.low = _mm512_add_epi64(q.right.low, cell_step);
            q.right.high = _mm512_add_epi64(q.right.high, cell_step);
        }
        for (int g = 0; g < G; ++g) {
            left[g] = result[g];
            centre[g] = right[g];
        }
    }
}

}  // namespace

void blur_dab_cells_avx512(const border_blur_area& area, const BrushBitmap& coverage, int size, int left, int top,
                           std::uint32_t amount)
{
    if (amount == 0 || area.paper.empty())
        return;
    thread_local staging scratch;
    for_each_blur_block<block>(area, coverage, size, left, top, [&](const block& k) {
        if (k.rows > lanes)
            blur_block<2>(area, k, amount, scratch);
        else
            blur_block<1>(area, k, amount, scratch);
    });
}

}  // namespace paint

FP_TARGET_END
