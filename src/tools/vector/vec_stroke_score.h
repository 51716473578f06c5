// The box-halving score of a stroke fit, written once for both forms of the
// box tests. Tests provides static filter and count functions of the
// box_filter_fn and box_count_fn kinds, and for lists of at most
// group_size points a group type: load(xs, ys, n) takes such a list in,
// inside(box, group) gives the bits of its points inside the box, bits(mask)
// counts them. Kept
// free of library calls: the AVX2 file instantiates it under its own target,
// and nothing it compiles may be an inline function another file could
// share.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tools/vector/vec_stroke_kernels.h"

namespace vec {

template <class Tests>
struct box_score {
    static fixed_box bounds(const std::int32_t* bx, const std::int32_t* by)
    {
        auto lo = [](std::int32_t a, std::int32_t b) { return b < a ? b : a; };
        auto hi = [](std::int32_t a, std::int32_t b) { return a < b ? b : a; };
        return {lo(lo(bx[0], bx[1]), lo(bx[2], bx[3])), hi(hi(bx[0], bx[1]), hi(bx[2], bx[3])),
            lo(lo(by[0], by[1]), lo(by[2], by[3])), hi(hi(by[0], by[1]), hi(by[2], by[3]))};
    }

    static int leaf(const std::int32_t* bx, const std::int32_t* by, const std::int32_t* xs, const std::int32_t* ys,
        std::size_t n, score_lists& s)
    {
        const std::size_t count = Tests::count(bounds(bx, by), xs, ys, n);
        s.counted += static_cast<std::int64_t>(count);
        return static_cast<int>(count);
    }

    // The halves' controls, by integer midpoints rounded toward zero: the
    // first half is h[0..3], the second h[3..6].
    static void halve(const std::int32_t* v, std::int32_t* out)
    {
        auto mid = [](std::int32_t a, std::int32_t b) {
            return static_cast<std::int32_t>((static_cast<std::int64_t>(a) + b) / 2);
        };
        const std::int32_t ab = mid(v[0], v[1]), bc = mid(v[1], v[2]), cd = mid(v[2], v[3]);
        const std::int32_t abc = mid(ab, bc), bcd = mid(bc, cd);
        out[0] = v[0];
        out[1] = ab;
        out[2] = abc;
        out[3] = mid(abc, bcd);
        out[4] = bcd;
        out[5] = cd;
        out[6] = v[3];
    }

    // Whether the second half is skipped after the first scored first.
    static bool stops(int first, int half, const score_lists& s)
    {
        return (s.need > 0 && s.counted >= s.need) || (s.pruning && half > 20 && first < 0.2 * half);
    }

    // A box below which at most group_size points remain: they stay in one
    // group, and a box only narrows the mask of the live ones.
    static int small_node(const std::int32_t* bx, const std::int32_t* by, const typename Tests::group& g,
        unsigned live, int depth, int expected, score_lists& s)
    {
        const unsigned in = live & Tests::inside(bounds(bx, by), g);
        if (depth == 0) {
            const int count = Tests::bits(in);
            s.counted += count;
            return count;
        }
        if (in == 0)
            return 0;
        std::int32_t hx[7], hy[7];
        halve(bx, hx);
        halve(by, hy);
        const int half = expected / 2;
        const int first = small_node(hx, hy, g, in, depth - 1, half, s);
        if (stops(first, half, s))
            return first;
        return first + small_node(hx + 3, hy + 3, g, in, depth - 1, half, s);
    }

    static int node(const std::int32_t* bx, const std::int32_t* by, const std::int32_t* xs, const std::int32_t* ys,
        std::size_t n, int depth, int expected, score_lists& s)
    {
        if (depth == 0)
            return leaf(bx, by, xs, ys, n, s);
        std::int32_t* in_x = s.lx[depth];
        std::int32_t* in_y = s.ly[depth];
        const std::size_t count = Tests::filter(bounds(bx, by), xs, ys, n, in_x, in_y);
        if (count == 0)
            return 0;
        std::int32_t hx[7], hy[7];
        halve(bx, hx);
        halve(by, hy);
        const int half = expected / 2;
        if (count <= Tests::group_size) {
            const typename Tests::group g = Tests::load(in_x, in_y, count);
            const unsigned live = (1u << count) - 1u;
            const int first = small_node(hx, hy, g, live, depth - 1, half, s);
            if (stops(first, half, s))
                return first;
            return first + small_node(hx + 3, hy + 3, g, live, depth - 1, half, s);
        }
        // The halves of the last halving are counted here rather than
        // through a call each.
        auto half_score = [&](int k) {
            return depth == 1 ? leaf(hx + k, hy + k, in_x, in_y, count, s)
                              : node(hx + k, hy + k, in_x, in_y, count, depth - 1, half, s);
        };
        const int first = half_score(0);
        if (stops(first, half, s))
            return first;
        return first + half_score(3);
    }

    // The first position whose key is not before(key), searched from hint
    // on or back in steps that double, then by halving the last step; the
    // keys before(key) holds for must all come first.
    template <class Before>
    static std::size_t first_not_before(const std::int32_t* key, std::size_t n, std::size_t hint, Before before)
    {
        std::size_t lo = 0, hi = n;
        if (hint < n && before(key[hint])) {
            lo = hint + 1;
            for (std::size_t step = 1;; step *= 2) {
                const std::size_t probe = lo + step - 1;
                if (probe >= n)
                    break;
                if (!before(key[probe])) {
                    hi = probe;
                    break;
                }
                lo = probe + 1;
            }
        } else {
            hi = hint;
            for (std::size_t step = 1;; step *= 2) {
                if (hi < step)
                    break;
                const std::size_t probe = hi - step;
                if (before(key[probe])) {
                    lo = probe + 1;
                    break;
                }
                hi = probe;
            }
        }
        while (lo < hi) {
            const std::size_t mid = lo + (hi - lo) / 2;
            if (before(key[mid]))
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo;
    }

    static int score(const std::int32_t* bx, const std::int32_t* by, int depth, score_lists& s)
    {
        return node(bx, by, s.x, s.y, s.n, depth, static_cast<int>(s.n), s);
    }
};

}  // namespace vec
