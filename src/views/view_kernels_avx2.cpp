// The eight-pixel paths of the bilinear and supersampling kernels, chosen at
// run time on processors with AVX2. They compute the scalar references'
// bytes: every sub-sample is the same integer bilinear sum of the same four
// source pixels, shifted right by 16, and a pixel's sub-samples add up in 32
// bits before the same shift, so the order of the additions cannot matter.
//
// Lanes hold eight destination pixels side by side; a lane walks its own
// pixel's n x n sub-samples, so the sums never cross lanes. Each pair of
// neighbouring source pixels comes in as one 8-byte word. A lane outside
// the source reads the first pixels instead and adds the outside grey. Rows
// whose positions do not fit 32 bits, sources under 2 x 2 pixels and
// sources of 2 GiB or more go to the scalar reference. Without a turn the
// supersampling kernels blend each source row once for every sub-row that
// reads it (supersample_axis_aligned), with any position.
#include <immintrin.h>

#include <cstdint>
#include <cstring>

#include "views/view_kernels.h"
#include "views/view_kernels_shared.h"

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace paint {

namespace {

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
// two bytes earlier and shifted into place. Four words fill each 128-bit
// half, in the order 0, 1, 4, 5 and 2, 3, 6, 7, so the byte
// shuffles within each half give the lanes in their own order.
struct pixel_pairs {
    __m256i b, g, r;
};

__attribute__((always_inline)) inline pixel_pairs gather_pairs(const sampler& k, __m256i offsets)
{
    const __m256i clamped = _mm256_min_epi32(offsets, k.last_word);
    const __m256i order = _mm256_setr_epi32(0, 1, 4, 5, 2, 3, 6, 7);
    const __m256i back = _mm256_slli_epi32(_mm256_permutevar8x32_epi32(_mm256_sub_epi32(offsets, clamped), order), 3);
    // Plain 8-byte loads beat the gathers here (bench_view_render_bench,
    // Mpx/s gathered / loaded: 4 x 4 18 / 23, 2 x 2 88 / 102); for the
    // weights, 4-byte words, the gathers stay ahead (bilinear 409 / 362).
    alignas(32) std::int32_t at[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(at), clamped);
    auto word = [&](int i) {
        std::int64_t v;
        std::memcpy(&v, k.bits + at[i], 8);
        return v;
    };
    __m256i a = _mm256_setr_epi64x(word(0), word(1), word(4), word(5));
    __m256i c = _mm256_setr_epi64x(word(2), word(3), word(6), word(7));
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
    if (count == 8) {
        // Straight to the row, exactly 24 bytes: the first half's four spare
        // bytes are written over by the second half. Through a buffer, the
        // read back across two overlapping stores waited on them (a tenth of
        // the unturned 4 x 4 kernel's samples in a profile).
        const __m128i high = _mm256_extracti128_si256(bytes, 1);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm256_castsi256_si128(bytes));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(d + 12), high);
        const std::int32_t last = _mm_extract_epi32(high, 2);
        std::memcpy(d + 20, &last, 4);
        return;
    }
    alignas(32) BYTE out[32];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(bytes));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 12), _mm256_extracti128_si256(bytes, 1));
    std::memcpy(d, out, std::size_t(count) * 3);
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
            tint_supersampled_row(j, s, d, row_x, row_y, n);
    }
}

// Axis-aligned supersampling. With no turn, sub-sample (k, q) of a call
// sits at (px + k xsx, py + q ysy): its bilinear sum splits exactly into a
// horizontal blend of one source row, a(row) = (255 - fx) p(ix) +
// fx p(ix + 1) (at most 65025, so 16 bits), and a vertical blend of two such
// rows, ((255 - fy) a(iy) + fy a(iy + 1)) >> 16, the same integer as the
// four-weight form. A source row's blend serves every sub-row that reads it
// (about three sub-rows of four at zoom 0.33), so no sample gathers its
// pixels or weights: the columns' offsets and weights are worked out once
// per strip of sub-columns, the rows' once per sub-row.
constexpr int strip_sub = 256;                  // sub-columns per strip: 64 pixels of 4 x 4
constexpr int strip_pad = strip_sub + 16;       // room for the last group of 16
constexpr std::int64_t no_row = INT64_MIN;

