// Milliseconds for one brush stroke as the user makes it: begin_paint, a
// 1000-pixel horizontal stroke sent as pen points 10 pixels apart, and
// end_paint with its commit, recomposite and undo record, on a 4000 x 3000
// document of five layers whose tiles along the stroke hold pixels. Brush
// sizes 20, 100 and 400 for the normal brush, 20 and 100 for every other
// type (straight segments, full pressure, an upright pen). Each stroke is
// undone outside the timing, so every run paints the same.
//
// The stroke with a small brush after an undo and a layer change, with the
// paper's memory as the program leaves it, with its pages touched first,
// and on a new document.
//
// Dab rates on the same document: the particle brushes counting each
// particle's dab, and the spray cone per dab (its dots grow with the square
// of the radius).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "brush/brush.h"
#include "brush/brush_mgr.h"
#include "brush/color_mgr.h"
#include "brush/engine/brush_engine.h"
#include "brush/types/bt_normal.h"
#include "brush/types/bt_other.h"
#include "brush/types/bt_particle.h"
#include "foundation/services.h"
#include "foundation/tool_kinds.h"
#include "image/layer/layer.h"
#include "image/document/pic.h"
#include "image/paper/be_bitmap.h"
#include "image/tiles/tile_access.h"
#include "image/tiles/tile_grid.h"
#include "image/tiles/tile_mgr.h"
#include "platform/core/program_folder.h"
#include "support/bench_services.h"
#include "support/smoke.h"
#include "support/paint_scene.h"

namespace {

constexpr int doc_width = 4000;
constexpr int doc_height = 3000;
constexpr int layer_count = 5;
constexpr int stroke_y = 1500;
constexpr int stroke_left = 1500;
constexpr int stroke_length = 1000;

using bench_app = paint::bench::tile_services;

// The managers, the engine and the document every benchmark paints on.
class stroke_document {
public:
    stroke_document(int type_id, double size)
    {
        previous = paint::install_services(&app);
        managers = std::make_unique<paint::bench::paint_managers>();
        engine = std::make_unique<paint::BrushEngine>();
        engine->pen_data3 = 900;
        paint::c_brush& brush = *managers->brushes.current_brush();
        brush.set_size(size, false);
        brush.slots[paint::bp_curve_interpolation].i = 0;
        brush.slots[paint::bp_opacity].u = 256;
        brush.slots[paint::bp_brush_type].i = type_id;

        doc = paint::bench::banded_document(app.mgr, doc_width, doc_height, layer_count, stroke_y);
    }
    ~stroke_document()
    {
        doc.reset();
        engine.reset();
        managers.reset();
        paint::install_services(previous);
    }
    stroke_document(const stroke_document&) = delete;
    stroke_document& operator=(const stroke_document&) = delete;

    void stroke()
    {
        engine->begin_paint(doc.get(), nullptr, paint::tool_brush);
        double t = 0;
        engine->pen_down(stroke_left, stroke_y, 4096, t);
        for (int x = 10; x <= stroke_length; x += 10)
            engine->pen_move(stroke_left + x, stroke_y, 4096, t += 8);
        engine->pen_up(stroke_left + stroke_length, stroke_y, 4096, t += 8);
        engine->end_paint();
    }

