// Dilation and erosion of a 4000 x 4000 selection-like mask by disks of
// radius 1, 10 and 50 (megapixels of mask per second). The mask holds soft
// blobs and a scatter of specks, as fills and magic-wand results do; the cost
// grows with the number of edge pixels times the disk area.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "image/bitmap/bitmap.h"
#include "support/sample_mask.h"

namespace {

constexpr int side = 4000;

using bitmap8 = paint::c_bitmap<unsigned char>;

const bitmap8& source_mask()
{
    static std::unique_ptr<bitmap8> mask = [] {
        auto bm = std::make_unique<bitmap8>(side, side);
        bm->fill(0);
        paint::bench::draw_sample_mask(side, [&](int x, int y) -> unsigned char& { return bm->at(x, y); });
        return bm;
    }();
    return *mask;
}

void restore(bitmap8& work)
{
    std::memcpy(work.data, source_mask().data, work.pixel_count());
}

void BM_Dilate(benchmark::State& state)
{
    const int r = int(state.range(0));
    bitmap8 work(side, side), scratch(side, side);
    for (auto _ : state) {
        state.PauseTiming();
        restore(work);
        state.ResumeTiming();
        work.dilate(r, scratch);
        benchmark::DoNotOptimize(work.data);
    }
    state.counters["MP/s"] = benchmark::Counter(double(side) * side * double(state.iterations()) / 1e6,
        benchmark::Counter::kIsRate);
}

void BM_Erode(benchmark::State& state)
{
    const int r = int(state.range(0));
    bitmap8 work(side, side), scratch(side, side);
    for (auto _ : state) {
        state.PauseTiming();
        restore(work);
        state.ResumeTiming();
        work.erode_rect(r, scratch, 0, 0, side, side);
        benchmark::DoNotOptimize(work.data);
    }
    state.counters["MP/s"] = benchmark::Counter(double(side) * side * double(state.iterations()) / 1e6,
        benchmark::Counter::kIsRate);
}

// Reference in the same run: what every pass costs at least, clearing the
// scratch and copying it back over the mask.
void BM_ClearAndCopyFloor(benchmark::State& state)
{
    bitmap8 work(side, side), scratch(side, side);
    for (auto _ : state) {
        state.PauseTiming();
        restore(work);
        state.ResumeTiming();
        scratch.fill(0);
        std::memcpy(work.data, scratch.data, work.pixel_count());
        benchmark::DoNotOptimize(work.data);
    }
    state.counters["MP/s"] = benchmark::Counter(double(side) * side * double(state.iterations()) / 1e6,
        benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_ClearAndCopyFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dilate)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Erode)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);
