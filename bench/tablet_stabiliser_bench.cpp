// The stroke stabiliser on the user-interface thread. A recorded pen stroke
// of 2000 packets along 1000 pixels goes through the tablet driver,
// read_packets and next_packet into the engine (size 20 brush on the
// 4000 x 3000 five-layer document of the stroke benchmark), at level 14 of
// the weighted set against level 0 (strength 8): packets per second and the
// stroke's milliseconds. Then the slowest single next_packet and
// split_stabilized_points with 220 packets pending, in microseconds. Last,
// the split as the canvas runs it once per packet of an inked stroke (a
// 300-pixel wave of 150 moves, weighted set, strength 8) at levels
// 0, 8, 12 and 14: microseconds per packet, the tablet's split against the
// plain pass-by-pass computation it must equal.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <time.h>

#include "brush/brush.h"
#include "brush/brush_mgr.h"
#include "brush/color_mgr.h"
#include "brush/engine/brush_engine.h"
#include "brush/tablet/stroke_stabiliser.h"
#include "brush/tablet/wintab_binding.h"
#include "foundation/services.h"
#include "image/document/pic.h"
#include "image/layer/layer.h"
#include "image/tiles/tile_access.h"
#include "image/tiles/tile_grid.h"
#include "platform/backend/headless/headless_backend.h"
#include "platform/core/program_folder.h"
#include "platform/user/message_queue.h"
#include "platform/wintab/wintab_driver.h"
#include "support/bench_services.h"
#include "support/paint_scene.h"
#include "tests/support/pen_desk.h"
#include "tests/support/stabiliser_reference.h"

namespace {

constexpr int doc_width = 4000;
constexpr int doc_height = 3000;
constexpr int layer_count = 5;
constexpr double stroke_y = 1500;
constexpr double stroke_left = 1500;
constexpr int packet_count = 2000;
constexpr double packet_step = 0.5;  // 2000 packets over 1000 pixels
// Packets the driver holds between two reads (a 200 Hz pen read at 100 Hz).
constexpr int packets_per_read = 2;
constexpr int weighted_top_level = 14;
constexpr int pending_packets = 220;

// The screen, the driver and a canvas window covering the document at the
// screen's origin, so screen pixels are picture pixels.
struct pen_desk : test::pen_desk {
    pen_desk() : test::pen_desk(doc_width, doc_height, RECT{0, 0, doc_width, doc_height}) {}
};

// The recorded stroke's packet i: a gentle wave along the line, pressure
// rising and falling.
double stroke_x(int i) { return stroke_left + i * packet_step; }
double stroke_wave(int i) { return stroke_y + 6 * std::sin(i * 0.01); }
double stroke_pressure(int i) { return 0.3 + 0.5 * std::sin(i * 3.14159 / packet_count); }

void BM_stabilised_stroke(benchmark::State& state)
{
    const int level = int(state.range(0));
    paint::bench::program_folder folder("fp_tablet_stabiliser_bench");
    auto& app = paint::bench::installed_services();
    pen_desk desk;
    paint::bench::paint_managers managers;
    paint::BrushEngine engine;
    paint::c_brush& brush = *managers.brushes.current_brush();
    brush.set_size(20, false);
    brush.slots[paint::bp_curve_interpolation].i = 0;
    brush.slots[paint::bp_opacity].u = 256;
    brush.slots[paint::bp_correct].i = level + 1;
    brush.slots[paint::bp_correct_strength].i = 8;
    brush.slots[paint::bp_fubo_correct].i = 1;

    auto doc = paint::bench::banded_document(app.mgr, doc_width, doc_height, layer_count, int(stroke_y));
    paint::c_tablet tablet(desk.canvas);

    for (auto _ : state) {
        tablet.configure(brush);
        tablet.begin();
        engine.begin_paint(doc.get(), nullptr, 2);
        bool down = false;
        auto feed = [&] {
            while (tablet.next_packet()) {
                const auto& p = tablet.current;
                if (!down)
                    engine.pen_down(p.x, p.y, p.pressure, p.time);
                else
                    engine.pen_move(p.x, p.y, p.pressure, p.time);
                down = true;
            }
        };
        for (int i = 0; i < packet_count; i += packets_per_read) {
            for (int k = i; k < i + packets_per_read; ++k)
                desk.pen(stroke_x(k), stroke_wave(k), stroke_pressure(k));
            desk.drain();
            tablet.read_packets();
            feed();
        }
        // Pen up: the held-back tail is drained.
        tablet.wait = 0;
        feed();
        const auto& last = tablet.current;
        engine.pen_up(last.x, last.y, last.pressure, last.time);
        engine.end_paint();
        tablet.end();
        state.PauseTiming();
        if (tablet.packet_count() != packet_count)
            state.SkipWithError("packets lost");
        doc->undo();
        state.ResumeTiming();
    }
    state.counters["packets_per_s"] =
        benchmark::Counter(double(packet_count), benchmark::Counter::kIsIterationInvariantRate);
    state.SetLabel("level " + std::to_string(level));
    doc.reset();
}

BENCHMARK(BM_stabilised_stroke)->Arg(0)->Arg(weighted_top_level)->Unit(benchmark::kMillisecond)->UseRealTime();

// One call with 220 packets pending at level 14 (weighted set, strength 8):
// the stroke's first packet handed out, then 220 more waiting.
std::unique_ptr<paint::c_tablet> pending_stroke()
{
    auto t = std::make_unique<paint::c_tablet>(nullptr);
    t->begin();
    t->level = weighted_top_level;
    t->strength = 8;
    t->current_set = &t->weighted_set;
    t->wait = 1;
    for (int i = 0; i <= pending_packets; ++i) {
        paint::c_packet* p = t->get_free_packet();
        p->x = p->input_x = stroke_x(i);
        p->y = p->input_y = stroke_wave(i * 20);
        p->pressure = p->input_pressure = 4096 * stroke_pressure(i);
        t->packets.add(p);
    }
    t->next_packet();
    return t;
}

template <class Call>
void slowest_call(benchmark::State& state, Call call)
{
    platform::wintab::set_driver_present(false);
    paint::wintab::reset_binding();
    double slowest = 0;
    for (auto _ : state) {
        std::unique_ptr<paint::c_tablet> t = pending_stroke();
        auto start = std::chrono::steady_clock::now();
        call(*t);
        std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
        slowest = std::max(slowest, took.count());
        state.SetIterationTime(took.count() * 1e-6);
    }
    state.counters["slowest_us"] = slowest;
    platform::wintab::set_driver_present(true);
    paint::wintab::reset_binding();
}

void BM_next_packet_220_pending(benchmark::State& state)
{
    slowest_call(state, [](paint::c_tablet& t) { benchmark::DoNotOptimize(t.next_packet()); });
}

void BM_split_220_pending(benchmark::State& state)
{
    slowest_call(state, [](paint::c_tablet& t) { t.split_stabilized_points(); });
}

BENCHMARK(BM_next_packet_220_pending)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_split_220_pending)->UseManualTime()->Unit(benchmark::kMicrosecond);

