#include "tools/vector/vec_stroke_kernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <random>
#include <vector>

#include "image/blend/composite_kernels.h"
#include "tools/vector/vec_stroke_sorted_score.h"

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

// The ways a run can be scored: each kernel pair's halving, and the sorted
// run's count of last boxes with each pair's kernels.
struct score_path {
    const char* name;
    vec::box_kernels kernels;
    bool sorted;
};

std::vector<score_path> score_paths()
{
    std::vector<score_path> paths = {{"plain", vec::box_kernels_scalar(), false}, {"sorted plain", vec::box_kernels_scalar(), true}};
    if (paint::avx2_available()) {
        paths.push_back({"avx2", vec::box_kernels_avx2(), false});
        paths.push_back({"sorted avx2", vec::box_kernels_avx2(), true});
    }
    return paths;
}

// Scores (bx, by) against the n points with need and pruning along a path;
// gives the score and the leaves counted. sorted, when given, holds the
// points already.
std::pair<int, std::int64_t> score_along(const score_path& path, const std::int32_t* bx, const std::int32_t* by,
    const std::vector<std::int32_t>& xs, const std::vector<std::int32_t>& ys, std::size_t n, std::int64_t need,
    bool pruning, vec::sorted_run* sorted = nullptr)
{
    vec::score_lists s;
    s.need = need;
    s.pruning = pruning;
    if (path.sorted) {
        vec::sorted_run own;
        if (!sorted) {
            own.build(xs.data(), ys.data(), n);
            sorted = &own;
        }
        const int score = sorted->score(bx, by, 9, s, path.kernels);
        return {score, s.counted};
    }
    std::vector<std::vector<std::int32_t>> lists(
        2 * (vec::score_lists::max_depth + 1), std::vector<std::int32_t>(n + vec::box_list_slack));
    s.x = xs.data();
    s.y = ys.data();
    s.n = n;
    for (int d = 0; d <= vec::score_lists::max_depth; ++d) {
        s.lx[d] = lists[static_cast<std::size_t>(2 * d)].data();
        s.ly[d] = lists[static_cast<std::size_t>(2 * d + 1)].data();
    }
    const int score = path.kernels.score(bx, by, 9, s);
    return {score, s.counted};
}

