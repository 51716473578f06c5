// The stroke stabiliser on the user-interface thread. A recorded pen stroke
// of 2000 packets along 1000 pixels goes through the tablet driver,
// read_packets and next_packet into the engine (size 20 brush on the
// 4000 x 3000 five-layer document of the stroke benchmark), at level 14 of
// the weighted set against level 0 (strength 8): packets per second and the
// stroke's milliseconds. Then the slowest single next_packet and
// split_stabilized_points with 220 packets pending, in microseconds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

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

struct bench_folder {
    bench_folder()
    {
        path = (std::filesystem::temp_directory_path() / "fp_tablet_stabiliser_bench").string();
        std::filesystem::create_directories(path + "/config");
        platform::set_program_folder(path.c_str());
    }
    ~bench_folder()
    {
        platform::set_program_folder("");
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

// The screen, the driver and a canvas window covering the document at the
// screen's origin, so screen pixels are picture pixels.
struct pen_desk {
    pen_desk()
    {
        screen.install();
        platform::reset_message_queue();
        platform::wintab::install_driver();
        platform::wintab::reset_driver();
        paint::wintab::reset_binding();
        window_create c;
        c.bounds = RECT{0, 0, doc_width, doc_height};
        c.visible = true;
        canvas = create_window(c);
    }
    ~pen_desk()
    {
        DestroyWindow(canvas);
        platform::wintab::reset_driver();
        platform::reset_message_queue();
    }
    void pen(double x, double y, double pressure)
    {
        platform::input_event e;
        e.kind = platform::input_kind::mouse_move;
        e.surface = platform::window_surface_id(canvas);
        e.x = int(x);
        e.y = int(y);
        e.pen.present = true;
        e.pen.in_proximity = true;
        e.pen.pressure = pressure;
        e.pen.screen_x = x;
        e.pen.screen_y = y;
        screen.inject(e);
    }
    void drain()
    {
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE) || screen.input_pending()) {
            if (m.message)
                DispatchMessageA(&m);
            m = MSG{};
        }
    }

    platform::headless_backend screen{doc_width, doc_height};
    HWND canvas = nullptr;
};

void fill_band(paint::TileMgr& mgr, paint::Layer* layer, int index)
{
    int first_row = (int(stroke_y) - 320) / paint::tile_edge;
    int last_row = (int(stroke_y) + 320) / paint::tile_edge;
    for (int row = first_row; row <= last_row; ++row)
        for (int column = 0; column < layer->image->base->columns; ++column) {
            paint::tile_record* tile = layer->image->base->tile_at(column, row);
            mgr.alloc(tile);
            paint::t_tile_w<64, 4> w(tile);
            for (int i = 0; i < paint::tile_pixel_count; ++i) {
                unsigned char* p = w.pixels + i * 4;
                p[0] = static_cast<unsigned char>(40 * index);
                p[1] = static_cast<unsigned char>(200 - 30 * index);
                p[2] = static_cast<unsigned char>(i & 0xFF);
                p[3] = 160;
            }
        }
}

// The recorded stroke's packet i: a gentle wave along the line, pressure
// rising and falling.
double stroke_x(int i) { return stroke_left + i * packet_step; }
double stroke_wave(int i) { return stroke_y + 6 * std::sin(i * 0.01); }
double stroke_pressure(int i) { return 0.3 + 0.5 * std::sin(i * 3.14159 / packet_count); }

void BM_stabilised_stroke(benchmark::State& state)
{
    const int level = int(state.range(0));
    bench_folder folder;
    auto& app = paint::bench::installed_services();
    pen_desk desk;
    paint::c_brush_mgr brushes;
    brushes.init();
    paint::ColorMgr colours;
    colours.set_select_rgb(RGB(30, 60, 200));
    paint::BrushEngine engine;
    paint::c_brush& brush = *brushes.current_brush();
    brush.set_size(20, false);
    brush.slots[paint::bp_curve_interpolation].i = 0;
    brush.slots[paint::bp_opacity].u = 256;
    brush.slots[paint::bp_correct].i = level + 1;
    brush.slots[paint::bp_correct_strength].i = 8;
    brush.slots[paint::bp_fubo_correct].i = 1;

    auto doc = std::make_unique<paint::Pic>(&app.mgr, doc_width, doc_height);
    for (int i = 0; i < layer_count; ++i) {
        auto* layer = new paint::Layer(doc.get());
        doc->layers->insert(i, layer);
        fill_band(app.mgr, layer, i);
    }
    doc->set_current_layer(doc->layer_at(2));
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

}  // namespace

BENCHMARK_MAIN();
