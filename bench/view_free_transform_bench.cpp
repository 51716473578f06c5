// Free transform: rebuilding the floating object for 2000 x 2000 and
// 4000 x 4000 content at scale 0.5, 1 and 2, angles 0 and 30 degrees; the
// sampling kernels alone, scalar against AVX2; and lifting a 4000 x 4000
// layer out into the transform source, with and without a selection.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <map>
#include <memory>
#include <vector>

#include "bench/support/isa_context.h"
#include "bench/support/bench_services.h"
#include "bench/support/smoke.h"
#include "image/bitmap/bitmap.h"
#include "image/blend/composite_kernels.h"
#include "image/document/pic.h"
#include "image/layer/layer.h"
#include "image/layer/layer_list.h"
#include "image/object/image_object.h"
#include "image/tiles/tile_access.h"
#include "image/undo/undo_records.h"
#include "views/transform_source.h"

namespace {

using namespace paint;
using namespace paint::bench;

constexpr double deg = 3.141592653589793 / 180;

// A picture of side x side whose one layer is opaque and patterned.
std::unique_ptr<Pic> content(int side)
{
    TileMgr* mgr = installed_services().get_tile_mgr();
    auto pic = std::make_unique<Pic>(mgr, side, side);
    auto* layer = new Layer(pic.get());
    pic->layers->insert(0, layer);
    pic->set_current_layer(layer);
    pic->rebuild_tree();
    for (int r = 0; r < pic->tile_rows; ++r)
        for (int c = 0; c < pic->tile_columns; ++c) {
            t_tile<64, 4>* tile = layer->base_tile(c, r);
            mgr->alloc(tile);
            t_tile_w<64, 4> px(tile);
            for (int i = 0; i < 64 * 64; ++i) {
                unsigned char* p = px.pixels + i * 4;
                p[0] = static_cast<unsigned char>(i + c);
                p[1] = static_cast<unsigned char>(i >> 4);
                p[2] = static_cast<unsigned char>(r * 7);
                p[3] = 255;
            }
        }
    return pic;
}

// One lifted source per size, kept for the program.
c_transform_src& source(int side)
{
    static std::map<int, std::pair<std::unique_ptr<Pic>, std::unique_ptr<c_transform_src>>> kept;
    auto& entry = kept[side];
    if (!entry.second) {
        entry.first = content(side);
        entry.second = std::make_unique<c_transform_src>(entry.first.get(), entry.first->current_layer());
        delete entry.second->undo;
        entry.second->undo = nullptr;
    }
    return *entry.second;
}

// Processor time of every thread of the program, in seconds.
double process_seconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// range(0): content side; range(1): scale x 100; range(2): degrees.
// "all_cpu_ms" is the processor time of the interface thread and the
// workers together per rebuild (cpu_time is the calling thread's alone);
// "peak_MB" the program's peak resident memory.
void BM_RebuildFloat(benchmark::State& state)
{
    const int side = int(state.range(0));
    c_transform_src& src = source(side);
    FloatObject* object = nullptr;
    // The first build makes the floating tiles; the figures are of rebuilds.
    object = src.build_float(side * 0.5, side * 0.5, 1.0, 0.0, object);
    const double cpu0 = process_seconds();
    for (auto _ : state)
        object = src.build_float(side * 0.5, side * 0.5, state.range(1) / 100.0, double(state.range(2)) * deg, object);
    state.counters["all_cpu_ms"] = benchmark::Counter((process_seconds() - cpu0) * 1e3 / double(state.iterations()));
    state.counters["tiles"] = src.tiles_rendered;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_MB"] = double(usage.ru_maxrss) / 1024.0;
    delete object;
}
BENCHMARK(BM_RebuildFloat)
    ->ArgsProduct({{2000, 4000}, {50, 100, 200}, {0, 30}})
    ->ArgNames({"side", "scale%", "deg"})
    ->Unit(benchmark::kMillisecond);

// The first build of a transform: a new floating object whose tiles are
// all made afresh, at scale 1. range(0): degrees.
void BM_FirstBuild4000(benchmark::State& state)
{
    c_transform_src& src = source(4000);
    const double cpu0 = process_seconds();
    for (auto _ : state)
        delete src.build_float(2000, 2000, 1.0, double(state.range(0)) * deg, nullptr);
    state.counters["all_cpu_ms"] = benchmark::Counter((process_seconds() - cpu0) * 1e3 / double(state.iterations()));
}
BENCHMARK(BM_FirstBuild4000)->Arg(0)->Arg(30)->ArgName("deg")->Unit(benchmark::kMillisecond);

// The sampling kernels alone on one thread: every floating tile of the
// 4000 x 4000 source. range(0): 0 the scalar kernel, 1 AVX2, 2 AVX-512;
// range(1): degrees (5: a turn as the preview's Alt drag makes); range(2):
// scale x 100. "even_rows" is 1 when the
// source's whole row table is evenly spaced in memory.
void BM_TileKernel(benchmark::State& state)
{
    if ((state.range(0) == 1 && !avx2_available()) || (state.range(0) == 2 && !avx512_transform_available())) {
        state.SkipWithError("not on this processor");
        return;
    }
    const tf_tile_kernel kernel = state.range(0) == 2 ? transform_tile_avx512
        : state.range(0) == 1                         ? transform_tile_avx2
                                                      : transform_tile_scalar;
    const int side = 4000;
    c_transform_src& src = source(side);
    const double angle = double(state.range(1)) * deg, scale = double(state.range(2)) / 100;
    delete src.build_float(side * 0.5, side * 0.5, scale, angle, nullptr);  // only the parameters are wanted
    std::vector<unsigned char> pixels(64 * 64 * 4);
    std::int64_t done = 0;
    for (auto _ : state)
        for (int i = 0; i < src.tiles_down; ++i)
            for (int j = 0; j < src.tiles_across; ++j) {
                kernel(pixels.data(), src.walk_of(src.src_of(Pos2d(j * 64, i * 64)), 1.0 / scale, angle),
                    src.bitmap->rows());
                benchmark::DoNotOptimize(pixels.data());
                done += 64 * 64;
            }
    state.counters["Mpx/s"] = benchmark::Counter(double(done) * 1e-6, benchmark::Counter::kIsRate);
    state.counters["even_rows"] =
        tf_find_even_rows(src.bitmap->rows(), -1, src.bitmap->height - 2, std::size_t(src.bitmap->width) * 4).even;
}
BENCHMARK(BM_TileKernel)
    ->ArgsProduct({{0, 1, 2}, {0, 5, 30}, {100, 200}})
    ->ArgNames({"simd", "deg", "scale%"})
    ->Unit(benchmark::kMillisecond);

// range(0): 1 with a selection of the left half.
void BM_Lift4000(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<Pic> pic = content(4000);
        if (state.range(0)) {
            c_bitmap<unsigned char> mask(pic->selection_bitmap()->width, pic->selection_bitmap()->height);
            mask.fill(0);
            mask.fill_rect(0, 0, 2000, 4000, 255);
            pic->set_selection(mask);
        }
        state.ResumeTiming();
        c_transform_src src(pic.get(), pic->current_layer());
        state.PauseTiming();
        delete src.undo;
        src.undo = nullptr;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Lift4000)->Arg(0)->Arg(1)->ArgName("selection")->Unit(benchmark::kMillisecond)->Iterations(fp_bench::iterations(3));

}  // namespace