TEST(VecStrokeKernels, EveryPathGivesTheScoreAsItReads)
{
    const std::vector<score_path> paths = score_paths();
    std::mt19937 rng(6208);
    std::uniform_int_distribution<std::int32_t> jitter(-400, 400);
    // How a round's points lie along its cubic: as drawn, drawn the other
    // way (the sorted keys turn around), all on one spot, on a line of one x
    // (every key ties), on a few x values only, or near the ends of the
    // integer range.
    // Or the run starts on the corner where the candidate ends and leads
    // away from it, either way along x, so only its first point can count.
    enum class lie { along, backward, one_spot, upright, few_keys, range_ends, touching, touching_back };
    const lie lies[] = {lie::along, lie::backward, lie::along, lie::one_spot, lie::upright, lie::few_keys,
        lie::range_ends, lie::touching, lie::touching_back};
    for (int round = 0; round < 420; ++round) {
        // A run along a random cubic in fixed values, jittered, and a
        // candidate bezier near it.
        const lie how = lies[static_cast<std::size_t>(round) % std::size(lies)];
        const std::size_t n = round % 5 == 4 ? 3 + rng() % 3000 : 3 + rng() % 700;
        const std::int64_t spread = how == lie::range_ends ? 2000000000 : 200000;
        std::int32_t cx[4], cy[4], bx[4], by[4];
        for (int q = 0; q < 4; ++q) {
            auto pick = [&] { return static_cast<std::int32_t>(static_cast<std::int64_t>(rng() % spread) - spread / 2); };
            cx[q] = pick();
            cy[q] = pick();
            bx[q] = static_cast<std::int32_t>(std::clamp<std::int64_t>(
                std::int64_t{cx[q]} + jitter(rng) * (round % 7), INT32_MIN, INT32_MAX));
            by[q] = static_cast<std::int32_t>(std::clamp<std::int64_t>(
                std::int64_t{cy[q]} + jitter(rng) * (round % 7), INT32_MIN, INT32_MAX));
        }
        if (how == lie::touching || how == lie::touching_back) {
            // A candidate whose box ends at x = 3000 on the right (and starts
            // at x = 0 on the left), where the run meets it.
            const std::int32_t cx_[4] = {0, 1000, 2000, 3000}, cy_[4] = {0, 500, 500, 0};
            std::copy(cx_, cx_ + 4, bx);
            std::copy(cy_, cy_ + 4, by);
        }
        if (how == lie::range_ends && round % 2 == 0) {
            // Controls at the very ends, where the halving's sums leave 32 bits.
            bx[0] = INT32_MIN;
            bx[3] = INT32_MAX;
            by[1] = INT32_MAX;
            by[2] = INT32_MIN;
        }
        std::vector<std::int32_t> xs(n + vec::box_list_slack), ys(n + vec::box_list_slack);
        for (std::size_t k = 0; k < n; ++k) {
            const std::size_t along = how == lie::backward ? n - 1 - k : k;
            const double t = double(along) / double(n - 1), u = 1 - t;
            auto at = [&](const std::int32_t* c) {
                return u * u * u * c[0] + 3 * u * u * t * c[1] + 3 * u * t * t * c[2] + t * t * t * c[3];
            };
            xs[k] = static_cast<std::int32_t>(at(cx)) + jitter(rng) % (1 + round % 5);
            ys[k] = static_cast<std::int32_t>(at(cy)) + jitter(rng) % (1 + round % 5);
            if (how == lie::one_spot) {
                xs[k] = cx[1];
                ys[k] = cy[1];
            } else if (how == lie::upright) {
                xs[k] = (bx[0] + bx[3]) / 2;
            } else if (how == lie::few_keys) {
                xs[k] -= xs[k] % 20000;
            } else if (how == lie::touching || how == lie::touching_back) {
                const std::int32_t step = static_cast<std::int32_t>(k) * 50;
                xs[k] = how == lie::touching ? bx[3] + step : bx[0] - step;
                ys[k] = (how == lie::touching ? by[3] : by[0]) + static_cast<std::int32_t>(k % 7);
            }
        }
        const std::int64_t need = round % 3 == 0 ? 0 : 1 + static_cast<std::int64_t>(rng() % n);
        const bool pruning = round % 2 == 0;
        reference_score reference{need, 0, pruning};
        const int want = reference(bx, by, {xs.begin(), xs.begin() + static_cast<std::ptrdiff_t>(n)},
            {ys.begin(), ys.begin() + static_cast<std::ptrdiff_t>(n)}, 9, static_cast<int>(n));
        for (const score_path& path : paths) {
            const auto [score, counted] = score_along(path, bx, by, xs, ys, n, need, pruning);
            EXPECT_EQ(score, want) << path.name << " " << round;
            EXPECT_EQ(counted, reference.counted) << path.name << " " << round;
        }
    }
}

// A window of a fit grows by a few points at a time and keeps its sorted
// run; each size must score as the plain rule does. The run turns, goes
// back over itself and straight up, so that points land inside the sorted
// run, the sorting axis changes, and keys tie.
TEST(VecStrokeKernels, SortedRunGrownByWindowsScoresAsItReads)
{
    std::mt19937 rng(4108);
    std::vector<std::int32_t> xs, ys;
    std::int32_t x = 0, y = 0;
    for (int k = 0; k < 2600; ++k) {
        if (k >= 300 && k < 360) {
            x -= 10;  // a short way back: new keys come in falling order
        } else if (k < 700) {
            x += 20 + static_cast<std::int32_t>(rng() % 5);
        } else if (k < 1100) {
            x -= 30;
            y += static_cast<std::int32_t>(rng() % 7);
        } else if (k < 1700) {
            y += 40;
        } else {
            x += static_cast<std::int32_t>(rng() % 61) - 30;
            y -= static_cast<std::int32_t>(rng() % 11);
        }
        xs.push_back(x);
        ys.push_back(y);
    }
    xs.resize(xs.size() + vec::box_list_slack);
    ys.resize(ys.size() + vec::box_list_slack);
    for (const score_path& path : score_paths()) {
        if (!path.sorted)
            continue;
        vec::sorted_run sorted;
        std::size_t n = 0;
        for (int window = 0; n < 2600; ++window) {
            n = std::min<std::size_t>(2600, n + 1 + rng() % (window % 4 == 0 ? 200 : 8));
            sorted.extend(xs.data(), ys.data(), n);
            ASSERT_EQ(sorted.size(), n);
            // A candidate from the window's first point to its last, and
            // small ones around points the window just took in and any
            // others.
            std::vector<std::array<std::int32_t, 8>> candidates = {{xs[0], xs[n / 3], xs[2 * n / 3], xs[n - 1], ys[0],
                ys[n / 3] + 400, ys[2 * n / 3] - 400, ys[n - 1]}};
            for (int c = 0; c < 6; ++c) {
                const std::size_t p = c < 3 ? n - 1 - rng() % std::min<std::size_t>(n, 10) : rng() % n;
                // A flat wave through the point: its last boxes cover the
                // x values around it, thinly.
                candidates.push_back({xs[p] - 40, xs[p] - 10, xs[p] + 10, xs[p] + 40, ys[p] - 3, ys[p] + 3, ys[p] - 3, ys[p] + 3});
            }
            for (const auto& c : candidates) {
                const std::int32_t* bx = c.data();
                const std::int32_t* by = c.data() + 4;
                const std::int64_t need = window % 2 ? 0 : 1 + static_cast<std::int64_t>(rng() % n);
                reference_score reference{need, 0, true};
                const int want = reference(bx, by, {xs.begin(), xs.begin() + static_cast<std::ptrdiff_t>(n)},
                    {ys.begin(), ys.begin() + static_cast<std::ptrdiff_t>(n)}, 9, static_cast<int>(n));
                const auto [score, counted] = score_along(path, bx, by, xs, ys, n, need, true, &sorted);
                EXPECT_EQ(score, want) << path.name << " " << n;
                EXPECT_EQ(counted, reference.counted) << path.name << " " << n;
            }
        }
    }
}

