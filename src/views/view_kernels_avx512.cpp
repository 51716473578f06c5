// The sixteen-lane path of the 4 x 4 supersampling kernel for turned views,
// chosen at run time on processors with AVX-512 (F, BW and VBMI). It
// computes the scalar reference's bytes: every sub-sample is the same
// integer bilinear sum of the same four source pixels, shifted right by 16,
// and a pixel's sixteen sub-samples add up before the same shift.
//
// The sixteen lanes are the sixteen sub-samples of one destination pixel.
// While the sub-steps are small (the smoothing pass from about zoom 0.5 up
// at any turn), a pixel's sub-samples lie within a few source pixels, so one
// window of 4 or 8 source rows of 16 bytes each, read with plain loads,
// holds every pixel they read; byte permutes pick each lane's left and
// right pixel from it, and the weight table, as bytes in four registers, is
// looked up the same way. The pixel sums come from a tree of lane shuffles
// over eight pixels at a time. Positions are 64-bit per pixel and only the
// offsets of the sub-samples from their pixel are 32-bit, so a view far off
// its source works as well. Wider steps, other pixel counts and views with
// no turn go to the AVX2 path.
// GCC 12's AVX-512 intrinsics start their results from a deliberately
// unset register, which its own uninitialised-value warning then reports
// wherever they are inlined.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>

#include <cstdint>

#include "views/view_kernels.h"
#include "views/view_kernels_shared.h"

#if defined(__x86_64__) || defined(__i386__)

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx512f,avx512bw,avx512vbmi"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx512f,avx512bw,avx512vbmi")
#endif

