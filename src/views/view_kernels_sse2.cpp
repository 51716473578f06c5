// The vector paths of the view kernels (SSE2). They compute exactly the bytes
// of the scalar references. Positions step four destination pixels at a time
// in 32-bit lanes; a row whose positions do not all fit 32 bits (a view far
// off the picture, a tiny zoom) is handed to the scalar reference, which
// keeps them in 64 bits. The bilinear and supersampling kernels are the
// lane code of view_sampler_lanes.h, built here with the four-lane type.
#include <emmintrin.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "image/blend/pixel_lanes_sse2.h"
#include "image/paper/paper_cell.h"
#include "views/view_kernels.h"
#include "views/view_kernels_shared.h"
#include "views/view_sampler_lanes.h"

namespace paint {

namespace {

// A job reduced to one row, for handing a row to the scalar reference.
view_job one_row(const view_job& j, int r)
{
    view_job row = j;
    row.y = j.y + r;
    row.h = 1;
    row.px = j.px + r * j.ysx;
    row.py = j.py + r * j.ysy;
    return row;
}

// Four lanes of integer positions, validity and fractions for columns c..c+3.
struct lanes {
    alignas(16) std::int32_t ix[4];
    alignas(16) std::int32_t iy[4];
    alignas(16) std::int32_t fx[4];
    alignas(16) std::int32_t fy[4];
    alignas(16) std::int32_t ok[4];
};

void step_lanes(__m128i x, __m128i y, int width, int height, lanes& l)
{
    const __m128i bias = _mm_set1_epi32(INT32_MIN);
    __m128i ix = _mm_srai_epi32(x, 16), iy = _mm_srai_epi32(y, 16);
    // Unsigned ix < width - 1 through the sign-flipped signed compare.
    __m128i okx = _mm_cmplt_epi32(_mm_xor_si128(ix, bias), _mm_xor_si128(_mm_set1_epi32(width - 1), bias));
    __m128i oky = _mm_cmplt_epi32(_mm_xor_si128(iy, bias), _mm_xor_si128(_mm_set1_epi32(height - 1), bias));
    _mm_store_si128(reinterpret_cast<__m128i*>(l.ix), ix);
    _mm_store_si128(reinterpret_cast<__m128i*>(l.iy), iy);
    const __m128i byte = _mm_set1_epi32(255);
    _mm_store_si128(reinterpret_cast<__m128i*>(l.fx), _mm_and_si128(_mm_srai_epi32(x, 8), byte));
    _mm_store_si128(reinterpret_cast<__m128i*>(l.fy), _mm_and_si128(_mm_srai_epi32(y, 8), byte));
    _mm_store_si128(reinterpret_cast<__m128i*>(l.ok), _mm_and_si128(okx, oky));
}

void store3(BYTE* d, __m128i v32)
{
    __m128i v8 = _mm_packus_epi16(_mm_packs_epi32(v32, v32), v32);
    std::uint32_t bytes = std::uint32_t(_mm_cvtsi128_si32(v8));
    d[0] = BYTE(bytes);
    d[1] = BYTE(bytes >> 8);
    d[2] = BYTE(bytes >> 16);
}

void put_grey(BYTE* d)
{
    d[0] = d[1] = d[2] = view_outside_grey;
}

void tint_halved_sse2(BYTE* row, const BYTE* m, int n, const int rgb[3]);

// Nearest and copy: four positions at a time; rows stepping +1 whole pixel
// with no tint copy their inside run as one block.
void nearest_sse2(const view_job& j, const view_image& s)
{
    std::vector<BYTE> m(j.tint.mask ? j.w + 4 : 0);
    const bool block = j.xsx == 65536 && j.xsy == 0 && !j.tint.mask;
    for (int r = 0; r < j.h; ++r) {
        std::int64_t x0 = j.px + r * j.ysx, y0 = j.py + r * j.ysy;
        if (!view_row_fits(x0, y0, j.xsx, j.xsy, j.w)) {
            view_kernels_scalar().nearest(one_row(j, r), s);
            continue;
        }
        BYTE* d = j.dest.row(j.y + r) + j.x * 3;
        if (block) {
            std::int64_t iy = y0 >> 16, ix = x0 >> 16;
            if (std::uint64_t(iy) >= std::uint64_t(s.height - 1)) {
                std::memset(d, view_outside_grey, std::size_t(j.w) * 3);
                continue;
            }
            // Columns whose ix lies in [0, width - 1).
            std::int64_t first = ix < 0 ? -ix : 0;
            std::int64_t last = (s.width - 1) - ix;
            if (first > j.w)
                first = j.w;
            if (last > j.w)
                last = j.w;
            if (last < first)
                last = first;
            std::memset(d, view_outside_grey, std::size_t(first) * 3);
            if (last > first)
                std::memcpy(d + first * 3, s.row(iy) + (ix + first) * 3, std::size_t(last - first) * 3);
            std::memset(d + last * 3, view_outside_grey, std::size_t(j.w - last) * 3);
            continue;
        }
        // Lane k holds x0 + k * step (steps fit 32 bits once the row does).
        const std::int32_t sx = std::int32_t(j.xsx), sy = std::int32_t(j.xsy);
        __m128i x = _mm_setr_epi32(std::int32_t(x0), std::int32_t(x0 + sx), std::int32_t(x0 + 2 * sx), std::int32_t(x0 + 3 * sx));
        __m128i y = _mm_setr_epi32(std::int32_t(y0), std::int32_t(y0 + sy), std::int32_t(y0 + 2 * sy), std::int32_t(y0 + 3 * sy));
        const __m128i step4x = _mm_set1_epi32(4 * sx), step4y = _mm_set1_epi32(4 * sy);
        lanes l;
        for (int c = 0; c < j.w; c += 4) {
            step_lanes(x, y, s.width, s.height, l);
            int count = j.w - c < 4 ? j.w - c : 4;
            for (int k = 0; k < count; ++k) {
                BYTE* p = d + (c + k) * 3;
                if (!l.ok[k]) {
                    put_grey(p);
                    if (j.tint.mask)
                        m[c + k] = 0;
                    continue;
                }
                const BYTE* q = s.row(l.iy[k]) + std::ptrdiff_t(l.ix[k]) * 3;
                p[0] = q[0];
                p[1] = q[1];
                p[2] = q[2];
                if (j.tint.mask)
                    m[c + k] = BYTE(j.tint.mask->at(std::int64_t(j.tint.g) * l.ix[k], std::int64_t(j.tint.g) * l.iy[k]));
            }
            x = _mm_add_epi32(x, step4x);
            y = _mm_add_epi32(y, step4y);
        }
        if (j.tint.mask)
            tint_halved_sse2(d, m.data(), j.w, j.tint.rgb);
    }
}

template <class F>
void walk_rows(const view_job& j, int width, int height, F&& per_pixel)
{
    for (int r = 0; r < j.h; ++r) {
        std::int64_t x0 = j.px + r * j.ysx, y0 = j.py + r * j.ysy;
        const std::int32_t sx = std::int32_t(j.xsx), sy = std::int32_t(j.xsy);
        __m128i x = _mm_setr_epi32(std::int32_t(x0), std::int32_t(x0 + sx), std::int32_t(x0 + 2 * sx),
            std::int32_t(x0 + 3 * sx));
        __m128i y = _mm_setr_epi32(std::int32_t(y0), std::int32_t(y0 + sy), std::int32_t(y0 + 2 * sy),
            std::int32_t(y0 + 3 * sy));
        const __m128i step4x = _mm_set1_epi32(4 * sx), step4y = _mm_set1_epi32(4 * sy);
        lanes l;
        for (int c = 0; c < j.w; c += 4) {
            step_lanes(x, y, width, height, l);
            int count = j.w - c < 4 ? j.w - c : 4;
            for (int k = 0; k < count; ++k)
                per_pixel(r, c + k, l, k);
            x = _mm_add_epi32(x, step4x);
            y = _mm_add_epi32(y, step4y);
        }
    }
}

// The four-lane type of view_sampler_lanes.h. SSE2 has no four-lane 32-bit
// multiply, lane select, gather or byte shuffle: they are built from the
// two-lane multiply, masks, plain loads and unpacks.
struct view_lanes_sse2 : lanes_sse2 {
    static reg sub32(reg a, reg b) { return _mm_sub_epi32(a, b); }
    static reg bits_xor(reg a, reg b) { return _mm_xor_si128(a, b); }
    template <int n>
    static reg sar32(reg a) { return _mm_srai_epi32(a, n); }
    static __m128i count_of(int n) { return _mm_cvtsi32_si128(n); }
    static reg srl(reg a, __m128i n) { return _mm_srl_epi32(a, n); }
    static reg greater(reg a, reg b) { return _mm_cmpgt_epi32(a, b); }
    static reg mul32(reg a, reg b)
    {
        const __m128i even = _mm_mul_epu32(a, b);
        const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(a, 32), _mm_srli_epi64(b, 32));
        return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
            _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
    }
    // Lanes below 2^16 times lanes below 2^8: the product's halves from the
    // 16-bit multiplies (the lanes' high halves are 0).
    static reg mul_small(reg a, reg b)
    {
        return _mm_or_si128(_mm_mullo_epi16(a, b), _mm_slli_epi32(_mm_mulhi_epu16(a, b), 16));
    }
    static reg madd(reg a, reg b) { return _mm_madd_epi16(a, b); }
    static reg select(reg mask, reg yes, reg no) { return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no)); }
    static reg steps(std::int32_t v)
    {
        const std::uint32_t u = std::uint32_t(v);
        return _mm_setr_epi32(0, std::int32_t(u), std::int32_t(2 * u), std::int32_t(3 * u));
    }
    static reg gather32(const std::int32_t* table, reg index)
    {
        alignas(16) std::int32_t at[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(at), index);
        return _mm_setr_epi32(table[at[0]], table[at[1]], table[at[2]], table[at[3]]);
    }
    struct pixel_pairs {
        reg b, g, r;
    };
    // Each lane's left and right pixel at its byte offset, channel by
    // channel in the lane's 16-bit halves. A word that would pass the end of
    // the source is read two bytes earlier and shifted into place.
    static pixel_pairs pairs(const BYTE* bits, reg offsets, reg last_word)
    {
        alignas(16) std::int32_t at[4], last[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(at), offsets);
        _mm_store_si128(reinterpret_cast<__m128i*>(last), last_word);
        const __m128i zero = _mm_setzero_si128();
        __m128i t[4];
        for (int i = 0; i < 4; ++i) {
            const std::int32_t from = at[i] < last[i] ? at[i] : last[i];
            std::uint64_t word;
            std::memcpy(&word, bits + from, 8);
            word >>= 8 * (at[i] - from);
            // Words b0 g0 r0 b1 g1 r1, then (b0, b1), (g0, g1), (r0, r1)
            // as the first three 32-bit lanes.
            const __m128i w = _mm_unpacklo_epi8(_mm_cvtsi64_si128(std::int64_t(word)), zero);
            t[i] = _mm_unpacklo_epi16(w, _mm_srli_si128(w, 6));
        }
        const __m128i t01 = _mm_unpacklo_epi32(t[0], t[1]), t23 = _mm_unpacklo_epi32(t[2], t[3]);
        const __m128i r01 = _mm_unpackhi_epi32(t[0], t[1]), r23 = _mm_unpackhi_epi32(t[2], t[3]);
        return pixel_pairs{_mm_unpacklo_epi64(t01, t23), _mm_unpackhi_epi64(t01, t23), _mm_unpacklo_epi64(r01, r23)};
    }
    static void store_pixels(BYTE* d, reg b, reg g, reg r, int n)
    {
        alignas(16) std::uint32_t px[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(px),
            _mm_or_si128(b, _mm_or_si128(_mm_slli_epi32(g, 8), _mm_slli_epi32(r, 16))));
        if (n == 4) {
            // Each pixel's fourth byte is written over by the next pixel.
            std::memcpy(d, px, 4);
            std::memcpy(d + 3, px + 1, 4);
            std::memcpy(d + 6, px + 2, 4);
            std::memcpy(d + 9, px + 3, 3);
            return;
        }
        for (int i = 0; i < n; ++i)
            std::memcpy(d + 3 * i, px + i, 3);
    }
};

