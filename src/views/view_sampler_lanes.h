// The lane code of the bilinear and supersampling kernels' vector paths,
// written once over a lane type and built per instruction set: by
// view_kernels_sse2.cpp with four 32-bit lanes, and by view_kernels_avx2.cpp,
// with the processor target raised to AVX2, with eight. The lane type
// supplies the operations the sets do differently: the 32-bit multiply
// (SSE2 has only the two-lane one), the lane select, the weight look-up
// (plain loads with AVX2) and the reading of each lane's pair of neighbouring
// source pixels (one 8-byte word a lane, sorted into channels by byte
// shuffles with AVX2 and by unpacks with SSE2). Everything here has internal
// linkage, so the two builds never mix.
//
// Both compute the scalar references' bytes: every sub-sample is the same
// integer bilinear sum of the same four source pixels, shifted right by 16,
// and a pixel's sub-samples add up in 32 bits before the same shift, so the
// order of the additions cannot matter. Lanes hold destination pixels side
// by side; a lane walks its own pixel's n x n sub-samples, so the sums never
// cross lanes. A lane outside the source reads the first pixels instead and
// adds the outside grey. Rows whose positions do not fit 32 bits, sources
// under 2 x 2 pixels and sources of 2 GiB or more go to the scalar
// reference.
//
// The lane types extend those of the pixel kernels (image/blend/
// pixel_lanes_sse2.h and pixel_lanes_avx2.h) with: sar32<n>, greater (signed
// 32-bit compare), bits_xor, mul_small (the product of lanes below 2^16 and
// 2^8), select(mask, yes, no), steps(v) (lane i holding i v), gather32(table,
// index), count_of(n) and srl (a shift by a count register), pairs(bits,
// offsets, last_word) and store_pixels(d, b, g, r, count).
#pragma once

#include <emmintrin.h>

#include <cstdint>

#include "views/view_kernels.h"
#include "views/view_kernels_shared.h"

namespace paint {
namespace {

bool source_fits(const view_image& s)
{
    // Two rows of two pixels hold at least the 8 bytes of one word.
    return s.width >= 2 && s.height >= 2 && std::int64_t(s.stride) * s.height < (std::int64_t(1) << 31) - 8;
}

// The window walks of turned supersampling ask for the source rows of the
// destination row window_prefetch_rows on as each row passes them, one
// window every eight pixels: a turned walk crosses a source row every few
// pixels, in an order the processor does not foresee. BM_PageView at zoom
// 1, 30 degrees, with the workers on two processors, processor ms, medians
// of alternating runs on a loaded machine, none / 6 rows on: AVX2 (with
// its walk's one byte shuffle a lane) direct pass 21.4 / 13.4, smoothing
// pass 25.4 / 19.9; AVX-512 without VBMI direct pass (the AVX2 walk) 22.9 /
// 14.5, smoothing pass 23.6 / 22.1. One thread, AVX2, 3 / 6 rows on: 15.7 /
// 14.1 and 23.5 / 21.1; 10 rows on no better than 6.
constexpr int window_prefetch_rows = 6;

// Asks for the four source rows of a window from the pixel at level
// position (x, y) down the picture, where the window lies inside the
// source; nothing elsewhere. Always inlined: as a call of its own the
// compiler takes it for one without effects and drops it.
__attribute__((always_inline)) inline void prefetch_window(const view_image& s, std::int64_t x, std::int64_t y)
{
    const std::int64_t ix = x >> 16, iy = y >> 16;
    if (ix < 0 || iy < 0 || ix >= s.width || iy > std::int64_t(s.height) - 4)
        return;
    const char* top = reinterpret_cast<const char*>(s.row(iy) + ix * 3);
    const std::ptrdiff_t stride = s.stride;
    _mm_prefetch(top, _MM_HINT_T0);
    _mm_prefetch(top - stride, _MM_HINT_T0);
    _mm_prefetch(top - 2 * stride, _MM_HINT_T0);
    _mm_prefetch(top - 3 * stride, _MM_HINT_T0);
}

// The weights of a row's lanes without a look-up per lane. Lane i of a
// group stands i pixels on from the group's first, a fixed offset O_i; its
// weight index, bits 8..15 of its position, is that of the first lane's
// fraction F (16 bits) plus O_i. With F = 256 Fh + Fl it is row Fh of the
// lane's table, or row Fh + 1 where Fl + (O_i mod 256) carries past 255. So
// a sample's weights are two plain loads and a select, where the look-ups
// lane by lane took a load and an insert each (the turned 2 x 2 kernel at
// sub-step 0.7, AVX2, with the prefetches below: 20.1 to 14.8 million
// instructions a call). Across, the table holds the
// lane's (255 - w, w) pair as the walk multiplies it; down, w. Each thread
// keeps the tables of its last call, as a view's tiles share the steps and
// the weights.
template <int lanes>
struct lane_weight_tables {
    alignas(64) std::int32_t across[257][lanes];
    alignas(64) std::int32_t down[257][lanes];
    alignas(64) std::int32_t carry_x[lanes];  // 255 - (O_i mod 256) across: an Fl above it carries
    alignas(64) std::int32_t carry_y[lanes];
    std::int32_t weights[256];
    std::int32_t offset_x[16], offset_y[16];  // each O_i mod 65536
    bool filled = false;

