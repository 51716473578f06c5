// The eight-pixel paths of the bilinear and supersampling kernels, chosen at
// run time on processors with AVX2. They compute the scalar references'
// bytes: every sub-sample is the same integer bilinear sum of the same four
// source pixels, shifted right by 16, and a pixel's sub-samples add up in 32
// bits before the same shift, so the order of the additions cannot matter.
//
// Lanes hold eight destination pixels side by side; a lane walks its own
// pixel's n x n sub-samples, so the sums never cross lanes. Each pair of
// neighbouring source pixels comes in as one gathered 8-byte word (half the
// gathered elements of 4-byte words, which bound the speed). A lane outside
// the source reads the first pixels instead and adds the outside grey. Rows
// whose positions do not fit 32 bits, sources under 2 x 2 pixels and
// sources of 2 GiB or more go to the scalar reference.
#include <immintrin.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "views/view_kernels.h"

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace paint {

namespace {

// Whether every position of a row of n steps from (x, y), and four steps
// past it, stays inside +-2^30.
bool row_fits(std::int64_t x, std::int64_t y, std::int64_t sx, std::int64_t sy, std::int64_t n)
{
    constexpr std::int64_t limit = std::int64_t(1) << 30;
    const std::int64_t ex = x + sx * (n + 3), ey = y + sy * (n + 3);
    auto ok = [&](std::int64_t v) { return v > -limit && v < limit; };
    return ok(x) && ok(y) && ok(ex) && ok(ey);
}

// Positions vary linearly over the job, so its first and last sub-rows
// bound every other.
bool walk_fits(const view_job& j, int n)
{
    const std::int64_t rows = std::int64_t(j.h) * n, columns = std::int64_t(j.w) * n;
    for (std::int64_t r : {std::int64_t(0), rows - 1})
        if (!row_fits(j.px + r * j.ysx, j.py + r * j.ysy, j.xsx, j.xsy, columns))
            return false;
    return true;
}

bool source_fits(const view_image& s)
{
    // Two rows of two pixels hold at least the 8 bytes of one word.
    return s.width >= 2 && s.height >= 2 && std::int64_t(s.stride) * s.height < (std::int64_t(1) << 31) - 8;
}

// What every sample of a call shares.
struct sampler {
    const BYTE* bits;
    const std::int32_t* weights;
    __m256i width_limit, height_limit;  // width - 1, height - 1, sign-flipped for unsigned compares
    __m256i last_row, stride;
    __m256i last_word;  // the offset of the last 8 bytes of the source
};

sampler make_sampler(const view_image& s, const std::int32_t* weights)
{
    sampler k;
    k.bits = s.bits;
    k.weights = weights;
    k.width_limit = _mm256_set1_epi32(std::int32_t(std::uint32_t(s.width - 1) ^ 0x80000000u));
    k.height_limit = _mm256_set1_epi32(std::int32_t(std::uint32_t(s.height - 1) ^ 0x80000000u));
    k.last_row = _mm256_set1_epi32(s.height - 1);
    k.stride = _mm256_set1_epi32(s.stride);
    k.last_word = _mm256_set1_epi32(s.stride * s.height - 8);
    return k;
}

// The pairs of source pixels of eight samples, each lane's 16-bit halves
// holding one channel of the left and the right pixel, for one of the two
// source rows: offsets are the left pixels' byte offsets. Each pair comes in
// as one 8-byte word; a word that would pass the end of the source is read
// two bytes earlier and shifted into place. Gathers of four words fill the
// 128-bit halves in the order 0, 1, 4, 5 and 2, 3, 6, 7, so the byte
// shuffles within each half give the lanes in their own order.
struct pixel_pairs {
    __m256i b, g, r;
};

__attribute__((always_inline)) inline pixel_pairs gather_pairs(const sampler& k, __m256i offsets)
{
    const __m256i clamped = _mm256_min_epi32(offsets, k.last_word);
    const __m256i order = _mm256_setr_epi32(0, 1, 4, 5, 2, 3, 6, 7);
    const __m256i o = _mm256_permutevar8x32_epi32(clamped, order);
    const __m256i back = _mm256_slli_epi32(_mm256_permutevar8x32_epi32(_mm256_sub_epi32(offsets, clamped), order), 3);
    const __m128i first = _mm256_castsi256_si128(o), second = _mm256_extracti128_si256(o, 1);
    const auto* base = reinterpret_cast<const long long*>(k.bits);
    __m256i a = _mm256_i32gather_epi64(base, first, 1);
    __m256i c = _mm256_i32gather_epi64(base, second, 1);
    a = _mm256_srlv_epi64(a, _mm256_cvtepu32_epi64(_mm256_castsi256_si128(back)));
    c = _mm256_srlv_epi64(c, _mm256_cvtepu32_epi64(_mm256_extracti128_si256(back, 1)));
    // Bytes b0 g0 r0 b1 g1 r1 of each word: channel k of the left pixel is
    // byte k, of the right one byte k + 3.
    auto channel = [&](int ch) {
        const char l = char(ch), r = char(ch + 3), l2 = char(ch + 8), r2 = char(ch + 11);
        const __m256i from_a = _mm256_setr_epi8(l, -1, r, -1, l2, -1, r2, -1, -1, -1, -1, -1, -1, -1, -1, -1, l, -1, r,
            -1, l2, -1, r2, -1, -1, -1, -1, -1, -1, -1, -1, -1);
        const __m256i from_c = _mm256_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, l, -1, r, -1, l2, -1, r2, -1, -1, -1, -1,
            -1, -1, -1, -1, -1, l, -1, r, -1, l2, -1, r2, -1);
        return _mm256_or_si256(_mm256_shuffle_epi8(a, from_a), _mm256_shuffle_epi8(c, from_c));
    };
    return pixel_pairs{channel(0), channel(1), channel(2)};
}

// Eight bilinear samples at 16.16 positions (x, y), each added to the sums
// of its lane: (p00 w00 + p10 w10 + p01 w01 + p11 w11) >> 16 per channel
// inside the source, the outside grey elsewhere.
__attribute__((always_inline)) inline void add_samples(
    const sampler& k, __m256i x, __m256i y, __m256i& sum_b, __m256i& sum_g, __m256i& sum_r)
{
    const __m256i flip = _mm256_set1_epi32(INT32_MIN);
    const __m256i ix = _mm256_srai_epi32(x, 16), iy = _mm256_srai_epi32(y, 16);
    // Unsigned ix < width - 1 and iy < height - 1 through sign-flipped compares.
    const __m256i in = _mm256_and_si256(_mm256_cmpgt_epi32(k.width_limit, _mm256_xor_si256(ix, flip)),
        _mm256_cmpgt_epi32(k.height_limit, _mm256_xor_si256(iy, flip)));
    const __m256i safe_x = _mm256_and_si256(ix, in), safe_y = _mm256_and_si256(iy, in);
    // Byte offsets of the top-left pixel and of the one below it (rows are
    // stored bottom-up).
    const __m256i top = _mm256_add_epi32(_mm256_mullo_epi32(_mm256_sub_epi32(k.last_row, safe_y), k.stride),
        _mm256_add_epi32(safe_x, _mm256_add_epi32(safe_x, safe_x)));
    const __m256i bottom = _mm256_sub_epi32(top, k.stride);
    const __m256i byte = _mm256_set1_epi32(255);
    const __m256i fx = _mm256_i32gather_epi32(k.weights, _mm256_and_si256(_mm256_srai_epi32(x, 8), byte), 4);
    const __m256i fy = _mm256_i32gather_epi32(k.weights, _mm256_and_si256(_mm256_srai_epi32(y, 8), byte), 4);
    // Horizontal pass through madd on the (left, right) pairs with weights
    // (255 - fx, fx): at most 65025, exact.
    const __m256i wx = _mm256_or_si256(_mm256_sub_epi32(byte, fx), _mm256_slli_epi32(fx, 16));
    const pixel_pairs upper = gather_pairs(k, top), lower = gather_pairs(k, bottom);
    // Vertical pass in 32 bits: top (255 - fy) + bottom fy < 2^24.
    const __m256i wy0 = _mm256_sub_epi32(byte, fy);
    const __m256i grey = _mm256_set1_epi32(view_outside_grey);
    auto vertical = [&](__m256i t, __m256i b) {
        const __m256i v = _mm256_srli_epi32(_mm256_add_epi32(_mm256_mullo_epi32(_mm256_madd_epi16(t, wx), wy0),
                                                _mm256_mullo_epi32(_mm256_madd_epi16(b, wx), fy)),
            16);
        return _mm256_blendv_epi8(grey, v, in);
    };
    sum_b = _mm256_add_epi32(sum_b, vertical(upper.b, lower.b));
    sum_g = _mm256_add_epi32(sum_g, vertical(upper.g, lower.g));
    sum_r = _mm256_add_epi32(sum_r, vertical(upper.r, lower.r));
}

// Writes count (1..8) pixels of the eight lanes' channels.
inline void store_pixels(BYTE* d, __m256i b, __m256i g, __m256i r, int count)
{
    const __m256i packed =
        _mm256_or_si256(b, _mm256_or_si256(_mm256_slli_epi32(g, 8), _mm256_slli_epi32(r, 16)));
    const __m256i squeeze = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, 0, 1, 2, 4, 5, 6,
        8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    const __m256i bytes = _mm256_shuffle_epi8(packed, squeeze);
    alignas(32) BYTE out[32];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(bytes));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 12), _mm256_extracti128_si256(bytes, 1));
    if (count == 8)
        std::memcpy(d, out, 24);
    else
        std::memcpy(d, out, std::size_t(count) * 3);
}