struct row_blend {
    std::int64_t row = no_row;
    alignas(32) std::uint16_t ch[3][strip_pad];  // blue, green, red
};

// The columns of a strip: byte offset of the left pixel in its row, the
// (255 - fx, fx) pair of 16-bit weights, and all ones where the sub-column
// lies inside the source.
struct strip_columns {
    alignas(32) std::int32_t offset[strip_pad];
    alignas(32) std::int32_t weights[strip_pad];
    alignas(32) std::uint16_t inside[strip_pad];
};

// The same blends from plain 16-byte loads of the row: each group of four
// sub-columns (one 128-bit half) reads one or two windows of the row, and
// byte shuffles worked out once per strip put each sub-column's left and
// right pixel into its 16-bit halves. Four sub-columns fit one window while
// they step at most about a pixel (the smoothing pass from zoom 0.25 up),
// two windows up to about two pixels (the direct pass's 2 x 2 from zoom
// 0.28); wider steps and narrow sources take the gathers.
constexpr int strip_groups = strip_pad / 4;

struct strip_windows {
    int per_group = 0;                  // 0: none fit, else 1 or 2
    std::int32_t start[strip_groups][2];  // byte offset of each window in its row
    // Per pair of groups, window and channel: the shuffle of both groups.
    alignas(32) BYTE control[strip_groups / 2][2][3][32];
};

// Whether the sub-columns fit per windows per group; if so fills win.
bool plan_windows(const view_image& s, const std::int64_t* ix, const strip_columns& cols, int per_group,
    strip_windows& win)
{
    const std::int64_t row_bytes = std::int64_t(s.width) * 3;
    if (row_bytes < 16)
        return false;
    const int span = 4 / per_group;
    for (int g = 0; g < strip_groups; ++g)
        for (int w = 0; w < per_group; ++w) {
            std::int64_t first = row_bytes, last = -1;
            for (int i = g * 4 + w * span; i < g * 4 + (w + 1) * span; ++i)
                if (cols.inside[i]) {
                    first = ix[i] * 3 < first ? ix[i] * 3 : first;
                    last = ix[i] * 3 > last ? ix[i] * 3 : last;
                }
            const std::int64_t start = last < 0 ? 0 : first < row_bytes - 16 ? first : row_bytes - 16;
            if (last >= 0 && last + 5 - start > 15)
                return false;
            win.start[g][w] = std::int32_t(start);
            for (int ch = 0; ch < 3; ++ch) {
                BYTE* control = win.control[g / 2][w][ch] + (g % 2) * 16;
                for (int slot = 0; slot < 4; ++slot) {
                    const int i = g * 4 + slot;
                    BYTE* to = control + slot * 4;
                    const bool mine = slot / span == w && cols.inside[i];
                    const int rel = mine ? int(ix[i] * 3 - start) + ch : 0;
                    to[0] = mine ? BYTE(rel) : 0x80;
                    to[1] = 0x80;
                    to[2] = mine ? BYTE(rel + 3) : 0x80;
                    to[3] = 0x80;
                }
            }
        }
    win.per_group = per_group;
    return true;
}

