// The border blur as a wave of rows, for processors with AVX2 (chosen at
// run time): the same values as the row-by-row blur of border_blur.cpp.
//
// A cell reads its upper and left neighbours already blurred, so the cells
// of one row depend on each other one after another; but the cells of one
// anti-diagonal do not. A block of up to sixteen dab rows is blurred as a
// wave: at step t, row j of the block (lane j) blurs column x0 + t - j. Its
// left neighbour is what lane j gave the step before, its upper neighbour
// what lane j - 1 gave the step before (the row above the block, finished,
// for lane 0); its right and lower neighbours are still unblurred, read from
// a staged copy of the block's cells laid out by step, the lanes side by
// side. The results go to a second staging area and back to the paper once
// the block is done.
#include <immintrin.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "brush/tip/brush_bitmap.h"
#include "brush/types/border_blur.h"
#include "brush/types/border_blur_blocks.h"
#include "platform/core/cpu_target.h"

FP_TARGET_BEGIN_AVX2

namespace paint {

namespace {

constexpr int lanes = 8;

// The four 16-bit values of a cell (alpha, blue, green, red) as one word.
std::uint64_t cell_word(const paper_cell& c)
{
    std::uint64_t w;
    std::memcpy(&w, &c, sizeof w);
    return w;
}

// A vector of eight cells holds them in the lane order the transposes give,
// lanes 0 2 4 6 in the low half and 1 3 5 7 in the high half; everything
// per lane is laid out the same way.
constexpr int lane_at[lanes] = {0, 2, 4, 6, 1, 3, 5, 7};
// Where a transposed-back group leaves each lane's cell word.
constexpr int word_of_lane[lanes] = {0, 2, 1, 3, 4, 6, 5, 7};

__m256i per_lane(int base, int step)
{
    return _mm256_setr_epi32(base + step * lane_at[0], base + step * lane_at[1], base + step * lane_at[2],
                             base + step * lane_at[3], base + step * lane_at[4], base + step * lane_at[5],
                             base + step * lane_at[6], base + step * lane_at[7]);
}

struct cells8 {
    __m256i a, b, g, r;
};

// Eight cell words in lane order 0..7 to the four channels, 32-bit.
cells8 load_cells(const std::uint64_t* words)
{
    const __m256i x0 = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(words)));
    const __m256i x1 = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(words + 2)));
    const __m256i x2 = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(words + 4)));
    const __m256i x3 = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(words + 6)));
    const __m256i t0 = _mm256_unpacklo_epi32(x0, x1);
    const __m256i t1 = _mm256_unpackhi_epi32(x0, x1);
    const __m256i t2 = _mm256_unpacklo_epi32(x2, x3);
    const __m256i t3 = _mm256_unpackhi_epi32(x2, x3);
    return {_mm256_unpacklo_epi64(t0, t2), _mm256_unpackhi_epi64(t0, t2), _mm256_unpacklo_epi64(t1, t3),
            _mm256_unpackhi_epi64(t1, t3)};
}

// The channels back to eight cell words, lane l's at word_of_lane[l].
void store_cells(std::uint64_t* words, const cells8& c)
{
    const __m256i ab = _mm256_packus_epi32(c.a, c.b);
    const __m256i gr = _mm256_packus_epi32(c.g, c.r);
    const __m256i ag = _mm256_unpacklo_epi16(ab, gr);
    const __m256i br = _mm256_unpackhi_epi16(ab, gr);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(words), _mm256_unpacklo_epi16(ag, br));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(words + 4), _mm256_unpackhi_epi16(ag, br));
}

__m256i select(__m256i mask, __m256i yes, __m256i no) { return _mm256_blendv_epi8(no, yes, mask); }

// floor(s / d) of each lane, for 0 <= s < 2^27 and 1 <= d <= 1275, given
// 1 / d in two halves: the product is within 2^-35 of s / d, whose fraction
// is 0 or lies 1 / 1275 or more below 1, so a nudge of 2^-16 and truncation
// give the exact quotient.
__m256i quotient(__m256i s, __m256d inverse_low, __m256d inverse_high)
{
    const __m256d nudge = _mm256_set1_pd(1.0 / 65536);
    const __m256d low = _mm256_add_pd(_mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_castsi256_si128(s)), inverse_low), nudge);
    const __m256d high =
        _mm256_add_pd(_mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_extracti128_si256(s, 1)), inverse_high), nudge);
    return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm256_cvttpd_epi32(low)), _mm256_cvttpd_epi32(high), 1);
}

// Scratch of one thread, kept between dabs.
struct staging {
    std::vector<std::uint64_t> in, out;
    std::vector<std::int32_t> above, below;  // four channels of the row over and under the block, per step
    std::vector<std::uint16_t> active;       // per step, a bit per lane blurring a covered cell
};

// A block's rows: up to two groups of eight lanes, side by side in one wave.
constexpr int most_rows = 2 * lanes;
using block = blur_block_rows<most_rows>;