int mask_blend(const view_tint& tint, std::int64_t ix, std::int64_t iy, int fx, int fy)
{
    const int g = tint.g;
    int m00 = tint.mask->at(g * ix, g * iy) >> 1;
    int m10 = tint.mask->at(g * (ix + 1), g * iy) >> 1;
    int m01 = tint.mask->at(g * ix, g * (iy + 1)) >> 1;
    int m11 = tint.mask->at(g * (ix + 1), g * (iy + 1)) >> 1;
    int sum = m00 * (255 - fx) * (255 - fy) + m10 * fx * (255 - fy) + m01 * (255 - fx) * fy + m11 * fx * fy;
    return sum >> 16;
}

// The tint of one destination row, from each pixel's last sub-sample as the
// references take it; x, y are the row's first sub-sample and n the
// sub-samples across and down. In runs of a fixed array: no container is
// made in this file, whose code may need AVX2.
void tint_row(const view_job& j, const view_image& s, BYTE* d, std::int64_t x, std::int64_t y, int n)
{
    x += std::int64_t(n - 1) * (j.xsx + j.ysx);
    y += std::int64_t(n - 1) * (j.xsy + j.ysy);
    BYTE m[256];
    for (int c0 = 0; c0 < j.w; c0 += 256) {
        const int count = j.w - c0 < 256 ? j.w - c0 : 256;
        for (int c = 0; c < count; ++c, x += n * j.xsx, y += n * j.xsy) {
            const std::int64_t ix = x >> 16, iy = y >> 16;
            const bool in =
                std::uint64_t(ix) < std::uint64_t(s.width - 1) && std::uint64_t(iy) < std::uint64_t(s.height - 1);
            m[c] = in ? BYTE(mask_blend(j.tint, ix, iy, j.weights[(x >> 8) & 255], j.weights[(y >> 8) & 255])) : 0;
        }
        view_kernels_scalar().tint_blended(d + std::ptrdiff_t(c0) * 3, m, count, j.tint.rgb);
    }
}

