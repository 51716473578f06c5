// The sampling kernels of the picture view: every pixel a view shows passes
// through one of them. Each walks a destination rectangle row by row in
// 16.16 fixed point: a start position and two steps (one per destination
// column, one per row). Positions are 64-bit, so a view scrolled far off or a
// tiny zoom never overflows; where 32 bits would do, the pixels are the same.
//
// Every kernel has a scalar reference that reads like the formulas and a
// vector path (SSE2, and AVX2 for the bilinear and supersampling kernels)
// that gives the same bytes. The rectangle is already
// clipped to the destination by the caller.
#pragma once

#include <cstdint>

#include "platform/core/win_types.h"

namespace paint {

struct paper_cell;

// Grey of every sample outside its source.
constexpr BYTE view_outside_grey = 117;

// A 24-bit bottom-up image: row y counted from the top.
struct view_image {
    BYTE* bits = nullptr;
    int stride = 0;
    int width = 0;
    int height = 0;
    BYTE* row(std::int64_t y) const { return bits + std::ptrdiff_t(stride) * (height - 1 - y); }
};

// The selection mask's storage: cell (X, Y) belongs to picture pixel
// (X - 1, Y - 1); cells outside width x height read 0.
struct view_mask {
    const BYTE* data = nullptr;
    int stride = 0;
    int width = 0;
    int height = 0;
    int at(std::int64_t x, std::int64_t y) const
    {
        if (std::uint64_t(x) >= std::uint64_t(width) || std::uint64_t(y) >= std::uint64_t(height))
            return 0;
        return data[std::ptrdiff_t(y) * stride + std::ptrdiff_t(x)];
    }
};

// The paper as a source: cell (X, Y) is picture pixel (X - 1, Y - 1);
// width and height count the one-cell border on each side.
struct view_paper {
    paper_cell* const* rows = nullptr;  // rows[-1] .. rows[height - 2] valid
    int width = 0;
    int height = 0;
    const paper_cell& at(std::int64_t x, std::int64_t y) const;
};

// One supersampling accumulator entry (blue, green, red, unused).
struct alignas(16) view_accumulator {
    std::uint32_t sum[4];
};

// The tint of selected pixels while a selection tool is current.
struct view_tint {
    const view_mask* mask = nullptr;  // null: no tint
    int g = 1;                        // mask cells per sample unit of the level
    int rgb[3] = {200, 20, 30};       // red, green, blue
};

// One kernel call.
struct view_job {
    view_image dest;
    int x = 0, y = 0, w = 0, h = 0;  // destination rectangle, clipped
    std::int64_t px = 0, py = 0;     // 16.16 position of the first pixel
    std::int64_t xsx = 0, xsy = 0;   // per destination column
    std::int64_t ysx = 0, ysy = 0;   // per destination row
    const std::int32_t* weights = nullptr;  // 256 entries, each 0..255
    view_tint tint;
};

// A supersampling call: job's position and steps are those of sub-samples
// in the finer level; n sub-samples across and down make one pixel.
struct view_super_job {
    view_job job;
    int n = 2;
    int shift = 2;  // log2 of n * n
    view_accumulator* acc = nullptr;  // at least job.w entries
};

// The selection outline over a rectangle of a buffer: positions and steps of
// the full composite image, the start one step left and up of the first
// pixel.
struct view_outline_job {
    view_image dest;
    int x = 0, y = 0, w = 0, h = 0;
    std::int64_t px = 0, py = 0;
    std::int64_t xsx = 0, xsy = 0, ysx = 0, ysy = 0;
    int source_width = 0, source_height = 0;  // the composite image
    const view_mask* mask = nullptr;
    int phase = 0;
};

// The stripe value, 0 or 255, of the edge cell m of an outline map whose
// rows are stride cells apart, at buffer pixel (x, y). Stripes run along x + y,
// which stays the same along an edge that rises to the right: such an edge,
// outside on its upper left or lower right and inside on both diagonal ends,
// takes its stripes along x - y, so no part of an outline is one colour.
inline BYTE outline_stripe(const BYTE* m, int stride, int x, int y, int phase)
{
    const bool rising = m[1 - stride] && m[stride - 1] && ((!m[-1] && !m[-stride]) || (!m[1] && !m[stride]));
    return ((rising ? x - y : x + y) + phase) & 4 ? 255 : 0;
}

struct view_kernel_set {
    void (*copy)(const view_job& job, const view_image& source);
    void (*nearest)(const view_job& job, const view_image& source);
    void (*bilinear)(const view_job& job, const view_image& source);
    void (*supersample)(const view_super_job& job, const view_image& source);
    void (*paper_nearest)(const view_job& job, const view_paper& source);
    void (*paper_bilinear)(const view_job& job, const view_paper& source);
    void (*outline)(const view_outline_job& job);
    // The two tint formulas over a row of n pixels (3 bytes each) with one
    // mask value per pixel: halved: c += trunc((t - c) m / 2) / 256 for the
    // plain copies; blended: c := (256 c + (t - c) m) >> 8 for the bilinear
    // kernels, whose m is already the blend of halved neighbours.
    void (*tint_halved)(BYTE* row, const BYTE* m, int n, const int rgb[3]);
    void (*tint_blended)(BYTE* row, const BYTE* m, int n, const int rgb[3]);
};

const view_kernel_set& view_kernels_scalar();
const view_kernel_set& view_kernels_sse2();
// The SSE2 set with the eight-pixel bilinear and supersampling paths; only
// on processors with AVX2.
const view_kernel_set& view_kernels_avx2();
// The AVX2 set with the sixteen-lane supersampling of turned views (4 x 4,
// and 2 x 2 where the AVX2 window walk does not take it); only on
// processors with AVX-512 (F, BW and VBMI).
const view_kernel_set& view_kernels_avx512();
bool view_avx512_available();
// The same for processors with AVX-512 F and BW but no VBMI: the same lane
// code, with other instructions for the byte permutes; the same bytes.
const view_kernel_set& view_kernels_avx512bw();
bool view_avx512bw_available();
// The set the views use: for each kernel the faster path on this processor.
const view_kernel_set& view_kernels();

// 16.16 fixed point from a double: truncated toward zero, saturated to a
// range whose sums over any view stay far inside 64 bits; NaN gives 0.
std::int64_t to_fixed(double v);

}  // namespace paint
