// The scalar references of the view kernels, written as the formulas read,
// and the choice between them and the vector path.
#include "views/view_kernels.h"
#include "views/view_kernels_shared.h"

#include <cmath>
#include <initializer_list>
#include <vector>

#include "image/blend/composite_kernels.h"
#include "image/paper/paper_cell.h"
#include "platform/core/cpu.h"

namespace paint {

namespace {

// Positions are kept within +-2^47: a 16.16 value for any point up to 2^31
// source pixels away, whose sums over a view (a few thousand steps) stay
// far inside 64 bits.
constexpr double fixed_limit = 140737488355328.0;  // 2^47

const paper_cell zero_cell{};

void put_grey(BYTE* d)
{
    d[0] = d[1] = d[2] = view_outside_grey;
}

bool inside(std::int64_t ix, std::int64_t iy, int width, int height)
{
    return std::uint64_t(ix) < std::uint64_t(width - 1) && std::uint64_t(iy) < std::uint64_t(height - 1);
}

// The mask value of a plain sample at level position (ix, iy).
int mask_at(const view_tint& tint, std::int64_t ix, std::int64_t iy)
{
    return tint.mask->at(tint.g * ix, tint.g * iy);
}

// One bilinear sample through the weight table into out[0..2]; false (and
// nothing written) outside the source.
bool bilinear_sample(const view_image& s, const std::int32_t* weights, std::int64_t x, std::int64_t y,
    std::uint32_t out[3], int* fx_out = nullptr, int* fy_out = nullptr)
{
    std::int64_t ix = x >> 16, iy = y >> 16;
    if (!inside(ix, iy, s.width, s.height))
        return false;
    int fx = weights[(x >> 8) & 255];
    int fy = weights[(y >> 8) & 255];
    const BYTE* p0 = s.row(iy) + ix * 3;
    const BYTE* p1 = s.row(iy + 1) + ix * 3;
    int w00 = (255 - fx) * (255 - fy), w10 = fx * (255 - fy), w01 = (255 - fx) * fy, w11 = fx * fy;
    for (int c = 0; c < 3; ++c)
        out[c] = std::uint32_t(p0[c] * w00 + p0[c + 3] * w10 + p1[c] * w01 + p1[c + 3] * w11) >> 16;
    if (fx_out) {
        *fx_out = fx;
        *fy_out = fy;
    }
    return true;
}

// Plain copies: nearest source pixel; the copy kernel is the same walk with
// whole-pixel steps.
void nearest_scalar(const view_job& j, const view_image& s)
{
    std::vector<BYTE> m(j.tint.mask ? j.w : 0);
    for (int r = 0; r < j.h; ++r) {
        BYTE* d = j.dest.row(j.y + r) + j.x * 3;
        std::int64_t x = j.px + r * j.ysx, y = j.py + r * j.ysy;
        for (int c = 0; c < j.w; ++c, d += 3, x += j.xsx, y += j.xsy) {
            std::int64_t ix = x >> 16, iy = y >> 16;
            if (!inside(ix, iy, s.width, s.height)) {
                put_grey(d);
                if (j.tint.mask)
                    m[c] = 0;
                continue;
            }
            const BYTE* p = s.row(iy) + ix * 3;
            d[0] = p[0];
            d[1] = p[1];
            d[2] = p[2];
            if (j.tint.mask)
                m[c] = BYTE(mask_at(j.tint, ix, iy));
        }
        if (j.tint.mask)
            view_kernels_scalar().tint_halved(j.dest.row(j.y + r) + j.x * 3, m.data(), j.w, j.tint.rgb);
    }
}

void bilinear_scalar(const view_job& j, const view_image& s)
{
    std::vector<BYTE> m(j.tint.mask ? j.w : 0);
    for (int r = 0; r < j.h; ++r) {
        BYTE* d = j.dest.row(j.y + r) + j.x * 3;
        std::int64_t x = j.px + r * j.ysx, y = j.py + r * j.ysy;
        for (int c = 0; c < j.w; ++c, d += 3, x += j.xsx, y += j.xsy) {
            std::uint32_t v[3];
            int fx, fy;
            if (!bilinear_sample(s, j.weights, x, y, v, &fx, &fy)) {
                put_grey(d);
                if (j.tint.mask)
                    m[c] = 0;
                continue;
            }
            d[0] = BYTE(v[0]);
            d[1] = BYTE(v[1]);
            d[2] = BYTE(v[2]);
            if (j.tint.mask)
                m[c] = BYTE(view_mask_blend(j.tint, x >> 16, y >> 16, fx, fy));
        }
        if (j.tint.mask)
            view_kernels_scalar().tint_blended(j.dest.row(j.y + r) + j.x * 3, m.data(), j.w, j.tint.rgb);
    }
}

void supersample_scalar(const view_super_job& sj, const view_image& s)
{
    const view_job& j = sj.job;
    const int n = sj.n;
    std::vector<BYTE> m(j.tint.mask ? j.w : 0);
    for (int r = 0; r < j.h; ++r) {
        std::int64_t row_x = j.px + std::int64_t(r) * n * j.ysx, row_y = j.py + std::int64_t(r) * n * j.ysy;
        for (int sr = 0; sr < n; ++sr) {
            std::int64_t x = row_x + sr * j.ysx, y = row_y + sr * j.ysy;
            for (int c = 0; c < j.w; ++c) {
                view_accumulator& a = sj.acc[c];
                for (int sc = 0; sc < n; ++sc, x += j.xsx, y += j.xsy) {
                    if (sr == 0 && sc == 0)
                        a.sum[0] = a.sum[1] = a.sum[2] = 0;
                    std::uint32_t v[3];
                    int fx = 0, fy = 0;
                    bool in = bilinear_sample(s, j.weights, x, y, v, &fx, &fy);
                    for (int k = 0; k < 3; ++k)
                        a.sum[k] += in ? v[k] : view_outside_grey;
                    if (sr == n - 1 && sc == n - 1) {
                        BYTE* d = j.dest.row(j.y + r) + (j.x + c) * 3;
                        for (int k = 0; k < 3; ++k)
                            d[k] = BYTE(a.sum[k] >> sj.shift);
                        if (j.tint.mask)
                            m[c] = in ? BYTE(view_mask_blend(j.tint, x >> 16, y >> 16, fx, fy)) : 0;
                    }
                }
            }
        }
        if (j.tint.mask)
            view_kernels_scalar().tint_blended(j.dest.row(j.y + r) + j.x * 3, m.data(), j.w, j.tint.rgb);
    }
}

void paper_nearest_scalar(const view_job& j, const view_paper& s)
{
    for (int r = 0; r < j.h; ++r) {
        BYTE* d = j.dest.row(j.y + r) + j.x * 3;
        std::int64_t x = j.px + r * j.ysx, y = j.py + r * j.ysy;
        for (int c = 0; c < j.w; ++c, d += 3, x += j.xsx, y += j.xsy) {
            std::int64_t ix = x >> 16, iy = y >> 16;
            if (!inside(ix, iy, s.width, s.height)) {
                put_grey(d);
                continue;
            }
            const paper_cell& cell = s.at(ix, iy);
            int a8 = cell.a >> 8;
            d[0] = BYTE(((cell.b >> 8) * a8 + (255 - a8) * 255) >> 8);
            d[1] = BYTE(((cell.g >> 8) * a8 + (255 - a8) * 255) >> 8);
            d[2] = BYTE(((cell.r >> 8) * a8 + (255 - a8) * 255) >> 8);
        }
    }
}

// A paper cell over white, per channel, in 0..255.
void paper_over_white(const paper_cell& cell, std::uint32_t v[3])
{
    std::uint32_t a8 = cell.a >> 8;
    v[0] = (cell.b * a8 + (255 - a8) * 65280u) >> 16;
    v[1] = (cell.g * a8 + (255 - a8) * 65280u) >> 16;
    v[2] = (cell.r * a8 + (255 - a8) * 65280u) >> 16;
}

void paper_bilinear_scalar(const view_job& j, const view_paper& s)
{
    for (int r = 0; r < j.h; ++r) {
        BYTE* d = j.dest.row(j.y + r) + j.x * 3;
        std::int64_t x = j.px + r * j.ysx, y = j.py + r * j.ysy;
        for (int c = 0; c < j.w; ++c, d += 3, x += j.xsx, y += j.xsy) {
            std::int64_t ix = x >> 16, iy = y >> 16;
            if (!inside(ix, iy, s.width, s.height)) {
                put_grey(d);
                continue;
            }
            int fx = int((x >> 8) & 255), fy = int((y >> 8) & 255);
            std::uint32_t v00[3], v10[3], v01[3], v11[3];
            paper_over_white(s.at(ix, iy), v00);
            paper_over_white(s.at(ix + 1, iy), v10);
            paper_over_white(s.at(ix, iy + 1), v01);
            paper_over_white(s.at(ix + 1, iy + 1), v11);
            std::uint32_t w00 = (255 - fx) * (255 - fy), w10 = fx * (255 - fy), w01 = (255 - fx) * fy,
                          w11 = fx * fy;
            for (int k = 0; k < 3; ++k)
                d[k] = BYTE((v00[k] * w00 + v10[k] * w10 + v01[k] * w01 + v11[k] * w11) >> 16);
        }
    }
}

void outline_scalar(const view_outline_job& j)
{
    const int mw = j.w + 2, mh = j.h + 2;
    std::vector<BYTE> map(std::size_t(mw) * mh);
    for (int r = 0; r < mh; ++r) {
        std::int64_t x = j.px + r * j.ysx, y = j.py + r * j.ysy;
        for (int c = 0; c < mw; ++c, x += j.xsx, y += j.xsy) {
            std::int64_t ix = x >> 16, iy = y >> 16;
            map[std::size_t(r) * mw + c] =
                inside(ix, iy, j.source_width, j.source_height) && j.mask->at(ix, iy) > 63 ? 1 : 0;
        }
    }
    for (int r = 0; r < j.h; ++r) {
        const BYTE* m = map.data() + std::size_t(r + 1) * mw + 1;
        BYTE* d = j.dest.row(j.y + r) + j.x * 3;
        for (int c = 0; c < j.w; ++c, d += 3) {
            if (!m[c] || (m[c - 1] && m[c + 1] && m[c - mw] && m[c + mw]))
                continue;
            d[0] = d[1] = d[2] = outline_stripe(m + c, mw, j.x + c, j.y + r, j.phase);
        }
    }
}

void tint_halved_scalar(BYTE* row, const BYTE* m, int n, const int rgb[3])
{
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < 3; ++k) {
            int c = row[i * 3 + k], t = rgb[2 - k];
            int d = (t - c) * m[i] / 2;
            row[i * 3 + k] = BYTE((256 * c + d) >> 8);
        }
}

void tint_blended_scalar(BYTE* row, const BYTE* m, int n, const int rgb[3])
{
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < 3; ++k) {
            int c = row[i * 3 + k], t = rgb[2 - k];
            row[i * 3 + k] = BYTE((256 * c + (t - c) * m[i]) >> 8);
        }
}

}  // namespace

