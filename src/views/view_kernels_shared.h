// What the vector paths of the view kernels share, kept in plain code so a
// path built for any processor may call it.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>

#include "views/view_kernels.h"

namespace paint {

// The tint of one destination row of a supersampling call, from each
// pixel's last sub-sample as the scalar reference takes it; x, y are the
// row's first sub-sample and n the sub-samples across and down.
void tint_supersampled_row(const view_job& j, const view_image& s, BYTE* d, std::int64_t x, std::int64_t y, int n);

// The blend of the four halved mask neighbours of a bilinear sample at
// level position (ix, iy) with its weights.
int view_mask_blend(const view_tint& tint, std::int64_t ix, std::int64_t iy, int fx, int fy);

// The AVX2 walk of turned 2 x 2 and 4 x 4 supersampling through a window of
// 4 x 4 source pixels, where the job's sub-samples fit it; false, with
// nothing written, elsewhere. Only on processors with AVX2.
bool view_supersample_window_avx2(const view_super_job& sj, const view_image& s);

// Whether every position of a row of n steps from (x, y), and four steps
// past it (a vector path's last group reads its neighbours), stays inside
// +-2^30, so positions fit 32-bit lanes.
bool view_row_fits(std::int64_t x, std::int64_t y, std::int64_t sx, std::int64_t sy, std::int64_t n);
// The same for every sub-row of a job with n x n sub-samples a pixel (n = 1:
// plain samples).
bool view_walk_fits(const view_job& j, int n);

// The lane tables of a window walk, kept on each thread for the weights and
// lane offsets they were made for (a view's rows mostly repeat them) and
// made again for others: null where a weight lies outside 0..255. Tables
// holds the weights and offsets it was made for, whether it is filled, and
// make(weights, lx, ly), which fills the rest.
template <class Tables>
const Tables* cached_lane_tables(const std::int32_t* weights, const std::int32_t lx[16], const std::int32_t ly[16])
{
    thread_local std::unique_ptr<Tables> last;
    if (!last)
        last = std::make_unique<Tables>();
    Tables& t = *last;
    if (t.filled && !std::memcmp(t.weights, weights, sizeof t.weights) &&
        !std::memcmp(t.offset_x, lx, sizeof t.offset_x) && !std::memcmp(t.offset_y, ly, sizeof t.offset_y))
        return &t;
    t.filled = false;
    for (int i = 0; i < 256; ++i)
        if (weights[i] < 0 || weights[i] > 255)
            return nullptr;
    std::memcpy(t.weights, weights, sizeof t.weights);
    std::memcpy(t.offset_x, lx, sizeof t.offset_x);
    std::memcpy(t.offset_y, ly, sizeof t.offset_y);
    t.make(weights, lx, ly);
    t.filled = true;
    return &t;
}

}  // namespace paint
