// The freehand-to-bezier converter on drags of 500 and 2000 points (a wavy
// track, as a hand draws), and the nearest-segment search of a sub path of
// 1000 nodes, as node insertion and ruler picking run it on every click.
#include <benchmark/benchmark.h>

#include <cmath>

#include "bench/support/smoke.h"
#include "image/path/sub_path.h"
#include "tools/conv_vec.h"

namespace {

using namespace paint;

// range(0): points of the drag (a tenth in a smoke run).
void BM_ConvertFreehandTrack(benchmark::State& state)
{
    const int n = int(state.range(0)) / (fp_bench::smoke_run() ? 10 : 1);
    long segments = 0;
    for (auto _ : state) {
        state.PauseTiming();
        c_conv_vec c;
        for (int i = 0; i < n; ++i)
            c.add_point(100 + i * 1.5, 400 + 120 * std::sin(i / 60.0) + 8 * std::sin(i / 7.0), 4096);
        state.ResumeTiming();
        c.convert();
        segments = c.result.size();
        benchmark::DoNotOptimize(segments);
    }
    state.counters["segments"] = double(segments);
}
BENCHMARK(BM_ConvertFreehandTrack)->Arg(500)->Arg(2000)->ArgName("points")->Unit(benchmark::kMicrosecond);

void BM_NearestSegmentOf1000Nodes(benchmark::State& state)
{
    SubPath path;
    for (int i = 0; i < 1000; ++i) {
        auto* item = new c_path_item;
        const double a = i * 0.05;
        item->anchor = Pos2d{500 + 400 * std::cos(a) * (1 + i / 2000.0), 500 + 400 * std::sin(a)};
        item->out = Pos2d{item->anchor.x + 6, item->anchor.y - 4};
        item->in = Pos2d{item->anchor.x - 6, item->anchor.y + 4};
        path.items.push_back(item);
    }
    int k = 0;
    for (auto _ : state) {
        const double x = 100 + (k * 37) % 800, y = 100 + (k * 53) % 800;
        ++k;
        benchmark::DoNotOptimize(path.nearest_segment(x, y));
    }
}
BENCHMARK(BM_NearestSegmentOf1000Nodes)->Unit(benchmark::kMicrosecond);

}  // namespace