void bilinear_sse2(const view_job& j, const view_image& s)
{
    bilinear_lanes<view_lanes_sse2>(j, s);
}

void supersample_sse2(const view_super_job& sj, const view_image& s)
{
    // Turned sub-steps of a source pixel or more (the direct pass below
    // zoom 0.6) stay with the scalar walk, which the four lanes did not beat
    // there (BM_FullRedraw_Direct at zoom 0.33 and 30 degrees, one thread,
    // processor ms, scalar / lanes: 145-167 / 167-192); below a pixel the
    // lanes win (at zoom 1: 95-143 / 68-74).
    const view_job& j = sj.job;
    const bool turned = j.xsy != 0 || j.ysx != 0;
    const bool wide = std::abs(j.xsx) + std::abs(j.xsy) >= 65536 || std::abs(j.ysx) + std::abs(j.ysy) >= 65536;
    if ((turned && wide) || !supersample_lanes<view_lanes_sse2>(sj, s))
        view_kernels_scalar().supersample(sj, s);
}

void paper_nearest_sse2(const view_job& j, const view_paper& s)
{
    if (!view_walk_fits(j, 1)) {
        view_kernels_scalar().paper_nearest(j, s);
        return;
    }
    const __m128i zero = _mm_setzero_si128();
    const __m128i white = _mm_set1_epi16(255);
    walk_rows(j, s.width, s.height, [&](int r, int c, const lanes& l, int k) {
        BYTE* d = j.dest.row(j.y + r) + (j.x + c) * 3;
        if (!l.ok[k]) {
            put_grey(d);
            return;
        }
        const paper_cell& cell = s.at(l.ix[k], l.iy[k]);
        std::uint64_t raw;
        std::memcpy(&raw, &cell, 8);
        // Lanes a, b, g, r of 16 bits; the top bytes are the 8-bit values.
        __m128i v = _mm_srli_epi16(_mm_cvtsi64_si128(std::int64_t(raw)), 8);
        __m128i a8 = _mm_shufflelo_epi16(v, 0);
        __m128i sum = _mm_add_epi16(_mm_mullo_epi16(v, a8), _mm_mullo_epi16(_mm_sub_epi16(white, a8), white));
        __m128i out = _mm_srli_epi16(sum, 8);
        // Lanes 1..3 are blue, green, red.
        out = _mm_srli_si128(out, 2);
        std::uint32_t bytes = std::uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(out, zero)));
        d[0] = BYTE(bytes);
        d[1] = BYTE(bytes >> 8);
        d[2] = BYTE(bytes >> 16);
    });
}