    paint::bench::program_folder folder{"fp_brush_stroke_bench"};
    bench_app app;
    paint::app_services* previous = nullptr;
    std::unique_ptr<paint::bench::paint_managers> managers;
    std::unique_ptr<paint::BrushEngine> engine;
    std::unique_ptr<paint::Pic> doc;
};

// range(0): brush type id, range(1): brush size.
void BM_brush_stroke(benchmark::State& state)
{
    stroke_document d(static_cast<int>(state.range(0)), static_cast<double>(state.range(1)));
    for (auto _ : state) {
        d.stroke();
        state.PauseTiming();
        d.doc->undo();
        state.ResumeTiming();
    }
    state.SetLabel("type " + std::to_string(state.range(0)) + ", size " + std::to_string(state.range(1)));
}

// The same stroke with a small brush (radius 8 and 32), repeated as a user
// repeats it after choosing another layer and coming back (untimed, with
// the undo of the stroke). range(1) 0 takes the paper's memory as the
// program leaves it; 1 touches every page of the stroke's paper rows
// (untimed, values unchanged) first, the warm figure; 2 paints on a new
// document each time (made untimed), whose paper has never been touched:
// the cold figure.
void BM_stroke_paper(benchmark::State& state)
{
    const int radius = static_cast<int>(state.range(0));
    const bool warm = state.range(1) == 1, fresh = state.range(1) == 2;
    stroke_document d(paint::c_bt_normal::id, 2.0 * radius);
    for (auto _ : state) {
        state.PauseTiming();
        if (fresh) {
            d.doc.reset();
            d.doc = paint::bench::banded_document(d.app.mgr, doc_width, doc_height, layer_count, stroke_y);
        }
        if (warm) {
            paint::be_bitmap* cells = d.doc->paper_bitmap();
            const int top = std::max(0, (stroke_y - radius) / 64 * 64 - 64);
            const int bottom = std::min(cells->height, (stroke_y + radius) / 64 * 64 + 128);
            for (int y = top; y < bottom; ++y) {
                auto* row = reinterpret_cast<volatile unsigned char*>(cells->row(y));
                const std::size_t bytes = std::size_t(cells->width) * sizeof(paint::paper_cell);
                for (std::size_t i = 0; i < bytes; i += 4096)
                    row[i] = row[i];
            }
        }
        state.ResumeTiming();
        d.stroke();
        state.PauseTiming();
        d.doc->undo();
        paint::Layer* layer = d.doc->current_layer();
        d.doc->set_current_layer(d.doc->layer_at(0));
        d.doc->set_current_layer(layer);
        state.ResumeTiming();
    }
    state.SetLabel(std::string(warm ? "warm" : fresh ? "new document" : "as left") + ", radius " +
                   std::to_string(radius));
}

// Dab positions one pixel apart along the stroke line, inside one paint;
// counts every dab the type stamps. range(0): type id, range(1): radius.
void BM_type_dab_rate(benchmark::State& state)
{
    auto rad = static_cast<double>(state.range(1));
    stroke_document d(static_cast<int>(state.range(0)), 2 * rad);
    d.engine->begin_paint(d.doc.get(), nullptr, paint::tool_brush);
    paint::c_brush_type* type = d.engine->current_type;
    auto* particles = dynamic_cast<paint::c_bt_particle*>(type);
    rgb16 colour = rgb_to_rgb16(Rgb{30, 60, 200});
    type->prepare_area(stroke_left - 800, stroke_y - 800, stroke_length + 1600, 1600);
    double x = stroke_left;
    double dabs = 0;
    for (auto _ : state) {
        type->step_dab(d.engine->canvas, x, stroke_y, rad, colour);
        dabs += particles ? static_cast<double>(particles->particles.size()) : 1;
        x = x >= stroke_left + stroke_length ? stroke_left : x + 1;
    }
    d.engine->end_paint();
    state.counters["dabs_per_s"] = benchmark::Counter(dabs, benchmark::Counter::kIsRate);
    state.SetLabel("type " + std::to_string(state.range(0)) + ", radius " + std::to_string(state.range(1)));
}

void other_types(benchmark::internal::Benchmark* b)
{
    b->Args({paint::c_bt_normal::id, 400});
    for (int id : {paint::c_bt_normal::id, paint::c_bt_p1::id, paint::c_bt_p1b::id, paint::c_bt_p2::id,
                   paint::c_bt_p3::id, paint::c_bt_s1::id, paint::c_bt_p4::id, paint::c_bt_a1::id, paint::c_bt_t1::id,
                   paint::c_bt_t3::id, paint::c_bt_t4::id, paint::c_bt_t5::id, paint::c_bt_t6::id})
        for (int size : {20, 100})
            b->Args({id, size});
}

void dab_rate_types(benchmark::internal::Benchmark* b)
{
    for (int id : {paint::c_bt_p1::id, paint::c_bt_p1b::id, paint::c_bt_p2::id, paint::c_bt_p3::id})
        for (int rad : {10, 50})
            b->Args({id, rad});
    for (int rad : {10, 50})
        b->Args({paint::c_bt_a1::id, rad});
}

BENCHMARK(BM_brush_stroke)->Apply(other_types)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_stroke_paper)->ArgsProduct({{8, 32}, {0, 1, 2}})->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(fp_bench::iterations(20));
BENCHMARK(BM_type_dab_rate)->Apply(dab_rate_types)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