template <int per_group>
void blend_row_windows(const view_image& s, std::int64_t row, const strip_windows& win, const strip_columns& cols,
    int count, row_blend& out)
{
    const BYTE* p = s.bits + std::ptrdiff_t(s.height - 1 - row) * s.stride;
    for (int c = 0; c < count; c += 16) {
        __m256i lo[3], hi[3];
        for (int half = 0; half < 2; ++half) {
            const int pair = c / 8 + half, g = pair * 2;
            __m256i pairs[3];
            for (int w = 0; w < per_group; ++w) {
                const __m256i data = _mm256_inserti128_si256(
                    _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + win.start[g][w]))),
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + win.start[g + 1][w])), 1);
                for (int ch = 0; ch < 3; ++ch) {
                    const __m256i picked = _mm256_shuffle_epi8(
                        data, _mm256_load_si256(reinterpret_cast<const __m256i*>(win.control[pair][w][ch])));
                    pairs[ch] = w ? _mm256_or_si256(pairs[ch], picked) : picked;
                }
            }
            const __m256i w = _mm256_load_si256(reinterpret_cast<const __m256i*>(cols.weights + c + half * 8));
            __m256i* to = half ? hi : lo;
            for (int ch = 0; ch < 3; ++ch)
                to[ch] = _mm256_madd_epi16(pairs[ch], w);
        }
        for (int ch = 0; ch < 3; ++ch)
            _mm256_store_si256(reinterpret_cast<__m256i*>(out.ch[ch] + c),
                _mm256_permute4x64_epi64(_mm256_packus_epi32(lo[ch], hi[ch]), 0xD8));
    }
    out.row = row;
}

void blend_row(const sampler& k, const view_image& s, std::int64_t row, const strip_columns& cols, int count,
    row_blend& out)
{
    const __m256i base = _mm256_set1_epi32(std::int32_t((s.height - 1 - row) * s.stride));
    for (int c = 0; c < count; c += 16) {
        __m256i lo[3], hi[3];
        for (int half = 0; half < 2; ++half) {
            const int at = c + half * 8;
            const __m256i o =
                _mm256_add_epi32(base, _mm256_load_si256(reinterpret_cast<const __m256i*>(cols.offset + at)));
            const __m256i w = _mm256_load_si256(reinterpret_cast<const __m256i*>(cols.weights + at));
            const pixel_pairs p = gather_pairs(k, o);
            __m256i* to = half ? hi : lo;
            to[0] = _mm256_madd_epi16(p.b, w);
            to[1] = _mm256_madd_epi16(p.g, w);
            to[2] = _mm256_madd_epi16(p.r, w);
        }
        for (int ch = 0; ch < 3; ++ch)
            _mm256_store_si256(reinterpret_cast<__m256i*>(out.ch[ch] + c),
                _mm256_permute4x64_epi64(_mm256_packus_epi32(lo[ch], hi[ch]), 0xD8));
    }
    out.row = row;
}

// sums += ((255 - fy) top + fy bottom) >> 16 per sub-column, the grey
// outside the source. The 32-bit products are taken as 16-bit halves: the
// high halves add up, with one more when the low halves carry.
void add_sub_row(const row_blend& top, const row_blend& bottom, int fy, const strip_columns& cols, int count,
    std::uint16_t (*sums)[strip_pad])
{
    const __m256i w0 = _mm256_set1_epi16(std::int16_t(255 - fy)), w1 = _mm256_set1_epi16(std::int16_t(fy));
    const __m256i grey = _mm256_set1_epi16(view_outside_grey), one = _mm256_set1_epi16(1);
    for (int c = 0; c < count; c += 16) {
        const __m256i in = _mm256_load_si256(reinterpret_cast<const __m256i*>(cols.inside + c));
        for (int ch = 0; ch < 3; ++ch) {
            const __m256i a0 = _mm256_load_si256(reinterpret_cast<const __m256i*>(top.ch[ch] + c));
            const __m256i a1 = _mm256_load_si256(reinterpret_cast<const __m256i*>(bottom.ch[ch] + c));
            const __m256i lo0 = _mm256_mullo_epi16(a0, w0);
            const __m256i lo = _mm256_add_epi16(lo0, _mm256_mullo_epi16(a1, w1));
            const __m256i high = _mm256_add_epi16(_mm256_mulhi_epu16(a0, w0), _mm256_mulhi_epu16(a1, w1));
            // All ones (-1) when lo did not wrap below lo0.
            const __m256i no_carry = _mm256_cmpeq_epi16(_mm256_max_epu16(lo, lo0), lo);
            const __m256i v = _mm256_add_epi16(_mm256_add_epi16(high, one), no_carry);
            __m256i* sum = reinterpret_cast<__m256i*>(sums[ch] + c);
            _mm256_store_si256(sum, _mm256_add_epi16(_mm256_load_si256(sum), _mm256_blendv_epi8(grey, v, in)));
        }
    }
}

