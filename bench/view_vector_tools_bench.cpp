// The vector tools: fitting a pen stroke to beziers (pen points per second
// and the pen-up in milliseconds, for straight, circular and zigzag strokes
// of 100, 1000 and 5000 points); the trace-bezier refit of a drag with 2 and
// 10 segments and the Enter with 10 segments at brush size 100 on a
// 4961 x 7016 picture; one soft-wire pull of strokes of 200 and 2000
// points; the hover geometry on a layer of 200 strokes of 100 nodes; the
// merge and smoothing of two 2000-point strokes; and the memory the saved
// trace steps hold after a 2000-move Shift drag along a 2000-point stroke;
// and the pen-up of a 5000-point brush drag on a vector layer of the
// ten-layer 4961 x 7016 page in a 1600 x 1000 canvas view, from the button-up
// message to its return with the window's pixels up to date.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <numbers>

#include <sys/resource.h>
#include <time.h>

#include "bench/support/canvas_host.h"
#include "bench/support/isa_context.h"
#include "bench/support/smoke.h"
#include "bench/support/ten_layer_page.h"
#include "bench/support/tool_scene.h"
#include "brush/brush.h"
#include "brush/brush_mgr.h"
#include "brush/engine/brush_engine.h"
#include "foundation/key_state.h"
#include "foundation/tool_kinds.h"
#include "image/blend/composite_kernels.h"
#include "image/layer/layer.h"
#include "image/path/sub_path.h"
#include "image/layer/layer_list.h"
#include "image/vector/pen_points.h"
#include "platform/user/messages.h"
#include "tools/ctools.h"
#include "tools/tool_data.h"
#include "tools/vector/c_points.h"
#include "tools/vector/vec_path_edit.h"
#include "tools/vector/vec_stroke.h"
#include "tools/vector/vec_stroke_smooth.h"

