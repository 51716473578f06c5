// A view command on a big picture as the window meets it: "回転 CW",
// "ズームイン" or "全体表示 0°" on a 1600 x 1000 view of a 4000 x 4000 or
// 8000 x 8000 picture, from the command through its direct render, then the
// idle steps as the program's idle pass gives them (a 55 ms budget each,
// the message loop answering between two steps) until the smoothing pass
// is done. unanswered_ms_longest is the longest stretch in which the window
// could neither repaint nor hear its timers: the command alone, an idle
// step alone, or a stretch between two answers of a busy window inside
// either; settle_ms the processor-free sum of the command and every step.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench/support/answering_scene.h"
#include "bench/support/isa_context.h"
#include "bench/support/layer_picture.h"
#include "bench/support/smoke.h"
#include "bench/support/zoom_services.h"
#include "foundation/command_ids.h"

namespace {

using namespace paint;
using namespace paint::bench;

// What the program's idle pass gives the active view each time round.
constexpr int idle_budget_ms = 55;

// Every tile of the view drawn, and smoothed where the view smooths.
bool settled(const CanvasView& view)
{
    if (!view.is_fully_drawn())
        return false;
    for (const screen_tile& t : view.tiles)
        if (t.unrefined)
            return false;
    return true;
}

// Soft diagonal bands with a fine check, so every kernel has detail to
// average.
std::unique_ptr<Pic> banded_picture(int n)
{
    return layer_picture(n, n, [](int x, int y, unsigned char* p) {
        p[0] = std::uint8_t((x + y) / 7);
        p[1] = std::uint8_t(((x ^ y) & 1) ? 40 : 220);
        p[2] = std::uint8_t(x * 3 - y);
        p[3] = 255;
    });
}

// The program's zoom list, kept to the end of the program, as the services
// stay installed.
zoom_services* program_zooms()
{
    static auto* zooms = new zoom_services({0.0625, 0.125, 0.25, 0.33, 0.5, 0.75, 1, 1.5, 2, 3, 4, 6, 8});
    return zooms;
}

struct view_scene : answering_scene {
    explicit view_scene(int side) : answering_scene(side, banded_picture, program_zooms()) {}
};

// range(0): picture side; range(1): 0 "回転 CW", 1 "ズームイン", 2 "全体表示 0°"
// (from a 0.5 zoom on the centre), 3 the same on a picture the view has
// composited only where it showed it (as after opening it, or a change of
// the whole picture): the idle steps composite the rest first.
void BM_ViewChangeAnswering(benchmark::State& state)
{
    const int n = fp_bench::smoke_run() ? 256 : int(state.range(0));
    const int change = int(state.range(1));
    answering_scene& s = scene_of_side<view_scene>(n);
    CanvasView& view = *s.host->view;
    const int command = change == 0   ? int(cmd::rotate_cw)
                        : change == 1 ? int(cmd::zoom_in)
                                      : int(cmd::fit_to_window_unrotated);
    const bool from_half = change >= 2;
    double longest_command = 0, longest_step = 0, settle_ms = 0;
    int steps = 0;
    s.watch->reset();
    for (auto _ : state) {
        state.PauseTiming();
        view.mirror_h = 0;
        if (change == 3)
            s.pic->mark_all_for_rebuild();
        view.set_view(n / 2.0, n / 2.0, from_half ? 0.5 : s.fit_zoom(), 0);
        s.settle();
        state.ResumeTiming();
        using clock = std::chrono::steady_clock;
        auto t0 = clock::now();
        s.watch->start();
        view.view_command(command);
        s.watch->stop();
        double took = std::chrono::duration<double, std::milli>(clock::now() - t0).count();
        longest_command = std::max(longest_command, took);
        settle_ms += took;
        // The smoothing waits for the view to settle; the window answers
        // all that time.
        s.watch->jump(1000);
        for (int guard = 0; guard < 10000 && !settled(view); ++guard) {
            int budget = idle_budget_ms;
            bool done = true;
            t0 = clock::now();
            s.watch->start();
            view.render_idle(&budget, &done);
            s.watch->stop();
            took = std::chrono::duration<double, std::milli>(clock::now() - t0).count();
            longest_step = std::max(longest_step, took);
            settle_ms += took;
            ++steps;
        }
        if (!settled(view))
            state.SkipWithError("the view never settled");
    }
    state.counters["unanswered_ms_longest"] = s.watch->longest_ms();
    state.counters["command_ms_longest"] = longest_command;
    state.counters["idle_step_ms_longest"] = longest_step;
    state.counters["idle_steps"] = benchmark::Counter(steps, benchmark::Counter::kAvgIterations);
    state.counters["settle_ms"] = benchmark::Counter(settle_ms, benchmark::Counter::kAvgIterations);
    state.SetLabel(std::to_string(n) + (change == 0 ? " rotate" : change == 1 ? " zoom in" : change == 2 ? " fit" : " fit, composite pending"));
}

}  // namespace

BENCHMARK(BM_ViewChangeAnswering)
    ->ArgsProduct({{4000, 8000}, {0, 1, 2, 3}})
    ->ArgNames({"side", "change"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(fp_bench::smoke_run() ? 1 : 5);