// Lane v of each group's vector, in every lane.
__m256i spread_lane(__m256i v, int position) { return _mm256_permutevar8x32_epi32(v, _mm256_set1_epi32(position)); }

// The wave over one block of G groups of eight rows. Lane 8 g + l is row
// y0 + 8 g + l; the first lane of a group takes its upper neighbour from the
// last lane of the group before, the last lane its lower neighbour from the
// first lane of the group after. Two groups share each step's latency,
// which the division's chain sets.
template <int G>
void blur_block(const border_blur_area& area, const block& k, std::uint32_t amount, staging& s)
{
    constexpr int width = G * lanes;
    const int columns = area.paper.stride;
    const int steps = k.x_end - k.x0 + k.rows - 1;
    // Staged cells: step slot n, lane l holds cell (x0 - 1 + n - l, y0 + l);
    // the lane under the last dab row is staged too, it is that row's lower
    // neighbour.
    const std::size_t slots = std::size_t(steps) + 2;
    s.in.assign(slots * width, 0);
    s.out.resize(std::size_t(steps) * width);
    for (int l = 0; l < std::min(k.rows + 1, width); ++l) {
        const int y = k.y0 + l;
        if (y >= area.paper_rows)
            break;
        const paper_cell* row = area.paper.rows[y];
        const int from = std::max(0, l + 1 - k.x0), to = std::min(int(slots), columns + 1 + l - k.x0);
        for (int n = from; n < to; ++n)
            s.in[std::size_t(n) * width + std::size_t(l)] = cell_word(row[k.x0 - 1 + n - l]);
    }
    // The row above the first lane at its column, the row below the last at
    // its.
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
        std::uint16_t* bits = s.active.data() + (k.first[l] - k.x0 + l);
        const std::uint16_t* cover = k.cover[l] + (k.first[l] - k.left);
        const auto bit = std::uint16_t(1u << l);
        for (int n = 0; n < k.end[l] - k.first[l]; ++n)
            bits[n] = std::uint16_t(bits[n] | (cover[n] != 0 ? bit : 0));
    }

    const __m256i amt = _mm256_set1_epi32(int(amount));
    const __m256i zero = _mm256_setzero_si256(), one = _mm256_set1_epi32(1);
    const __m256i up_from = _mm256_setr_epi32(0, 4, 5, 6, 0, 1, 2, 3);    // lane l - 1 of each lane
    const __m256i down_from = _mm256_setr_epi32(4, 5, 6, 7, 1, 2, 3, 7);  // lane l + 1 of each lane
    const __m256i last_right = _mm256_set1_epi32(area.width - 1);
    const __m256d unit = _mm256_set1_pd(1.0);
    struct group_lanes {
        __m256i bit, up_in, down_in, rows_in, x;
    };
    group_lanes lanes_of[G];
    for (int g = 0; g < G; ++g) {
        group_lanes& q = lanes_of[g];
        q.bit = _mm256_sllv_epi32(one, per_lane(g * lanes, 1));
        // Which neighbours lie in the picture and count for alpha: the
        // upper and lower by the lane's row, the left and right by its
        // column.
        const __m256i lane_y = per_lane(k.y0 + g * lanes, 1);
        q.up_in = _mm256_cmpgt_epi32(lane_y, zero);
        q.down_in = _mm256_cmpgt_epi32(_mm256_set1_epi32(area.height - 1), lane_y);
        q.rows_in = _mm256_add_epi32(q.up_in, q.down_in);
        q.x = per_lane(k.x0 - g * lanes, -1);
    }
    cells8 left[G], centre[G];
    for (int g = 0; g < G; ++g) {
        left[g] = load_cells(&s.in[std::size_t(g) * lanes]);
        centre[g] = load_cells(&s.in[std::size_t(width + g * lanes)]);
    }
    for (int t = 0; t < steps; ++t) {
        cells8 right[G];
        for (int g = 0; g < G; ++g)
            right[g] = load_cells(&s.in[std::size_t(t + 2) * width + std::size_t(g * lanes)]);
        const std::int32_t* a = &s.above[std::size_t(t) * 4];
        const std::int32_t* b = &s.below[std::size_t(t) * 4];
        const __m256i active = _mm256_set1_epi32(s.active[std::size_t(t)]);
        cells8 result[G];
        for (int g = 0; g < G; ++g) {
            group_lanes& q = lanes_of[g];
            const int above_group = std::max(g - 1, 0), below_group = std::min(g + 1, G - 1);
            // The first lane's upper neighbour comes from the row above the
            // block or the group before, the last lane's lower one from the
            // row below or the group after.
            auto shifted_up = [&](__m256i v, __m256i before, std::int32_t edge) {
                const __m256i e = g == 0 ? _mm256_set1_epi32(edge) : spread_lane(before, 7);
                return _mm256_blend_epi32(_mm256_permutevar8x32_epi32(v, up_from), e, 0x01);
            };
            auto shifted_down = [&](__m256i v, __m256i after, std::int32_t edge) {
                const __m256i e = g == G - 1 ? _mm256_set1_epi32(edge) : spread_lane(after, 0);
                return _mm256_blend_epi32(_mm256_permutevar8x32_epi32(v, down_from), e, 0x80);
            };
            const cells8& l8 = left[g];
            const cells8& c8 = centre[g];
            const cells8& r8 = right[g];
            const cells8& before = left[above_group];
            const cells8& after = right[below_group];
            const cells8 up{shifted_up(l8.a, before.a, a[0]), shifted_up(l8.b, before.b, a[1]),
                            shifted_up(l8.g, before.g, a[2]), shifted_up(l8.r, before.r, a[3])};
            const cells8 down{shifted_down(r8.a, after.a, b[0]), shifted_down(r8.b, after.b, b[1]),
                              shifted_down(r8.g, after.g, b[2]), shifted_down(r8.r, after.r, b[3])};
            // Weights: the cell's own alpha's high byte, (amount alpha) >> 16
            // for each neighbour; neighbours beyond the paper were staged as 0.
            const __m256i own = _mm256_srli_epi32(c8.a, 8);
            const __m256i wu = _mm256_mulhi_epu16(up.a, amt), wl = _mm256_mulhi_epu16(l8.a, amt);
            const __m256i wr = _mm256_mulhi_epu16(r8.a, amt), wd = _mm256_mulhi_epu16(down.a, amt);
            // The sums: first what does not wait on the step before.
            const __m256i total =
                _mm256_add_epi32(_mm256_add_epi32(_mm256_add_epi32(own, wr), wd), _mm256_add_epi32(wu, wl));
            auto weighted = [&](__m256i c, __m256i u, __m256i l, __m256i r, __m256i d) {
                const __m256i settled = _mm256_add_epi32(
                    _mm256_add_epi32(_mm256_mullo_epi32(own, c), _mm256_mullo_epi32(wr, r)), _mm256_mullo_epi32(wd, d));
                return _mm256_add_epi32(settled, _mm256_add_epi32(_mm256_mullo_epi32(wu, u), _mm256_mullo_epi32(wl, l)));
            };
            const __m256i divisor = _mm256_max_epi32(total, one);
            const __m256d inverse_low = _mm256_div_pd(unit, _mm256_cvtepi32_pd(_mm256_castsi256_si128(divisor)));
            const __m256d inverse_high = _mm256_div_pd(unit, _mm256_cvtepi32_pd(_mm256_extracti128_si256(divisor, 1)));
            const __m256i nb = quotient(weighted(c8.b, up.b, l8.b, r8.b, down.b), inverse_low, inverse_high);
            const __m256i ng = quotient(weighted(c8.g, up.g, l8.g, r8.g, down.g), inverse_low, inverse_high);
            const __m256i nr = quotient(weighted(c8.r, up.r, l8.r, r8.r, down.r), inverse_low, inverse_high);
            // Alpha moves toward the neighbours in the picture.
            const __m256i left_in = _mm256_cmpgt_epi32(q.x, zero);
            const __m256i right_in = _mm256_cmpgt_epi32(last_right, q.x);
            const __m256i counted =
                _mm256_sub_epi32(zero, _mm256_add_epi32(q.rows_in, _mm256_add_epi32(left_in, right_in)));
            const __m256i share = _mm256_sub_epi32(_mm256_set1_epi32(1024), _mm256_mullo_epi32(amt, counted));
            const __m256i alpha_sum = _mm256_add_epi32(
                _mm256_add_epi32(_mm256_and_si256(r8.a, right_in), _mm256_and_si256(down.a, q.down_in)),
                _mm256_add_epi32(up.a, l8.a));
            const __m256i na = _mm256_min_epu32(
                _mm256_srli_epi32(
                    _mm256_add_epi32(_mm256_mullo_epi32(share, c8.a), _mm256_mullo_epi32(amt, alpha_sum)), 10),
                _mm256_set1_epi32(65535));
            const __m256i covered = _mm256_cmpeq_epi32(_mm256_and_si256(active, q.bit), q.bit);
            const __m256i blurred = _mm256_andnot_si256(_mm256_cmpeq_epi32(total, zero), covered);
            result[g] = cells8{select(blurred, na, c8.a), select(blurred, nb, c8.b), select(blurred, ng, c8.g),
                               select(blurred, nr, c8.r)};
            store_cells(&s.out[std::size_t(t) * width + std::size_t(g * lanes)], result[g]);
            q.x = _mm256_add_epi32(q.x, one);
        }
        for (int g = 0; g < G; ++g) {
            left[g] = result[g];
            centre[g] = right[g];
        }
    }
    for (int l = 0; l < k.rows; ++l) {
        paper_cell* row = area.paper.rows[k.y0 + l];
        const std::size_t word = std::size_t(l / lanes * lanes + word_of_lane[l % lanes]);
        for (int c = k.first[l]; c < k.end[l]; ++c)
            std::memcpy(&row[c], &s.out[std::size_t(c - k.x0 + l) * width + word], 8);
    }
}

}  // namespace

void blur_dab_cells_avx2(const border_blur_area& area, const BrushBitmap& coverage, int size, int left, int top,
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
