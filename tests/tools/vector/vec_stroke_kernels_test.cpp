#include "tools/vector/vec_stroke_kernels.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>
#include <vector>

#include "image/blend/composite_kernels.h"

namespace vec_stroke_kernels_test {

using vec::fixed_box;

// The rule as it reads, for the plain pair.
std::vector<std::size_t> inside_of(const fixed_box& b, const std::vector<std::int32_t>& xs, const std::vector<std::int32_t>& ys)
{
    std::vector<std::size_t> out;
    for (std::size_t k = 0; k < xs.size(); ++k)
        if (xs[k] >= b.x0 && xs[k] <= b.x1 && ys[k] >= b.y0 && ys[k] <= b.y1)
            out.push_back(k);
    return out;
}

TEST(VecStrokeKernels, EveryPathKeepsThePointsInsideInOrder)
{
    std::vector<std::pair<const char*, vec::box_kernels>> paths = {{"plain", vec::box_kernels_scalar()}};
    if (paint::avx2_available())
        paths.push_back({"avx2", vec::box_kernels_avx2()});
    struct box_case {
        const char* name;
        fixed_box box;
        std::int32_t spread;  // points from -spread to spread around the box's middle
    };
    const box_case boxes[] = {
        {"square", {-40, 40, -40, 40}, 60},
        {"flat", {-1000, 1000, 7, 7}, 12},
        {"one point", {5, 5, -5, -5}, 8},
        {"upside down", {10, -10, 0, 50}, 60},
        {"whole range", {INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX}, 1000},
        {"at the ends of the range", {INT32_MAX - 3, INT32_MAX, INT32_MIN, INT32_MIN + 3}, 0},
    };
    std::mt19937 rng(62);
    for (const box_case& c : boxes)
        for (std::size_t n : {0u, 1u, 7u, 8u, 9u, 15u, 16u, 17u, 63u, 200u, 2001u}) {
            std::vector<std::int32_t> xs(n), ys(n);
            const std::int64_t mx = (std::int64_t(c.box.x0) + c.box.x1) / 2, my = (std::int64_t(c.box.y0) + c.box.y1) / 2;
            for (std::size_t k = 0; k < n; ++k) {
                if (c.spread == 0) {
                    // Near the box's edges at the very ends of the range.
                    xs[k] = INT32_MAX - static_cast<std::int32_t>(rng() % 6);
                    ys[k] = INT32_MIN + static_cast<std::int32_t>(rng() % 6);
                    continue;
                }
                std::uniform_int_distribution<std::int64_t> d(-c.spread, c.spread);
                // A third of the points sit exactly on an edge.
                const bool edge = rng() % 3 == 0;
                std::int64_t x = mx + d(rng), y = my + d(rng);
                if (edge)
                    (rng() % 2 ? x : y) = rng() % 2 ? (rng() % 2 ? c.box.x0 : c.box.x1) : (rng() % 2 ? c.box.y0 : c.box.y1);
                xs[k] = static_cast<std::int32_t>(std::clamp<std::int64_t>(x, INT32_MIN, INT32_MAX));
                ys[k] = static_cast<std::int32_t>(std::clamp<std::int64_t>(y, INT32_MIN, INT32_MAX));
            }
            const std::vector<std::size_t> want = inside_of(c.box, xs, ys);
            for (const auto& [path, kernels] : paths) {
                std::vector<std::int32_t> in_x(n, -1), in_y(n, -1);
                const std::size_t kept = kernels.filter(c.box, xs.data(), ys.data(), n, in_x.data(), in_y.data());
                ASSERT_EQ(kept, want.size()) << path << " " << c.name << " " << n;
                for (std::size_t k = 0; k < kept; ++k) {
                    EXPECT_EQ(in_x[k], xs[want[k]]) << path << " " << c.name << " " << n << " " << k;
                    EXPECT_EQ(in_y[k], ys[want[k]]) << path << " " << c.name << " " << n << " " << k;
                }
                EXPECT_EQ(kernels.count(c.box, xs.data(), ys.data(), n), want.size()) << path << " " << c.name << " " << n;
            }
        }
}

}  // namespace vec_stroke_kernels_test