    void make(const std::int32_t* w, const std::int32_t lx[16], const std::int32_t ly[16])
    {
        for (int i = 0; i < lanes; ++i) {
            carry_x[i] = 255 - (lx[i] & 255);
            carry_y[i] = 255 - (ly[i] & 255);
            for (int fh = 0; fh < 257; ++fh) {
                const std::uint32_t fx = std::uint32_t(w[(fh + (lx[i] >> 8)) & 255]);
                across[fh][i] = std::int32_t((255u - fx) | fx << 16);
                down[fh][i] = w[(fh + (ly[i] >> 8)) & 255];
            }
        }
    }
};

// The tables of a walk whose lanes stand step_x, step_y apart; null where a
// weight lies outside 0..255 (the walk then looks each lane up).
template <int lanes>
const lane_weight_tables<lanes>* lane_weights_for(const std::int32_t* weights, std::int64_t step_x, std::int64_t step_y)
{
    static_assert(lanes <= 16);
    std::int32_t lx[16] = {}, ly[16] = {};
    for (int i = 0; i < lanes; ++i) {
        lx[i] = std::int32_t((i * step_x) & 0xffff);
        ly[i] = std::int32_t((i * step_y) & 0xffff);
    }
    return cached_lane_tables<lane_weight_tables<lanes>>(weights, lx, ly);
}

// What every sample of a call shares.
template <class L>
struct sampler {
    using reg = typename L::reg;
    const BYTE* bits;
    const std::int32_t* weights;
    reg width_limit, height_limit;  // width - 1, height - 1, sign-flipped for unsigned compares
    reg last_row, stride;
    reg last_word;  // the offset of the last 8 bytes of the source
    const lane_weight_tables<L::pixels>* tables = nullptr;
};

// Row f >> 8 of a table, or lane by lane the next row where the low byte of
// f carries past the lane's limit.
template <class L>
__attribute__((always_inline)) inline typename L::reg table_row(
    const std::int32_t (*rows)[L::pixels], const std::int32_t* carry, std::int64_t f)
{
    const std::int32_t* row = rows[(f >> 8) & 255];
    const typename L::reg next = L::greater(L::c32(std::int32_t(f & 255)), L::load(carry));
    return L::select(next, L::load(row + L::pixels), L::load(row));
}

template <class L>
sampler<L> make_sampler(const view_image& s, const std::int32_t* weights)
{
    sampler<L> k;
    k.bits = s.bits;
    k.weights = weights;
    k.width_limit = L::c32(std::int32_t(std::uint32_t(s.width - 1) ^ 0x80000000u));
    k.height_limit = L::c32(std::int32_t(std::uint32_t(s.height - 1) ^ 0x80000000u));
    k.last_row = L::c32(s.height - 1);
    k.stride = L::c32(s.stride);
    k.last_word = L::c32(s.stride * s.height - 8);
    return k;
}

// One bilinear sample per lane at 16.16 positions (x, y), each added to the
// sums of its lane: (p00 w00 + p10 w10 + p01 w01 + p11 w11) >> 16 per
// channel inside the source, the outside grey elsewhere.
// With the tables, first_x and first_y are the 64-bit position of lane 0
// (their low 16 bits those of x and y's lane 0).
template <class L, bool tabled>
__attribute__((always_inline)) inline void add_samples(const sampler<L>& k, typename L::reg x, typename L::reg y,
    std::int64_t first_x, std::int64_t first_y, typename L::reg& sum_b, typename L::reg& sum_g, typename L::reg& sum_r)
{
    using reg = typename L::reg;
    const reg flip = L::c32(INT32_MIN);
    const reg ix = L::template sar32<16>(x), iy = L::template sar32<16>(y);
    // Unsigned ix < width - 1 and iy < height - 1 through sign-flipped compares.
    const reg in = L::bits_and(L::greater(k.width_limit, L::bits_xor(ix, flip)),
        L::greater(k.height_limit, L::bits_xor(iy, flip)));
    const reg safe_x = L::bits_and(ix, in), safe_y = L::bits_and(iy, in);
    // Byte offsets of the top-left pixel and of the one below it (rows are
    // stored bottom-up).
    const reg top = L::add32(L::mul32(L::sub32(k.last_row, safe_y), k.stride), L::add32(safe_x, L::add32(safe_x, safe_x)));
    const reg bottom = L::sub32(top, k.stride);
    const reg byte = L::c32(255);
    // Horizontal pass through madd on the (left, right) pairs with weights
    // (255 - fx, fx): at most 65025, exact.
    reg wx, fy;
    if constexpr (tabled) {
        wx = table_row<L>(k.tables->across, k.tables->carry_x, first_x);
        fy = table_row<L>(k.tables->down, k.tables->carry_y, first_y);
    } else {
        const reg fx = L::gather32(k.weights, L::bits_and(L::template sar32<8>(x), byte));
        fy = L::gather32(k.weights, L::bits_and(L::template sar32<8>(y), byte));
        wx = L::bits_or(L::sub32(byte, fx), L::template shl32<16>(fx));
    }
    const auto upper = L::pairs(k.bits, top, k.last_word), lower = L::pairs(k.bits, bottom, k.last_word);
    // Vertical pass in 32 bits: top (255 - fy) + bottom fy < 2^24.
    const reg wy0 = L::sub32(byte, fy);
    const reg grey = L::c32(view_outside_grey);
    auto vertical = [&](reg t, reg b) {
        const reg v = L::template shr32<16>(
            L::add32(L::mul_small(L::madd(t, wx), wy0), L::mul_small(L::madd(b, wx), fy)));
        return L::select(in, v, grey);
    };
    sum_b = L::add32(sum_b, vertical(upper.b, lower.b));
    sum_g = L::add32(sum_g, vertical(upper.g, lower.g));
    sum_r = L::add32(sum_r, vertical(upper.r, lower.r));
}

// n x n sub-samples per destination pixel (n = 1 is the bilinear kernel),
// summed and shifted right by shift.
template <class L, int n, bool tabled>
void sample_rows(const view_job& j, const view_image& s, int shift, const lane_weight_tables<L::pixels>* tables)
{
    using reg = typename L::reg;
    sampler<L> k = make_sampler<L>(s, j.weights);
    k.tables = tables;
    // Lane i starts i pixels (n i sub-samples) on; a group moves L::pixels
    // pixels on.
    const std::int64_t pixel_x = n * j.xsx, pixel_y = n * j.xsy;
    const reg lane_x = L::steps(std::int32_t(pixel_x)), lane_y = L::steps(std::int32_t(pixel_y));
    const reg step_x = L::c32(std::int32_t(j.xsx)), step_y = L::c32(std::int32_t(j.xsy));
    const __m128i shift_count = L::count_of(shift);
    // The prefetches' bounds: a lane's pixel column below width and its row
    // below height - n, as unsigned compares of sign-flipped lanes.
    const reg flip = L::c32(INT32_MIN);
    const reg ahead_columns = L::c32(std::int32_t(std::uint32_t(s.width) ^ 0x80000000u));
    const reg ahead_rows = L::c32(std::int32_t(std::uint32_t(s.height > n ? s.height - n : 0) ^ 0x80000000u));
    const reg rows_down = L::c32(n * s.stride);
    for (int r = 0; r < j.h; ++r) {
        BYTE* d = j.dest.row(j.y + r) + std::ptrdiff_t(j.x) * 3;
        const std::int64_t row_x = j.px + std::int64_t(r) * n * j.ysx, row_y = j.py + std::int64_t(r) * n * j.ysy;
        // The source pixels of the row after next, asked for two rows
        // ahead: a turned or shrinking walk crosses a source row every few
        // pixels, in an order the processor does not foresee (full redraw at
        // zoom 0.33, 30 degrees, processor ms: none 72, one row ahead 36,
        // two 27). The addresses come from the lanes, as the samples' do (a
        // pixel at a time in 64 bits they took a sixth of the 2 x 2 walk).
        const std::int64_t next_x = row_x + 2 * n * j.ysx, next_y = row_y + 2 * n * j.ysy;
        const bool ahead = r + 2 < j.h;
        for (int c = 0; c < j.w; c += L::pixels) {
            if (ahead) {
                const reg ax = L::template sar32<16>(L::add32(L::c32(std::int32_t(next_x + c * pixel_x)), lane_x));
                const reg ay = L::template sar32<16>(L::add32(L::c32(std::int32_t(next_y + c * pixel_y)), lane_y));
                const reg in = L::bits_and(
                    L::greater(ahead_columns, L::bits_xor(ax, flip)), L::greater(ahead_rows, L::bits_xor(ay, flip)));
                const reg top = L::add32(L::mul32(L::sub32(k.last_row, ay), k.stride), L::add32(ax, L::add32(ax, ax)));
                alignas(64) std::int32_t upper[L::pixels], lower[L::pixels];
                L::store(upper, L::bits_and(top, in));
                L::store(lower, L::bits_and(L::sub32(top, rows_down), in));
                for (int p = 0; p < L::pixels; ++p) {
                    _mm_prefetch(reinterpret_cast<const char*>(s.bits + upper[p]), _MM_HINT_T0);
                    _mm_prefetch(reinterpret_cast<const char*>(s.bits + lower[p]), _MM_HINT_T0);
                }
            }
            reg sum_b = L::c32(0), sum_g = sum_b, sum_r = sum_b;
            for (int sr = 0; sr < n; ++sr) {
                std::int64_t x0 = row_x + sr * j.ysx + c * pixel_x, y0 = row_y + sr * j.ysy + c * pixel_y;
                reg x = L::add32(L::c32(std::int32_t(x0)), lane_x);
                reg y = L::add32(L::c32(std::int32_t(y0)), lane_y);
                for (int sc = 0; sc < n; ++sc) {
                    add_samples<L, tabled>(k, x, y, x0, y0, sum_b, sum_g, sum_r);
                    x = L::add32(x, step_x);
                    y = L::add32(y, step_y);
                    x0 += j.xsx;
                    y0 += j.xsy;
                }
            }
            L::store_pixels(d + std::ptrdiff_t(c) * 3, L::srl(sum_b, shift_count), L::srl(sum_g, shift_count),
                L::srl(sum_r, shift_count), j.w - c < L::pixels ? j.w - c : L::pixels);
        }
        if (j.tint.mask)
            tint_supersampled_row(j, s, d, row_x, row_y, n);
    }
}

// The walk with the lane tables where the weights allow them.
template <class L, int n>
void sample_rows(const view_job& j, const view_image& s, int shift)
{
    if (const auto* tables = lane_weights_for<L::pixels>(j.weights, n * j.xsx, n * j.xsy))
        sample_rows<L, n, true>(j, s, shift, tables);
    else
        sample_rows<L, n, false>(j, s, shift, nullptr);
}

template <class L>
void bilinear_lanes(const view_job& j, const view_image& s)
{
    if (!view_walk_fits(j, 1) || !source_fits(s)) {
        view_kernels_scalar().bilinear(j, s);
        return;
    }
    sample_rows<L, 1>(j, s, 0);
}

// The turned (or any) supersampling of 2 x 2 and 4 x 4 sub-samples a pixel;
// false where the lanes cannot take the job.
template <class L>
bool supersample_lanes(const view_super_job& sj, const view_image& s)
{
    if ((sj.n != 2 && sj.n != 4) || !view_walk_fits(sj.job, sj.n) || !source_fits(s))
        return false;
    if (sj.n == 2)
        sample_rows<L, 2>(sj.job, s, sj.shift);
    else
        sample_rows<L, 4>(sj.job, s, sj.shift);
    return true;
}

}  // namespace
}  // namespace paint
