// Megapixels per second of the gradients and the selection fill on a
// 4961 x 7016 picture (an A4 page at 600 dpi) with one empty layer: the
// linear and the circular gradient, and fill_selection without and with a
// selection (an ellipse of soft edge over the middle of the page). The paint
// is opened once and its tiles loaded before the timing, so each run
// measures the rows through the kernels.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "brush/brush_mgr.h"
#include "brush/color_mgr.h"
#include "brush/engine/brush_engine.h"
#include "foundation/tool_kinds.h"
#include "image/document/pic.h"
#include "image/layer/layer.h"
#include "platform/core/program_folder.h"
#include "support/bench_services.h"
#include "support/paint_scene.h"
#include "support/smoke.h"

namespace {

constexpr int page_width = 4961;
constexpr int page_height = 7016;

enum fill_kind { linear, radial, whole, selected };

void select_ellipse(paint::Pic& doc)
{
    paint::c_bitmap_shift<unsigned char>* mask = doc.selection_bitmap();
    const double cx = page_width / 2.0, cy = page_height / 2.0, rx = page_width * 0.4, ry = page_height * 0.3;
    for (int y = 0; y < page_height; ++y)
        for (int x = 0; x < page_width; ++x) {
            double d = std::hypot((x - cx) / rx, (y - cy) / ry);
            mask->at(x, y) = d >= 1 ? 0 : d < 0.9 ? 255 : static_cast<unsigned char>(255 * (1 - d) * 10);
        }
    doc.selection_exists = 1;
}

void BM_fill(benchmark::State& state)
{
    const auto kind = static_cast<fill_kind>(state.range(0));
    paint::bench::program_folder folder("fp_gradient_fill_bench");
    auto& app = paint::bench::installed_services();
    paint::bench::paint_managers managers;
    managers.colours.set_back_rgb(RGB(250, 240, 10));
    paint::BrushEngine engine;
    auto doc = std::make_unique<paint::Pic>(&app.mgr, page_width, page_height);
    auto* layer = new paint::Layer(doc.get());
    doc->layers->insert(0, layer);
    doc->current = layer;
    if (kind == selected)
        select_ellipse(*doc);

    auto run = [&] {
        switch (kind) {
        case linear:
            engine.fill_linear_gradient(300, 200, 4600, 6500);
            break;
        case radial:
            engine.fill_radial_gradient(2480, 3508, 2480 + 2400, 3508 + 1000);
            break;
        case whole:
        case selected:
            engine.fill_selection();
            break;
        }
    };
    engine.begin_paint(doc.get(), nullptr, paint::tool_layer_fill);
    // Every tile loaded once, outside the timing.
    doc->prepare_paper_rect_undo(0, 0, page_width, page_height);
    for (auto _ : state)
        run();
    engine.end_paint();
    state.counters["MP_per_s"] = benchmark::Counter(double(page_width) * page_height / 1e6,
                                                    benchmark::Counter::kIsIterationInvariantRate);
    const char* names[] = {"linear gradient", "radial gradient", "fill_selection", "fill_selection, selected"};
    state.SetLabel(names[kind]);
}

BENCHMARK(BM_fill)->DenseRange(linear, selected)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(fp_bench::min_time(2.0));

}  // namespace

BENCHMARK_MAIN();
