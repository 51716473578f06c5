// The picture view's redraw: a full 1920 x 1080 view of an A4 page at 600
// dpi (direct pass, then the smoothing pass), with and without the workers;
// a 1600 x 1000 view of the page with the view's own worker setting at the
// zooms a user works at; each kernel's scalar and vector path, the latency
// from a changed picture tile to its pixels in the window, and one hand-drag
// scroll step. Throughput is megapixels of destination per second.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cmath>
#include <vector>

#include "bench/support/isa_context.h"
#include "bench/support/view_host.h"
#include "image/blend/composite_kernels.h"
#include "image/paper/paper_cell.h"
#include "views/view_kernels.h"

namespace {

using namespace paint;
using namespace paint::bench;

constexpr double pi = 3.141592653589793;
constexpr int view_w = 1920, view_h = 1080;

Pic* page()
{
    static std::unique_ptr<Pic> pic = patterned_picture(4961, 7016);
    return pic.get();
}

view_host& host()
{
    static view_host h(page(), view_w, view_h);
    return h;
}

void set_transform(PicView& v, double zoom, double degrees)
{
    v.set_view(2480, 3508, zoom, degrees * pi / 180);
}

// Processor time of every thread of the process, in ms.
double process_cpu_ms()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// The first pass after a change: every tile rendered without smoothing.
// all_cpu_ms: the processor time of all threads per redraw.
void BM_FullRedraw_Direct(benchmark::State& state)
{
    view_host& h = host();
    h.view->use_workers = state.range(2) != 0;
    set_transform(*h.view, state.range(0) / 100.0, double(state.range(1)));
    const double cpu0 = process_cpu_ms();
    for (auto _ : state) {
        h.view->mark_all_tiles_dirty();
        h.view->draw_rect(0, 0, view_w, view_h, 0);
    }
    state.counters["MP/s"] = benchmark::Counter(double(state.iterations()) * view_w * view_h / 1e6,
        benchmark::Counter::kIsRate);
    state.counters["all_cpu_ms"] = (process_cpu_ms() - cpu0) / double(state.iterations());
}

// The idle refinement once the view has settled: every tile again, with
// the smoothing pass and an unlimited budget.
void BM_FullRedraw_Smoothing(benchmark::State& state)
{
    view_host& h = host();
    h.view->use_workers = state.range(2) != 0;
    set_transform(*h.view, state.range(0) / 100.0, double(state.range(1)));
    h.screen.advance(1000);
    for (auto _ : state) {
        for (screen_tile& t : h.view->tiles)
            t.unrefined = 1;
        h.view->draw_rect(0, 0, view_w, view_h, 1 << 30);
    }
    state.counters["MP/s"] = benchmark::Counter(double(state.iterations()) * view_w * view_h / 1e6,
        benchmark::Counter::kIsRate);
}

void redraw_args(benchmark::internal::Benchmark* b)
{
    for (auto [zoom, angle] : {std::pair{100, 0}, std::pair{50, 0}, std::pair{33, 0}, std::pair{200, 0},
             std::pair{100, 30}, std::pair{33, 30}})
        for (int workers : {0, 1})
            b->Args({zoom, angle, workers});
    // Wall time: with the workers the calling thread's time says little.
    b->ArgNames({"zoom%", "deg", "workers"})->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_FullRedraw_Direct)->Apply(redraw_args);
BENCHMARK(BM_FullRedraw_Smoothing)->Apply(redraw_args);

// A 1600 x 1000 view of the page as a window shows it: the direct pass
// after a change, or the smoothing pass once the view has settled.
// range(0): zoom x 100; range(1): degrees; range(2): 1 for the smoothing
// pass; range(3): 1 the view's own worker setting, 0 one thread. The
// counter all_cpu_ms is the processor time of all threads per redraw,
// which a shared machine's load does not stretch as it does the wall time.
void BM_PageView(benchmark::State& state)
{
    static view_host h(page(), 1600, 1000);
    static const bool own_setting = h.view->use_workers;
    h.view->use_workers = state.range(3) != 0 && own_setting;
    set_transform(*h.view, state.range(0) / 100.0, double(state.range(1)));
    const bool smoothing = state.range(2) != 0;
    h.screen.advance(1000);
    const double cpu0 = process_cpu_ms();
    for (auto _ : state) {
        if (smoothing) {
            for (screen_tile& t : h.view->tiles)
                t.unrefined = 1;
            h.view->draw_rect(0, 0, 1600, 1000, 1 << 30);
        } else {
            h.view->mark_all_tiles_dirty();
            h.view->draw_rect(0, 0, 1600, 1000, 0);
        }
    }
    state.counters["MP/s"] = benchmark::Counter(double(state.iterations()) * 1600 * 1000 / 1e6,
        benchmark::Counter::kIsRate);
    state.counters["all_cpu_ms"] = (process_cpu_ms() - cpu0) / double(state.iterations());
    state.SetLabel(h.view->use_workers ? "workers" : "one thread");
}
void page_view_args(benchmark::internal::Benchmark* b)
{
    for (auto [zoom, angle] : {std::pair{33, 0}, std::pair{200, 0}, std::pair{100, 30}})
        for (int smoothing : {0, 1})
            for (int workers : {0, 1})
                b->Args({zoom, angle, smoothing, workers});
}
BENCHMARK(BM_PageView)
    ->Apply(page_view_args)
    ->ArgNames({"zoom%", "deg", "smoothing", "workers"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// ---- kernels ----

struct kernel_data {
    std::vector<BYTE> source_bytes, fine_bytes, dest_bytes, mask_bytes;
    view_image source, fine, dest;
    view_mask mask;
    std::vector<paper_cell> cells;
    std::vector<paper_cell*> rows;
    view_paper paper;
    std::vector<view_accumulator> acc;
    std::int32_t weights[256];

    kernel_data()
    {
        auto make = [](std::vector<BYTE>& bytes, view_image& img, int w, int h) {
            img.width = w;
            img.height = h;
            img.stride = (w * 3 + 3) & ~3;
            bytes.resize(std::size_t(img.stride) * h);
            for (std::size_t i = 0; i < bytes.size(); ++i)
                bytes[i] = BYTE(i * 2654435761u >> 24);
            img.bits = bytes.data();
        };
        make(source_bytes, source, 1027, 1027);
        make(fine_bytes, fine, 2051, 2051);
        make(dest_bytes, dest, 512, 256);
        mask_bytes.assign(std::size_t(1026) * 1026, 200);
        mask = view_mask{mask_bytes.data(), 1026, 1026, 1026};
        cells.resize(std::size_t(1026) * 1026);
        for (std::size_t i = 0; i < cells.size(); ++i)
            cells[i] = paper_cell{std::uint16_t(i * 977), std::uint16_t(i * 31), std::uint16_t(i * 7),
                std::uint16_t(i), 0, 0, 0, 0};
        for (int y = 0; y < 1026; ++y)
            rows.push_back(cells.data() + std::size_t(y) * 1026 + 1);
        paper = view_paper{rows.data() + 1, 1026, 1026};
        acc.resize(512);
        for (int i = 0; i < 256; ++i)
            weights[i] = (-2 * i * i * i) / 65025 + (3 * i * i) / 255;
    }

    // A 512 x 256 destination at zoom 0.7, turned 30 degrees.
    view_job job(double s, double degrees) const
    {
        view_job j;
        j.dest = dest;
        j.w = 512;
        j.h = 256;
        const double a = degrees * pi / 180;
        j.px = to_fixed(200);
        j.py = to_fixed(100);
        j.xsx = to_fixed(s * std::cos(a)), j.xsy = to_fixed(s * std::sin(a));
        j.ysx = to_fixed(s * std::cos(a + pi / 2)), j.ysy = to_fixed(s * std::sin(a + pi / 2));
        j.weights = weights;
        return j;
    }
};

kernel_data& data()
{
    static kernel_data d;
    return d;
}

// range(0): 0 scalar, 1 SSE2, 2 AVX2, 3 AVX-512, 4 AVX-512 without VBMI.
const view_kernel_set& set_of(const benchmark::State& state)
{
    switch (state.range(0)) {
    case 4:
        return view_kernels_avx512bw();
    case 3:
        return view_kernels_avx512();
    case 2:
        return view_kernels_avx2();
    case 1:
        return view_kernels_sse2();
    default:
        return view_kernels_scalar();
    }
}

template <class Run>
void kernel_bench(benchmark::State& state, Run run)
{
    if ((state.range(0) == 2 && !avx2_available()) || (state.range(0) == 3 && !view_avx512_available()) ||
        (state.range(0) == 4 && !view_avx512bw_available())) {
        state.SkipWithError("the processor lacks this path");
        return;
    }
    const view_kernel_set& k = set_of(state);
    data();  // made before the timing starts
    static const char* const names[] = {"scalar", "SSE2", "AVX2", "AVX-512", "AVX-512 without VBMI"};
    state.SetLabel(names[state.range(0)]);
    for (auto _ : state) {
        run(k, data());
        benchmark::ClobberMemory();
    }
    state.counters["MP/s"] = benchmark::Counter(double(state.iterations()) * 512 * 256 / 1e6,
        benchmark::Counter::kIsRate);
}

void BM_Kernel_Copy(benchmark::State& state)
{
    kernel_bench(state, [](const view_kernel_set& k, kernel_data& d) {
        view_job j = d.job(1, 0);
        j.xsx = 65536, j.xsy = 0, j.ysx = 0, j.ysy = 65536;
        k.copy(j, d.source);
    });
}
void BM_Kernel_Nearest(benchmark::State& state)
{
    kernel_bench(state, [](const view_kernel_set& k, kernel_data& d) { k.nearest(d.job(1.4, 30), d.source); });
}
void BM_Kernel_Bilinear(benchmark::State& state)
{
    kernel_bench(state, [](const view_kernel_set& k, kernel_data& d) { k.bilinear(d.job(0.7, 30), d.source); });
}
// range(1): the turn in degrees; without one the kernels blend each source
// row once for all its sub-rows.
void BM_Kernel_Super2x2(benchmark::State& state)
{
    const double degrees = double(state.range(1));
    kernel_bench(state, [degrees](const view_kernel_set& k, kernel_data& d) {
        view_super_job sj{d.job(0.7, degrees), 2, 2, d.acc.data()};
        k.supersample(sj, d.fine);
    });
}
void super4x4_bench(benchmark::State& state, double step)
{
    const double degrees = double(state.range(1));
    kernel_bench(state, [degrees, step](const view_kernel_set& k, kernel_data& d) {
        view_super_job sj{d.job(step, degrees), 4, 4, d.acc.data()};
        k.supersample(sj, d.fine);
    });
}
void BM_Kernel_Super4x4(benchmark::State& state)
{
    super4x4_bench(state, 0.7);
}
// The sub-steps of the smoothing pass at zoom 1, at zoom 0.625 (a window
// a pixel) and at zoom 0.33.
void BM_Kernel_Super4x4Zoom1(benchmark::State& state)
{
    super4x4_bench(state, 0.25);
}
void BM_Kernel_Super4x4Zoom0625(benchmark::State& state)
{
    super4x4_bench(state, 0.4);
}
void BM_Kernel_Super4x4Zoom033(benchmark::State& state)
{
    super4x4_bench(state, 0.7576);
}
// The sub-step of the free-transform preview's smoothing pass over a
// 4000-pixel picture (a 1600 x 1000 preview shows it at zoom 0.2375, 4 x 4
// from the full picture): a little over a pixel, where the unturned row
// blends read one or two windows per four sub-columns.
void BM_Kernel_Super4x4Preview(benchmark::State& state)
{
    super4x4_bench(state, 1.0 / (0.2375 * 4));
}
void BM_Kernel_Tint(benchmark::State& state)
{
    kernel_bench(state, [](const view_kernel_set& k, kernel_data& d) {
        static const int rgb[3] = {200, 20, 30};
        for (int y = 0; y < 256; ++y)
            k.tint_blended(d.dest.row(y), d.mask_bytes.data() + y * 512, 512, rgb);
    });
}
void BM_Kernel_PaperNearest(benchmark::State& state)
{
    kernel_bench(state, [](const view_kernel_set& k, kernel_data& d) { k.paper_nearest(d.job(1.4, 30), d.paper); });
}
void BM_Kernel_PaperBilinear(benchmark::State& state)
{
    kernel_bench(state, [](const view_kernel_set& k, kernel_data& d) { k.paper_bilinear(d.job(0.7, 30), d.paper); });
}
void BM_Kernel_Outline(benchmark::State& state)
{
    kernel_bench(state, [](const view_kernel_set& k, kernel_data& d) {
        view_job j = d.job(0.7, 30);
        view_outline_job o;
        o.dest = d.dest;
        o.w = 512, o.h = 256;
        o.px = j.px, o.py = j.py, o.xsx = j.xsx, o.xsy = j.xsy, o.ysx = j.ysx, o.ysy = j.ysy;
        o.source_width = 1027, o.source_height = 1027;
        o.mask = &d.mask;
        k.outline(o);
    });
}

BENCHMARK(BM_Kernel_Copy)->Arg(0)->Arg(1);
BENCHMARK(BM_Kernel_Nearest)->Arg(0)->Arg(1);
BENCHMARK(BM_Kernel_Bilinear)->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(BM_Kernel_Super2x2)->ArgsProduct({{0, 1, 2, 4}, {30, 0}});
BENCHMARK(BM_Kernel_Super4x4)->ArgsProduct({{0, 1, 2, 3, 4}, {30, 0}});
BENCHMARK(BM_Kernel_Super4x4Zoom1)->ArgsProduct({{0, 2, 3, 4}, {30, 45}});
BENCHMARK(BM_Kernel_Super4x4Zoom0625)->ArgsProduct({{0, 2, 3, 4}, {30}});
BENCHMARK(BM_Kernel_Super4x4Zoom033)->ArgsProduct({{0, 2, 3, 4}, {30, 45, 11}});
BENCHMARK(BM_Kernel_Super4x4Preview)->ArgsProduct({{0, 2, 3, 4}, {0, 30}});
BENCHMARK(BM_Kernel_Tint)->Arg(0)->Arg(1);
BENCHMARK(BM_Kernel_PaperNearest)->Arg(0)->Arg(1);
BENCHMARK(BM_Kernel_PaperBilinear)->Arg(0)->Arg(1);
BENCHMARK(BM_Kernel_Outline)->Arg(0)->Arg(1);

// ---- latency and scrolling ----

// One dab's tile recomposited and told to the view that owns the edit,
// until its pixels are blitted to the window.
void BM_ChangedTileToWindow(benchmark::State& state)
{
    view_host& h = host();
    set_transform(*h.view, state.range(0) / 100.0, double(state.range(1)));
    Pic* pic = page();
    h.view->update_changed_tiles();
    pic->edit_owner = h.view.get();
    const int column = 2480 / 64, row = 3508 / 64;
    for (auto _ : state) {
        pic->mark_tile_dirty(nullptr, column, row);
        pic->recomposite_tile(column, row, 1);
        h.view->on_picture_updated();
    }
    pic->edit_owner = nullptr;
    state.SetLabel("per update");
}
BENCHMARK(BM_ChangedTileToWindow)
    ->Args({100, 0})
    ->Args({33, 30})
    ->ArgNames({"zoom%", "deg"})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// One 32-pixel step of a hand drag: the window shifts and the uncovered
// blocks render.
void BM_ScrollStep(benchmark::State& state)
{
    view_host& h = host();
    set_transform(*h.view, 1.0, 0);
    h.view->redraw_all();
    int direction = 1;
    int steps = 0;
    for (auto _ : state) {
        h.view->scroll_by(32 * direction, 0);
        if (++steps == 20) {
            steps = 0;
            direction = -direction;
        }
    }
    state.counters["MP/s"] = benchmark::Counter(double(state.iterations()) * 32 * view_h / 1e6,
        benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ScrollStep)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
