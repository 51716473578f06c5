// The freehand road from the pointer to the screen.
//
// BM_MouseStroke: a 1000-event mouse drag over the canvas of a 4961 x 7016
// picture (A4 at 600 dpi) of ten layers at zoom 1, brush sizes 20 and 128.
// Each move goes in as the canvas control's mouse message; per event, the
// microseconds until its dabs are in the paper (the brush type's pen_move
// returned) and until the message returned with the window's pixels updated
// (recomposited, rendered and blitted). Median and 99th percentile.
//
// BM_ToolLayerPerEvent: the tool layer's own cost per event, freehand_move
// with the canvas view's feed_pen_points, the engine's painting replaced by
// a brush type that only counts; plain and through the stroke stabiliser.
//
// In a smoke run the picture is small and the strokes short.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "bench/support/smoke.h"
#include "bench/support/paint_scene.h"
#include "bench/support/ten_layer_page.h"
#include "bench/support/view_host.h"
#include "brush/brush.h"
#include "brush/engine/brush_engine.h"
#include "brush/params/brush_param_table.h"
#include "brush/types/bt_normal.h"
#include "foundation/settings/setting_values.h"
#include "foundation/tool_kinds.h"
#include "image/layer/layer_list.h"
#include "platform/user/message_queue.h"
#include "platform/user/messages.h"
#include "tools/ctools.h"
#include "tools/tool_data.h"
#include "views/canvas_control.h"
#include "views/canvas_view.h"

namespace {

using namespace paint;
using namespace paint::bench;
using clock_type = std::chrono::steady_clock;

constexpr int window_width = 1600, window_height = 1000;
// Brush types of the benchmark's own, past the program's numbers.
constexpr int timed_type_id = 9001, counting_type_id = 9002;

// The normal brush, noting when each pen_move has put its dabs down.
class timed_normal : public c_bt_normal {
public:
    timed_normal() { type_id = timed_type_id; }
    void pen_move(double x, double y, double pressure, double time) override
    {
        c_bt_normal::pen_move(x, y, pressure, time);
        dabs_done = clock_type::now();
        ++moves;
    }
    clock_type::time_point dabs_done;
    long moves = 0;
};

// A brush type that paints nothing and counts the points it is given.
class counting_type : public c_brush_type {
public:
    counting_type() { type_id = counting_type_id; }
    void pen_down(double, double, double, double) override { ++points; }
    void pen_move(double, double, double, double) override { ++points; }
    void pen_up(double, double, double, double) override { ++points; }
    long points = 0;
};

// A canvas view whose paints belong to someone else, so that the picture's
// update after each feed does not redraw the window.
class unowned_canvas_view : public CanvasView {
public:
    using CanvasView::CanvasView;
    void* edit_owner() override { return &token; }
    int token = 0;
};

// The canvas control and its view on the headless screen, the tool data,
// the brushes and the engine, over one picture.
struct stroke_canvas {
    // The services come before the managers, which read settings through them.
    tile_services& services = installed_services();
    program_folder folder{"fp_view_freehand_stroke_bench"};
    platform::headless_backend screen;
    paint_managers managers;
    c_tool_data tools;
    BrushEngine engine;
    timed_normal* timed = nullptr;
    counting_type* counting = nullptr;
    std::unique_ptr<Pic> pic;
    TApplication* app = nullptr;
    TForm* form = nullptr;
    TCUI* control = nullptr;
    std::unique_ptr<CanvasView> view;

    stroke_canvas(bool owned_paints)
    {
        screen.install();
        platform::reset_message_queue();
        tool_data = &tools;
        tools.current_tool = tool_brush;
        timed = new timed_normal;
        counting = new counting_type;
        engine.add_brush_type(timed);
        engine.add_brush_type(counting);
        const bool smoke = fp_bench::smoke_run();
        pic = ten_layer_page(services.mgr, smoke ? 640 : 4961, smoke ? 640 : 7016);
        pic->set_current_layer(pic->layers->at(0));
        mark_every_tile(pic.get());
        pic->recomposite_dirty(1);
        app = new TApplication;
        form = new TForm(app);
        form->SetBounds(0, 0, window_width, window_height);
        control = new TCUI();
        control->SetBounds(0, 0, window_width, window_height);
        control->SetParent(form);
        form->Show();
        if (owned_paints)
            view = std::make_unique<CanvasView>(control, control->Canvas(), pic.get());
        else
            view = std::make_unique<unowned_canvas_view>(control, control->Canvas(), pic.get());
        control->canvas_view = view.get();
        control->picture = pic.get();
        view->resize(window_width, window_height);
        view->set_view(pic->width / 2.0, pic->height / 2.0, 1, 0);
        settle_view(*view, [this](std::uint32_t ms) { screen.advance(ms); });
    }
    ~stroke_canvas()
    {
        control->canvas_view = nullptr;
        view.reset();
        delete form;
        delete app;
        pic.reset();
        tool_data = nullptr;
    }
    stroke_canvas(const stroke_canvas&) = delete;
    stroke_canvas& operator=(const stroke_canvas&) = delete;

