#include "tools/vector/vec_stroke_smooth.h"

#include "image/blend/composite_kernels.h"

namespace vec {

void smooth_relax_scalar(double* xs, double* ys, double* ps, std::size_t count, double w, double wp, int passes)
{
    if (count < 3)
        return;
    // Each relaxation reads its left neighbour as just relaxed, so a pass is
    // one long chain of dependent sums. The three coordinates' chains run
    // side by side, and the neighbour just written stays in a register,
    // where going through memory would add a store-to-load delay to every
    // link.
    for (int pass = 0; pass < passes; ++pass) {
        double ax = xs[0], ay = ys[0], ap = ps[0];
        for (std::size_t k = 1; k + 1 < count; ++k) {
            ax = w * ax + (1 - 2 * w) * xs[k] + w * xs[k + 1];
            ay = w * ay + (1 - 2 * w) * ys[k] + w * ys[k + 1];
            ap = wp * ap + (1 - 2 * wp) * ps[k] + wp * ps[k + 1];
            xs[k] = ax;
            ys[k] = ay;
            ps[k] = ap;
        }
        double bx = xs[count - 1], by = ys[count - 1], bp = ps[count - 1];
        for (std::size_t k = count - 2; k >= 1; --k) {
            bx = w * xs[k - 1] + (1 - 2 * w) * xs[k] + w * bx;
            by = w * ys[k - 1] + (1 - 2 * w) * ys[k] + w * by;
            bp = wp * ps[k - 1] + (1 - 2 * wp) * ps[k] + wp * bp;
            xs[k] = bx;
            ys[k] = by;
            ps[k] = bp;
        }
    }
}

smooth_fn smooth_relax_in_use()
{
    if (!paint::simd_kernels_enabled())
        return smooth_relax_scalar;
    return paint::avx512_available() ? smooth_relax_avx512
        : paint::avx2_available()    ? smooth_relax_avx2
                                     : smooth_relax_scalar;
}

}  // namespace vec
