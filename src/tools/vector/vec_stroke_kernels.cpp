#include "tools/vector/vec_stroke_kernels.h"

#include <bit>

#include "image/blend/composite_kernels.h"
#include "tools/vector/vec_stroke_score.h"

namespace vec {

namespace {

inline std::size_t holds(const fixed_box& b, std::int32_t px, std::int32_t py)
{
    return static_cast<std::size_t>((px >= b.x0) & (px <= b.x1) & (py >= b.y0) & (py <= b.y1));
}

struct plain_tests {
    static std::size_t filter(const fixed_box& box, const std::int32_t* xs, const std::int32_t* ys, std::size_t n,
        std::int32_t* in_x, std::int32_t* in_y)
    {
        std::size_t count = 0;
        // Branch-free: every point is written, and only a kept one advances.
        for (std::size_t k = 0; k < n; ++k) {
            const std::int32_t px = xs[k], py = ys[k];
            in_x[count] = px;
            in_y[count] = py;
            count += holds(box, px, py);
        }
        return count;
    }

    static std::size_t count(const fixed_box& box, const std::int32_t* xs, const std::int32_t* ys, std::size_t n)
    {
        std::size_t count = 0;
        for (std::size_t k = 0; k < n; ++k)
            count += holds(box, xs[k], ys[k]);
        return count;
    }

    static constexpr std::size_t group_size = 8;
    struct group {
        const std::int32_t* x;
        const std::int32_t* y;
        std::size_t n;
    };
    static group load(const std::int32_t* xs, const std::int32_t* ys, std::size_t n) { return {xs, ys, n}; }
    static unsigned inside(const fixed_box& box, const group& g)
    {
        unsigned bits = 0;
        for (std::size_t k = 0; k < g.n; ++k)
            bits |= static_cast<unsigned>(holds(box, g.x[k], g.y[k])) << k;
        return bits;
    }
    static int bits(unsigned mask) { return std::popcount(mask); }
};

}  // namespace

box_kernels box_kernels_scalar() { return {plain_tests::filter, plain_tests::count, box_score<plain_tests>::score}; }

box_kernels box_kernels_in_use()
{
    return paint::simd_kernels_enabled() && paint::avx2_available() ? box_kernels_avx2() : box_kernels_scalar();
}

}  // namespace vec
