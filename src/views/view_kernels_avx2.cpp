// The eight-lane paths of the bilinear and supersampling kernels, chosen at
// run time on processors with AVX2. The per-lane walk (a lane a destination
// pixel, each pair of neighbouring source pixels read as one 8-byte word) is
// the lane code of view_sampler_lanes.h, built here with the AVX2 lane type;
// turned supersampling with wider sub-steps walks its own pixel lanes
// (pixel_lanes_walk), which take each sub-sample's pixels apart once for all
// channels.
// Two paths of AVX2's own compute the same bytes with fewer reads: turned
// supersampling with small sub-steps reads each 4 x 4 pixel's sub-samples,
// or two neighbouring 2 x 2 pixels', from one 4 x 4 window of source pixels
// (supersample_turned_window), and
// without a turn the supersampling kernels blend each source row once for
// every sub-row that reads it (supersample_axis_aligned), with any
// position.
#include <immintrin.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>

#include "platform/core/cpu_target.h"
#include "views/view_kernels.h"
#include "views/view_kernels_shared.h"

FP_TARGET_BEGIN_AVX2

// The lane code is built for AVX2 here.
#include "image/blend/pixel_lanes_avx2.h"
#include "views/view_sampler_lanes.h"

namespace paint {

namespace {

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

__attribute__((always_inline)) inline pixel_pairs gather_pairs(const BYTE* bits, __m256i offsets, __m256i last_word)
{
    const __m256i clamped = _mm256_min_epi32(offsets, last_word);
    const __m256i order = _mm256_setr_epi32(0, 1, 4, 5, 2, 3, 6, 7);
    const __m256i back = _mm256_slli_epi32(_mm256_permutevar8x32_epi32(_mm256_sub_epi32(offsets, clamped), order), 3);
    // Plain 8-byte loads beat the gathers here (bench_view_render_bench,
    // Mpx/s gathered / loaded: 4 x 4 18 / 23, 2 x 2 88 / 102); so do plain
    // loads of the weights (gather32 below).
    alignas(32) std::int32_t at[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(at), clamped);
    auto word = [&](int i) {
        std::int64_t v;
        std::memcpy(&v, bits + at[i], 8);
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

// The eight-lane type of view_sampler_lanes.h.
struct view_lanes_avx2 : lanes_avx2 {
    template <int n>
    static reg sar32(reg a) { return _mm256_srai_epi32(a, n); }
    static reg greater(reg a, reg b) { return _mm256_cmpgt_epi32(a, b); }
    static reg mul_small(reg a, reg b) { return _mm256_mullo_epi32(a, b); }
    static reg select(reg mask, reg yes, reg no) { return _mm256_blendv_epi8(no, yes, mask); }
    static reg steps(std::int32_t v) { return _mm256_mullo_epi32(_mm256_set1_epi32(v), lane_numbers()); }
    // Eight plain loads: a gather's result held up the whole walk (a
    // profile of the full redraw at zoom 0.33, 30 degrees, put 40 % of the
    // 2 x 2 kernel's samples on the instruction after it), and processors
    // with the gather data sampling fix run gathers slower still. Kernel
    // processor ms, medians of five alternating runs on a loaded machine,
    // gathered / loaded: bilinear 1.52 / 1.12, turned 2 x 2 4.59 / 3.75.
    static reg gather32(const std::int32_t* table, reg index)
    {
        alignas(32) std::int32_t at[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(at), index);
        return _mm256_setr_epi32(table[at[0]], table[at[1]], table[at[2]], table[at[3]], table[at[4]], table[at[5]],
            table[at[6]], table[at[7]]);
    }
    static __m128i count_of(int n) { return _mm_cvtsi32_si128(n); }
    static reg srl(reg a, __m128i n) { return _mm256_srl_epi32(a, n); }
    static pixel_pairs pairs(const BYTE* bits, reg offsets, reg last_word) { return gather_pairs(bits, offsets, last_word); }
    static void store_pixels(BYTE* d, reg b, reg g, reg r, int n) { paint::store_pixels(d, b, g, r, n); }
};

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

// Two neighbouring groups, as one 256-bit blend reads them.
struct window_pair {
    std::int64_t start[2][2];  // per window and group: its byte offset in the row
    // With two windows a group: both groups fit one window each, and the
    // second is not read.
    bool single = false;
    // Per window and channel: the shuffle of both groups.
    alignas(32) BYTE control[2][3][32];
};

struct strip_windows {
    int per_group = 0;  // 0: none fit, else 1 or 2
    // In order along the strip, so the blends walk them with one pointer
    // (the indexing took a quarter of a blend's instructions).
    window_pair pairs[strip_groups / 2];
};

// Whether the first count sub-columns, in whole groups of 16, fit per
// windows per group; if so fills win for them. With two, a pair of groups
// that fit one window each reads only those (at sub-steps a little over a
// pixel, most of them: BM_Kernel_Super4x4Preview, callgrind of the
// preview as above 1.36 -> 1.24 billion instructions).
bool plan_windows(const view_image& s, const std::int64_t* ix, const strip_columns& cols, int count, int per_group,
    strip_windows& win)
{
    const int groups = (count + 15) / 16 * 4;
    const std::int64_t row_bytes = std::int64_t(s.width) * 3;
    if (row_bytes < 16)
        return false;
    // Window w of group g over its sub-columns in slots from .. to - 1;
    // false, with nothing written, where they do not fit.
    auto place = [&](int g, int w, int from, int to) {
        std::int64_t first = row_bytes, last = -1;
        for (int i = g * 4 + from; i < g * 4 + to; ++i)
            if (cols.inside[i]) {
                first = ix[i] * 3 < first ? ix[i] * 3 : first;
                last = ix[i] * 3 > last ? ix[i] * 3 : last;
            }
        const std::int64_t start = last < 0 ? 0 : first < row_bytes - 16 ? first : row_bytes - 16;
        if (last >= 0 && last + 5 - start > 15)
            return false;
        win.pairs[g / 2].start[w][g % 2] = start;
        // Per sub-column and channel the bytes rel, 0x80, rel + 3, 0x80
        // (0x80 alone where the sub-column is not this window's), a word
        // at a time, each channel's one more than the last's.
        BYTE* control = win.pairs[g / 2].control[w][0] + (g % 2) * 16;
        for (int slot = 0; slot < 4; ++slot, control += 4) {
            const int i = g * 4 + slot;
            const bool mine = slot >= from && slot < to && cols.inside[i];
            const std::uint32_t rel = std::uint32_t(ix[i] * 3 - start);
            std::uint32_t word = mine ? rel | ((rel + 3) << 16) | 0x80008000u : 0x80808080u;
            const std::uint32_t next = mine ? 0x00010001u : 0;
            for (int ch = 0; ch < 3; ++ch, word += next)
                std::memcpy(control + ch * 32, &word, 4);
        }
        return true;
    };
    for (int g = 0; g < groups; g += 2) {
        window_pair& pair = win.pairs[g / 2];
        pair.single = place(g, 0, 0, 4) && place(g + 1, 0, 0, 4);
        if (pair.single)
            continue;
        if (per_group == 1)
            return false;
        for (int h = g; h < g + 2; ++h)
            if (!place(h, 0, 0, 2) || !place(h, 1, 2, 4))
                return false;
    }
    win.per_group = per_group;
    return true;
}

template <int per_group>
void blend_row_windows(const view_image& s, std::int64_t row, const strip_windows& win, const strip_columns& cols,
    int count, row_blend& out)
{
    const BYTE* p = s.bits + std::ptrdiff_t(s.height - 1 - row) * s.stride;
    // Eight sub-columns (two groups) of pair: each channel's (left, right)
    // pairs through the weights. Written out so every value stays in a
    // register (with loops over windows and channels the compiler kept them
    // on the stack).
    struct blended {
        __m256i b, g, r;
    };
    auto eight = [&](const window_pair& pair, int at) __attribute__((always_inline)) {
        auto window = [&](int w) __attribute__((always_inline)) {
            return _mm256_inserti128_si256(
                _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + pair.start[w][0]))),
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + pair.start[w][1])), 1);
        };
        auto pick = [&](__m256i data, int w, int ch) __attribute__((always_inline)) {
            return _mm256_shuffle_epi8(data, _mm256_load_si256(reinterpret_cast<const __m256i*>(pair.control[w][ch])));
        };
        const __m256i first = window(0);
        __m256i b = pick(first, 0, 0), gr = pick(first, 0, 1), r = pick(first, 0, 2);
        if (per_group == 2 && !pair.single) {
            const __m256i second = window(1);
            b = _mm256_or_si256(b, pick(second, 1, 0));
            gr = _mm256_or_si256(gr, pick(second, 1, 1));
            r = _mm256_or_si256(r, pick(second, 1, 2));
        }
        const __m256i w = _mm256_load_si256(reinterpret_cast<const __m256i*>(cols.weights + at));
        return blended{_mm256_madd_epi16(b, w), _mm256_madd_epi16(gr, w), _mm256_madd_epi16(r, w)};
    };
    auto put = [&](std::uint16_t* to, __m256i lo, __m256i hi) __attribute__((always_inline)) {
        _mm256_store_si256(reinterpret_cast<__m256i*>(to), _mm256_permute4x64_epi64(_mm256_packus_epi32(lo, hi), 0xD8));
    };
    const window_pair* pair = win.pairs;
    for (int c = 0; c < count; c += 16, pair += 2) {
        const blended lo = eight(pair[0], c), hi = eight(pair[1], c + 8);
        put(out.ch[0] + c, lo.b, hi.b);
        put(out.ch[1] + c, lo.g, hi.g);
        put(out.ch[2] + c, lo.r, hi.r);
    }
    out.row = row;
}