// The last boxes of a halving worked out piece by piece, as the plain
// halving reaches them.
void literal_pieces(const std::int32_t* bx, const std::int32_t* by, int depth, std::size_t pos, std::size_t bit,
    std::vector<fixed_box>& out)
{
    if (depth == 0) {
        out[pos] = {std::min({bx[0], bx[1], bx[2], bx[3]}), std::max({bx[0], bx[1], bx[2], bx[3]}),
            std::min({by[0], by[1], by[2], by[3]}), std::max({by[0], by[1], by[2], by[3]})};
        return;
    }
    std::int32_t hx[7], hy[7];
    for (auto [v, h] : {std::pair{bx, hx}, std::pair{by, hy}}) {
        auto mid = [](std::int64_t a, std::int64_t b) { return static_cast<std::int32_t>((a + b) / 2); };
        const std::int32_t ab = mid(v[0], v[1]), bc = mid(v[1], v[2]), cd = mid(v[2], v[3]);
        const std::int32_t abc = mid(ab, bc), bcd = mid(bc, cd);
        const std::int32_t all[7] = {v[0], ab, abc, mid(abc, bcd), bcd, cd, v[3]};
        std::copy(all, all + 7, h);
    }
    literal_pieces(hx, hy, depth - 1, pos, bit * 2, out);
    literal_pieces(hx + 3, hy + 3, depth - 1, pos + bit, bit * 2, out);
}

TEST(VecStrokeKernels, EveryPathGivesTheLastBoxesOfTheHalving)
{
    std::vector<std::pair<const char*, vec::box_kernels>> paths = {{"plain", vec::box_kernels_scalar()}};
    if (paint::avx2_available())
        paths.push_back({"avx2", vec::box_kernels_avx2()});
    std::mt19937 rng(5110);
    for (int round = 0; round < 300; ++round) {
        const int depth = round % 11;
        std::int32_t bx[4], by[4];
        constexpr std::int32_t near_end = std::int32_t{1} << 30;
        for (int q = 0; q < 4; ++q) {
            // Odd and even, both signs, and the ends of the range, where a
            // sum of two leaves 32 bits and odd negative sums round up; and
            // the ends of the range a sum of two stays inside 32 bits in,
            // with every control inside it or two just outside.
            switch (round % 6) {
            case 4:
            case 5: bx[q] = q % 2 ? near_end - 1 - static_cast<std::int32_t>(rng() % 3) : -near_end + static_cast<std::int32_t>(rng() % 3);
                    by[q] = q < 2 ? -near_end : near_end - 1;
                    if (round % 6 == 5 && q >= 2)
                        by[q] = near_end;
                    break;
            case 0: bx[q] = static_cast<std::int32_t>(rng() % 2001) - 1000; by[q] = static_cast<std::int32_t>(rng() % 7) - 3; break;
            case 1: bx[q] = static_cast<std::int32_t>(rng()); by[q] = static_cast<std::int32_t>(rng()); break;
            case 2: bx[q] = q % 2 ? INT32_MAX - static_cast<std::int32_t>(rng() % 3) : INT32_MIN + static_cast<std::int32_t>(rng() % 3);
                    by[q] = q < 2 ? INT32_MIN : INT32_MAX; break;
            default: bx[q] = -1 - static_cast<std::int32_t>(rng() % 5); by[q] = static_cast<std::int32_t>(rng() % 5) - 2; break;
            }
        }
        const std::size_t size = std::size_t{1} << depth;
        std::vector<fixed_box> want(size);
        literal_pieces(bx, by, depth, 0, 1, want);
        for (const auto& [path, kernels] : paths) {
            std::vector<std::int32_t> room(20 * size, -7);
            vec::piece_boxes out{room.data(), room.data() + size, room.data() + 2 * size, room.data() + 3 * size,
                room.data() + 4 * size};
            kernels.pieces(bx, by, depth, out);
            for (std::size_t k = 0; k < size; ++k) {
                EXPECT_EQ(out.x0[k], want[k].x0) << path << " " << round << " box " << k;
                EXPECT_EQ(out.x1[k], want[k].x1) << path << " " << round << " box " << k;
                EXPECT_EQ(out.y0[k], want[k].y0) << path << " " << round << " box " << k;
                EXPECT_EQ(out.y1[k], want[k].y1) << path << " " << round << " box " << k;
            }
        }
    }
}

