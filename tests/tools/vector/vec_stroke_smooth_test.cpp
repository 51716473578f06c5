#include "tools/vector/vec_stroke_smooth.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "image/blend/composite_kernels.h"

namespace vec_stroke_smooth_test {

// The relaxation as it reads: each pass runs forward, every inner value from
// its just relaxed left neighbour and its right one as the pass found it,
// then backward the same way from the second last value down.
void literal_relax(std::vector<double>& v, double w, int passes)
{
    const std::size_t n = v.size();
    if (n < 3)
        return;
    for (int pass = 0; pass < passes; ++pass) {
        for (std::size_t k = 1; k + 1 < n; ++k)
            v[k] = w * v[k - 1] + (1 - 2 * w) * v[k] + w * v[k + 1];
        for (std::size_t k = n - 2; k >= 1; --k)
            v[k] = w * v[k - 1] + (1 - 2 * w) * v[k] + w * v[k + 1];
    }
}

// The same to the bit; any two values that are not numbers count as the same.
bool same(double a, double b)
{
    if (std::isnan(a) && std::isnan(b))
        return true;
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

struct stroke_case {
    const char* name;
    std::size_t count;
    double w, wp;
    int passes;
    int shape;  // 0 a random walk, 1 a zigzag with sharp turns, 2 wild values
};

std::vector<double> values(const stroke_case& c, int channel, std::mt19937& rng)
{
    std::uniform_real_distribution<double> step(-3, 3), pressure(0, 4096);
    std::vector<double> v(c.count);
    double at = channel == 0 ? 400 : 300;
    for (std::size_t k = 0; k < c.count; ++k) {
        switch (c.shape) {
        case 0: v[k] = channel == 2 ? pressure(rng) : (at += step(rng)); break;
        case 1: v[k] = channel == 2 ? 3000 : channel == 0 ? 100 + 1.25 * double(k) : double((k / 80) % 2 ? k % 80 : 80 - k % 80) * 12.5; break;
        default: {
            const double wild[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                -std::numeric_limits<double>::infinity(), -0.0, 0.0, 1e300, -1e300, 4.9e-324, 1e-310, 1e6};
            v[k] = k % 97 == 5 ? wild[(k / 97) % 10] : (at += step(rng));
        }
        }
    }
    return v;
}

// Every form of the smoothing gives the literal relaxation's values to the
// bit: strokes too short for the vector layout, ones just long enough and
// with points left past whole runs, long ones, sharp turns, weights strong
// enough that a wrong guess does not fade out for many points, and values
// that are not finite or do not fit the usual range.
TEST(VecStrokeSmooth, EveryFormGivesTheLiteralRelaxation)
{
    std::vector<std::pair<std::string, vec::smooth_fn>> forms = {{"plain", vec::smooth_relax_scalar}};
    if (paint::avx2_available())
        forms.push_back({"avx2", vec::smooth_relax_avx2});
    if (paint::avx512_available())
        forms.push_back({"avx512", vec::smooth_relax_avx512});
    const stroke_case cases[] = {
        {"two points", 2, 1e-4, 1e-5, 100, 0},
        {"three points", 3, 1e-4, 1e-5, 100, 0},
        {"short", 40, 1e-4, 1e-5, 100, 0},
        {"below the vector layout", 500, 1e-4, 1e-5, 100, 0},
        {"just the vector layout", 514, 1e-4, 1e-5, 100, 0},
        {"avx-512 layout with points left", 1024 + 2 + 31, 1e-4, 1e-5, 100, 0},
        {"long", 40001, 1e-4, 1e-5, 100, 0},
        {"sharp turns", 20003, 1e-4, 1e-5, 100, 1},
        {"one pass", 9000, 1e-4, 1e-5, 1, 0},
        {"strong weight", 6000, 0.003, 0.003, 30, 0},
        {"guesses that never fade", 3000, 0.45, 0.3, 7, 0},
        {"half weight", 2500, 0.5, 0.5, 3, 0},
        {"wild values", 7000, 1e-4, 1e-5, 20, 2},
    };
    for (const stroke_case& c : cases) {
        std::mt19937 rng(static_cast<unsigned>(c.count));
        std::vector<double> start[3];
        for (int ch = 0; ch < 3; ++ch)
            start[ch] = values(c, ch, rng);
        std::vector<double> want[3] = {start[0], start[1], start[2]};
        literal_relax(want[0], c.w, c.passes);
        literal_relax(want[1], c.w, c.passes);
        literal_relax(want[2], c.wp, c.passes);
        for (const auto& [name, relax] : forms) {
            std::vector<double> got[3] = {start[0], start[1], start[2]};
            relax(got[0].data(), got[1].data(), got[2].data(), c.count, c.w, c.wp, c.passes);
            for (int ch = 0; ch < 3; ++ch)
                for (std::size_t k = 0; k < c.count; ++k)
                    ASSERT_TRUE(same(got[ch][k], want[ch][k]))
                        << name << ", " << c.name << ": channel " << ch << " value " << k << " is " << got[ch][k]
                        << ", not " << want[ch][k];
        }
    }
}

}  // namespace vec_stroke_smooth_test