void blend_row(const sampler<view_lanes_avx2>& k, const view_image& s, std::int64_t row, const strip_columns& cols, int count,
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
            const pixel_pairs p = gather_pairs(k.bits, o, k.last_word);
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
// shifted right, eight pixels at a time for n = 1, 2 and 4.
void store_sums(const std::uint16_t (*sums)[strip_pad], int n, int shift, int pixels, BYTE* d)
{
    const __m128i count = _mm_cvtsi32_si128(shift);
    const __m256i ones = _mm256_set1_epi16(1);
    auto load = [&](int ch, int at) { return _mm256_load_si256(reinterpret_cast<const __m256i*>(sums[ch] + at)); };
    if (n == 1) {
        for (int c = 0; c < pixels; c += 8) {
            __m256i v[3];
            for (int ch = 0; ch < 3; ++ch)
                v[ch] = _mm256_srl_epi32(
                    _mm256_cvtepu16_epi32(_mm_load_si128(reinterpret_cast<const __m128i*>(sums[ch] + c))), count);
            store_pixels(d + std::ptrdiff_t(c) * 3, v[0], v[1], v[2], pixels - c < 8 ? pixels - c : 8);
        }
        return;
    }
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

// A row of 2 x 2 or 4 x 4 pixels from all n of its sub-rows at once: each
// group of eight pixels keeps its 8 n sub-columns' sums in registers over the
// sub-rows and writes its pixels, with nothing stored in between. Each
// inside sub-row adds ((255 - fy) top + fy bottom) >> 16 as add_sub_row
// does, taken as high halves plus a carry (the sums start at one a sub-row
// and each sub-row without a carry takes it back); sub-rows outside add the
// grey, and sub-columns outside are n greys whatever the rows. (The
// free-transform preview of a 4000-pixel picture, turning, callgrind with
// FP_ISA=avx2: 1.93 -> 1.56 billion instructions in this kernel with the
// ring of rows below, from sums stored and loaded again each sub-row.)
struct sub_row {
    const row_blend* top;
    const row_blend* bottom;
    __m256i w0, w1;  // 255 - fy and fy in every 16-bit lane
};

template <int n>
void store_fused_row(const sub_row* rows, int rows_in, int rows_out, const strip_columns& cols, int shift, int pixels,
    BYTE* d)
{
    constexpr int chunks = n / 2;  // of 16 sub-columns per eight pixels
    const __m128i count = _mm_cvtsi32_si128(shift);
    const __m256i ones = _mm256_set1_epi16(1);
    const __m256i start = _mm256_set1_epi16(std::int16_t(rows_in + rows_out * view_outside_grey));
    const __m256i all_grey = _mm256_set1_epi16(std::int16_t(n * view_outside_grey));
    for (int c = 0; c < pixels; c += 8) {
        __m256i acc[3][chunks];
#pragma GCC unroll 3
        for (auto& ch : acc)
#pragma GCC unroll 2
            for (__m256i& a : ch)
                a = start;
        for (int q = 0; q < rows_in; ++q) {
            const sub_row& sr = rows[q];
            // Unrolled, so the sums stay in registers.
#pragma GCC unroll 3
            for (int ch = 0; ch < 3; ++ch)
#pragma GCC unroll 2
                for (int k = 0; k < chunks; ++k) {
                    const int at = c * n + k * 16;
                    const __m256i a0 = _mm256_load_si256(reinterpret_cast<const __m256i*>(sr.top->ch[ch] + at));
                    const __m256i a1 = _mm256_load_si256(reinterpret_cast<const __m256i*>(sr.bottom->ch[ch] + at));
                    const __m256i lo0 = _mm256_mullo_epi16(a0, sr.w0);
                    const __m256i lo = _mm256_add_epi16(lo0, _mm256_mullo_epi16(a1, sr.w1));
                    const __m256i high = _mm256_add_epi16(_mm256_mulhi_epu16(a0, sr.w0), _mm256_mulhi_epu16(a1, sr.w1));
                    // All ones (-1) when lo did not wrap below lo0.
                    const __m256i no_carry = _mm256_cmpeq_epi16(_mm256_max_epu16(lo, lo0), lo);
                    acc[ch][k] = _mm256_add_epi16(_mm256_add_epi16(acc[ch][k], high), no_carry);
                }
        }
        __m256i v[3];
#pragma GCC unroll 3
        for (int ch = 0; ch < 3; ++ch) {
            __m256i total[chunks];
#pragma GCC unroll 2
            for (int k = 0; k < chunks; ++k) {
                const __m256i in = _mm256_load_si256(reinterpret_cast<const __m256i*>(cols.inside + c * n + k * 16));
                // Neighbouring sub-columns added (each sum at most 16 x 255,
                // so the signed madd is exact).
                total[k] = _mm256_madd_epi16(_mm256_blendv_epi8(all_grey, acc[ch][k], in), ones);
            }
            if constexpr (n == 4)
                v[ch] = _mm256_srl_epi32(_mm256_permute4x64_epi64(_mm256_hadd_epi32(total[0], total[1]), 0xD8), count);
            else
                v[ch] = _mm256_srl_epi32(total[0], count);
        }
        store_pixels(d + std::ptrdiff_t(c) * 3, v[0], v[1], v[2], pixels - c < 8 ? pixels - c : 8);
    }
}

void supersample_axis_aligned(const view_super_job& sj, const view_image& s)
{
    const view_job& j = sj.job;
    const int n = sj.n;
    const sampler<view_lanes_avx2> k = make_sampler<view_lanes_avx2>(s, j.weights);
    const int strip = strip_sub / n;
    strip_columns cols;
    strip_windows windows;
    std::int64_t column_ix[strip_pad];
    alignas(32) std::uint16_t sums[3][strip_pad] = {};
    // Two slots for the sub-rows one at a time; 2 x 2 and 4 x 4 take a
    // row of pixels' sub-rows at once, whose 2 n source rows stay in the
    // slots with two more (the rows a next row of pixels reads again).
    const bool fused = n == 2 || n == 4;
    constexpr int max_slots = 10;
    const int slot_count = fused ? 2 * n + 2 : 2;
    row_blend slots[max_slots];
    int last_use[max_slots];  // the row of pixels that last read each slot
    const std::int64_t prefetch_rows = j.ysy < 0 ? -4 : 4;
    std::int64_t strip_first = 0, strip_last = -1;  // bytes of a row the strip reads
    // Blends a source row into a slot.
    auto make = [&](std::int64_t row, row_blend& slot, int count) {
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
    };
    // The blend of a source row, from the slot that holds it or made in the
    // slot that does not hold keep (the other row the sub-row needs).
    auto blended = [&](std::int64_t row, std::int64_t keep, int count) -> const row_blend& {
        for (int i = 0; i < 2; ++i)
            if (slots[i].row == row)
                return slots[i];
        row_blend& slot = slots[0].row == keep ? slots[1] : slots[0];
        make(row, slot, count);
        return slot;
    };
    // The same for a row of pixels r that reads every sub-row at once.
    // When its source rows lie within as many rows as a ring of 2 n slots
    // has, row y has slot y mod 2 n, and no two rows of r share one (they
    // span the sub-rows' spread rounded up, plus one above and one below);
    // otherwise a row is made in the slot read longest ago, which no
    // sub-row of r reads (r reads at most 2 n of the 2 n + 2 slots).
    const int ring = 2 * n;
    const bool by_row = fused && (j.ysy < 0 ? -j.ysy : j.ysy) * (n - 1) <= std::int64_t(ring - 2) << 16;
    auto held = [&](std::int64_t row, int r, int count) -> const row_blend& {
        if (by_row) {
            row_blend& slot = slots[row & (ring - 1)];
            if (slot.row != row)
                make(row, slot, count);
            return slot;
        }
        int oldest = 0;
        for (int i = 0; i < slot_count; ++i) {
            if (slots[i].row == row) {
                last_use[i] = r;
                return slots[i];
            }
            if (last_use[i] < last_use[oldest])
                oldest = i;
        }
        make(row, slots[oldest], count);
        last_use[oldest] = r;
        return slots[oldest];
    };
    for (int c0 = 0; c0 < j.w; c0 += strip) {
        const int pixels = j.w - c0 < strip ? j.w - c0 : strip, count = pixels * n;
        // Every sub-column the blends read: the strip's, in whole groups of
        // 16, and for whole groups of eight pixels when a row of pixels is
        // made at once.
        const int reach = fused ? (pixels + 7) / 8 * 8 * n : (count + 15) / 16 * 16;
        std::int64_t x = j.px + std::int64_t(c0) * n * j.xsx;
        for (int i = 0; i < reach; ++i, x += j.xsx) {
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
        if (!plan_windows(s, column_ix, cols, reach, 1, windows))
            plan_windows(s, column_ix, cols, reach, 2, windows);
        for (int i = 0; i < slot_count; ++i) {
            slots[i].row = no_row;
            last_use[i] = -1;
        }
        if (fused) {
            for (int r = 0; r < j.h; ++r) {
                sub_row rows[4];
                int rows_in = 0;
                for (int sr = 0; sr < n; ++sr) {
                    const std::int64_t y = j.py + (std::int64_t(r) * n + sr) * j.ysy, iy = y >> 16;
                    if (std::uint64_t(iy) >= std::uint64_t(s.height - 1))
                        continue;
                    const int fy = j.weights[(y >> 8) & 255];
                    const row_blend& top = held(iy, r, reach);
                    const row_blend& bottom = held(iy + 1, r, reach);
                    rows[rows_in++] = sub_row{&top, &bottom, _mm256_set1_epi16(std::int16_t(255 - fy)),
                        _mm256_set1_epi16(std::int16_t(fy))};
                }
                BYTE* d = j.dest.row(j.y + r) + std::ptrdiff_t(j.x + c0) * 3;
                if (n == 2)
                    store_fused_row<2>(rows, rows_in, n - rows_in, cols, sj.shift, pixels, d);
                else
                    store_fused_row<4>(rows, rows_in, n - rows_in, cols, sj.shift, pixels, d);
            }
            continue;
        }
        const int groups = (count + 15) / 16 * 16;  // sums touched, in whole groups of 16
        // With one sub-sample a pixel a row's pixels follow from its source
        // row and weight alone (weight 255 on row iy gives what weight 0
        // gives on iy + 1, a row that never stands for the source's last,
        // which is outside; rows outside are all grey): zoomed in, a row that
        // reads what the row before read copies it (at 400 % with the table
        // of zooms from 1.2, three rows of four).
        std::int64_t copied_row = no_row;
        int copied_fy = -1;
        for (int r = 0; r < j.h; ++r) {
            if (n == 1) {
                const std::int64_t y = j.py + std::int64_t(r) * j.ysy;
                std::int64_t iy = y >> 16;
                int fy = j.weights[(y >> 8) & 255];
                if (std::uint64_t(iy) >= std::uint64_t(s.height - 1))
                    iy = no_row, fy = 0;
                else if (fy == 255)
                    ++iy, fy = 0;
                if (r > 0 && iy == copied_row && fy == copied_fy) {
                    BYTE* d = j.dest.row(j.y + r) + std::ptrdiff_t(j.x + c0) * 3;
                    std::memcpy(d, j.dest.row(j.y + r - 1) + std::ptrdiff_t(j.x + c0) * 3, std::size_t(pixels) * 3);
                    continue;
                }
                copied_row = iy, copied_fy = fy;
            }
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

// The weights and window places of a pixel's sixteen sub-samples, without
// gathers and with few operations a pixel. A lane's weight index is bits
// 8..15 of its position, the pixel's fraction F (16 bits) plus the lane's
// offset O from the pixel's first sub-sample: with F = 256 Fh + Fl and O =
// 256 Oh + Ol, it is Fh + Oh + c (mod 256), where the carry c is 1 when Fl +
// Ol >= 256. Row Fh of a table holds, per lane, the weight at Fh + Oh, so a
// pixel's sixteen weights are row Fh or row Fh + 1 lane by lane, two plain
// loads and a blend. The same way a lane's whole pixels on from the pixel's
// first are those of O, plus one where F + (O mod 65536) carries past
// 65535. The lanes are kept as 16-bit words in the order the 16-bit unpacks
// take them (0-3, 8-11, 4-7, 12-15), so the low unpack gives lanes 0..7 and
// the high one 8..15 as 32-bit words. Each thread keeps the tables of its
// last call, as the tiles of a view share the steps and the weights.
struct lane_tables {
    struct axis {
        alignas(32) std::uint16_t row[257][16];
        __m256i weight_carry;  // per lane 255 - Ol: an Fl above it carries
        __m256i pixel_carry;   // per lane 65535 - (O mod 65536), sign-flipped: an F above it carries
        alignas(32) std::int16_t whole[16];  // per lane O >> 16

        // The lanes' weights for a position whose fraction is f, and in
        // carry all ones where a lane passes one more whole pixel.
        __attribute__((always_inline)) __m256i look_up(std::int64_t f, __m256i& carry) const
        {
            return look_up_row(_mm256_set1_epi16(std::int16_t((f & 0xffff) ^ 0x8000)), row[(f >> 8) & 255], carry);
        }

        // The same from the fraction with its top bit flipped in every
        // 16-bit lane and the table row of its high byte.
        __attribute__((always_inline)) __m256i look_up_row(__m256i flipped, const std::uint16_t* at_row,
            __m256i& carry) const
        {
            carry = _mm256_cmpgt_epi16(flipped, pixel_carry);
            const __m256i fl = _mm256_and_si256(flipped, _mm256_set1_epi16(0xff));
            const __m256i* at = reinterpret_cast<const __m256i*>(at_row);
            return _mm256_blendv_epi8(_mm256_load_si256(at), _mm256_load_si256(at + 1),
                _mm256_cmpgt_epi16(fl, weight_carry));
        }

        // With pairs each entry holds 255 - w in its low byte and w in its
        // high one, the weights of a (left, right) pair as the 16-bit
        // multiply-add takes them; otherwise w.
        void fill(const std::int32_t* weights, const std::int32_t offset[16], bool pairs)
        {
            alignas(32) std::uint16_t above[16], over[16];
            for (int at = 0; at < 16; ++at) {
                const int lane = (at & 3) | (at & 4) << 1 | (at & 8) >> 1;
                above[at] = std::uint16_t(255 - (offset[lane] & 255));
                over[at] = std::uint16_t((65535 - (offset[lane] & 0xffff)) ^ 0x8000);
                whole[at] = std::int16_t(offset[lane] >> 16);
                for (int fh = 0; fh < 257; ++fh) {
                    const int w = weights[(fh + (offset[lane] >> 8)) & 255];
                    row[fh][at] = std::uint16_t(pairs ? (255 - w) | w << 8 : w);
                }
            }
            weight_carry = _mm256_load_si256(reinterpret_cast<const __m256i*>(above));
            pixel_carry = _mm256_load_si256(reinterpret_cast<const __m256i*>(over));
        }
    };

    axis x, y;
    // Per lane its place, 4 (whole pixels down) + whole pixels across, and
    // place + 1 as the two bytes of its word; variant dx + 3 dy for a window
    // that starts dx columns and dy rows before the pixel's first
    // sub-sample's pixel (two pixels sharing one window).
    __m256i place_pairs[9];
    std::int32_t weights[256];
    std::int32_t offset_x[16], offset_y[16];
    bool filled = false;

    // The tables for lane offsets lx, ly (each 0..2^18); null where a weight
    // lies outside 0..255.
    static const lane_tables* of(const std::int32_t* weights, const std::int32_t lx[16], const std::int32_t ly[16])
    {
        return cached_lane_tables<lane_tables>(weights, lx, ly);
    }
    void make(const std::int32_t* weights, const std::int32_t lx[16], const std::int32_t ly[16])
    {
        x.fill(weights, lx, true);
        y.fill(weights, ly, false);
        for (int k = 0; k < 9; ++k) {
            alignas(32) std::int16_t pairs[16];
            for (int at = 0; at < 16; ++at)
                pairs[at] = std::int16_t((4 * (y.whole[at] + k / 3) + x.whole[at] + k % 3) * 0x0101 + 0x0100);
            place_pairs[k] = _mm256_load_si256(reinterpret_cast<const __m256i*>(pairs));
        }
    }
};

// The set-up of a stretch of a row's pixels for pairs of deep 4 x 4 pixels
// that share a window, worked out eight pixels at a time in vector lanes
// before the stretch's pixels are: per pixel its fraction across and down
// with the top bit flipped (as lane_tables::axis::look_up takes it), the
// byte offsets of their table rows and of its place, and at a pair's
// first pixel the byte offset of the pair's window's top row from that
// of the window of its group's first pixel. Worked out pair by pair in
// scalar code, this took two fifths of the walk's instructions; in vector
// lanes group by group, just before the group read them back, it waited
// on those stores (see supersample_turned_window).
constexpr int pair_stretch = 256;  // pixels
struct pair_setup {
    alignas(32) std::int32_t flip_x[pair_stretch];
    alignas(32) std::int32_t flip_y[pair_stretch];
    alignas(32) std::int32_t row_x[pair_stretch];
    alignas(32) std::int32_t row_y[pair_stretch];
    alignas(32) std::int32_t place[pair_stretch];
    alignas(32) std::int32_t top[pair_stretch];
};

// The turned 4 x 4 supersampling while a pixel's sixteen sub-samples
// spread at most two source pixels across and down (the smoothing pass from
// about zoom 0.55 up, at any turn), and the 2 x 2 one while two
// neighbouring pixels' eight do (the direct pass from about zoom 0.9 up):
// every lane's left and upper pixel lies within two pixels of the first
// lane's, so a window of 4 x 4 source pixels holds all it reads. Four 16-byte loads of source rows, sorted by channel,
// give per channel a table of sixteen bytes (row 0's four pixels, then row
// 1's, ...) in both halves of a register, and one byte shuffle per channel
// and row picks each lane's left and right pixel from it. A pixel's sixteen
// lanes are two registers of eight; the pixel sums come from one add tree
// per eight pixels. Positions are 64-bit per pixel, and only the offsets of
// the sub-samples from it are 32-bit, so a view far off its source works
// too.
class window_walk {
public:
    window_walk(const view_image& s, const std::int32_t* weights, const std::int64_t off_x[16],
        const std::int64_t off_y[16], std::int64_t min_x, std::int64_t min_y)
        : s_(s), row_bytes_(std::int64_t(s.width) * 3)
    {
        alignas(32) std::int32_t lx[16], ly[16];
        for (int l = 0; l < 16; ++l) {
            lx[l] = std::int32_t(off_x[l] - min_x);
            ly[l] = std::int32_t(off_y[l] - min_y);
        }
        tables_ = lane_tables::of(weights, lx, ly);
        // A window row's four pixels sorted into blue, green and red bytes,
        // for a row read up to four bytes before its first pixel.
        for (int skip = 0; skip < 5; ++skip) {
            alignas(32) BYTE order[32];
            for (int half = 0; half < 2; ++half)
                for (int i = 0; i < 16; ++i)
                    order[half * 16 + i] = i < 12 ? BYTE(skip + (i % 4) * 3 + i / 4) : 0x80;
            sort_[skip] = _mm256_load_si256(reinterpret_cast<const __m256i*>(order));
        }
    }

    // The sums of the lanes whose first sub-sample (the smallest offsets) is
    // at bx, by: blue with green in the high halves, and red, over eight
    // lanes each; with halves 2 lanes 0..7 and 8..15 added, with 1 lanes
    // 0..7 alone.
    // With inside the caller has found the pixel deep inside (see
    // inside()): the window needs no clamping and every lane reads the
    // source.
    template <int halves, bool inside>
    __attribute__((always_inline)) void pixel(std::int64_t bx, std::int64_t by, __m256i& bg, __m256i& red) const
    {
        const std::int64_t width = s_.width, height = s_.height;
        const std::int64_t ix = bx >> 16, iy = by >> 16;
        // The window: columns first .. first + 3 of rows row0 .. row0 + 3,
        // kept inside the source.
        const std::int64_t first = inside ? ix : ix < 0 ? 0 : ix > width - 4 ? width - 4 : ix;
        const std::int64_t row0 = inside ? iy : iy < 0 ? 0 : iy > height - 4 ? height - 4 : iy;
        const window w = window_at<inside>(first, row0);
        lanes<halves, inside>(w, bx, by, 0, inside ? 0 : (iy - row0) * 4 + (ix - first), bg, red);
    }

    // Two 4 x 4 pixels, both inside (see inside()), whose sub-samples fit
    // one window together (pairs), from the window of the smaller column
    // and row of either.
    __attribute__((always_inline)) void pair(std::int64_t bx, std::int64_t by, std::int64_t bx2, std::int64_t by2,
        __m256i& bg, __m256i& red, __m256i& bg2, __m256i& red2) const
    {
        const std::int64_t ix = bx >> 16, iy = by >> 16, ix2 = bx2 >> 16, iy2 = by2 >> 16;
        const std::int64_t first = ix < ix2 ? ix : ix2, row0 = iy < iy2 ? iy : iy2;
        const window w = window_at<true>(first, row0);
        lanes<2, true>(w, bx, by, int((ix - first) + 3 * (iy - row0)), 0, bg, red);
        lanes<2, true>(w, bx2, by2, int((ix2 - first) + 3 * (iy2 - row0)), 0, bg2, red2);
    }

    // Pixels p and p + 1 of a stretch set up as a pair (see pair_setup),
    // both inside, from the window whose top row starts at top.
    __attribute__((always_inline)) void pair_from(const BYTE* top, const pair_setup& set_up, int p, __m256i& bg,
        __m256i& red, __m256i& bg2, __m256i& red2) const
    {
        const window w = window_from(top, sort_[0]);
        set_up_lanes(w, set_up, p, bg, red);
        set_up_lanes(w, set_up, p + 1, bg2, red2);
    }

    // Slot p of a stretch set up one window a slot (see pair_setup; the
    // window starts at the slot's first sub-sample's pixel): a 4 x 4 pixel
    // (halves 2) or two neighbouring 2 x 2 ones (halves 1), inside, from
    // the window whose top row starts at top; their sums as pixel<halves,
    // true> gives them.
    template <int halves>
    __attribute__((always_inline)) void slot_from(const BYTE* top, const pair_setup& set_up, int p, __m256i& bg,
        __m256i& red) const
    {
        set_up_lanes<halves>(window_from(top, sort_[0]), set_up, p, bg, red);
    }

    // Whether two neighbouring 4 x 4 pixels share one window: their
    // sub-samples together spread at most two source pixels across and
    // down.
    bool pairs = false;

private:
    // Per channel, the window's sixteen bytes (row 0's four pixels, then
    // row 1's, ...) less 128, in both halves.
    struct window {
        __m256i blue, green, red;
    };

    template <bool inside>
    __attribute__((always_inline)) window window_at(std::int64_t first, std::int64_t row0) const
    {
        // Each row is read as 16 bytes ending inside it.
        const std::int64_t load = inside || first * 3 < row_bytes_ - 16 ? first * 3 : row_bytes_ - 16;
        return window_from(s_.bits + std::ptrdiff_t(s_.height - 1 - row0) * s_.stride + load,
            sort_[inside ? 0 : first * 3 - load]);
    }

    // The window whose top row is read from top on, sorted by sort.
    __attribute__((always_inline)) window window_from(const BYTE* top, __m256i sort) const
    {
        auto row = [&](int k) __attribute__((always_inline)) {
            return _mm_loadu_si128(reinterpret_cast<const __m128i*>(top - std::ptrdiff_t(k) * s_.stride));
        };
        // Rows 0 and 2, 1 and 3 side by side; sorted, each half holds its
        // row's blue, green and red as three 32-bit words.
        auto pair = [&](int a, int b) __attribute__((always_inline)) {
            return _mm256_shuffle_epi8(_mm256_inserti128_si256(_mm256_castsi128_si256(row(a)), row(b), 1), sort);
        };
        // The bytes less 128 (see lanes()).
        const __m256i sign = _mm256_set1_epi8(-128);
        const __m256i even = _mm256_xor_si256(pair(0, 2), sign), odd = _mm256_xor_si256(pair(1, 3), sign);
        const __m256i low = _mm256_unpacklo_epi32(even, odd), high = _mm256_unpackhi_epi32(even, odd);
        return window{_mm256_permute4x64_epi64(low, 0x88), _mm256_permute4x64_epi64(low, 0xDD),
            _mm256_permute4x64_epi64(high, 0x88)};
    }

    // The sums of the pixel at bx, by from window w: place picks the lanes'
    // table bytes for a window that starts before the pixel's first
    // sub-sample (see lane_tables::place_pairs), and shift moves them on
    // where a clamped window does.
    template <int halves, bool inside>
    __attribute__((always_inline)) void lanes(const window& w, std::int64_t bx, std::int64_t by, int place,
        std::int64_t shift, __m256i& bg, __m256i& red) const
    {
        const std::int64_t width = s_.width, height = s_.height;
        const std::int64_t ix = bx >> 16, iy = by >> 16;
        const bool all_inside = inside || (ix >= 0 && iy >= 0 && ((bx + extent_x) >> 16) <= width - 2 &&
                                              ((by + extent_y) >> 16) <= height - 2);
        // The sixteen lanes' weights, fx and fy, and their whole pixels on,
        // as 16-bit words.
        __m256i carry_x, carry_y;
        const lane_tables& t = *tables_;
        // (255 - fx, fx) as the two bytes of each word.
        const __m256i wx = t.x.look_up(bx, carry_x), fy16 = t.y.look_up(by, carry_y);
        // Table indices of each lane's upper left and upper right pixel (4
        // dy + dx from the window's first, and one more) as the two bytes
        // of its word: those of its place, plus 1 for a carry across and 4
        // for one down (the carries being -1), plus the window's clamping.
        __m256i upper = _mm256_add_epi16(t.place_pairs[place], _mm256_and_si256(carry_x, _mm256_set1_epi16(0x0101)));
        upper = _mm256_add_epi16(upper, _mm256_and_si256(carry_y, _mm256_set1_epi16(0x0404)));
        if (!inside)
            upper = _mm256_add_epi16(upper, _mm256_set1_epi16(std::int16_t(shift * 0x0101)));
        __m256i out = _mm256_setzero_si256();
        if (!all_inside) {
            // Per lane: 0 <= ix + dx <= width - 2, the same for y; the
            // bounds are clamped to a range that keeps the answers for dx,
            // dy in 0..3.
            const __m256i dx = _mm256_sub_epi16(_mm256_load_si256(reinterpret_cast<const __m256i*>(t.x.whole)), carry_x);
            const __m256i dy = _mm256_sub_epi16(_mm256_load_si256(reinterpret_cast<const __m256i*>(t.y.whole)), carry_y);
            const __m256i across =
                _mm256_or_si256(_mm256_cmpgt_epi16(bound(-ix), dx), _mm256_cmpgt_epi16(dx, bound(width - 2 - ix)));
            const __m256i down =
                _mm256_or_si256(_mm256_cmpgt_epi16(bound(-iy), dy), _mm256_cmpgt_epi16(dy, bound(height - 2 - iy)));
            out = _mm256_or_si256(across, down);
        }
        blend<halves>(w, wx, fy16, upper, all_inside, out, bg, red);
    }

    // The sums of pixel p of a stretch set up as a pair (see pair_setup)
    // from its window w, as lanes<halves, true> gives them.
    template <int halves = 2>
    __attribute__((always_inline)) void set_up_lanes(const window& w, const pair_setup& set_up, int p, __m256i& bg,
        __m256i& red) const
    {
        const lane_tables& t = *tables_;
        auto row_at = [](const std::uint16_t (*rows)[16], std::int32_t offset) __attribute__((always_inline)) {
            return reinterpret_cast<const std::uint16_t*>(reinterpret_cast<const BYTE*>(rows) + offset);
        };
        __m256i carry_x, carry_y;
        const __m256i wx = t.x.look_up_row(
            _mm256_set1_epi16(std::int16_t(set_up.flip_x[p])), row_at(t.x.row, set_up.row_x[p]), carry_x);
        const __m256i fy16 = t.y.look_up_row(
            _mm256_set1_epi16(std::int16_t(set_up.flip_y[p])), row_at(t.y.row, set_up.row_y[p]), carry_y);
        const __m256i place = _mm256_load_si256(
            reinterpret_cast<const __m256i*>(reinterpret_cast<const BYTE*>(t.place_pairs) + set_up.place[p]));
        __m256i upper = _mm256_add_epi16(place, _mm256_and_si256(carry_x, _mm256_set1_epi16(0x0101)));
        upper = _mm256_add_epi16(upper, _mm256_and_si256(carry_y, _mm256_set1_epi16(0x0404)));
        blend<halves>(w, wx, fy16, upper, true, _mm256_setzero_si256(), bg, red);
    }

    // The sums of a pixel from window w, the lanes' weights wx (see
    // lane_tables::axis::fill) and fy16, their upper left and right pixels'
    // table indices upper, and all ones in out for the lanes outside the
    // source (unless all_inside).
    template <int halves>
    __attribute__((always_inline)) void blend(const window& w, __m256i wx, __m256i fy16, __m256i upper,
        bool all_inside, __m256i out, __m256i& bg, __m256i& red) const
    {
        const __m256i blue = w.blue, green = w.green, red_table = w.red;
        const __m256i cy = _mm256_sub_epi16(_mm256_set1_epi16(255), fy16);
        // Each lane's sub-sample in two steps of 16 and 32 bits. Across:
        // the (left, right) byte pair of each lane, less 128 so it reads as
        // signed bytes, times the unsigned weights (255 - fx, fx) gives
        // h - 32640 where h is the blend of the pair: the weights add up to
        // 255, so it lies within +-32640 and never saturates. Down: the
        // (upper, lower) pair of those times (255 - fy, fy) gives v - 8323200,
        // v the sub-sample's four-weight sum (the same integer whichever
        // way round it is added), so adding 8323200 back gives v, whose
        // high half is the sub-sample.
        const __m256i lower = _mm256_add_epi16(upper, _mm256_set1_epi16(0x0404));
        const __m256i restore = _mm256_set1_epi32(8323200);
        // Per 32-bit lane one byte shuffle picks its four pixels (upper
        // left, upper right, lower left, lower right), the multiply-add of
        // bytes with (255 - fx, fx) twice gives the upper and the lower
        // row's blend as the lane's two 16-bit halves, and the one of words
        // with (255 - fy, fy) their sum: the low unpacks hold lanes 0..7,
        // the high ones 8..15. (A shuffle and a multiply-add for each row
        // and an unpack of both took 3.7 % more instructions in the direct
        // pass's 2 x 2 at zoom 1, 30 degrees, and 0.6 % more in the 4 x 4.)
        auto eight = [&](__m256i table, __m256i corners, __m256i across, __m256i down, __m256i outside)
            __attribute__((always_inline)) {
            const __m256i rows = _mm256_maddubs_epi16(across, _mm256_shuffle_epi8(table, corners));
            const __m256i v = _mm256_add_epi32(_mm256_madd_epi16(rows, down), restore);
            return all_inside ? v : _mm256_blendv_epi8(v, _mm256_set1_epi32(view_outside_grey << 16), outside);
        };
        const __m256i corners_low = _mm256_unpacklo_epi16(upper, lower), across_low = _mm256_unpacklo_epi16(wx, wx),
                      down_low = _mm256_unpacklo_epi16(cy, fy16), outside_low = _mm256_unpacklo_epi16(out, out);
        __m256i corners_high = corners_low, across_high = across_low, down_high = down_low, outside_high = outside_low;
        if constexpr (halves == 2) {
            corners_high = _mm256_unpackhi_epi16(upper, lower);
            across_high = _mm256_unpackhi_epi16(wx, wx);
            down_high = _mm256_unpackhi_epi16(cy, fy16);
            outside_high = _mm256_unpackhi_epi16(out, out);
        }
        // Blue's sub-sample moves to the low half of each lane and green's
        // stays in the high one, one shift and one blend for both: sixteen
        // sub-samples of at most 255 add up within 16 bits. Lanes 0..7 and,
        // with halves 2, plus lanes 8..15.
        auto both = [&](__m256i corners, __m256i across, __m256i down, __m256i outside) __attribute__((always_inline)) {
            return _mm256_blend_epi16(_mm256_srli_epi32(eight(blue, corners, across, down, outside), 16),
                eight(green, corners, across, down, outside), 0xAA);
        };
        bg = both(corners_low, across_low, down_low, outside_low);
        red = _mm256_srli_epi32(eight(red_table, corners_low, across_low, down_low, outside_low), 16);
        if constexpr (halves == 2) {
            bg = _mm256_add_epi32(bg, both(corners_high, across_high, down_high, outside_high));
            red = _mm256_add_epi32(
                red, _mm256_srli_epi32(eight(red_table, corners_high, across_high, down_high, outside_high), 16));
        }
    }

public:
    // Whether the pixel at bx, by needs no clamping: its window starts at
    // its first sub-sample's pixel, its rows read as 16 bytes from there
    // stay inside them, and every lane's pixels lie inside the source.
    // Each bound is of a position that moves on linearly, so a group of
    // pixels whose first and last pass needs none.
    bool inside(std::int64_t bx, std::int64_t by) const
    {
        const std::int64_t ix = bx >> 16, iy = by >> 16;
        return ix >= 0 && iy >= 0 && ix <= s_.width - 4 && iy <= s_.height - 4 && ix * 3 < row_bytes_ - 16 &&
               ((bx + extent_x) >> 16) <= s_.width - 2 && ((by + extent_y) >> 16) <= s_.height - 2;
    }

    // Whether inside() holds for the pixels at bx, by and at span_x,
    // span_y on (set by span()), in two unsigned compares: inside() asks
    // for 0 <= bx < (width - 5) 65536 (its column at most width - 6 for the
    // 16 bytes) and bx + extent_x < (width - 1) 65536, and for 0 <= by <
    // (height - 3) 65536 and by + extent_y < (height - 1) 65536.
    bool group_inside(std::int64_t bx, std::int64_t by) const
    {
        return std::uint64_t(bx + span_low_x_) < room_x_ && std::uint64_t(by + span_low_y_) < room_y_;
    }

    void span(std::int64_t span_x, std::int64_t span_y)
    {
        const std::int64_t one = 65536, width = s_.width, height = s_.height;
        const std::int64_t end_x = std::min((width - 5) * one, (width - 1) * one - extent_x);
        const std::int64_t end_y = std::min((height - 3) * one, (height - 1) * one - extent_y);
        span_low_x_ = std::min<std::int64_t>(span_x, 0);
        span_low_y_ = std::min<std::int64_t>(span_y, 0);
        const std::int64_t room_x = end_x - (span_x < 0 ? -span_x : span_x);
        const std::int64_t room_y = end_y - (span_y < 0 ? -span_y : span_y);
        room_x_ = std::uint64_t(room_x > 0 ? room_x : 0);
        room_y_ = std::uint64_t(room_y > 0 ? room_y : 0);
    }

    // Whether the weights have tables (every weight 0..255).
    bool usable() const { return tables_ != nullptr; }

    std::int64_t extent_x = 0, extent_y = 0;

private:
    static __m256i bound(std::int64_t v) { return _mm256_set1_epi16(std::int16_t(v < -1 ? -1 : v > 8 ? 8 : v)); }

    const view_image& s_;
    const std::int64_t row_bytes_;
    const lane_tables* tables_;
    std::int64_t span_low_x_ = 0, span_low_y_ = 0;
    std::uint64_t room_x_ = 0, room_y_ = 0;
    __m256i sort_[5];                    // by how many bytes a row is read before its first pixel
};

// Lane p of the result: the sum of the eight lanes of v[p].
__attribute__((always_inline)) inline __m256i sum_lanes(const __m256i v[8])
{
    const __m256i q0 = _mm256_hadd_epi32(_mm256_hadd_epi32(v[0], v[1]), _mm256_hadd_epi32(v[2], v[3]));
    const __m256i q1 = _mm256_hadd_epi32(_mm256_hadd_epi32(v[4], v[5]), _mm256_hadd_epi32(v[6], v[7]));
    return _mm256_add_epi32(_mm256_permute2x128_si256(q0, q1, 0x20), _mm256_permute2x128_si256(q0, q1, 0x31));
}

// The same from h[q], _mm256_hadd_epi32(v[2q], v[2q + 1]).
__attribute__((always_inline)) inline __m256i sum_pair_sums(const __m256i h[4])
{
    const __m256i q0 = _mm256_hadd_epi32(h[0], h[1]), q1 = _mm256_hadd_epi32(h[2], h[3]);
    return _mm256_add_epi32(_mm256_permute2x128_si256(q0, q1, 0x20), _mm256_permute2x128_si256(q0, q1, 0x31));
}

// Lanes p of the result: the sum of half p % 2 of v[p / 2], each half
// holding four lanes (one 2 x 2 pixel).
__attribute__((always_inline)) inline __m256i sum_halves(const __m256i v[4])
{
    const __m256i q = _mm256_hadd_epi32(_mm256_hadd_epi32(v[0], v[1]), _mm256_hadd_epi32(v[2], v[3]));
    return _mm256_permutevar8x32_epi32(q, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
}

// Whether the turned 4 x 4 or 2 x 2 job fits the window walk; if so runs
// it. A 2 x 2 window holds two neighbouring pixels' sub-samples, in lanes
// 0..3 and 4..7 (the other eight repeat them and go unused).
bool supersample_turned_window(const view_super_job& sj, const view_image& s)
{
    const view_job& j = sj.job;
    const int n = sj.n;
    if (s.width < 6 || s.height < 4 || (n != 2 && n != 4))
        return false;
    std::int64_t off_x[16], off_y[16];
    std::int64_t min_x = INT64_MAX, min_y = INT64_MAX, max_x = INT64_MIN, max_y = INT64_MIN;
    for (int l = 0; l < 16; ++l) {
        const int k = n == 4 ? l : l % 4, p = n == 4 ? 0 : l / 4 % 2, sr = k / n, sc = k % n + p * n;
        off_x[l] = sc * j.xsx + sr * j.ysx;
        off_y[l] = sc * j.xsy + sr * j.ysy;
        min_x = off_x[l] < min_x ? off_x[l] : min_x;
        min_y = off_y[l] < min_y ? off_y[l] : min_y;
        max_x = off_x[l] > max_x ? off_x[l] : max_x;
        max_y = off_y[l] > max_y ? off_y[l] : max_y;
    }
    // A lane's left (upper) pixel lies at most two pixels on from the
    // pixel's first column (row) while the spread stays within two pixels.
    constexpr std::int64_t reach = 2 * 65536;
    if (max_x - min_x > reach || max_y - min_y > reach)
        return false;
    window_walk walk(s, j.weights, off_x, off_y, min_x, min_y);
    if (!walk.usable())
        return false;
    walk.extent_x = max_x - min_x;
    walk.extent_y = max_y - min_y;
    // Two neighbouring 4 x 4 pixels read one window where their sub-samples
    // fit it together (the smoothing pass from about zoom 0.95 up, at any
    // turn): BM_Kernel_Super4x4Zoom1 at 30 degrees, fastest of runs side
    // by side on a loaded machine, a window a pixel / a pair, 1.15 / 1.08
    // ms, though 1 % more instructions. Working out the pairs' fractions
    // and places in vector lanes group by group, just before the group
    // read them, took 10 % fewer instructions but 5 % more time; for a
    // stretch of a row at once before its groups (pair_setup), with a
    // group's test for clamping in two compares, 16.6 -> 13.3 million
    // instructions a call, and BM_PageView at zoom 1, 30 degrees, smoothed,
    // one thread, processor ms, medians of runs side by side on a loaded
    // machine: 18.0 -> 15.8. (Asking for a set-up group's windows rows on
    // from its own window, about, instead of from a pixel's position took
    // 2 % fewer instructions but 4 % more time.)
    const std::int64_t step_x = n * j.xsx, step_y = n * j.xsy;
    walk.pairs = n == 4 && walk.extent_x + (step_x < 0 ? -step_x : step_x) <= reach &&
                 walk.extent_y + (step_y < 0 ? -step_y : step_y) <= reach;
    const __m128i shift = _mm_cvtsi32_si128(sj.shift);
    const __m256i low16 = _mm256_set1_epi32(0xffff);
    const std::int64_t pixel_x = n * j.xsx, pixel_y = n * j.xsy;
    // A group's last pixel: the eighth 4 x 4 one, or the seventh 2 x 2 one
    // (the last four pairs' first).
    walk.span((n == 4 ? 7 : 6) * pixel_x, (n == 4 ? 7 : 6) * pixel_y);
    // Pairs take their set-up from a pass over each stretch of a row (see
    // pair_setup), where the top rows' offsets fit 32 bits: a pixel's
    // lanes lie within 2^20 of its group's first pixel (two pixels at
    // most a pixel step), so a window starts within 16 rows of that one's.
    const bool set_up_pairs = walk.pairs && s.stride < (1 << 24);
    alignas(32) pair_setup set_up;
    const __m256i lane_index = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i steps_x = _mm256_mullo_epi32(lane_index, _mm256_set1_epi32(std::int32_t(pixel_x)));
    const __m256i steps_y = _mm256_mullo_epi32(lane_index, _mm256_set1_epi32(std::int32_t(pixel_y)));
    const __m256i stride = _mm256_set1_epi32(s.stride);
    // The set-up of the eight pixels from set-up slot at on, the first at
    // bx, by.
    auto set_up_group = [&](int at, std::int64_t bx, std::int64_t by) __attribute__((always_inline)) {
        const __m256i x = _mm256_add_epi32(_mm256_set1_epi32(std::int32_t(bx & 0xffff)), steps_x);
        const __m256i y = _mm256_add_epi32(_mm256_set1_epi32(std::int32_t(by & 0xffff)), steps_y);
        // Whole pixels on from the group's first pixel's, and the pairs'
        // smaller ones.
        const __m256i ix = _mm256_srai_epi32(x, 16), iy = _mm256_srai_epi32(y, 16);
        const __m256i first = _mm256_min_epi32(ix, _mm256_shuffle_epi32(ix, 0xB1));
        const __m256i row0 = _mm256_min_epi32(iy, _mm256_shuffle_epi32(iy, 0xB1));
        const __m256i dy = _mm256_sub_epi32(iy, row0);
        const __m256i place =
            _mm256_add_epi32(_mm256_sub_epi32(ix, first), _mm256_add_epi32(dy, _mm256_add_epi32(dy, dy)));
        const __m256i top =
            _mm256_sub_epi32(_mm256_add_epi32(first, _mm256_add_epi32(first, first)), _mm256_mullo_epi32(row0, stride));
        const __m256i fraction = _mm256_set1_epi32(0xffff), flip = _mm256_set1_epi32(0x8000);
        const __m256i fx = _mm256_and_si256(x, fraction), fy = _mm256_and_si256(y, fraction);
        auto put = [&](std::int32_t* to, __m256i v) { _mm256_store_si256(reinterpret_cast<__m256i*>(to + at), v); };
        put(set_up.flip_x, _mm256_xor_si256(fx, flip));
        put(set_up.flip_y, _mm256_xor_si256(fy, flip));
        // Table rows and places are 32 bytes each.
        put(set_up.row_x, _mm256_slli_epi32(_mm256_srli_epi32(fx, 8), 5));
        put(set_up.row_y, _mm256_slli_epi32(_mm256_srli_epi32(fy, 8), 5));
        put(set_up.place, _mm256_slli_epi32(place, 5));
        put(set_up.top, top);
    };
    // 2 x 2 pixels two at a time take theirs the same way, a slot each two
    // pixels, and so do 4 x 4 pixels a window each, a slot a pixel; each
    // slot's window placed from the stretch's first window: positions
    // within 2^26 of its (a slot at most three pixels on from the last),
    // so rows within 2^10 of its (the full redraw at zoom 1, 30 degrees,
    // callgrind with FP_ISA=avx2: 131.7 -> 111.6 million instructions; one
    // thread, processor ms, six runs side by side on a loaded machine,
    // fastest: 9.25 -> 8.35, and 8.66 -> 7.71 with AVX-512, which takes
    // this walk for 2 x 2; BM_Kernel_Super4x4Zoom0625 at 30 degrees, 16.2
    // -> 14.7 million instructions a call, and side by side 1.17 -> 1.10 ms,
    // medians of six runs on a loaded machine).
    const int slot_pixels = n == 2 ? 2 : 1;
    const bool set_up_slots = (n == 2 || !walk.pairs) && s.stride < (1 << 20);
    const __m256i slot_steps_x =
        _mm256_mullo_epi32(lane_index, _mm256_set1_epi32(std::int32_t(slot_pixels * pixel_x)));
    const __m256i slot_steps_y =
        _mm256_mullo_epi32(lane_index, _mm256_set1_epi32(std::int32_t(slot_pixels * pixel_y)));
    // The set-up of the eight slots from slot at on, the first of which is
    // offset_x, offset_y on from the stretch's first slot (whose fractions
    // are fx0, fy0).
    auto set_up_slots_at = [&](int at, std::int32_t fx0, std::int32_t fy0, std::int32_t offset_x, std::int32_t offset_y)
        __attribute__((always_inline)) {
        const __m256i x = _mm256_add_epi32(_mm256_set1_epi32(fx0 + offset_x), slot_steps_x);
        const __m256i y = _mm256_add_epi32(_mm256_set1_epi32(fy0 + offset_y), slot_steps_y);
        const __m256i ix = _mm256_srai_epi32(x, 16), iy = _mm256_srai_epi32(y, 16);
        const __m256i fraction = _mm256_set1_epi32(0xffff), flip = _mm256_set1_epi32(0x8000);
        const __m256i fx = _mm256_and_si256(x, fraction), fy = _mm256_and_si256(y, fraction);
        auto put = [&](std::int32_t* to, __m256i v) { _mm256_store_si256(reinterpret_cast<__m256i*>(to + at), v); };
        put(set_up.flip_x, _mm256_xor_si256(fx, flip));
        put(set_up.flip_y, _mm256_xor_si256(fy, flip));
        put(set_up.row_x, _mm256_slli_epi32(_mm256_srli_epi32(fx, 8), 5));
        put(set_up.row_y, _mm256_slli_epi32(_mm256_srli_epi32(fy, 8), 5));
        put(set_up.place, _mm256_setzero_si256());
        put(set_up.top,
            _mm256_sub_epi32(_mm256_add_epi32(ix, _mm256_add_epi32(ix, ix)), _mm256_mullo_epi32(iy, stride)));
    };
    std::ptrdiff_t stretch_top = 0;  // bytes into the source, as a deep group's windows have it
    for (int r = 0; r < j.h; ++r) {
        BYTE* d = j.dest.row(j.y + r) + std::ptrdiff_t(j.x) * 3;
        const std::int64_t row_x = j.px + std::int64_t(r) * n * j.ysx, row_y = j.py + std::int64_t(r) * n * j.ysy;
        std::int64_t bx = row_x + min_x, by = row_y + min_y;
        // Each group asks for the window of its first pixel
        // window_prefetch_rows rows on.
        const std::int64_t ahead_x = window_prefetch_rows * n * j.ysx, ahead_y = window_prefetch_rows * n * j.ysy;
        for (int c = 0; c < j.w; c += 8) {
            if (set_up_pairs && c % pair_stretch == 0) {
                const int end = j.w - c < pair_stretch ? j.w : c + pair_stretch;
                std::int64_t gx = bx, gy = by;
                for (int g = c; g < end; g += 8, gx += 8 * pixel_x, gy += 8 * pixel_y)
                    set_up_group(g - c, gx, gy);
            }
            if (set_up_slots && c % pair_stretch == 0) {
                const int pixels = j.w - c < pair_stretch ? j.w - c : pair_stretch;
                const int slots = (pixels + slot_pixels - 1) / slot_pixels;
                stretch_top = std::ptrdiff_t(s.height - 1 - (by >> 16)) * s.stride + std::ptrdiff_t(bx >> 16) * 3;
                const std::int32_t fx0 = std::int32_t(bx & 0xffff), fy0 = std::int32_t(by & 0xffff);
                for (int q = 0; q < slots; q += 8)
                    set_up_slots_at(q, fx0, fy0, std::int32_t(q * slot_pixels * pixel_x),
                        std::int32_t(q * slot_pixels * pixel_y));
            }
            prefetch_window(s, bx + ahead_x, by + ahead_y);
            // A last group of under eight works out all eight, each read
            // from inside the source as every window is, and writes its own.
            __m256i bg_sums, red_sums;
            if (n == 4) {
                const bool deep = walk.group_inside(bx, by);
                if (deep && set_up_pairs) {
                    // Each pair's sums go into the add tree at once, so
                    // they need not wait on the stack (BM_Kernel_Super4x4Zoom1
                    // at 30 degrees, callgrind: 17.6 -> 16.6 million
                    // instructions a call; side by side 88 -> 92 Mpx/s).
                    __m256i bg_pairs[4], red_pairs[4];
                    const BYTE* group_top =
                        s.bits + std::ptrdiff_t(s.height - 1 - (by >> 16)) * s.stride + (bx >> 16) * 3;
                    const int at = c % pair_stretch;
#pragma GCC unroll 4
                    for (int q = 0; q < 4; ++q) {
                        __m256i bg0, red0, bg1, red1;
                        walk.pair_from(group_top + set_up.top[at + 2 * q], set_up, at + 2 * q, bg0, red0, bg1, red1);
                        bg_pairs[q] = _mm256_hadd_epi32(bg0, bg1);
                        red_pairs[q] = _mm256_hadd_epi32(red0, red1);
                    }
                    bx += 8 * pixel_x, by += 8 * pixel_y;
                    bg_sums = sum_pair_sums(bg_pairs);
                    red_sums = sum_pair_sums(red_pairs);
                } else if (deep && walk.pairs) {
                    __m256i bg_pairs[4], red_pairs[4];
#pragma GCC unroll 4
                    for (int q = 0; q < 4; ++q, bx += 2 * pixel_x, by += 2 * pixel_y) {
                        __m256i bg0, red0, bg1, red1;
                        walk.pair(bx, by, bx + pixel_x, by + pixel_y, bg0, red0, bg1, red1);
                        bg_pairs[q] = _mm256_hadd_epi32(bg0, bg1);
                        red_pairs[q] = _mm256_hadd_epi32(red0, red1);
                    }
                    bg_sums = sum_pair_sums(bg_pairs);
                    red_sums = sum_pair_sums(red_pairs);
                } else {
                    __m256i bg[8], red[8];
                    if (deep && set_up_slots) {
                        const int at = c % pair_stretch;
                        for (int p = 0; p < 8; ++p)
                            walk.slot_from<2>(s.bits + (stretch_top + set_up.top[at + p]), set_up, at + p, bg[p], red[p]);
                        bx += 8 * pixel_x, by += 8 * pixel_y;
                    } else if (deep)
                        for (int p = 0; p < 8; ++p, bx += pixel_x, by += pixel_y)
                            walk.pixel<2, true>(bx, by, bg[p], red[p]);
                    else
                        for (int p = 0; p < 8; ++p, bx += pixel_x, by += pixel_y)
                            walk.pixel<2, false>(bx, by, bg[p], red[p]);
                    bg_sums = sum_lanes(bg);
                    red_sums = sum_lanes(red);
                }
            } else {
                __m256i bg[4], red[4];
                const bool deep = walk.group_inside(bx, by);
                if (deep && set_up_slots) {
                    const int at = c % pair_stretch / 2;
#pragma GCC unroll 4
                    for (int q = 0; q < 4; ++q)
                        walk.slot_from<1>(s.bits + (stretch_top + set_up.top[at + q]), set_up, at + q, bg[q], red[q]);
                    bx += 8 * pixel_x, by += 8 * pixel_y;
                } else if (deep)
                    for (int q = 0; q < 4; ++q, bx += 2 * pixel_x, by += 2 * pixel_y)
                        walk.pixel<1, true>(bx, by, bg[q], red[q]);
                else
                    for (int q = 0; q < 4; ++q, bx += 2 * pixel_x, by += 2 * pixel_y)
                        walk.pixel<1, false>(bx, by, bg[q], red[q]);
                bg_sums = sum_halves(bg);
                red_sums = sum_halves(red);
            }
            const __m256i both = _mm256_srl_epi16(bg_sums, shift);
            store_pixels(d + std::ptrdiff_t(c) * 3, _mm256_and_si256(both, low16), _mm256_srli_epi32(both, 16),
                _mm256_srl_epi32(red_sums, shift), j.w - c < 8 ? j.w - c : 8);
        }
        if (j.tint.mask)
            tint_supersampled_row(j, s, d, row_x, row_y, n);
    }
    return true;
}

// The turned 2 x 2 and 4 x 4 supersampling whose sub-samples spread too far
// for the window walk (the direct pass's 2 x 2 below about zoom 0.9 and the
// smoothing pass's 4 x 4 below about zoom 0.55, at 30 degrees): a lane a
// destination pixel, as in view_sampler_lanes.h, with each sub-sample's four
// source pixels taken apart once for all three channels. A lane's upper and
// lower 8-byte words share a 128-bit half, so one byte shuffle a register
// puts each channel's (upper left, upper right, lower left, lower right)
// bytes of two lanes side by side, and a transpose of 32-bit words sorts
// four such registers into one a channel. As in the window walk, the bytes
// less 128 times the (255 - fx, fx) byte pairs give each row's blend less
// 32640 as a 16-bit word, and those two times (255 - fy, fy) the
// sub-sample's four-weight sum less 8323200: two multiply-adds a channel
// and no 32-bit multiplies (the lane walk of view_sampler_lanes.h took
// about 225 instructions a sub-sample of eight lanes in the direct pass at
// zoom 0.33, 30 degrees). An upper word is read two bytes before its left
// pixel and a lower one from its left pixel, so no word reads past either
// end of the source: the upper row is never the source's first in memory
// (rows are stored bottom-up) and the lower one never its last.
struct pixel_lane_tables {
    alignas(32) std::int32_t across[257][8];          // bytes 255 - w, w, 255 - w, w
    alignas(32) std::int32_t down[257][8];            // 16-bit halves 255 - w and w
    std::int32_t weights[256];
    std::int32_t offset_x[16], offset_y[16];
    bool filled = false;

    // Row fh of a table holds, per lane i, the weight at fh + (O_i >> 8), as
    // the lane weight tables of view_sampler_lanes.h do.
    void make(const std::int32_t* w, const std::int32_t lx[16], const std::int32_t ly[16])
    {
        for (int i = 0; i < 8; ++i) {
            for (int fh = 0; fh < 257; ++fh) {
                const std::uint32_t fx = std::uint32_t(w[(fh + (lx[i] >> 8)) & 255]);
                const std::uint32_t fy = std::uint32_t(w[(fh + (ly[i] >> 8)) & 255]);
                across[fh][i] = std::int32_t(((255u - fx) | fx << 8) * 0x10001u);
                down[fh][i] = std::int32_t((255u - fy) | fy << 16);
            }
        }
    }
};

// Row f >> 8 of a table, or lane by lane the next row where the low byte of
// f carries past the lane's limit: where the low byte of the lane's position
// (f plus its offset O) lies below O's (low_bytes, O mod 256 per lane),
// which takes no broadcast of f's.
__attribute__((always_inline)) inline __m256i pixel_lane_row(
    const std::int32_t (*rows)[8], __m256i low_bytes, __m256i position, std::int64_t f)
{
    const std::int32_t* row = rows[(f >> 8) & 255];
    const __m256i next = _mm256_cmpgt_epi32(low_bytes, _mm256_and_si256(position, _mm256_set1_epi32(255)));
    return _mm256_blendv_epi8(_mm256_load_si256(reinterpret_cast<const __m256i*>(row)),
        _mm256_load_si256(reinterpret_cast<const __m256i*>(row + 8)), next);
}

template <int n>
void pixel_lanes_walk(const view_super_job& sj, const view_image& s, const pixel_lane_tables& t)
{
    const view_job& j = sj.job;
    const std::int64_t pixel_x = n * j.xsx, pixel_y = n * j.xsy;
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i lane_x = _mm256_mullo_epi32(_mm256_set1_epi32(std::int32_t(pixel_x)), lanes);
    const __m256i lane_y = _mm256_mullo_epi32(_mm256_set1_epi32(std::int32_t(pixel_y)), lanes);
    const __m256i flip = _mm256_set1_epi32(INT32_MIN);
    const __m256i width_limit = _mm256_set1_epi32(std::int32_t(std::uint32_t(s.width - 1) ^ 0x80000000u));
    const __m256i height_limit = _mm256_set1_epi32(std::int32_t(std::uint32_t(s.height - 1) ^ 0x80000000u));
    const __m256i last_row = _mm256_set1_epi32(s.height - 1), stride = _mm256_set1_epi32(s.stride);
    const std::ptrdiff_t lower_row = -std::ptrdiff_t(s.stride);
    const __m256i base = _mm256_set1_epi64x(std::int64_t(reinterpret_cast<std::uintptr_t>(s.bits)));
    // Where rows are under 32768 bytes apart, a group deep inside the source
    // takes each lane's byte offset from its last row's start, 3 ix - stride
    // iy, in one 16-bit multiply-add of ix and iy (both under 2^14, as
    // positions fit 32 bits), with no 32-bit multiply: ix from the low half
    // of the lane's position across, iy the high half of the one down
    // (instructions a call, callgrind: BM_Kernel_Super4x4Zoom033 at 30
    // degrees 30.6 -> 29.6 million, a full redraw's 2 x 2 at zoom 0.33 2 %
    // fewer; a 32-bit multiply is two slow operations on many processors).
    const bool short_rows = s.stride > 0 && s.stride < 32768;
    const __m256i row_factors = _mm256_set1_epi32(std::int32_t(3u | std::uint32_t(-s.stride) << 16));
    const __m256i last_row_base = _mm256_set1_epi64x(
        std::int64_t(reinterpret_cast<std::uintptr_t>(s.bits + std::ptrdiff_t(s.height - 1) * s.stride)));
    // Per 128-bit half, a lane's upper word (from two bytes before its left
    // pixel) then its lower word: blue's, green's and red's four bytes.
    const __m256i quads = _mm256_setr_epi8(2, 5, 8, 11, 3, 6, 9, 12, 4, 7, 10, 13, -1, -1, -1, -1, 2, 5, 8, 11, 3, 6,
        9, 12, 4, 7, 10, 13, -1, -1, -1, -1);
    // Each channel's multiply-adds give a sub-sample's four-weight sum less
    // 8323200 (see above): restored, its high half is the sub-sample, and
    // blue's moves to the low half of a lane while green's stays in the
    // high one, so the two add up in one register (n x n sub-samples of at
    // most 255 stay within 16 bits), which also keeps every sum in a
    // register.
    const __m256i sign = _mm256_set1_epi8(-128), restore = _mm256_set1_epi32(8323200);
    const __m256i grey = _mm256_set1_epi32(view_outside_grey << 16);
    const __m128i shift = _mm_cvtsi32_si128(sj.shift);
    const __m256i low16 = _mm256_set1_epi32(0xffff);
    // The group's sub-samples lie between its first one's position plus
    // the smallest and plus the largest of these sums of lane and
    // sub-sample offsets (positions move on linearly).
    auto low = [](std::int64_t v) { return v < 0 ? v : 0; };
    auto high = [](std::int64_t v) { return v > 0 ? v : 0; };
    const std::int64_t low_x = low(7 * pixel_x) + low((n - 1) * j.xsx) + low((n - 1) * j.ysx);
    const std::int64_t high_x = high(7 * pixel_x) + high((n - 1) * j.xsx) + high((n - 1) * j.ysx);
    const std::int64_t low_y = low(7 * pixel_y) + low((n - 1) * j.xsy) + low((n - 1) * j.ysy);
    const std::int64_t high_y = high(7 * pixel_y) + high((n - 1) * j.xsy) + high((n - 1) * j.ysy);
    // So a group lies deep inside where 0 <= group_x + low_x and group_x +
    // high_x < (width - 1) 65536, the same down: one unsigned compare an
    // axis against the room those leave (none where they leave none).
    auto room = [](std::int64_t size, std::int64_t low_offset, std::int64_t high_offset) {
        const std::int64_t v = (size - 1) * 65536 - (high_offset - low_offset);
        return std::uint64_t(v > 0 ? v : 0);
    };
    const std::uint64_t room_x = room(s.width, low_x, high_x), room_y = room(s.height, low_y, high_y);
    // Each sub-sample's lane positions are the group's first position plus
    // these (32-bit sums wrap as the positions' low words do), sub-row by
    // sub-row; and per lane its offset's low byte, below which the low byte
    // of a position has carried.
    __m256i sub_x[16], sub_y[16];
    for (int k = 0; k < n * n; ++k) {
        sub_x[k] = _mm256_add_epi32(lane_x, _mm256_set1_epi32(std::int32_t((k % n) * j.xsx + (k / n) * j.ysx)));
        sub_y[k] = _mm256_add_epi32(lane_y, _mm256_set1_epi32(std::int32_t((k % n) * j.xsy + (k / n) * j.ysy)));
    }
    const __m256i byte = _mm256_set1_epi32(255);
    const __m256i low_bytes_x = _mm256_and_si256(lane_x, byte), low_bytes_y = _mm256_and_si256(lane_y, byte);
    // The prefetches' bounds, as in view_sampler_lanes.h.
    const __m256i ahead_columns = _mm256_set1_epi32(std::int32_t(std::uint32_t(s.width) ^ 0x80000000u));
    const __m256i ahead_rows = _mm256_set1_epi32(std::int32_t(std::uint32_t(s.height > n ? s.height - n : 0) ^ 0x80000000u));
    const std::ptrdiff_t rows_down = -std::ptrdiff_t(n) * s.stride;
    // The source pixels of the eight lanes from (x, y) on: each lane's
    // first sub-sample's upper row and the row n on.
    auto prefetch_group = [&](std::int64_t x, std::int64_t y) __attribute__((always_inline)) {
        const __m256i ax = _mm256_srai_epi32(_mm256_add_epi32(_mm256_set1_epi32(std::int32_t(x)), lane_x), 16);
        const __m256i ay = _mm256_srai_epi32(_mm256_add_epi32(_mm256_set1_epi32(std::int32_t(y)), lane_y), 16);
        const __m256i in = _mm256_and_si256(_mm256_cmpgt_epi32(ahead_columns, _mm256_xor_si256(ax, flip)),
            _mm256_cmpgt_epi32(ahead_rows, _mm256_xor_si256(ay, flip)));
        const __m256i top = _mm256_add_epi32(_mm256_mullo_epi32(_mm256_sub_epi32(last_row, ay), stride),
            _mm256_add_epi32(ax, _mm256_add_epi32(ax, ax)));
        // As addresses, the upper rows' only: each lower row lies n rows
        // on from its upper one. (Taking 32-bit offsets out one by one
        // took 8.62 million instructions a call of BM_Kernel_Super2x2 at 30
        // degrees, callgrind, these 8.25. Asking from the addresses the
        // lanes read, moved on by two rows of pixels to the nearest whole
        // pixels, took 7.35, but then a lane's rows are a row off about a
        // third of the time, and side by side the full redraw at zoom 0.33
        // showed no gain beyond the noise of a loaded machine.)
        const __m256i offsets = _mm256_and_si256(top, in);
        alignas(32) const char* upper[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(upper),
            _mm256_add_epi64(base, _mm256_cvtepi32_epi64(_mm256_castsi256_si128(offsets))));
        _mm256_store_si256(reinterpret_cast<__m256i*>(upper + 4),
            _mm256_add_epi64(base, _mm256_cvtepi32_epi64(_mm256_extracti128_si256(offsets, 1))));
        // Unrolled: the loop took a third of the instructions asking.
#pragma GCC unroll 8
        for (int p = 0; p < 8; ++p) {
            _mm_prefetch(upper[p], _MM_HINT_T0);
            _mm_prefetch(upper[p] + rows_down, _MM_HINT_T0);
        }
    };
    // The first two rows, which no row before asks for, all at once.
    for (int r = 0; r < 2 && r < j.h; ++r)
        for (int c = 0; c < j.w; c += 8)
            prefetch_group(j.px + std::int64_t(r) * n * j.ysx + c * pixel_x, j.py + std::int64_t(r) * n * j.ysy + c * pixel_y);
    for (int r = 0; r < j.h; ++r) {
        BYTE* d = j.dest.row(j.y + r) + std::ptrdiff_t(j.x) * 3;
        const std::int64_t row_x = j.px + std::int64_t(r) * n * j.ysx, row_y = j.py + std::int64_t(r) * n * j.ysy;
        // The source pixels of the row after next, asked for two rows
        // ahead, as the lane walk of view_sampler_lanes.h does.
        const std::int64_t next_x = row_x + 2 * n * j.ysx, next_y = row_y + 2 * n * j.ysy;
        const bool ahead = r + 2 < j.h;
        for (int c = 0; c < j.w; c += 8) {
            const std::int64_t group_x = row_x + c * pixel_x, group_y = row_y + c * pixel_y;
            if (ahead)
                prefetch_group(next_x + c * pixel_x, next_y + c * pixel_y);
            __m256i sum_bg = _mm256_setzero_si256(), sum_r = sum_bg;
            const __m256i first_x = _mm256_set1_epi32(std::int32_t(group_x));
            const __m256i first_y = _mm256_set1_epi32(std::int32_t(group_y));
            // Every sub-sample of every lane inside the source: no lane
            // needs the grey or a safe place to read.
            auto group = [&](auto deep, auto by_rows_madd) __attribute__((always_inline)) {
                constexpr bool inside = decltype(deep)::value;
                constexpr bool by_madd = decltype(by_rows_madd)::value;
                // The sub-rows two at a time and each one's sub-samples
                // unrolled: the loop's counters and the sums stayed on the
                // stack (a full redraw's 2 x 2 at zoom 0.33, 30 degrees, 2 %
                // fewer instructions, side by side a little faster).
#pragma GCC unroll 2
                for (int sr = 0; sr < n; ++sr) {
                    std::int64_t x0 = group_x + sr * j.ysx, y0 = group_y + sr * j.ysy;
#pragma GCC unroll 4
                    for (int sc = 0; sc < n; ++sc, x0 += j.xsx, y0 += j.xsy) {
                        const __m256i px = _mm256_add_epi32(first_x, sub_x[sr * n + sc]);
                        const __m256i py = _mm256_add_epi32(first_y, sub_y[sr * n + sc]);
                        __m256i in = _mm256_setzero_si256();
                        __m256i top, from;
                        if constexpr (by_madd) {
                            top = _mm256_madd_epi16(
                                _mm256_blend_epi16(_mm256_srli_epi32(px, 16), py, 0xAA), row_factors);
                            from = last_row_base;
                        } else {
                            __m256i ix = _mm256_srai_epi32(px, 16), iy = _mm256_srai_epi32(py, 16);
                            if constexpr (!inside) {
                                in = _mm256_and_si256(_mm256_cmpgt_epi32(width_limit, _mm256_xor_si256(ix, flip)),
                                    _mm256_cmpgt_epi32(height_limit, _mm256_xor_si256(iy, flip)));
                                ix = _mm256_and_si256(ix, in);
                                iy = _mm256_and_si256(iy, in);
                            }
                            top = _mm256_add_epi32(_mm256_mullo_epi32(_mm256_sub_epi32(last_row, iy), stride),
                                _mm256_add_epi32(ix, _mm256_add_epi32(ix, ix)));
                            from = base;
                        }
                        // The lanes' addresses as 64-bit words: taken out
                        // of the register two at a time, they need no
                        // widening one by one.
                        alignas(32) std::uint64_t at[8];
                        _mm256_store_si256(reinterpret_cast<__m256i*>(at),
                            _mm256_add_epi64(from, _mm256_cvtepi32_epi64(_mm256_castsi256_si128(top))));
                        _mm256_store_si256(reinterpret_cast<__m256i*>(at + 4),
                            _mm256_add_epi64(from, _mm256_cvtepi32_epi64(_mm256_extracti128_si256(top, 1))));
                        auto word = [&](const BYTE* p) __attribute__((always_inline)) {
                            long long v;
                            std::memcpy(&v, p, 8);
                            return v;
                        };
                        // Lanes k and k + 4: each half one lane's
                        // channels, four bytes each.
                        auto lane_pair = [&](int k) __attribute__((always_inline)) {
                            const BYTE* a = reinterpret_cast<const BYTE*>(at[k]);
                            const BYTE* b = reinterpret_cast<const BYTE*>(at[k + 4]);
                            return _mm256_shuffle_epi8(
                                _mm256_setr_epi64x(word(a - 2), word(a + lower_row), word(b - 2), word(b + lower_row)),
                                quads);
                        };
                        const __m256i p0 = lane_pair(0), p1 = lane_pair(1), p2 = lane_pair(2), p3 = lane_pair(3);
                        const __m256i bg01 = _mm256_unpacklo_epi32(p0, p1), bg23 = _mm256_unpacklo_epi32(p2, p3);
                        const __m256i r01 = _mm256_unpackhi_epi32(p0, p1), r23 = _mm256_unpackhi_epi32(p2, p3);
                        const __m256i wx = pixel_lane_row(t.across, low_bytes_x, px, x0);
                        const __m256i wy = pixel_lane_row(t.down, low_bytes_y, py, y0);
                        auto channel = [&](__m256i quad) __attribute__((always_inline)) {
                            const __m256i rows = _mm256_maddubs_epi16(wx, _mm256_xor_si256(quad, sign));
                            const __m256i v = _mm256_add_epi32(_mm256_madd_epi16(rows, wy), restore);
                            if constexpr (inside)
                                return v;
                            else
                                return _mm256_blendv_epi8(grey, v, in);
                        };
                        const __m256i blue = channel(_mm256_unpacklo_epi64(bg01, bg23));
                        const __m256i green = channel(_mm256_unpackhi_epi64(bg01, bg23));
                        sum_bg = _mm256_add_epi32(sum_bg, _mm256_blend_epi16(_mm256_srli_epi32(blue, 16), green, 0xAA));
                        sum_r = _mm256_add_epi32(sum_r, _mm256_srli_epi32(channel(_mm256_unpacklo_epi64(r01, r23)), 16));
                    }
                }
            };
            if (std::uint64_t(group_x + low_x) < room_x && std::uint64_t(group_y + low_y) < room_y) {
                if (short_rows)
                    group(std::true_type{}, std::true_type{});
                else
                    group(std::true_type{}, std::false_type{});
            } else
                group(std::false_type{}, std::false_type{});
            const __m256i bg = _mm256_srl_epi16(sum_bg, shift);
            store_pixels(d + std::ptrdiff_t(c) * 3, _mm256_and_si256(bg, low16), _mm256_srli_epi32(bg, 16),
                _mm256_srl_epi32(sum_r, shift), j.w - c < 8 ? j.w - c : 8);
        }
        if (j.tint.mask)
            tint_supersampled_row(j, s, d, row_x, row_y, n);
    }
}

// The pixel lane walk where the job fits it (positions within 32 bits,
// every weight 0..255); false, with nothing written, elsewhere.
bool supersample_pixel_lanes(const view_super_job& sj, const view_image& s)
{
    const view_job& j = sj.job;
    if ((sj.n != 2 && sj.n != 4) || !view_walk_fits(j, sj.n) || !source_fits(s))
        return false;
    std::int32_t lx[16] = {}, ly[16] = {};
    for (int i = 0; i < 8; ++i) {
        lx[i] = std::int32_t((i * sj.n * j.xsx) & 0xffff);
        ly[i] = std::int32_t((i * sj.n * j.xsy) & 0xffff);
    }
    const pixel_lane_tables* t = cached_lane_tables<pixel_lane_tables>(j.weights, lx, ly);
    if (!t)
        return false;
    if (sj.n == 2)
        pixel_lanes_walk<2>(sj, s, *t);
    else
        pixel_lanes_walk<4>(sj, s, *t);
    return true;
}

void bilinear_avx2(const view_job& j, const view_image& s)
{
    // Unturned and zoomed in, neighbouring rows read the same two source
    // rows: the axis-aligned walk with one sub-sample a pixel blends each
    // source row once for all of them, with no gathers (painting with a
    // 128-px brush at 400 %: the per-lane walk took 37 % of the samples,
    // this walk 22 %).
    if (j.xsy == 0 && j.ysx == 0 && j.xsx >= -65536 && j.xsx <= 65536 && j.ysy >= -65536 && j.ysy <= 65536 &&
        source_fits(s)) {
        view_super_job sj;
        sj.job = j;
        sj.n = 1;
        sj.shift = 0;
        supersample_axis_aligned(sj, s);
        return;
    }
    bilinear_lanes<view_lanes_avx2>(j, s);
}

void supersample_avx2(const view_super_job& sj, const view_image& s)
{
    // Without a turn every pixel count and position works: the columns and
    // rows are worked out in 64 bits.
    if ((sj.n == 2 || sj.n == 4 || sj.n == 8) && sj.job.xsy == 0 && sj.job.ysx == 0 && source_fits(s)) {
        supersample_axis_aligned(sj, s);
        return;
    }
    // The window walk keeps each pixel's position in 64 bits, so it takes
    // views far off the source as well.
    if (supersample_turned_window(sj, s))
        return;
    // Wider sub-steps walk a lane a pixel. Taking each sub-sample's pixels
    // apart once for all channels beat the lane code of
    // view_sampler_lanes.h, which is left for weights outside 0..255
    // (bench_view_render_bench, 30 degrees, one thread, fastest of twelve
    // runs side by side on a loaded machine, that lane code / this one:
    // full redraw at zoom 0.33, 2 x 2, 24.2 / 18.2 ms; 2 x 2 kernel at
    // sub-step 0.7 1.24 / 0.80 ms; 4 x 4 at 0.7576 4.49 / 2.90 ms; and 235 /
    // 166 million instructions a full redraw at zoom 0.33).
    if (supersample_pixel_lanes(sj, s))
        return;
    if (!supersample_lanes<view_lanes_avx2>(sj, s))
        view_kernels_scalar().supersample(sj, s);
}

}  // namespace

}  // namespace paint

FP_TARGET_END

namespace paint {

bool view_supersample_window_avx2(const view_super_job& sj, const view_image& s)
{
    return supersample_turned_window(sj, s);
}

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