// Writes the pixels of a row of sums: each pixel's n sub-columns added and
// shifted right, eight pixels at a time for n = 2 and 4.
void store_sums(const std::uint16_t (*sums)[strip_pad], int n, int shift, int pixels, BYTE* d)
{
    const __m128i count = _mm_cvtsi32_si128(shift);
    const __m256i ones = _mm256_set1_epi16(1);
    auto load = [&](int ch, int at) { return _mm256_load_si256(reinterpret_cast<const __m256i*>(sums[ch] + at)); };
    if (n == 2 || n == 4) {
        for (int c = 0; c < pixels; c += 8) {
            __m256i v[3];
            for (int ch = 0; ch < 3; ++ch) {
                // Sums of neighbouring sub-columns (each at most 16 x 255,
                // so the signed madd is exact), then of neighbouring pairs.
                __m256i total = _mm256_madd_epi16(load(ch, c * n), ones);
                if (n == 4)
                    total = _mm256_permute4x64_epi64(
                        _mm256_hadd_epi32(total, _mm256_madd_epi16(load(ch, c * n + 16), ones)), 0xD8);
                v[ch] = _mm256_srl_epi32(total, count);
            }
            store_pixels(d + std::ptrdiff_t(c) * 3, v[0], v[1], v[2], pixels - c < 8 ? pixels - c : 8);
        }
        return;
    }
    for (int c = 0; c < pixels; ++c, d += 3)
        for (int ch = 0; ch < 3; ++ch) {
            unsigned total = 0;
            for (int sc = 0; sc < n; ++sc)
                total += sums[ch][c * n + sc];
            d[ch] = BYTE(total >> shift);
        }
}