namespace paint {

namespace {

constexpr int window_row_bytes = 16;

// What every pixel of a call shares.
struct pixel_plan {
    std::int64_t min_x, min_y;    // the smallest sub-sample offsets from the pixel's position
    std::int64_t extent_x, extent_y;  // the largest offsets less the smallest
    __m512i offset_x, offset_y;   // each lane's offset less the smallest
};

// The eight sums of a group of pixels: blue and green (high half) of
// pixel p in lane p, red in lane 8 + p. Each input vector is one pixel's
// sixteen values of one kind; in[i] ends up in lane (i % 4) * 4 + i / 4.
__attribute__((always_inline)) inline __m512i sum_lanes(const __m512i (&in)[16])
{
    __m512i s1[8], s2[4];
    for (int i = 0; i < 8; ++i)
        s1[i] = _mm512_add_epi32(_mm512_shuffle_i32x4(in[2 * i], in[2 * i + 1], 0x44),
            _mm512_shuffle_i32x4(in[2 * i], in[2 * i + 1], 0xEE));
    for (int i = 0; i < 4; ++i)
        s2[i] = _mm512_add_epi32(_mm512_shuffle_i32x4(s1[2 * i], s1[2 * i + 1], 0x88),
            _mm512_shuffle_i32x4(s1[2 * i], s1[2 * i + 1], 0xDD));
    const __m512i s3a = _mm512_add_epi32(_mm512_unpacklo_epi64(s2[0], s2[1]), _mm512_unpackhi_epi64(s2[0], s2[1]));
    const __m512i s3b = _mm512_add_epi32(_mm512_unpacklo_epi64(s2[2], s2[3]), _mm512_unpackhi_epi64(s2[2], s2[3]));
    const __m512 a = _mm512_castsi512_ps(s3a), b = _mm512_castsi512_ps(s3b);
    return _mm512_add_epi32(_mm512_castps_si512(_mm512_shuffle_ps(a, b, 0x88)),
        _mm512_castps_si512(_mm512_shuffle_ps(a, b, 0xDD)));
}

// The input slot whose sum lands in lane l.
constexpr int slot_of(int l)
{
    return (l % 4) * 4 + l / 4;
}

// rows: 4 (one register, the sub-samples spanning under 2 source rows) or 8
// (two registers, under 6 rows).
template <int rows>
void supersample_turned(const view_super_job& sj, const view_image& s, const pixel_plan& plan, const BYTE* table)
{
    const view_job& j = sj.job;
    const __m512i t0 = _mm512_loadu_si512(table), t1 = _mm512_loadu_si512(table + 64),
                  t2 = _mm512_loadu_si512(table + 128), t3 = _mm512_loadu_si512(table + 192);
    // Bits 8..15 of each lane's position into both its even bytes (the
    // weight index of x), and of y into its odd bytes.
    const __m512i index_bits = _mm512_set1_epi64(0x2828282808080808);
    // (left, right) pairs of one channel as 16-bit halves: bytes b and b + 3
    // of the window, the two other bytes zero.
    const __m512i spread = _mm512_set4_epi32(std::int32_t(0x800C800C), std::int32_t(0x80088008),
        std::int32_t(0x80048004), std::int32_t(0x80008000));
    const __mmask64 low_bytes = 0x5555555555555555ull;
    const __m512i byte_low = _mm512_set1_epi32(0x00ff00ff), complement = _mm512_set1_epi32(0x000000ff);
    const __m512i low_half = _mm512_set1_epi32(0xffff);
    const __m512i to_index = _mm512_set1_epi32((window_row_bytes << 16) | 3);
    const __m512i grey = _mm512_set1_epi32(view_outside_grey);
    __m512i channel_index[3][2];
    for (int ch = 0; ch < 3; ++ch)
        for (int row = 0; row < 2; ++row) {
            const int b = ch + row * window_row_bytes;
            channel_index[ch][row] = _mm512_set1_epi32(b | (b + 3) << 16);
        }
    // Output bytes: blue and green of pixel p at bytes 4p and 4p + 2, red
    // at 32 + 4p, after each 16-bit half is shifted.
    alignas(64) BYTE order[64] = {};
    for (int p = 0; p < 8; ++p) {
        order[3 * p] = BYTE(4 * p);
        order[3 * p + 1] = BYTE(4 * p + 2);
        order[3 * p + 2] = BYTE(32 + 4 * p);
    }
    const __m512i out_order = _mm512_load_si512(order);
    const __m128i shift = _mm_cvtsi32_si128(sj.shift);

    const std::int64_t width = s.width, height = s.height;
    const std::int64_t last_start = width * 3 - window_row_bytes, last_row0 = height - rows;
    const std::int64_t pixel_x = 4 * j.xsx, pixel_y = 4 * j.xsy;
    for (int r = 0; r < j.h; ++r) {
        BYTE* d = j.dest.row(j.y + r) + std::ptrdiff_t(j.x) * 3;
        const std::int64_t row_x = j.px + std::int64_t(r) * 4 * j.ysx, row_y = j.py + std::int64_t(r) * 4 * j.ysy;
        std::int64_t bx = row_x + plan.min_x, by = row_y + plan.min_y;
        for (int c = 0; c < j.w; c += 8) {
            const int count = j.w - c < 8 ? j.w - c : 8;
            __m512i sums[16];
            for (int p = 0; p < 8; ++p, bx += pixel_x, by += pixel_y) {
                if (p >= count) {
                    sums[slot_of(p)] = sums[slot_of(8 + p)] = _mm512_setzero_si512();
                    continue;
                }
                const std::int64_t ix = bx >> 16, iy = by >> 16;
                const std::int64_t ix_last = (bx + plan.extent_x) >> 16, iy_last = (by + plan.extent_y) >> 16;
                // The window: rows row0 .. row0 + rows - 1 from byte start,
                // kept inside the source; it holds every pixel of the lanes
                // inside the source.
                const std::int64_t start = ix * 3 < 0 ? 0 : ix * 3 > last_start ? last_start : ix * 3;
                const std::int64_t row0 = iy < 0 ? 0 : iy > last_row0 ? last_row0 : iy;
                const BYTE* top = s.bits + std::ptrdiff_t(height - 1 - row0) * s.stride + start;
                auto line = [&](int k) {
                    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(top - std::ptrdiff_t(k) * s.stride));
                };
                auto four = [&](int k) {
                    const __m512i w = _mm512_inserti32x4(_mm512_castsi128_si512(line(k)), line(k + 1), 1);
                    return _mm512_inserti32x4(_mm512_inserti32x4(w, line(k + 2), 2), line(k + 3), 3);
                };
                const __m512i window0 = four(0);
                __m512i window1 = window0;
                if constexpr (rows == 8)
                    window1 = four(4);

                const __m512i rel_x = _mm512_add_epi32(_mm512_set1_epi32(std::int32_t(bx & 0xffff)), plan.offset_x);
                const __m512i rel_y = _mm512_add_epi32(_mm512_set1_epi32(std::int32_t(by & 0xffff)), plan.offset_y);
                // Weights: fx in bytes 0 and 2 of each lane, fy in 1 and 3.
                const __m512i weight_index = _mm512_mask_blend_epi8(0xAAAAAAAAAAAAAAAAull,
                    _mm512_multishift_epi64_epi8(index_bits, rel_x), _mm512_multishift_epi64_epi8(index_bits, rel_y));
                const __m512i looked_up = _mm512_mask_blend_epi8(_mm512_movepi8_mask(weight_index),
                    _mm512_permutex2var_epi8(t0, weight_index, t1), _mm512_permutex2var_epi8(t2, weight_index, t3));
                // (255 - fx, fx) as 16-bit halves; 255 - w is w with its
                // bits flipped, as every weight is a byte.
                const __m512i wx = _mm512_ternarylogic_epi32(looked_up, byte_low, complement, 0x6A);
                const __m512i wy = _mm512_xor_si512(_mm512_srli_epi16(looked_up, 8), complement);
                const __m512i wy0 = _mm512_and_si512(wy, low_half), wy1 = _mm512_srli_epi32(wy, 16);
                // dx | dy << 16, then the window byte of the left pixel.
                const __m512i dx = _mm512_srli_epi32(rel_x, 16), dy = _mm512_srli_epi32(rel_y, 16);
                const __m512i dxy = _mm512_mask_blend_epi16(0xAAAAAAAAu, dx, rel_y);
                const std::int64_t base = (ix * 3 - start) + (iy - row0) * window_row_bytes;
                const __m512i left =
                    _mm512_add_epi32(_mm512_madd_epi16(dxy, to_index), _mm512_set1_epi32(std::int32_t(base)));
                const __m512i pair = _mm512_shuffle_epi8(left, spread);
                __m512i value[3];
                for (int ch = 0; ch < 3; ++ch) {
                    __m512i h[2];
                    for (int row = 0; row < 2; ++row) {
                        const __m512i at = _mm512_add_epi8(pair, channel_index[ch][row]);
                        __m512i pixels;
                        if constexpr (rows == 4)
                            pixels = _mm512_maskz_permutexvar_epi8(low_bytes, at, window0);
                        else
                            pixels = _mm512_maskz_permutex2var_epi8(low_bytes, window0, at, window1);
                        h[row] = _mm512_madd_epi16(pixels, wx);
                    }
                    value[ch] = _mm512_srli_epi32(
                        _mm512_add_epi32(_mm512_mullo_epi32(h[0], wy0), _mm512_mullo_epi32(h[1], wy1)), 16);
                }
                const bool all_inside = ix >= 0 && iy >= 0 && ix_last <= width - 2 && iy_last <= height - 2;
                if (!all_inside) {
                    // Per lane: 0 <= ix + dx <= width - 2, the same for y;
                    // the bounds are clamped to a range that keeps the
                    // answers for dx, dy in 0..15.
                    auto bound = [](std::int64_t v) { return std::int32_t(v < -1 ? -1 : v > 16 ? 16 : v); };
                    const __mmask16 in = _mm512_cmpge_epi32_mask(dx, _mm512_set1_epi32(bound(-ix))) &
                                         _mm512_cmple_epi32_mask(dx, _mm512_set1_epi32(bound(width - 2 - ix))) &
                                         _mm512_cmpge_epi32_mask(dy, _mm512_set1_epi32(bound(-iy))) &
                                         _mm512_cmple_epi32_mask(dy, _mm512_set1_epi32(bound(height - 2 - iy)));
                    for (__m512i& v : value)
                        v = _mm512_mask_blend_epi32(in, grey, v);
                }
                sums[slot_of(p)] = _mm512_or_si512(value[0], _mm512_slli_epi32(value[1], 16));
                sums[slot_of(8 + p)] = value[2];
            }
            // Sixteen sub-samples of at most 255 stay in 16 bits, so blue
            // and green shift in their halves.
            const __m512i total = _mm512_srl_epi16(sum_lanes(sums), shift);
            _mm512_mask_storeu_epi8(d + std::ptrdiff_t(c) * 3, (std::uint64_t(1) << (3 * count)) - 1,
                _mm512_permutexvar_epi8(out_order, total));
        }
        if (j.tint.mask)
            tint_supersampled_row(j, s, d, row_x, row_y, 4);
    }
}

void supersample_avx512(const view_super_job& sj, const view_image& s)
{
    const view_job& j = sj.job;
    const auto fallback = view_kernels_avx2().supersample;
    if (sj.n != 4 || (j.xsy == 0 && j.ysx == 0) || std::int64_t(s.width) * 3 < window_row_bytes || s.height < 4 ||
        j.w <= 0 || j.h <= 0) {
        fallback(sj, s);
        return;
    }
    pixel_plan plan;
    std::int64_t off_x[16], off_y[16];
    plan.min_x = plan.min_y = INT64_MAX;
    std::int64_t max_x = INT64_MIN, max_y = INT64_MIN;
    for (int l = 0; l < 16; ++l) {
        const int sr = l / 4, sc = l % 4;
        off_x[l] = sc * j.xsx + sr * j.ysx;
        off_y[l] = sc * j.xsy + sr * j.ysy;
        plan.min_x = off_x[l] < plan.min_x ? off_x[l] : plan.min_x;
        plan.min_y = off_y[l] < plan.min_y ? off_y[l] : plan.min_y;
        max_x = off_x[l] > max_x ? off_x[l] : max_x;
        max_y = off_y[l] > max_y ? off_y[l] : max_y;
    }
    plan.extent_x = max_x - plan.min_x;
    plan.extent_y = max_y - plan.min_y;
    // A lane's left pixel lies at most extent / 65536 + 1 pixels on from the
    // pixel's first column or row, read with its right or lower neighbour:
    // up to 3 columns on fits 16 bytes (9 + 6), up to rows - 2 rows on fits
    // the window.
    const std::int64_t one = 65536;
    const int rows = plan.extent_y <= 2 * one ? 4 : plan.extent_y <= 6 * one ? 8 : 0;
    if (plan.extent_x > 3 * one || rows == 0 || s.height < rows) {
        fallback(sj, s);
        return;
    }
    alignas(64) BYTE table[256];
    for (int i = 0; i < 256; ++i) {
        if (j.weights[i] < 0 || j.weights[i] > 255) {
            fallback(sj, s);
            return;
        }
        table[i] = BYTE(j.weights[i]);
    }
    alignas(64) std::int32_t lane_x[16], lane_y[16];
    for (int l = 0; l < 16; ++l) {
        lane_x[l] = std::int32_t(off_x[l] - plan.min_x);
        lane_y[l] = std::int32_t(off_y[l] - plan.min_y);
    }
    plan.offset_x = _mm512_load_si512(lane_x);
    plan.offset_y = _mm512_load_si512(lane_y);
    if (rows == 4)
        supersample_turned<4>(sj, s, plan, table);
    else
        supersample_turned<8>(sj, s, plan, table);
}

}  // namespace

}  // namespace paint

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#endif

namespace paint {

bool view_avx512_available()
{
#if defined(__x86_64__) || defined(__i386__)
    static const bool available = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                                  __builtin_cpu_supports("avx512vbmi");
    return available;
#else
    return false;
#endif
}

// Outside the AVX-512 code: the table may be asked for on any processor.
const view_kernel_set& view_kernels_avx512()
{
    static const view_kernel_set set = [] {
        view_kernel_set k = view_kernels_avx2();
#if defined(__x86_64__) || defined(__i386__)
        k.supersample = supersample_avx512;
#endif
        return k;
    }();
    return set;
}

}  // namespace paint
