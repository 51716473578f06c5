// Painting as the user meets it: pen events go into the headless screen and
// through the message queue, the tablet driver and the canvas control's
// pointer handlers into the picture, exactly as the window takes them.
//
// Every benchmark draws the same recorded pen stroke: a wave 300 screen
// pixels wide made of 150 pen events 20 ms apart, the pressure rising and
// falling along it. Figures are processor time (all threads of the program)
// per pen event and for the stroke's end (the release handled and painted).
// BM_SamplePreset also times the end of the same stroke when the pen holds
// still 60 ms before the release (stroke_end_held_ms): a stabilised
// stroke's feed then draws its tail, which the release keeps.
//
// The program's clock. The window decides by the clock when to draw a
// stroke's tail and how many pen events wait for it, so the headless clock
// moves as the user's would: by the time the work itself took, as the
// processor time of all the program's threads (the default: on an idle
// machine the elapsed time of work on one thread, and the same whatever the
// load) or with FP_PAINT_BENCH_CLOCK=wall as the elapsed time (which the
// load stretches); and while the program waits, to its next timer or pen
// event. The stroke runs in the program's own loop (the application's
// message handling and idle step), each pen event put in by the headless
// screen at its time; events that fall due while the program works arrive
// together at its next look at the queue, as they do on the desktop, and the
// windows are shown each time the loop runs out of messages. An event's
// figure is the processor time from its batch's arrival to the next batch's
// (the timers and showing between included), shared evenly by the batch's
// events; event_mean_ms is the stroke's whole processor time over its
// events.
// The program's microsecond clock moves during the work as well, by the
// work's time so far: the pen feed times a stabilised stroke's tail by it
// while the tail is laid, as it does on the desktop, and draws the next one
// no sooner than twice that time later, and lays fewer points the very
// same when the last tail's cost foretells an overrun. (Until this clock
// moved during the work every tail seemed to cost nothing here: the
// benchmark drew them at every interval and always laid the very same
// points, which the desktop does not do for a costly brush.)
//
// FP_PAINT_BENCH_CLOCK=still keeps the clock standing while the program
// works and moves it 20 ms between events without running the queue, as
// this benchmark did before; then a tail falls due at every other event
// whatever it costs, which no user meets.
//
// FP_PAINT_BENCH_TAIL_CHECKPOINTS=0 lays a stabilised stroke's whole
// tentative tail again each time, as the feed did before tails went back to
// the checkpoint the last one left.
//
// BM_SamplePreset: each preset of the brush sample list at its own size,
// applied as a click on the list item applies it, on an 800 x 800 picture
// at 100 %. The label names the preset.
//
// BM_RoundBrushLargePicture: a 128-pixel round brush on a 3000 x 2000
// picture at fit zoom (range 0), 100 % (1) and 400 % (4).
//
// In a smoke run the stroke has a few events only.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/bench_services.h"
#include "bench/support/paint_scene.h"
#include "bench/support/smoke.h"
#include "brush/brush.h"
#include "brush/brush_mgr.h"
#include "brush/engine/brush_engine.h"
#include "brush/params/brush_param_table.h"
#include "brush/tablet/wintab_binding.h"
#include "brush/types/bt_normal.h"
#include "foundation/app_globals.h"
#include "foundation/tool_kinds.h"
#include "image/layer/layer.h"
#include "image/layer/layer_list.h"
#include "panels/color_lists.h"
#include "platform/backend/headless/headless_backend.h"
#include "platform/core/clock.h"
#include "platform/user/message_queue.h"
#include "platform/user/window.h"
#include "platform/vcl/application.h"
#include "platform/vcl/forms.h"
#include "platform/wintab/wintab_driver.h"
#include "tools/pen_feed.h"
#include "tools/tool_data.h"
#include "views/canvas_control.h"
#include "views/canvas_view.h"

namespace {

using namespace paint;
using namespace paint::bench;
using platform::input_kind;

constexpr int window_width = 1600, window_height = 1000;

double cpu_ms()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

double wall_ms()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// How the headless clock follows the work (see the top of this file).
enum class clock_model { cpu, wall, still };

clock_model chosen_clock()
{
    const char* v = std::getenv("FP_PAINT_BENCH_CLOCK");
    if (v && std::strcmp(v, "still") == 0)
        return clock_model::still;
    if (v && std::strcmp(v, "wall") == 0)
        return clock_model::wall;
    return clock_model::cpu;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double percentile(std::vector<double> v, double q)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(q * double(v.size() - 1) + 0.5))];
}