TEST(VecStrokeKernels, EveryPathCountsTheSortedPointsInEachBox)
{
    std::vector<std::pair<const char*, vec::box_kernels>> paths = {{"plain", vec::box_kernels_scalar()}};
    if (paint::avx2_available())
        paths.push_back({"avx2", vec::box_kernels_avx2()});
    std::mt19937 rng(4107);
    for (int round = 0; round < 300; ++round) {
        // Sorted keys with runs of ties, the other value anywhere; the room
        // past n holds keys inside every box, which must not count.
        const std::size_t n = round % 9 == 0 ? rng() % 4 : rng() % (round % 2 ? 60 : 3000);
        std::vector<std::int32_t> key(n + vec::box_list_slack, 0), other(n + vec::box_list_slack, 0);
        std::int32_t k = static_cast<std::int32_t>(rng() % 100) - 50;
        for (std::size_t i = 0; i < n; ++i) {
            k += static_cast<std::int32_t>(rng() % 4 == 0 ? 0 : rng() % 30);
            key[i] = k;
            other[i] = static_cast<std::int32_t>(rng() % 400) - 200;
        }
        const vec::sorted_points points{key.data(), other.data(), n};
        // Boxes that follow the keys with a step now and then back or far
        // ahead, and ones that lie beyond every key.
        const std::size_t boxes = 1 + rng() % 300;
        std::vector<std::int32_t> k0(boxes), k1(boxes), o0(boxes), o1(boxes);
        std::int32_t at = -60;
        for (std::size_t b = 0; b < boxes; ++b) {
            const unsigned step = rng() % 10;
            at += step == 0 ? -static_cast<std::int32_t>(rng() % 3000) : step == 1 ? static_cast<std::int32_t>(rng() % 5000) : static_cast<std::int32_t>(rng() % 60);
            k0[b] = at;
            k1[b] = at + static_cast<std::int32_t>(rng() % (rng() % 8 == 0 ? 2000 : 90));
            o0[b] = static_cast<std::int32_t>(rng() % 400) - 200;
            o1[b] = o0[b] + static_cast<std::int32_t>(rng() % 300);
        }
        std::vector<std::uint16_t> order(boxes);
        for (std::size_t b = 0; b < boxes; ++b)
            order[b] = static_cast<std::uint16_t>(round % 3 == 0 ? rng() % boxes : b);
        std::vector<std::int32_t> want(boxes, 0);
        for (std::size_t d = 0; d < boxes; ++d) {
            const std::size_t b = order[d];
            for (std::size_t i = 0; i < n; ++i)
                want[d] += key[i] >= k0[b] && key[i] <= k1[b] && other[i] >= o0[b] && other[i] <= o1[b];
        }
        for (std::size_t i = n; i < key.size(); ++i)
            key[i] = at;
        for (const auto& [path, kernels] : paths) {
            std::vector<std::int32_t> got(boxes, -1);
            // Any hint, even one past the points, gives the same counts.
            std::size_t hint = rng() % (n + 3);
            kernels.piece_counts(points, {k0.data(), k1.data(), o0.data(), o1.data()}, order.data(), boxes, got.data(), hint);
            EXPECT_EQ(got, want) << path << " " << round;
        }
    }
}

}  // namespace vec_stroke_kernels_test