// n x n sub-samples per destination pixel (n = 1 is the bilinear kernel),
// summed and shifted right by shift.
template <int n>
void sample_rows(const view_job& j, const view_image& s, int shift)
{
    const sampler k = make_sampler(s, j.weights);
    // Lane i starts i pixels (n i sub-samples) on; a group of eight moves
    // eight pixels on.
    const std::int64_t pixel_x = n * j.xsx, pixel_y = n * j.xsy;
    const __m256i lane_x = _mm256_setr_epi32(0, std::int32_t(pixel_x), std::int32_t(2 * pixel_x),
        std::int32_t(3 * pixel_x), std::int32_t(4 * pixel_x), std::int32_t(5 * pixel_x), std::int32_t(6 * pixel_x),
        std::int32_t(7 * pixel_x));
    const __m256i lane_y = _mm256_setr_epi32(0, std::int32_t(pixel_y), std::int32_t(2 * pixel_y),
        std::int32_t(3 * pixel_y), std::int32_t(4 * pixel_y), std::int32_t(5 * pixel_y), std::int32_t(6 * pixel_y),
        std::int32_t(7 * pixel_y));
    const __m256i step_x = _mm256_set1_epi32(std::int32_t(j.xsx)), step_y = _mm256_set1_epi32(std::int32_t(j.xsy));
    const __m128i shift_count = _mm_cvtsi32_si128(shift);
    for (int r = 0; r < j.h; ++r) {
        BYTE* d = j.dest.row(j.y + r) + std::ptrdiff_t(j.x) * 3;
        const std::int64_t row_x = j.px + std::int64_t(r) * n * j.ysx, row_y = j.py + std::int64_t(r) * n * j.ysy;
        for (int c = 0; c < j.w; c += 8) {
            __m256i sum_b = _mm256_setzero_si256(), sum_g = sum_b, sum_r = sum_b;
            for (int sr = 0; sr < n; ++sr) {
                const std::int64_t x0 = row_x + sr * j.ysx + c * pixel_x, y0 = row_y + sr * j.ysy + c * pixel_y;
                __m256i x = _mm256_add_epi32(_mm256_set1_epi32(std::int32_t(x0)), lane_x);
                __m256i y = _mm256_add_epi32(_mm256_set1_epi32(std::int32_t(y0)), lane_y);
                for (int sc = 0; sc < n; ++sc) {
                    add_samples(k, x, y, sum_b, sum_g, sum_r);
                    x = _mm256_add_epi32(x, step_x);
                    y = _mm256_add_epi32(y, step_y);
                }
            }
            store_pixels(d + std::ptrdiff_t(c) * 3, _mm256_srl_epi32(sum_b, shift_count),
                _mm256_srl_epi32(sum_g, shift_count), _mm256_srl_epi32(sum_r, shift_count),
                j.w - c < 8 ? j.w - c : 8);
        }
        if (j.tint.mask)
            tint_row(j, s, d, row_x, row_y, n);
    }
}

void bilinear_avx2(const view_job& j, const view_image& s)
{
    if (!walk_fits(j, 1) || !source_fits(s)) {
        view_kernels_scalar().bilinear(j, s);
        return;
    }
    sample_rows<1>(j, s, 0);
}

void supersample_avx2(const view_super_job& sj, const view_image& s)
{
    if ((sj.n != 2 && sj.n != 4) || !walk_fits(sj.job, sj.n) || !source_fits(s)) {
        view_kernels_scalar().supersample(sj, s);
        return;
    }
    if (sj.n == 2)
        sample_rows<2>(sj.job, s, sj.shift);
    else
        sample_rows<4>(sj.job, s, sj.shift);
}

}  // namespace

}  // namespace paint

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

namespace paint {

// Outside the AVX2 code: the table may be asked for on any processor.
const view_kernel_set& view_kernels_avx2()
{
    static const view_kernel_set set = [] {
        view_kernel_set k = view_kernels_sse2();
        k.bilinear = bilinear_avx2;
        k.supersample = supersample_avx2;
        return k;
    }();
    return set;
}

}  // namespace paint