    c_brush& brush(int type_id, double size)
    {
        c_brush& b = *get_current_brush();
        b.set_size(size, false);
        b.slots[bp_brush_type].i = type_id;
        b.slots[bp_curve_interpolation].i = 0;
        b.slots[bp_fubo_correct].i = 0;
        b.slots[bp_brush_circle].i = 0;
        return b;
    }

    // The i-th point of a drag across the middle of the window.
    static POINT drag_point(int i)
    {
        return POINT{200 + i * 1200 / 1000, int(window_height / 2 + 150 * std::sin(i / 90.0))};
    }

    void send(UINT msg, WPARAM keys, POINT p)
    {
        SendMessageA(control->Handle(), msg, keys, LPARAM((p.y << 16) | (p.x & 0xffff)));
    }
};

double percentile(std::vector<double> v, double q)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(q * double(v.size() - 1) + 0.5))];
}

double micros(clock_type::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

// range(0): brush size.
void BM_MouseStroke(benchmark::State& state)
{
    stroke_canvas c(true);
    c.brush(timed_type_id, double(state.range(0)));
    const int events = fp_bench::smoke_run() ? 20 : 1000;
    std::vector<double> to_dabs, to_window;
    for (auto _ : state) {
        c.send(WM_LBUTTONDOWN, MK_LBUTTON, stroke_canvas::drag_point(0));
        for (int i = 1; i <= events; ++i) {
            const long moves = c.timed->moves;
            const clock_type::time_point start = clock_type::now();
            c.send(WM_MOUSEMOVE, MK_LBUTTON, stroke_canvas::drag_point(i));
            const clock_type::time_point end = clock_type::now();
            if (c.timed->moves != moves)
                to_dabs.push_back(micros(c.timed->dabs_done - start));
            to_window.push_back(micros(end - start));
        }
        c.send(WM_LBUTTONUP, 0, stroke_canvas::drag_point(events));
        state.PauseTiming();
        c.pic->undo();
        state.ResumeTiming();
    }
    if (c.view->freehand_active)
        state.SkipWithError("the stroke did not end");
    if (to_dabs.size() < to_window.size() / 2)
        state.SkipWithError("most moves painted nothing");
    state.counters["dabs_median_us"] = percentile(to_dabs, 0.5);
    state.counters["dabs_p99_us"] = percentile(to_dabs, 0.99);
    state.counters["window_median_us"] = percentile(to_window, 0.5);
    state.counters["window_p99_us"] = percentile(to_window, 0.99);
}
BENCHMARK(BM_MouseStroke)
    ->Arg(20)
    ->Arg(128)
    ->ArgName("size")
    ->Iterations(fp_bench::iterations(3))
    ->Unit(benchmark::kMillisecond);

// range(0): 1 through the stabiliser.
void BM_ToolLayerPerEvent(benchmark::State& state)
{
    stroke_canvas c(false);
    c_brush& b = c.brush(counting_type_id, 20);
    const bool stabilised = state.range(0) != 0;
    const bool quality = correction_quality_enabled;
    if (stabilised) {
        b.slots[bp_fubo_correct].i = 1;
        b.slots[bp_correct].i = 6;
        correction_quality_enabled = true;
    }
    c_ctools& t = *c.view->tools;
    const int stroke_events = 1000;
    c.view->stroke_tool = tool_brush;
    t.freehand_down(stroke_canvas::drag_point(0).x, stroke_canvas::drag_point(0).y, 0);
    int i = 0;
    for (auto _ : state) {
        if (++i == stroke_events) {
            // A fresh stroke now and then keeps the stabiliser's lists short.
            state.PauseTiming();
            t.freehand_up(stroke_canvas::drag_point(i).x, stroke_canvas::drag_point(i).y, 0);
            i = 0;
            t.freehand_down(stroke_canvas::drag_point(0).x, stroke_canvas::drag_point(0).y, 0);
            state.ResumeTiming();
            continue;
        }
        const POINT p = stroke_canvas::drag_point(i);
        t.freehand_move(p.x, p.y, 0);
    }
    t.freehand_up(stroke_canvas::drag_point(i).x, stroke_canvas::drag_point(i).y, 0);
    c.view->stroke_tool = 0;
    correction_quality_enabled = quality;
    if (c.counting->points == 0)
        state.SkipWithError("no point reached the engine");
    state.counters["points_per_event"] = double(c.counting->points) / double(std::max<std::int64_t>(1, state.iterations()));
}
BENCHMARK(BM_ToolLayerPerEvent)->Arg(0)->Arg(1)->ArgName("stabilised")->Unit(benchmark::kMicrosecond);

}  // namespace