namespace {

using namespace paint;
using namespace paint::bench;

constexpr int picture_w = 4961, picture_h = 7016;

struct scene : tool_scene {
    scene() : tool_scene("fp_bench_vector_tools", picture_w, picture_h, 0.25) {}
};

scene& the_scene()
{
    static scene s;
    return s;
}

int scaled(int n) { return fp_bench::smoke_run() ? std::max(10, n / 10) : n; }

Pos2d stroke_point(int shape, int i, int n)
{
    const double t = double(i) / (n - 1);
    switch (shape) {
    case 0: return {100 + 0.5 * i, 200 + 0.25 * i};
    case 1: return {600 + 300 * std::cos(2 * std::numbers::pi * t), 600 + 300 * std::sin(2 * std::numbers::pi * t)};
    default: return {100 + 1.0 * i, 300 + ((i / 10) % 2 ? 10.0 * (i % 10) : 100 - 10.0 * (i % 10))};
    }
}

double thread_cpu_ms()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// range(0): shape (0 straight, 1 circle, 2 zigzag); range(1): pen points.
// The pen-up (finish and make_path) in wall and processor time of this
// thread; the iteration's own time also holds feeding the points. Run one
// case alone for its peak memory.
void BM_StrokeFit(benchmark::State& state)
{
    const int shape = int(state.range(0)), n = scaled(int(state.range(1)));
    double longest_up = 0, longest_up_cpu = 0;
    for (auto _ : state) {
        vec::c_stroke s;
        for (int i = 0; i + 1 < n; ++i) {
            const Pos2d p = stroke_point(shape, i, n);
            s.add_point(p.x, p.y, 3000);
        }
        const auto up = std::chrono::steady_clock::now();
        const double up_cpu = thread_cpu_ms();
        s.finish();
        std::unique_ptr<vec::Path> path(s.make_path());
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - up).count();
        longest_up = std::max(longest_up, ms);
        longest_up_cpu = std::max(longest_up_cpu, thread_cpu_ms() - up_cpu);
        benchmark::DoNotOptimize(path.get());
    }
    state.counters["pen_points_per_s"] = benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["longest_pen_up_ms"] = longest_up;
    state.counters["longest_pen_up_cpu_ms"] = longest_up_cpu;
    // The process's peak resident memory: the stroke's own when run alone.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_MiB"] = double(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_StrokeFit)
    ->ArgsProduct({{0, 1, 2}, {100, 1000, 5000}})
    ->ArgNames({"shape", "points"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The smoothing before the fit alone, on the resampled points of a
// 5000-point stroke. range(0): shape; range(1): 0 the plain form, 1 AVX2,
// 2 AVX-512.
void BM_StrokeSmooth(benchmark::State& state)
{
    const int shape = int(state.range(0)), n = scaled(5000);
    if ((state.range(1) == 1 && !avx2_available()) || (state.range(1) == 2 && !avx512_available())) {
        state.SkipWithError("not on this processor");
        return;
    }
    const vec::smooth_fn relax = state.range(1) == 2 ? vec::smooth_relax_avx512
        : state.range(1) == 1                       ? vec::smooth_relax_avx2
                                                    : vec::smooth_relax_scalar;
    vec::c_stroke s;
    for (int i = 0; i + 1 < n; ++i) {
        const Pos2d p = stroke_point(shape, i, n);
        s.add_point(p.x, p.y, 3000);
    }
    s.finish();
    const auto count = static_cast<std::size_t>(s.points.size());
    std::vector<double> start(3 * count), work(3 * count);
    for (std::size_t k = 0; k < count; ++k) {
        start[k] = s.points[int(k)]->x;
        start[count + k] = s.points[int(k)]->y;
        start[2 * count + k] = s.points[int(k)]->pressure;
    }
    for (auto _ : state) {
        work = start;
        relax(work.data(), work.data() + count, work.data() + 2 * count, count, s.position_weight,
            s.pressure_weight, vec::fit_smoothing_passes);
        benchmark::DoNotOptimize(work.data());
    }
}
BENCHMARK(BM_StrokeSmooth)
    ->ArgsProduct({{0, 1, 2}, {0, 1, 2}})
    ->ArgNames({"shape", "simd"})
    ->Unit(benchmark::kMillisecond);

std::unique_ptr<SubPath> dragged_trace(int segments)
{
    auto sub = std::make_unique<SubPath>();
    for (int k = 0; k <= segments; ++k) {
        const Pos2d a{500.0 + 300 * k, 3000.0 + 80 * (k % 2)};
        sub->add_item({a.x - 60, a.y + 20}, a, {a.x + 60, a.y - 20}, 1.0, 2.0);
    }
    return sub;
}

// range(0): segments of the working path.
void BM_TraceRefit(benchmark::State& state)
{
    scene& s = the_scene();
    const std::unique_ptr<SubPath> working = dragged_trace(int(state.range(0)));
    for (auto _ : state) {
        std::unique_ptr<SubPath> fitted = s.tools().fit_trace_path(*working);
        benchmark::DoNotOptimize(fitted.get());
    }
}
BENCHMARK(BM_TraceRefit)->Arg(2)->Arg(10)->ArgName("segments")->Unit(benchmark::kMicrosecond);

void BM_TraceEnter10Segments(benchmark::State& state)
{
    scene& s = the_scene();
    get_current_brush()->set_size(100, false);
    for (auto _ : state) {
        c_ctools& t = s.tools();
        t.register_pending(command_bezier);
        t.trace_bezier_path = dragged_trace(10);
        t.trace_bezier_key_down(13);
    }
}
BENCHMARK(BM_TraceEnter10Segments)->Unit(benchmark::kMillisecond)->Iterations(fp_bench::smoke_run() ? 1 : 5);

// range(0): points of the stroke.
void BM_DeformStroke(benchmark::State& state)
{
    scene& s = the_scene();
    const int n = int(state.range(0));
    c_pen_points stroke, copy;
    for (int i = 0; i < n; ++i) {
        stroke.add_point(100 + i, 500, 3000, 0);
        copy.add_point(100 + i, 500, 3000, 0);
    }
    s.tools().vec_brush_move->mode = 0;
    int k = 0;
    for (auto _ : state)
        s.tools().deform_stroke(stroke, copy, {100.0 + n / 2 + (k++ % 7), 505}, 4095, n / 2);
}
BENCHMARK(BM_DeformStroke)->Arg(200)->Arg(2000)->ArgName("points")->Unit(benchmark::kMicrosecond);

// A layer of 200 strokes of 100 nodes, crossing one another.
struct stroke_layer {
    owned_ptrvector<c_pen_points> strokes;
    ptrvector<c_pen_points> view;
    stroke_layer()
    {
        for (int s = 0; s < 200; ++s) {
            auto stroke = std::make_unique<c_pen_points>();
            stroke->path = std::make_unique<vec::Path>();
            for (int k = 0; k < 100; ++k) {
                auto* item = new vec::c_path_item;
                const double a = k * 0.06 + s;
                item->anchor = {1000 + 5.0 * k + 3 * s, 1000 + 200 * std::sin(a) + 4.0 * s};
                item->in = {item->anchor.x - 1.5, item->anchor.y};
                item->out = {item->anchor.x + 1.5, item->anchor.y};
                stroke->path->items.push_back(item);
            }
            view.push_back(stroke.get());
            strokes.push_back(std::move(stroke));
        }
    }
};

void BM_HoverNearestPoint(benchmark::State& state)
{
    static stroke_layer layer;
    int k = 0;
    for (auto _ : state) {
        const vec::Path& path = *layer.strokes[k % 200]->path;
        benchmark::DoNotOptimize(vec::nearest_point(path, {1200.0 + k % 50, 1300.0}));
        ++k;
    }
}
BENCHMARK(BM_HoverNearestPoint)->Unit(benchmark::kMicrosecond);

void BM_HoverSnapToOtherStrokes(benchmark::State& state)
{
    static stroke_layer layer;
    const c_pen_points& own = *layer.strokes[100];
    int k = 0;
    for (auto _ : state) {
        const int seg = 40 + k % 20;
        const vec::c_path_item* a = own.path->items[seg];
        const vec::c_path_item* b = own.path->items[seg + 1];
        benchmark::DoNotOptimize(
            vec::nearest_point_on_other_paths(own.path.get(), a, b, layer.view, a->anchor, 20));
        ++k;
    }
}
BENCHMARK(BM_HoverSnapToOtherStrokes)->Unit(benchmark::kMicrosecond);

void BM_JoinTwo2000PointStrokes(benchmark::State& state)
{
    const int n = scaled(2000);
    c_pen_points a, b;
    for (int i = 0; i < n; ++i) {
        a.add_point(100 + 0.5 * i, 500 + 20 * std::sin(i / 50.0), 1000 + i % 500, 0);
        b.add_point(100 + 0.5 * (n + i), 500 + 20 * std::sin((n + i) / 50.0), 1000 + i % 500, 0);
    }
    for (auto _ : state) {
        c_points list;
        list.append_stroke(&a, true, false, 1.0);
        list.append_stroke(&b, false, true, 1.0);
        list.smooth();
        benchmark::DoNotOptimize(list.points.data());
    }
}
BENCHMARK(BM_JoinTwo2000PointStrokes)->Unit(benchmark::kMillisecond);

// The saved trace steps after a Shift drag of 2000 moves along a stroke of
// 2000 points: every step keeps the outline so far (what it holds, and the
// process's peak resident memory from getrusage). range(0) 1 keeps a plain
// copy of the outline at every step beside them, as the steps once did, for
// the figure to compare with (run it alone: the peak is the process's).
void BM_TraceStepMemory(benchmark::State& state)
{
    scene& s = the_scene();
    const int n = scaled(2000);
    auto stroke = std::make_unique<c_pen_points>();
    for (int i = 0; i < n; ++i)
        stroke->add_point(200 + i, 4000, 3000, 0);
    c_pen_points* raw = stroke.get();
    s.pic->current_layer()->strokes.push_back(std::move(stroke));
    double bytes = 0;
    const bool copies = state.range(0) != 0;
    for (auto _ : state) {
        std::vector<std::unique_ptr<SubPath>> plain;
        c_ctools& t = s.tools();
        s.host->view->highlighted_stroke_ref() = raw;
        key_state[key_state_shift] = 1;
        const Pos2d p0 = s.host->view->pic_to_view(200, 4000);
        t.trace_down(int(p0.x), int(p0.y), 0);
        t.trace_press_time = 0;
        for (int m = 1; m <= n; ++m) {
            // The drag walks the pointer along the stroke in picture units:
            // a step is saved, then the run to the next point appended, as a
            // Shift drag's move does.
            t.trace_state.stroke = raw;
            const int i = std::min(n - 1, m);
            t.save_trace_step();
            if (copies)
                plain.push_back(s.pic->work_subpath->clone());
            t.append_stroke_run(s.pic->work_subpath, raw, raw->points[i - 1], raw->points[i]);
        }
        key_state[key_state_shift] = 0;
        bytes = double(t.saved_trace_bytes());
        for (const auto& copy : plain)
            bytes += double(sizeof(SubPath)) + double(copy->items.size()) * double(sizeof(c_path_item) + sizeof(void*));
        t.command.finish();
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["saved_MiB"] = bytes / (1024.0 * 1024.0);
    state.counters["peak_MiB"] = double(usage.ru_maxrss) / 1024.0;
    s.pic->current_layer()->strokes.remove(raw);
    delete raw;
}
BENCHMARK(BM_TraceStepMemory)->Arg(0)->Arg(1)->ArgName("plain_copies")->Unit(benchmark::kMillisecond)->Iterations(1);

// The ten-layer page with a vector layer on top, current, in a canvas view
// of 1600 x 1000 at zoom 1 around the middle of the picture, the brush at
// size 20.
struct pen_up_scene {
    tile_services& services = installed_services();
    program_folder folder{"fp_bench_vector_pen_up"};
    paint_managers managers;
    c_tool_data tool_state;
    BrushEngine engine;
    std::unique_ptr<Pic> pic;
    Layer* layer = nullptr;
    std::unique_ptr<canvas_host> host;

    static constexpr int view_w = 1600, view_h = 1000;

    pen_up_scene()
    {
        tool_data = &tool_state;
        tool_state.current_tool = tool_brush;
        const bool smoke = fp_bench::smoke_run();
        pic = ten_layer_page(services.mgr, smoke ? 640 : picture_w, smoke ? 640 : picture_h);
        layer = pic->layers->new_layer_at(pic->layer_count());
        layer->vector_flag = layer->vector_mark = 1;
        pic->rebuild_tree();
        pic->set_current_layer(layer);
        mark_every_tile(pic.get());
        pic->recomposite_dirty(1);
        host = std::make_unique<canvas_host>(pic.get(), view_w, view_h);
        host->view->set_view(pic->width / 2.0, pic->height / 2.0, 1, 0);
        host->settle();
        get_current_brush()->set_size(20, false);
    }
    ~pen_up_scene()
    {
        host.reset();
        pic.reset();
        tool_data = nullptr;
    }
    pen_up_scene(const pen_up_scene&) = delete;
    pen_up_scene& operator=(const pen_up_scene&) = delete;

    // The i-th of n points of a drag winding across the middle of the view.
    static POINT drag_point(int i, int n)
    {
        const double t = double(i) / (n - 1);
        return POINT{int(200 + 1200 * t), int(view_h / 2 + 300 * std::sin(12 * std::numbers::pi * t))};
    }
    void send(UINT msg, WPARAM keys, POINT p)
    {
        SendMessageA(host->control->Handle(), msg, keys, LPARAM((p.y << 16) | (p.x & 0xffff)));
    }
};

// The button-up message of a 5000-point mouse drag with the brush on the
// vector layer: the stroke's last dabs, its pixels leaving the layer's base
// for the stroke's object, the stroke added to the layer, the undo record,
// the recomposite and the window's redraw. The iteration's time is the
// button-up alone, in wall time (manual time) and this thread's processor
// time; the drag before it and the undo after it are not timed.
void BM_VectorPenUpInView(benchmark::State& state)
{
    pen_up_scene s;
    const int n = scaled(5000);
    double longest = 0, longest_cpu = 0, total_cpu = 0;
    long strokes = 0;
    for (auto _ : state) {
        s.send(WM_LBUTTONDOWN, MK_LBUTTON, pen_up_scene::drag_point(0, n));
        for (int i = 1; i + 1 < n; ++i) {
            s.host->screen.advance(1);
            s.send(WM_MOUSEMOVE, MK_LBUTTON, pen_up_scene::drag_point(i, n));
        }
        s.host->screen.advance(1);
        const auto up = std::chrono::steady_clock::now();
        const double up_cpu = thread_cpu_ms();
        s.send(WM_LBUTTONUP, 0, pen_up_scene::drag_point(n - 1, n));
        const double cpu = thread_cpu_ms() - up_cpu;
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - up).count();
        state.SetIterationTime(ms / 1e3);
        longest = std::max(longest, ms);
        longest_cpu = std::max(longest_cpu, cpu);
        total_cpu += cpu;
        strokes += s.layer->strokes.size();
        state.PauseTiming();
        s.pic->undo();
        s.host->settle();
        state.ResumeTiming();
    }
    if (strokes != state.iterations())
        state.SkipWithError("the drag did not leave one stroke on the layer");
    state.counters["longest_pen_up_ms"] = longest;
    state.counters["longest_pen_up_cpu_ms"] = longest_cpu;
    state.counters["pen_up_cpu_ms"] = total_cpu / double(std::max<std::int64_t>(1, state.iterations()));
}
BENCHMARK(BM_VectorPenUpInView)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(fp_bench::iterations(10));

}  // namespace