// The recorded stroke: event i of n, as a point in the window's client area
// around (cx, cy) and the pen's pressure.
struct pen_point {
    double x, y, pressure;
};

pen_point stroke_point(int i, int n, double cx, double cy)
{
    const double t = double(i) / double(std::max(1, n - 1));
    return pen_point{cx - 150 + 300 * t, cy + 60 * std::sin(t * 4 * 3.14159265358979),
                     0.25 + 0.7 * std::sin(t * 3.14159265358979)};
}

// The window with the canvas control and its view over one picture of one
// layer, the tablet driver in, the brush sample list to pick presets from.
struct painting_window {
    tile_services& services = installed_services();
    program_folder folder{"fp_view_painting_bench"};
    platform::headless_backend screen;
    paint_managers managers;
    c_tool_data tools;
    BrushEngine engine;
    std::unique_ptr<Pic> pic;
    TApplication* app = nullptr;
    TForm* form = nullptr;
    TCUI* control = nullptr;
    TBrushSampleList* samples = nullptr;
    std::unique_ptr<CanvasView> view;

    painting_window(int width, int height)
    {
        screen.install();
        platform::set_clock([this] { return screen.time(); }, [this] { return clock_us(); });
        platform::reset_message_queue();
        platform::wintab::install_driver();
        platform::wintab::set_driver_present(true);
        platform::wintab::reset_driver();
        paint::wintab::reset_binding();
        std::filesystem::copy(std::string(FP_RESOURCES) + "/sample_brush",
                              std::string(get_app_dir().c_str()) + "/sample_brush");
        tool_data = &tools;
        tools.current_tool = tool_brush;
        pic = std::make_unique<Pic>(&services.mgr, width, height);
        auto* layer = new Layer(pic.get());
        pic->layers->insert(0, layer);
        pic->set_current_layer(layer);
        pic->recomposite_dirty(1);
        app = new TApplication;
        form = new TForm(app);
        form->SetBounds(0, 0, window_width, window_height);
        control = new TCUI();
        control->SetBounds(0, 0, window_width, window_height);
        control->SetParent(form);
        samples = new TBrushSampleList(form);
        form->Show();
        view = std::make_unique<CanvasView>(control, control->Canvas(), pic.get());
        control->canvas_view = view.get();
        control->picture = pic.get();
        view->resize(window_width, window_height);
        view->get_tablet();
        drain();
    }
    ~painting_window()
    {
        control->canvas_view = nullptr;
        view.reset();
        delete form;
        delete app;
        pic.reset();
        tool_data = nullptr;
        platform::wintab::reset_driver();
        paint::wintab::reset_binding();
    }
    painting_window(const painting_window&) = delete;
    painting_window& operator=(const painting_window&) = delete;

    void show_at(double zoom)
    {
        view->set_view(pic->width / 2.0, pic->height / 2.0, zoom, 0);
        int budget = 1 << 30;
        bool done = true;
        view->render_step(1, &budget, &done);
        drain();
    }