// One inked stroke packet by packet, a split after each: the iteration time
// is the whole stroke's splits, us_per_packet their mean per packet and
// slowest_us the slowest split (wall clock). (Timing the stroke rather than
// one packet keeps the run short: the stroke's set-up costs as much as level
// 0's splits.) cpu_us_per_packet is the same mean in the thread's processor
// time, packets laid down included: the figure to read on a busy machine,
// where waiting for a processor inflates the clock.
double thread_cpu_us()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e6 + double(now.tv_nsec) * 1e-3;
}

template <class Split>
void split_per_packet(benchmark::State& state, Split split)
{
    const int level = int(state.range(0));
    const int moves = int(state.range(1));
    double slowest = 0, per_packet = 0, cpu_per_packet = 0;
    for (auto _ : state) {
        paint::c_tablet t(nullptr);
        t.begin();
        t.level = level;
        t.strength = 8;
        t.current_set = &t.weighted_set;
        t.wait = 1;
        std::chrono::duration<double, std::micro> total{};
        const double cpu_start = thread_cpu_us();
        for (int i = 0; i <= moves; ++i) {
            paint::c_packet* p = t.get_free_packet();
            p->x = p->input_x = 100 + 300.0 * i / moves;
            p->y = p->input_y = 200 + 40 * std::sin(i * 6.2832 * 2 / moves);
            p->pressure = p->input_pressure = 4096 * (0.2 + 0.6 * std::sin(i * 3.1416 / moves));
            t.packets.add(p);
            if (i == 0) {
                t.next_packet();
                continue;
            }
            auto start = std::chrono::steady_clock::now();
            split(t);
            std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
            total += took;
            slowest = std::max(slowest, took.count());
        }
        cpu_per_packet += (thread_cpu_us() - cpu_start) / moves;
        state.SetIterationTime(total.count() * 1e-6);
        per_packet += total.count() / moves;
    }
    state.counters["us_per_packet"] = benchmark::Counter(per_packet, benchmark::Counter::kAvgIterations);
    state.counters["cpu_us_per_packet"] = benchmark::Counter(cpu_per_packet, benchmark::Counter::kAvgIterations);
    state.counters["slowest_us"] = slowest;
    state.SetLabel("level " + std::to_string(level) + ", " + std::to_string(moves) + " moves");
}

void BM_split_per_packet(benchmark::State& state)
{
    split_per_packet(state, [](paint::c_tablet& t) { t.split_stabilized_points(); });
}

void BM_split_per_packet_plain(benchmark::State& state)
{
    split_per_packet(state, [](paint::c_tablet& t) { test::stabiliser_reference::split(t, true); });
}

void split_levels(benchmark::internal::Benchmark* b)
{
    for (int level : {0, 8, 12, 14})
        b->Args({level, 150});
    b->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_split_per_packet)->Apply(split_levels);
BENCHMARK(BM_split_per_packet_plain)->Apply(split_levels);

}  // namespace

BENCHMARK_MAIN();