int view_mask_blend(const view_tint& tint, std::int64_t ix, std::int64_t iy, int fx, int fy)
{
    const int g = tint.g;
    int m00 = tint.mask->at(g * ix, g * iy) >> 1;
    int m10 = tint.mask->at(g * (ix + 1), g * iy) >> 1;
    int m01 = tint.mask->at(g * ix, g * (iy + 1)) >> 1;
    int m11 = tint.mask->at(g * (ix + 1), g * (iy + 1)) >> 1;
    int sum = m00 * (255 - fx) * (255 - fy) + m10 * fx * (255 - fy) + m01 * (255 - fx) * fy + m11 * fx * fy;
    return sum >> 16;
}

bool view_row_fits(std::int64_t x, std::int64_t y, std::int64_t sx, std::int64_t sy, std::int64_t n)
{
    constexpr std::int64_t limit = std::int64_t(1) << 30;
    const std::int64_t ex = x + sx * (n + 3), ey = y + sy * (n + 3);
    auto ok = [&](std::int64_t v) { return v > -limit && v < limit; };
    return ok(x) && ok(y) && ok(ex) && ok(ey);
}

bool view_walk_fits(const view_job& j, int n)
{
    // Positions vary linearly over the job, so its first and last sub-rows
    // bound every other.
    const std::int64_t rows = std::int64_t(j.h) * n, columns = std::int64_t(j.w) * n;
    for (std::int64_t r : {std::int64_t(0), rows - 1})
        if (!view_row_fits(j.px + r * j.ysx, j.py + r * j.ysy, j.xsx, j.xsy, columns))
            return false;
    return true;
}

