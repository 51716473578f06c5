// Cost of one tip request: get_tip across the size ranges (resampled below
// 60 pixels, cached above), the resampling alone, a stroke whose size
// follows the pressure, a small tip's column sums alone, and
// get_rotated_tip at three sizes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "brush/tip/brush_bitmap_factory.h"
#include "brush/tip/tip_column_sums.h"
#include "image/blend/composite_kernels.h"

namespace {

constexpr double max_size = 400;
constexpr int source_size = 600;

// A soft round source like a real brush image: 255 inside, falling off to 0
// over the outer fifth of the radius.
std::unique_ptr<paint::BrushBitmap> round_source()
{
    auto tip = std::make_unique<paint::BrushBitmap>(source_size);
    double r = source_size / 2.0;
    for (int y = 0; y < source_size; ++y)
        for (int x = 0; x < source_size; ++x) {
            double dx = x + 0.5 - r, dy = y + 0.5 - r;
            double d = std::sqrt(dx * dx + dy * dy) / r;
            double v = d < 0.8 ? 1 : d < 1 ? (1 - d) / 0.2 : 0;
            tip->at(x, y) = static_cast<std::uint16_t>(v * 255);
        }
    return tip;
}

// Asks for a tip of one size each iteration, as a stroke does: a sub-pixel
// offset that changes per dab.
void request_tips(benchmark::State& state, paint::BrushBitmap_factory& factory, double size)
{
    double f = 0;
    for (auto _ : state) {
        f += 0.37;
        if (f >= 1)
            f -= 1;
        benchmark::DoNotOptimize(factory.get_tip(size, f, 1 - f));
    }
}

void BM_get_tip(benchmark::State& state)
{
    auto source = round_source();
    paint::BrushBitmap_factory factory(max_size);
    factory.set_source(source.get());
    double size = static_cast<double>(state.range(0));
    // The first request of a cached size fills its slot; measure the steady
    // state of a stroke, with a sub-pixel offset that changes per dab.
    factory.get_tip(size, 0, 0);
    request_tips(state, factory, size);
}
BENCHMARK(BM_get_tip)->Arg(5)->Arg(30)->Arg(59)->Arg(61)->Arg(150)->Arg(400)->Unit(benchmark::kMicrosecond);

// The resampling itself, with the factory remembering nothing: a stroke
// whose sub-pixel offsets hardly ever repeat (the memory's lookups cost
// only a little beside it). range(0): the dab size (4: radius 2, 16:
// radius 8).
void BM_resample_tip(benchmark::State& state)
{
    auto source = round_source();
    paint::BrushBitmap_factory factory(max_size);
    factory.memo().set_budget(0);
    factory.set_source(source.get());
    const double size = static_cast<double>(state.range(0));
    request_tips(state, factory, size);
}
BENCHMARK(BM_resample_tip)->Arg(4)->Arg(16)->Arg(30)->Arg(59)->Unit(benchmark::kMicrosecond);

// A stroke whose pressure sets its size: the size moves a little from dab
// to dab around range(0) (as an inking pen's 18), the offsets as in
// request_tips, so the scale changes at nearly every dab and a small tip's
// column sums are made anew more often than they are met again.
void BM_pressure_sized_tips(benchmark::State& state)
{
    auto source = round_source();
    paint::BrushBitmap_factory factory(max_size);
    factory.set_source(source.get());
    const double size = static_cast<double>(state.range(0));
    double f = 0, phase = 0;
    for (auto _ : state) {
        f += 0.37;
        if (f >= 1)
            f -= 1;
        phase += 0.013;
        benchmark::DoNotOptimize(factory.get_tip(size * (0.75 + 0.25 * std::sin(phase)), f, 1 - f));
    }
}
BENCHMARK(BM_pressure_sized_tips)->Arg(8)->Arg(18)->Arg(30)->Unit(benchmark::kMicrosecond);

// The column sums of a small tip alone, as a stroke whose scale changes
// at every dab makes them: a 23-pixel input (an 18-pixel dab's) at scales
// of 0.6 to 1 and every offset. range(0): 0 for AVX2, 1 for AVX-512
// (skipped where the processor lacks the set).
void BM_tip_column_sums(benchmark::State& state)
{
    const bool wide = state.range(0) == 1;
    if (!(wide ? paint::avx512_available() : paint::avx2_available())) {
        state.SkipWithError("the processor lacks the set");
        return;
    }
    constexpr int n = 23;
    paint::BrushBitmap input(n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            input.at(x, y) = static_cast<std::uint16_t>((x * 37 + y * 11) % 256);
    std::vector<std::uint32_t> sums(static_cast<std::size_t>(n) * paint::tip_column_sums::columns);
    std::uint32_t h = 154, t0 = 0;
    for (auto _ : state) {
        h = h == 256 ? 154 : h + 1;
        t0 = (t0 + 97) & 255;
        if (wide)
            paint::sum_tip_columns_avx512(input, h, t0, sums.data());
        else
            paint::sum_tip_columns_avx2(input, h, t0, sums.data());
        benchmark::DoNotOptimize(sums.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_tip_column_sums)->Arg(0)->Arg(1);

void BM_get_rotated_tip(benchmark::State& state)
{
    auto source = round_source();
    paint::BrushBitmap_factory factory(max_size);
    factory.set_source(source.get());
    double size = static_cast<double>(state.range(0));
    double angle = 0;
    int margin = 0;
    for (auto _ : state) {
        angle += 0.1;
        benchmark::DoNotOptimize(factory.get_rotated_tip(size, 0.3, 0.6, angle, factory.work(), margin));
    }
}
BENCHMARK(BM_get_rotated_tip)->Arg(30)->Arg(100)->Arg(400)->Unit(benchmark::kMicrosecond);
// A 68-pixel tip (a pencil's) turned by 360 angles, the same ones on every
// run, so that instruction counts of two builds compare.
BENCHMARK(BM_get_rotated_tip)
    ->Name("BM_get_rotated_tip_steps")
    ->Arg(68)
    ->Iterations(360)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
