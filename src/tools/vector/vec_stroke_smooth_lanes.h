// The vector form of the smoothing's relaxation (vec_stroke_smooth.h),
// written once over a lane type L and built per instruction set by a file
// that includes it inside its target block. L gives: V, the lane count n,
// set1, load, store (aligned), mul, add, and product(a, b), a scalar
// product never fused into a sum.
//
// A sweep is one long chain: every value needs the one relaxed just before
// it, a multiply and two adds per point, and no reordering of the sums gives
// the same bits. So the inner points are cut into runs of equal length, one
// per lane of a few vectors, laid out row by row (row t holds the t-th point
// of every run), and a sweep runs the runs' chains side by side, each
// exactly as the plain form would, in as many times fewer steps. Only a
// run's first value is not known when its chain starts: it needs the last
// value of the run before, which that chain gives only at its end. The
// chain starts from the value as the sweep found it instead; when the run
// before ends with a value that differs from it, the run's chain runs again
// one lane alone from the true value, until it gives a value it gave before
// (from there on the two are the same). The weight is about 1e-4, so a
// wrong start fades out of the chain within a few points. The sweeps read
// one copy of the points and write the other, so that the points as the
// sweep found them are at hand for those reruns. The points past the whole
// runs are relaxed one by one between the runs' chains and the end, in
// their natural place.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vec::smooth_lanes {

// Runs shorter than this go to the plain form: the reruns and the layout
// would cost more than the chains save.
inline constexpr std::size_t shortest_run = 32;
// Chains run side by side in groups of this many vectors: a step's
// multiply and two adds take about three times as long to give their
// result as to start, and the next step needs it (the smoothing of a
// 40000-point stroke took 12.6 ms with AVX2 at 4, 13.5 at 3, 14 at 6, and
// 33 in the plain form, on the 2.6 GHz Xeon under load). One
// coordinate at a time, so that both copies of a long stroke's values stay
// in the second-level cache.
inline constexpr std::size_t chain_groups = 4;

template <class L>
struct layout {
    static constexpr std::size_t n = L::n;
    static constexpr std::size_t lanes = chain_groups * n;
    using V = typename L::V;

    double* v;  // the values in their natural order
    std::size_t count, rows;  // rows: the length of a run
    double w, c;
    double* a;  // the runs' values, row by row
    double* b;  // the other copy

    double* row(double* copy, std::size_t t) const { return copy + t * lanes; }
    // Natural position of run i's row t.
    std::size_t position(std::size_t i, std::size_t t) const { return 1 + i * rows + t; }
    // The first point past the runs.
    std::size_t rest() const { return 1 + lanes * rows; }

    static bool same_bits(double x, double y)
    {
        return std::bit_cast<std::uint64_t>(x) == std::bit_cast<std::uint64_t>(y);
    }

    double relax_plain(double left, double mid, double right) const
    {
        return L::product(w, left) + L::product(c, mid) + L::product(w, right);
    }

    // The forward sweep: reads from, writes to.
    void forward(const double* from, double* to) const
    {
        alignas(64) double start[lanes], right_end[lanes];
        // A run's left neighbour: the run before's last, as it will be
        // relaxed (guessed), the fixed first point for the first run.
        start[0] = v[0];
        for (std::size_t i = 1; i < lanes; ++i)
            start[i] = from[(rows - 1) * lanes + i - 1];
        // The last row's right neighbours: the next run's first as the sweep
        // finds it, and the first point past the runs.
        for (std::size_t i = 0; i + 1 < lanes; ++i)
            right_end[i] = from[i + 1];
        right_end[lanes - 1] = v[rest()];
        const V wv = L::set1(w), cv = L::set1(c);
        V acc[chain_groups], next[chain_groups];
#pragma GCC unroll 8
        for (std::size_t g = 0; g < chain_groups; ++g) {
            acc[g] = L::load(start + g * n);
            next[g] = L::load(from + g * n);
        }
        for (std::size_t t = 0; t < rows; ++t) {
            const double* after = t + 1 < rows ? from + (t + 1) * lanes : right_end;
            // Unrolled, so that the chains stay in registers.
#pragma GCC unroll 8
            for (std::size_t g = 0; g < chain_groups; ++g) {
                const V mid = next[g];
                next[g] = L::load(after + g * n);
                acc[g] = L::add(L::add(L::mul(wv, acc[g]), L::mul(cv, mid)), L::mul(wv, next[g]));
                L::store(to + t * lanes + g * n, acc[g]);
            }
        }
        // Runs whose start was guessed wrong, in order.
        for (std::size_t i = 1; i < lanes; ++i) {
            double x = to[(rows - 1) * lanes + i - 1];
            if (same_bits(x, start[i]))
                continue;
            for (std::size_t t = 0; t < rows; ++t) {
                const double right = t + 1 < rows ? from[(t + 1) * lanes + i] : right_end[i];
                x = relax_plain(x, from[t * lanes + i], right);
                double& out = to[t * lanes + i];
                if (same_bits(x, out))
                    break;
                out = x;
            }
        }
        // The points past the runs.
        double x = to[(rows - 1) * lanes + lanes - 1];
        for (std::size_t k = rest(); k + 1 < count; ++k) {
            x = relax_plain(x, v[k], v[k + 1]);
            v[k] = x;
        }
    }