void tint_supersampled_row(const view_job& j, const view_image& s, BYTE* d, std::int64_t x, std::int64_t y, int n)
{
    x += std::int64_t(n - 1) * (j.xsx + j.ysx);
    y += std::int64_t(n - 1) * (j.xsy + j.ysy);
    std::vector<BYTE> m(std::size_t(j.w));
    for (int c = 0; c < j.w; ++c, x += n * j.xsx, y += n * j.xsy) {
        const std::int64_t ix = x >> 16, iy = y >> 16;
        m[std::size_t(c)] = inside(ix, iy, s.width, s.height)
                                ? BYTE(view_mask_blend(j.tint, ix, iy, j.weights[(x >> 8) & 255], j.weights[(y >> 8) & 255]))
                                : 0;
    }
    view_kernels_scalar().tint_blended(d, m.data(), j.w, j.tint.rgb);
}

const paper_cell& view_paper::at(std::int64_t x, std::int64_t y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return zero_cell;
    return rows[y - 1][x - 1];
}

std::int64_t to_fixed(double v)
{
    if (std::isnan(v))
        return 0;
    double f = v * 65536.0;
    if (f >= fixed_limit)
        return std::int64_t(fixed_limit);
    if (f <= -fixed_limit)
        return -std::int64_t(fixed_limit);
    return std::int64_t(f);
}