    // Every message the queue holds is handled, the paints included.
    void drain()
    {
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&m);
    }

    // A pen event at a client point of the control, as the backend brings
    // it to the window's surface.
    void pen(input_kind kind, double x, double y, double pressure)
    {
        HWND window = form->Handle();
        RECT bounds;
        GetWindowRect(window, &bounds);
        const TPoint s = control->ClientToScreen(TPoint(int(x), int(y)));
        platform::input_event e;
        e.kind = kind;
        e.surface = platform::window_surface_id(window);
        e.x = s.x - bounds.left;
        e.y = s.y - bounds.top;
        e.screen_x = s.x;
        e.screen_y = s.y;
        e.button = kind == input_kind::mouse_move ? 0 : 1;
        e.modifiers = kind == input_kind::mouse_up ? 0u : unsigned(platform::mod_lbutton);
        e.pen.present = true;
        e.pen.in_proximity = true;
        e.pen.pressure = pressure;
        e.pen.screen_x = s.x + (x - int(x));
        e.pen.screen_y = s.y + (y - int(y));
        screen.inject(e);
    }

    struct stroke_times {
        std::vector<double> per_event;
        double total = 0;
        double end = 0;
    };

    clock_model clock = chosen_clock();

    // Work measured from here on moves the headless clock by its own time.
    struct work_timer {
        double cpu = cpu_ms(), wall = wall_ms();
    };
    // The work running now, whose time the microsecond clock already shows
    // (the pen feed times a stroke's tail by it while the tail is laid, as
    // the desktop's clock moves during the work); null between works.
    const work_timer* working = nullptr;

    // The program's microsecond clock: the headless clock, the part of a
    // millisecond the work so far owes it, and the running work's time.
    std::uint64_t clock_us() const
    {
        double ms = double(screen.time()) + clock_debt;
        if (working && clock != clock_model::still)
            ms += clock == clock_model::wall ? wall_ms() - working->wall : cpu_ms() - working->cpu;
        return std::uint64_t(ms * 1000);
    }
    // The processor time since the timer started; the clock moves on by
    // the work's time.
    double charge(const work_timer& t)
    {
        const double cpu = cpu_ms() - t.cpu, wall = wall_ms() - t.wall;
        const double moved = clock == clock_model::wall ? wall : clock == clock_model::cpu ? cpu : 0;
        clock_debt += moved;
        const auto whole = std::uint32_t(clock_debt);
        screen.advance(whole);
        clock_debt -= whole;
        return cpu;
    }
    double clock_debt = 0;

    // The recorded stroke, around the window's centre, the pen held still
    // for hold_ms before the release.
    stroke_times stroke(int events, int hold_ms = 0)
    {
        const double cx = window_width / 2.0, cy = window_height / 2.0;
        const pen_point first = stroke_point(0, events, cx, cy);
        pen(input_kind::pen_proximity, first.x, first.y, 0);
        drain();
        clock_debt = 0;
        return clock == clock_model::still ? stroke_on_standing_clock(events, hold_ms, cx, cy)
                                           : stroke_on_moving_clock(events, hold_ms, cx, cy);
    }

    void pen_event(int i, int events, double cx, double cy)
    {
        const pen_point p = stroke_point(i, events, cx, cy);
        pen(i == 0 ? input_kind::mouse_down : input_kind::mouse_move, p.x, p.y, p.pressure);
    }

    // The program's own loop: each pen event is put in at its time by the
    // headless screen, which the loop's waits reach. An event's share is the
    // processor time from its batch's arrival to the next batch's.
    stroke_times stroke_on_moving_clock(int events, int hold_ms, double cx, double cy)
    {
        stroke_times times;
        const std::uint32_t start = screen.time();
        // When each event arrived (processor time) and after how many
        // handled messages, which tells the batches apart.
        std::vector<double> arrived(std::size_t(events) + 1, 0);
        std::vector<long> handled_before(std::size_t(events) + 1, 0);
        long handled = 0;
        bool released = false;
        for (int i = 0; i < events; ++i)
            screen.at(start + 20u * std::uint32_t(i), [&, i] {
                arrived[std::size_t(i)] = cpu_ms();
                handled_before[std::size_t(i)] = handled;
                pen_event(i, events, cx, cy);
            });
        const pen_point last = stroke_point(events - 1, events, cx, cy);
        double end_start = 0;
        screen.at(start + 20u * std::uint32_t(events) + std::uint32_t(hold_ms), [&] {
            arrived[std::size_t(events)] = end_start = cpu_ms();
            handled_before[std::size_t(events)] = handled;
            released = true;
            pen(input_kind::mouse_up, last.x, last.y, 0);
        });
        while (!released) {
            const work_timer t;
            working = &t;
            app->HandleMessage();
            working = nullptr;
            ++handled;
            charge(t);
        }
        const work_timer t;
        working = &t;
        drain();
        working = nullptr;
        charge(t);
        times.end = cpu_ms() - end_start;
        // The processor time from a batch's arrival to the next one's,
        // shared by its events; the last batch's runs to the release.
        for (int i = 0; i < events;) {
            int j = i + 1;
            while (j < events && handled_before[std::size_t(j)] == handled_before[std::size_t(i)])
                ++j;
            const double spent = arrived[std::size_t(j)] - arrived[std::size_t(i)];
            times.total += spent;
            times.per_event.insert(times.per_event.end(), std::size_t(j - i), spent / (j - i));
            i = j;
        }
        screen.advance(20);
        return times;
    }

    // The clock stands while the program works and moves 20 ms between
    // events (see the top of this file).
    stroke_times stroke_on_standing_clock(int events, int hold_ms, double cx, double cy)
    {
        stroke_times times;
        for (int i = 0; i < events; ++i) {
            const double start = cpu_ms();
            pen_event(i, events, cx, cy);
            drain();
            times.per_event.push_back(cpu_ms() - start);
            times.total += times.per_event.back();
            screen.advance(20);
        }
        for (int held = 0; held < hold_ms; held += 10) {
            drain();
            screen.advance(10);
        }
        const pen_point last = stroke_point(events - 1, events, cx, cy);
        const double start = cpu_ms();
        pen(input_kind::mouse_up, last.x, last.y, 0);
        drain();
        times.end = cpu_ms() - start;
        screen.advance(20);
        return times;
    }

    std::string apply_sample(int index)
    {
        auto* item = static_cast<TBrushSampleItem*>(samples->children[index]);
        item->on_left_down(0, 0, 0);
        return item->name.c_str();
    }
};