    // The backward sweep: reads from, writes to.
    void backward(const double* from, double* to) const
    {
        alignas(64) double start[lanes], left_end[lanes];
        // The points past the runs first, from the end down.
        double x = v[count - 1];
        for (std::size_t k = count - 2; k >= rest(); --k) {
            const double left = k > rest() ? v[k - 1] : from[(rows - 1) * lanes + lanes - 1];
            x = relax_plain(left, v[k], x);
            v[k] = x;
        }
        // A run's right neighbour: the next run's first, as it will be
        // relaxed (guessed); for the last run, the point after it.
        for (std::size_t i = 0; i + 1 < lanes; ++i)
            start[i] = from[i + 1];
        start[lanes - 1] = v[rest()];
        // The first row's left neighbours: the run before's last as the sweep
        // finds it, the fixed first point for the first run.
        left_end[0] = v[0];
        for (std::size_t i = 1; i < lanes; ++i)
            left_end[i] = from[(rows - 1) * lanes + i - 1];
        const V wv = L::set1(w), cv = L::set1(c);
        V acc[chain_groups], mid[chain_groups];
#pragma GCC unroll 8
        for (std::size_t g = 0; g < chain_groups; ++g) {
            acc[g] = L::load(start + g * n);
            mid[g] = L::load(from + (rows - 1) * lanes + g * n);
        }
        for (std::size_t t = rows; t-- > 0;) {
            const double* before = t > 0 ? from + (t - 1) * lanes : left_end;
#pragma GCC unroll 8
            for (std::size_t g = 0; g < chain_groups; ++g) {
                const V left = L::load(before + g * n);
                acc[g] = L::add(L::add(L::mul(wv, left), L::mul(cv, mid[g])), L::mul(wv, acc[g]));
                L::store(to + t * lanes + g * n, acc[g]);
                mid[g] = left;
            }
        }
        for (std::size_t i = lanes - 1; i-- > 0;) {
            x = to[i + 1];
            if (same_bits(x, start[i]))
                continue;
            for (std::size_t t = rows; t-- > 0;) {
                const double left = t > 0 ? from[(t - 1) * lanes + i] : left_end[i];
                x = relax_plain(left, from[t * lanes + i], x);
                double& out = to[t * lanes + i];
                if (same_bits(x, out))
                    break;
                out = x;
            }
        }
    }
};

// The whole smoothing; the plain form for short strokes.
template <class L>
void relax(double* xs, double* ys, double* ps, std::size_t count, double w, double wp, int passes)
{
    constexpr std::size_t lanes = layout<L>::lanes;
    if (count < 3 || (count - 2) / lanes < shortest_run) {
        smooth_relax_scalar(xs, ys, ps, count, w, wp, passes);
        return;
    }
    const std::size_t rows = (count - 2) / lanes, size = rows * lanes;
    // Kept from stroke to stroke, as the caller keeps its own block.
    thread_local std::vector<double> kept;
    if (kept.size() < 2 * size + 8)
        kept.resize(2 * size + 8);
    // Whole vectors aligned for the loads.
    double* base = kept.data();
    while (reinterpret_cast<std::uintptr_t>(base) % 64 != 0)
        ++base;
    for (double* v : {xs, ys, ps}) {
        const double wv = v == ps ? wp : w;
        const layout<L> s{v, count, rows, wv, 1 - L::product(2, wv), base, base + size};
        for (std::size_t i = 0; i < lanes; ++i)
            for (std::size_t t = 0; t < rows; ++t)
                s.a[t * lanes + i] = v[s.position(i, t)];
        for (int pass = 0; pass < passes; ++pass) {
            s.forward(s.a, s.b);
            s.backward(s.b, s.a);
        }
        for (std::size_t i = 0; i < lanes; ++i)
            for (std::size_t t = 0; t < rows; ++t)
                v[s.position(i, t)] = s.a[t * lanes + i];
    }
}

}  // namespace vec::smooth_lanes
