// The wand and the bucket as a user meets them: a click on a 1600 x 1000
// window showing a whole 4000 x 4000 or 8000 x 8000 picture of a 1-pixel
// grating (every other row holds a black post at every other pixel), from
// the press and release the window delivers, through the fill, the
// selection or paint, the undo record and the committed stroke, to the last
// changed pixel of the view blitted to the window. click_ms_longest is the
// longest whole click; unanswered_ms_longest the longest stretch of it in
// which the window could neither repaint nor hear its timers (from the
// press to the first answer, between answers, from the last to the view
// shown). BM_BucketOverLastFill clicks the bucket again where it filled,
// in another colour and with no undo between, as a user trying colours
// does: the second fill finds the first's tiles as it left them.
// click_ms_first is the first click of a benchmark, which on a new scene
// takes the fill's memory from the system, and click_ms_after_first the
// mean of the others.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "bench/support/answering_scene.h"
#include "bench/support/layer_picture.h"
#include "bench/support/paint_scene.h"
#include "bench/support/smoke.h"
#include "brush/engine/brush_engine.h"
#include "foundation/tool_kinds.h"

namespace {

using namespace paint;
using namespace paint::bench;

// The grating: every other row holds a black post at every other pixel.
std::unique_ptr<Pic> grating(int n)
{
    return layer_picture(n, n, [](int x, int y, unsigned char* p) {
        p[0] = p[1] = p[2] = (y % 2 && x % 2) ? 0 : 255;
        p[3] = 255;
    });
}

// The wand and the bucket draw through the brush and colour managers.
struct fill_scene {
    tile_services& services = installed_services();
    program_folder folder{"fp_bench_fill_click"};
    paint_managers managers;
    BrushEngine engine;
    answering_scene window;

    explicit fill_scene(int side) : window(side, grating) {}
};

// The clicks of one benchmark at the middle of the window with the wand or
// the bucket, each timed from the press to the view updated, and the longest
// whole click and unanswered stretch over them.
class fill_clicks {
public:
    fill_clicks(answering_scene& s, short tool) : s_(s), view_(*s.host->view)
    {
        default_fill_settings();
        s_.tool_state.set_tool(tool);
        s_.watch->reset();
    }

    // A click the window delivers: press, release and the changed tiles
    // shown.
    void click()
    {
        view_.on_mouse_down(0, x_, y_);
        view_.on_mouse_up(0, x_, y_);
        view_.update_changed_tiles();
    }
    // A click on the watch and the wall clock.
    void timed_click()
    {
        const auto t0 = std::chrono::steady_clock::now();
        s_.watch->start();
        click();
        s_.watch->stop();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        longest_ = std::max(longest_, ms);
        if (clicks_++ == 0)
            first_ = ms;
        else
            rest_ += ms;
    }
    // Undoes the last edits made and forgets them, then settles the view:
    // the next click finds the picture as the first one did.
    void undo(int edits)
    {
        for (int i = 0; i < edits; ++i)
            s_.pic->undo();
        s_.pic->clear_undo_history();
        s_.settle();
    }
    void report(benchmark::State& state, const std::string& label) const
    {
        state.counters["click_ms_longest"] = longest_;
        if (clicks_ > 1) {
            state.counters["click_ms_first"] = first_;
            state.counters["click_ms_after_first"] = rest_ / (clicks_ - 1);
        }
        state.counters["unanswered_ms_longest"] = s_.watch->longest_ms();
        state.SetLabel(label);
    }

private:
    answering_scene& s_;
    CanvasView& view_;
    const int x_ = answering_scene::view_w / 2 + 1, y_ = answering_scene::view_h / 2 + 1;
    double longest_ = 0;
    // The first click of a scene, which takes its memory from the system,
    // and the sum of the others.
    int clicks_ = 0;
    double first_ = 0, rest_ = 0;
};

// range(0): picture side; range(1): tool (7 wand, 8 bucket).
void BM_FillClick(benchmark::State& state)
{
    const int n = fp_bench::smoke_run() ? 256 : int(state.range(0));
    const short tool = short(state.range(1));
    answering_scene& s = scene_of_side<fill_scene>(n).window;
    fill_clicks clicks(s, tool);
    for (auto _ : state) {
        clicks.timed_click();
        state.PauseTiming();
        const bool done = tool == tool_magic_wand
                              ? s.pic->selection_exists != 0
                              : s.pic->current_layer()->pixel_at(n / 2, n / 2).blue != 255;
        if (!done || !s.pic->can_undo())
            state.SkipWithError("the click changed nothing");
        clicks.undo(1);
        state.ResumeTiming();
    }
    clicks.report(state, std::to_string(n) + (tool == tool_magic_wand ? " wand" : " bucket"));
}

// range(0): picture side. The first click (in the managers' colour) is not
// timed; the second, in another colour, is.
void BM_BucketOverLastFill(benchmark::State& state)
{
    const int n = fp_bench::smoke_run() ? 256 : int(state.range(0));
    fill_scene& scene = scene_of_side<fill_scene>(n);
    answering_scene& s = scene.window;
    fill_clicks clicks(s, tool_bucket);
    for (auto _ : state) {
        state.PauseTiming();
        scene.managers.colours.set_select_rgb(RGB(30, 60, 200));
        clicks.click();
        s.settle();
        const int first_blue = s.pic->current_layer()->pixel_at(n / 2, n / 2).blue;
        scene.managers.colours.set_select_rgb(RGB(200, 120, 40));
        state.ResumeTiming();
        clicks.timed_click();
        state.PauseTiming();
        if (s.pic->current_layer()->pixel_at(n / 2, n / 2).blue == first_blue || !s.pic->can_undo())
            state.SkipWithError("the second click changed nothing");
        clicks.undo(2);
        state.ResumeTiming();
    }
    clicks.report(state, std::to_string(n) + " bucket over a fill");
}

}  // namespace

BENCHMARK(BM_FillClick)
    ->ArgsProduct({{4000, 8000}, {7, 8}})
    ->ArgNames({"side", "tool"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(fp_bench::smoke_run() ? 1 : 5);
BENCHMARK(BM_BucketOverLastFill)
    ->Arg(4000)
    ->Arg(8000)
    ->ArgName("side")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(fp_bench::smoke_run() ? 1 : 5);
