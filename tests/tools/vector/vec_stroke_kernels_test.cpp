#include "tools/vector/vec_stroke_kernels.h"

#include <gtest/gtest.h>

#include <algorithm>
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
            // The room past n holds values the vector forms must ignore.
            std::vector<std::int32_t> xs(n + vec::box_list_slack, c.box.x0), ys(n + vec::box_list_slack, c.box.y0);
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
            const std::vector<std::size_t> want = inside_of(c.box, {xs.begin(), xs.begin() + n}, {ys.begin(), ys.begin() + n});
            for (const auto& [path, kernels] : paths) {
                std::vector<std::int32_t> in_x(n + vec::box_list_slack, -1), in_y(n + vec::box_list_slack, -1);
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

// The score as it reads: keep the points inside the control box, halve the
// bezier, score the first half and, unless it stops there, the second.
struct reference_score {
    std::int64_t need = 0, counted = 0;
    bool pruning = false;

    int operator()(const std::int32_t* bx, const std::int32_t* by, const std::vector<std::int32_t>& xs,
        const std::vector<std::int32_t>& ys, int depth, int expected)
    {
        const std::int32_t x0 = std::min({bx[0], bx[1], bx[2], bx[3]}), x1 = std::max({bx[0], bx[1], bx[2], bx[3]});
        const std::int32_t y0 = std::min({by[0], by[1], by[2], by[3]}), y1 = std::max({by[0], by[1], by[2], by[3]});
        std::vector<std::int32_t> in_x, in_y;
        for (std::size_t k = 0; k < xs.size(); ++k)
            if (xs[k] >= x0 && xs[k] <= x1 && ys[k] >= y0 && ys[k] <= y1) {
                in_x.push_back(xs[k]);
                in_y.push_back(ys[k]);
            }
        if (depth == 0) {
            counted += static_cast<std::int64_t>(in_x.size());
            return static_cast<int>(in_x.size());
        }
        if (in_x.empty())
            return 0;
        std::int32_t hx[7], hy[7];
        for (auto [v, h] : {std::pair{bx, hx}, std::pair{by, hy}}) {
            auto mid = [](std::int64_t a, std::int64_t b) { return static_cast<std::int32_t>((a + b) / 2); };
            h[0] = v[0];
            h[1] = mid(v[0], v[1]);
            h[5] = mid(v[2], v[3]);
            const std::int32_t bc = mid(v[1], v[2]);
            h[2] = mid(h[1], bc);
            h[4] = mid(bc, h[5]);
            h[3] = mid(h[2], h[4]);
            h[6] = v[3];
        }
        const int half = expected / 2;
        const int first = (*this)(hx, hy, in_x, in_y, depth - 1, half);
        if ((need > 0 && counted >= need) || (pruning && half > 20 && first < 0.2 * half))
            return first;
        return first + (*this)(hx + 3, hy + 3, in_x, in_y, depth - 1, half);
    }
};

TEST(VecStrokeKernels, EveryPathGivesTheScoreAsItReads)
{
    std::vector<std::pair<const char*, vec::box_kernels>> paths = {{"plain", vec::box_kernels_scalar()}};
    if (paint::avx2_available())
        paths.push_back({"avx2", vec::box_kernels_avx2()});
    std::mt19937 rng(6208);
    std::uniform_int_distribution<std::int32_t> jitter(-400, 400);
    for (int round = 0; round < 300; ++round) {
        // A run along a random cubic in fixed values, jittered, and a
        // candidate bezier near it.
        const std::size_t n = 3 + rng() % 700;
        std::int32_t cx[4], cy[4], bx[4], by[4];
        for (int q = 0; q < 4; ++q) {
            cx[q] = static_cast<std::int32_t>(rng() % 200000) - 100000;
            cy[q] = static_cast<std::int32_t>(rng() % 200000) - 100000;
            bx[q] = cx[q] + jitter(rng) * (round % 7);
            by[q] = cy[q] + jitter(rng) * (round % 7);
        }
        std::vector<std::int32_t> xs(n + vec::box_list_slack), ys(n + vec::box_list_slack);
        for (std::size_t k = 0; k < n; ++k) {
            const double t = double(k) / double(n - 1), u = 1 - t;
            auto at = [&](const std::int32_t* c) {
                return u * u * u * c[0] + 3 * u * u * t * c[1] + 3 * u * t * t * c[2] + t * t * t * c[3];
            };
            xs[k] = static_cast<std::int32_t>(at(cx)) + jitter(rng) % (1 + round % 5);
            ys[k] = static_cast<std::int32_t>(at(cy)) + jitter(rng) % (1 + round % 5);
        }
        auto run = [&](const vec::box_kernels& kernels, std::int64_t need, bool pruning, int& score) {
            std::vector<std::vector<std::int32_t>> lists(2 * (vec::score_lists::max_depth + 1),
                std::vector<std::int32_t>(n + vec::box_list_slack));
            vec::score_lists s;
            s.x = xs.data();
            s.y = ys.data();
            s.n = n;
            for (int d = 0; d <= vec::score_lists::max_depth; ++d) {
                s.lx[d] = lists[static_cast<std::size_t>(2 * d)].data();
                s.ly[d] = lists[static_cast<std::size_t>(2 * d + 1)].data();
            }
            s.need = need;
            s.pruning = pruning;
            score = kernels.score(bx, by, 9, s);
            return s.counted;
        };
        const std::int64_t need = round % 3 == 0 ? 0 : 1 + static_cast<std::int64_t>(rng() % n);
        const bool pruning = round % 2 == 0;
        reference_score reference{need, 0, pruning};
        const int want = reference(bx, by, {xs.begin(), xs.begin() + static_cast<std::ptrdiff_t>(n)},
            {ys.begin(), ys.begin() + static_cast<std::ptrdiff_t>(n)}, 9, static_cast<int>(n));
        for (const auto& [path, kernels] : paths) {
            int score = 0;
            const std::int64_t counted = run(kernels, need, pruning, score);
            EXPECT_EQ(score, want) << path << " " << round;
            EXPECT_EQ(counted, reference.counted) << path << " " << round;
        }
    }
}

}  // namespace vec_stroke_kernels_test