// A paper cell over white: 32-bit lanes blue, green, red, (alpha term).
__m128i paper_cell_lanes(const paper_cell& cell)
{
    std::uint64_t raw;
    std::memcpy(&raw, &cell, 8);
    __m128i v = _mm_cvtsi64_si128(std::int64_t(raw));  // a, b, g, r as 16 bits
    __m128i a8 = _mm_set1_epi16(short(cell.a >> 8));
    __m128i lo = _mm_mullo_epi16(v, a8), hi = _mm_mulhi_epu16(v, a8);
    __m128i prod = _mm_unpacklo_epi16(lo, hi);  // c16 x a8 in 32 bits
    __m128i rest = _mm_set1_epi32((255 - (cell.a >> 8)) * 65280);
    __m128i sum = _mm_srli_epi32(_mm_add_epi32(prod, rest), 16);
    // Drop the alpha lane: blue, green, red, then the alpha term.
    return _mm_shuffle_epi32(sum, _MM_SHUFFLE(0, 3, 2, 1));
}

void paper_bilinear_sse2(const view_job& j, const view_paper& s)
{
    if (!view_walk_fits(j, 1)) {
        view_kernels_scalar().paper_bilinear(j, s);
        return;
    }
    walk_rows(j, s.width, s.height, [&](int r, int c, const lanes& l, int k) {
        BYTE* d = j.dest.row(j.y + r) + (j.x + c) * 3;
        if (!l.ok[k]) {
            put_grey(d);
            return;
        }
        const int fx = l.fx[k], fy = l.fy[k];
        __m128i v00 = paper_cell_lanes(s.at(l.ix[k], l.iy[k]));
        __m128i v10 = paper_cell_lanes(s.at(l.ix[k] + 1, l.iy[k]));
        __m128i v01 = paper_cell_lanes(s.at(l.ix[k], l.iy[k] + 1));
        __m128i v11 = paper_cell_lanes(s.at(l.ix[k] + 1, l.iy[k] + 1));
        // Values are at most 255, weights at most 65025: 16 x 16 products
        // through madd on (value, 0) pairs are exact.
        auto weighted = [](__m128i v, int w) {
            __m128i lo = _mm_mullo_epi16(v, _mm_set1_epi32(w & 0xFFFF));
            __m128i hi = _mm_mulhi_epu16(v, _mm_set1_epi32(w & 0xFFFF));
            return _mm_add_epi32(_mm_and_si128(lo, _mm_set1_epi32(0xFFFF)), _mm_slli_epi32(hi, 16));
        };
        __m128i sum = _mm_add_epi32(_mm_add_epi32(weighted(v00, (255 - fx) * (255 - fy)), weighted(v10, fx * (255 - fy))),
            _mm_add_epi32(weighted(v01, (255 - fx) * fy), weighted(v11, fx * fy)));
        store3(d, _mm_srli_epi32(sum, 16));
    });
}