int stroke_events() { return fp_bench::smoke_run() ? 6 : 150; }

void report(benchmark::State& state, painting_window& w, const std::vector<double>& per_event,
            double total, const std::vector<double>& ends, const std::vector<double>& held_ends = {})
{
    if (w.view->freehand_active)
        state.SkipWithError("the stroke did not end");
    state.counters["event_median_ms"] = median(per_event);
    state.counters["event_mean_ms"] = per_event.empty() ? 0 : total / double(per_event.size());
    state.counters["event_p90_ms"] = percentile(per_event, 0.9);
    state.counters["event_max_ms"] = percentile(per_event, 1);
    state.counters["stroke_end_ms"] = median(ends);
    if (!held_ends.empty())
        state.counters["stroke_end_held_ms"] = median(held_ends);
}

// range(0): the item of the brush sample list.
void BM_SamplePreset(benchmark::State& state)
{
    const char* checkpoints = std::getenv("FP_PAINT_BENCH_TAIL_CHECKPOINTS");
    paint::pen_tail_checkpoints = !(checkpoints && std::strcmp(checkpoints, "0") == 0);
    painting_window w(800, 800);
    w.show_at(1);
    const std::string name = w.apply_sample(int(state.range(0)));
    if (c_brush* b = get_current_brush())
        state.SetLabel(name + " size " + std::to_string(int(b->size)));
    std::vector<double> per_event, ends, held_ends;
    double total = 0;
    for (auto _ : state) {
        painting_window::stroke_times t = w.stroke(stroke_events());
        per_event.insert(per_event.end(), t.per_event.begin(), t.per_event.end());
        total += t.total;
        ends.push_back(t.end);
        state.PauseTiming();
        w.pic->undo();
        w.drain();
        held_ends.push_back(w.stroke(stroke_events(), 60).end);
        w.pic->undo();
        w.drain();
        state.ResumeTiming();
    }
    report(state, w, per_event, total, ends, held_ends);
}
BENCHMARK(BM_SamplePreset)
    ->DenseRange(0, 61)
    ->Iterations(fp_bench::iterations(2))
    ->Unit(benchmark::kMillisecond);

// range(0): the zoom in percent, 0 for the zoom that fits the picture in.
void BM_RoundBrushLargePicture(benchmark::State& state)
{
    painting_window w(3000, 2000);
    const double fit = std::min(double(window_width) / 3000, double(window_height) / 2000);
    w.show_at(state.range(0) == 0 ? fit : double(state.range(0)) / 100);
    c_brush& b = *get_current_brush();
    b.set_size(128, false);
    b.slots[bp_brush_type].i = c_bt_normal::id;
    std::vector<double> per_event, ends;
    double total = 0;
    for (auto _ : state) {
        painting_window::stroke_times t = w.stroke(stroke_events());
        per_event.insert(per_event.end(), t.per_event.begin(), t.per_event.end());
        total += t.total;
        ends.push_back(t.end);
        state.PauseTiming();
        w.pic->undo();
        w.drain();
        state.ResumeTiming();
    }
    report(state, w, per_event, total, ends);
}
BENCHMARK(BM_RoundBrushLargePicture)
    ->Arg(0)
    ->Arg(100)
    ->Arg(400)
    ->ArgName("zoom")
    ->Iterations(fp_bench::iterations(2))
    ->Unit(benchmark::kMillisecond);

}  // namespace