const view_kernel_set& view_kernels_scalar()
{
    static const view_kernel_set set{nearest_scalar, nearest_scalar, bilinear_scalar, supersample_scalar,
        paper_nearest_scalar, paper_bilinear_scalar, outline_scalar, tint_halved_scalar, tint_blended_scalar};
    return set;
}

const view_kernel_set& view_kernels()
{
    // Per kernel, the faster of the two paths as bench/view_render_bench
    // measured them (512 x 256 destination, megapixels per second, scalar /
    // vector): the copy's block moves (0.6k / 11k) and the outline's edge test
    // (285 / 540) win; so do the bilinear and supersampling kernels' lanes
    // (view_sampler_lanes.h: bilinear 117 / 132, 2 x 2 22 / 33, 4 x 4 5.7 /
    // 8.1 at 30 degrees). The others gather their neighbours pixel by
    // pixel, where the compiler's scalar code stays ahead (tint 432 / 91,
    // paper 203 / 117 and 38 / 27, nearest even at 290 / 281). With AVX2,
    // eight pixels at a time beat the SSE2 lanes (bilinear 132 / 398, 2 x 2
    // 33 / 100, 4 x 4 8.1 / 25.6, at 30 degrees), and without a turn the
    // supersampling's row blends far more (zoom 0.7 unturned: 2 x 2 25 /
    // 380, 4 x 4 6.9 / 108). The smoothing pass's turned 4 x 4 reads a
    // window of 4 x 4 source pixels per pixel while the sub-steps are small
    // (sub-step 0.25 at 30 degrees, window / per-lane walk: 49 / 25, and
    // 55-77 with the weights from per-lane tables instead of gathers); the
    // direct pass's 2 x 2 reads one window for two neighbouring pixels (full
    // redraw at zoom 1, 30 degrees, one thread, processor ms, per-lane walk
    // / window: 29-33 / 23). With AVX-512 the
    // turned 4 x 4 reads a window per pixel in sixteen lanes (30 degrees,
    // AVX2 / AVX-512: sub-step 0.25 49 / 114, 0.7 20 / 104, 0.76 20 / 91).
    // Without VBMI it reads the window as 16-bit words and the weights
    // through 16-bit permutes (BM_PageView at 30 degrees, smoothed, one
    // thread, processor ms, AVX2 / AVX-512 without VBMI / with VBMI:
    // 39-54 / 20-25 / 17; with gathers and byte picks from words the middle
    // one took 37-49). Sub-samples within two source pixels now read a
    // window of 4 x 4 pixels looked up by byte shuffles with either (see
    // view_kernel_lanes_avx512.h), and wider turned steps walk sixteen
    // pixel lanes there, eight with AVX2 (full redraw at zoom 0.33, 30
    // degrees, one thread, AVX2, ms, lane code of view_sampler_lanes.h /
    // pixel lanes: 24.2 / 18.2).
    static const view_kernel_set mixed = [] {
        view_kernel_set set = view_kernels_scalar();
        if (sse2_available()) {
            set.copy = view_kernels_sse2().copy;
            set.outline = view_kernels_sse2().outline;
            set.bilinear = view_kernels_sse2().bilinear;
            set.supersample = view_kernels_sse2().supersample;
        }
        if (avx2_available()) {
            set.bilinear = view_kernels_avx2().bilinear;
            set.supersample = view_kernels_avx2().supersample;
        }
        if (view_avx512_available())
            set.supersample = view_kernels_avx512().supersample;
        else if (view_avx512bw_available())
            set.supersample = view_kernels_avx512bw().supersample;
        return set;
    }();
    return mixed;
}

}  // namespace paint