// The outline: the inside map row by row with four positions at a time,
// then the edge test sixteen cells at a time.
void outline_sse2(const view_outline_job& j)
{
    const int mw = j.w + 2, mh = j.h + 2;
    view_job walk;
    walk.w = mw;
    walk.h = mh;
    walk.px = j.px;
    walk.py = j.py;
    walk.xsx = j.xsx;
    walk.xsy = j.xsy;
    walk.ysx = j.ysx;
    walk.ysy = j.ysy;
    if (!view_walk_fits(walk, 1)) {
        view_kernels_scalar().outline(j);
        return;
    }
    std::vector<BYTE> map(std::size_t(mw) * mh + 16);
    walk_rows(walk, j.source_width, j.source_height, [&](int r, int c, const lanes& l, int k) {
        map[std::size_t(r) * mw + c] = l.ok[k] && j.mask->at(l.ix[k], l.iy[k]) > 63 ? 1 : 0;
    });
    const __m128i zero = _mm_setzero_si128();
    for (int r = 0; r < j.h; ++r) {
        const BYTE* m = map.data() + std::size_t(r + 1) * mw + 1;
        BYTE* d = j.dest.row(j.y + r) + j.x * 3;
        int c = 0;
        for (; c + 16 <= j.w; c += 16) {
            auto load = [&](const BYTE* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
            __m128i self = load(m + c);
            __m128i all = _mm_and_si128(_mm_and_si128(load(m + c - 1), load(m + c + 1)),
                _mm_and_si128(load(m + c - mw), load(m + c + mw)));
            __m128i edge = _mm_andnot_si128(all, self);
            int bits = _mm_movemask_epi8(_mm_cmpgt_epi8(edge, zero));
            while (bits) {
                int k = __builtin_ctz(unsigned(bits));
                bits &= bits - 1;
                BYTE* p = d + (c + k) * 3;
                p[0] = p[1] = p[2] = outline_stripe(m + c + k, mw, j.x + c + k, j.y + r, j.phase);
            }
        }
        for (; c < j.w; ++c) {
            if (!m[c] || (m[c - 1] && m[c + 1] && m[c - mw] && m[c + mw]))
                continue;
            BYTE* p = d + c * 3;
            p[0] = p[1] = p[2] = outline_stripe(m + c, mw, j.x + c, j.y + r, j.phase);
        }
    }
}

// One tint step on four channel values in 32-bit lanes: c + (t - c) x m
// (halved, truncating toward zero) / 256.
template <bool halved>
__m128i tint_lanes(__m128i c, __m128i t, __m128i m)
{
    __m128i diff = _mm_sub_epi32(t, c);
    // (t - c) x m through madd on (value, 0) pairs: exact in 32 bits.
    __m128i prod = _mm_madd_epi16(diff, m);
    if (halved) {
        __m128i sign = _mm_srli_epi32(prod, 31);
        prod = _mm_srai_epi32(_mm_add_epi32(prod, sign), 1);
    }
    return _mm_srai_epi32(_mm_add_epi32(_mm_slli_epi32(c, 8), prod), 8);
}

// Tint, four pixels (twelve channel values) at a time: the target colour
// repeats every three lanes, so three vectors hold it for the twelve, and
// each pixel's mask value is spread over its three channels. The bytes are
// read and written twelve at a time.
template <bool halved>
void tint_sse2(BYTE* row, const BYTE* m, int n, const int rgb[3])
{
    const __m128i t0 = _mm_setr_epi32(rgb[2], rgb[1], rgb[0], rgb[2]);
    const __m128i t1 = _mm_setr_epi32(rgb[1], rgb[0], rgb[2], rgb[1]);
    const __m128i t2 = _mm_setr_epi32(rgb[0], rgb[2], rgb[1], rgb[0]);
    const __m128i zero = _mm_setzero_si128();
    alignas(16) BYTE bytes[16] = {};
    int p = 0;
    for (; p + 4 <= n; p += 4) {
        BYTE* q = row + p * 3;
        std::memcpy(bytes, q, 12);
        const __m128i b = _mm_load_si128(reinterpret_cast<const __m128i*>(bytes));
        const __m128i low = _mm_unpacklo_epi8(b, zero);
        const __m128i c0 = _mm_unpacklo_epi16(low, zero);
        const __m128i c1 = _mm_unpackhi_epi16(low, zero);
        const __m128i c2 = _mm_unpacklo_epi16(_mm_unpackhi_epi8(b, zero), zero);
        const int m0 = m[p], m1 = m[p + 1], m2 = m[p + 2], m3 = m[p + 3];
        const __m128i v0 = tint_lanes<halved>(c0, t0, _mm_setr_epi32(m0, m0, m0, m1));
        const __m128i v1 = tint_lanes<halved>(c1, t1, _mm_setr_epi32(m1, m1, m2, m2));
        const __m128i v2 = tint_lanes<halved>(c2, t2, _mm_setr_epi32(m2, m3, m3, m3));
        // Every result lies between the colour and the target: 0 .. 255.
        _mm_store_si128(reinterpret_cast<__m128i*>(bytes),
                        _mm_packus_epi16(_mm_packs_epi32(v0, v1), _mm_packs_epi32(v2, zero)));
        std::memcpy(q, bytes, 12);
    }
    // The last pixels: the scalar formula.
    for (int i = p * 3; i < n * 3; ++i) {
        int c = row[i], tt = rgb[2 - i % 3], mm = m[i / 3];
        int d = halved ? (tt - c) * mm / 2 : (tt - c) * mm;
        row[i] = BYTE((256 * c + d) >> 8);
    }
}

void tint_halved_sse2(BYTE* row, const BYTE* m, int n, const int rgb[3]) { tint_sse2<true>(row, m, n, rgb); }
void tint_blended_sse2(BYTE* row, const BYTE* m, int n, const int rgb[3]) { tint_sse2<false>(row, m, n, rgb); }

}  // namespace

const view_kernel_set& view_kernels_sse2()
{
    static const view_kernel_set set{nearest_sse2, nearest_sse2, bilinear_sse2, supersample_sse2,
        paper_nearest_sse2, paper_bilinear_sse2, outline_sse2, tint_halved_sse2, tint_blended_sse2};
    return set;
}

}  // namespace paint