void supersample_axis_aligned(const view_super_job& sj, const view_image& s)
{
    const view_job& j = sj.job;
    const int n = sj.n;
    const sampler k = make_sampler(s, j.weights);
    const int strip = strip_sub / n;
    strip_columns cols;
    strip_windows windows;
    std::int64_t column_ix[strip_pad];
    alignas(32) std::uint16_t sums[3][strip_pad] = {};
    row_blend slots[2];
    // The blend of a source row, from the slot that holds it or made in the
    // slot that does not hold keep (the other row the sub-row needs).
    const std::int64_t prefetch_rows = j.ysy < 0 ? -4 : 4;
    std::int64_t strip_first = 0, strip_last = -1;  // bytes of a row the strip reads
    auto blended = [&](std::int64_t row, std::int64_t keep, int count) -> const row_blend& {
        for (const row_blend& slot : slots)
            if (slot.row == row)
                return slot;
        row_blend& slot = slots[0].row == keep ? slots[1] : slots[0];
        if (windows.per_group == 1)
            blend_row_windows<1>(s, row, windows, cols, count, slot);
        else if (windows.per_group == 2)
            blend_row_windows<2>(s, row, windows, cols, count, slot);
        else
            blend_row(k, s, row, cols, count, slot);
        // Rows come one after another from memory a row apart, which the
        // processor does not foresee: ask for the strip's bytes of a row a
        // few ahead (page view at zoom 0.33, processor ms: 2 x 2 21 -> 18,
        // 4 x 4 24 -> 21.5).
        const std::int64_t ahead = row + prefetch_rows;
        if (std::uint64_t(ahead) < std::uint64_t(s.height) && strip_last >= strip_first) {
            const BYTE* p = s.bits + std::ptrdiff_t(s.height - 1 - ahead) * s.stride;
            for (std::int64_t at = strip_first & ~std::int64_t(63); at <= strip_last; at += 64)
                _mm_prefetch(reinterpret_cast<const char*>(p + at), _MM_HINT_T0);
        }
        return slot;
    };
    for (int c0 = 0; c0 < j.w; c0 += strip) {
        const int pixels = j.w - c0 < strip ? j.w - c0 : strip, count = pixels * n;
        std::int64_t x = j.px + std::int64_t(c0) * n * j.xsx;
        for (int i = 0; i < strip_pad; ++i, x += j.xsx) {
            const std::int64_t ix = x >> 16;
            const bool in = i < count && std::uint64_t(ix) < std::uint64_t(s.width - 1);
            const int fx = j.weights[(x >> 8) & 255];
            cols.offset[i] = in ? std::int32_t(ix * 3) : 0;
            cols.weights[i] = in ? (255 - fx) | (fx << 16) : 0;
            cols.inside[i] = in ? 0xffff : 0;
            column_ix[i] = in ? ix : 0;
        }
        strip_first = std::int64_t(s.width) * 3, strip_last = -1;
        for (int i = 0; i < count; ++i)
            if (cols.inside[i]) {
                strip_first = column_ix[i] * 3 < strip_first ? column_ix[i] * 3 : strip_first;
                strip_last = column_ix[i] * 3 + 5 > strip_last ? column_ix[i] * 3 + 5 : strip_last;
            }
        windows.per_group = 0;
        if (!plan_windows(s, column_ix, cols, 1, windows))
            plan_windows(s, column_ix, cols, 2, windows);
        slots[0].row = slots[1].row = no_row;
        const int groups = (count + 15) / 16 * 16;  // sums touched, in whole groups of 16
        for (int r = 0; r < j.h; ++r) {
            for (auto& sum : sums)
                std::memset(sum, 0, sizeof(std::uint16_t) * std::size_t(groups));
            for (int sr = 0; sr < n; ++sr) {
                const std::int64_t y = j.py + (std::int64_t(r) * n + sr) * j.ysy, iy = y >> 16;
                if (std::uint64_t(iy) >= std::uint64_t(s.height - 1)) {
                    const __m256i grey = _mm256_set1_epi16(view_outside_grey);
                    for (auto& sum : sums)
                        for (int c = 0; c < count; c += 16) {
                            __m256i* p = reinterpret_cast<__m256i*>(sum + c);
                            _mm256_store_si256(p, _mm256_add_epi16(_mm256_load_si256(p), grey));
                        }
                    continue;
                }
                const row_blend& top = blended(iy, iy + 1, count);
                const row_blend& bottom = blended(iy + 1, iy, count);
                add_sub_row(top, bottom, j.weights[(y >> 8) & 255], cols, count, sums);
            }
            store_sums(sums, n, sj.shift, pixels, j.dest.row(j.y + r) + std::ptrdiff_t(j.x + c0) * 3);
        }
    }
    if (j.tint.mask)
        for (int r = 0; r < j.h; ++r)
            tint_supersampled_row(j, s, j.dest.row(j.y + r) + std::ptrdiff_t(j.x) * 3, j.px + std::int64_t(r) * n * j.ysx,
                j.py + std::int64_t(r) * n * j.ysy, n);
}

void bilinear_avx2(const view_job& j, const view_image& s)
{
    if (!view_walk_fits(j, 1) || !source_fits(s)) {
        view_kernels_scalar().bilinear(j, s);
        return;
    }
    sample_rows<1>(j, s, 0);
}

void supersample_avx2(const view_super_job& sj, const view_image& s)
{
    // Without a turn every pixel count and position works: the columns and
    // rows are worked out in 64 bits.
    if ((sj.n == 2 || sj.n == 4 || sj.n == 8) && sj.job.xsy == 0 && sj.job.ysx == 0 && source_fits(s)) {
        supersample_axis_aligned(sj, s);
        return;
    }
    if ((sj.n != 2 && sj.n != 4) || !view_walk_fits(sj.job, sj.n) || !source_fits(s)) {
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
