// Milliseconds for one brush stroke as the user makes it: begin_paint, a
// 1000-pixel horizontal stroke sent as pen points 10 pixels apart, and
// end_paint with its commit, recomposite and undo record, on a 4000 x 3000
// document of five layers whose tiles along the stroke hold pixels. Brush
// sizes 20, 100 and 400 (normal brush, straight segments, full pressure).
// Each stroke is undone outside the timing, so every run paints the same.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "brush/brush.h"
#include "brush/brush_mgr.h"
#include "brush/color_mgr.h"
#include "brush/engine/brush_engine.h"
#include "foundation/services.h"
#include "image/layer/layer.h"
#include "image/document/pic.h"
#include "image/tiles/tile_access.h"
#include "image/tiles/tile_grid.h"
#include "image/tiles/tile_mgr.h"
#include "platform/core/program_folder.h"
#include "support/bench_services.h"

namespace {

constexpr int doc_width = 4000;
constexpr int doc_height = 3000;
constexpr int layer_count = 5;
constexpr int stroke_y = 1500;
constexpr int stroke_left = 1500;
constexpr int stroke_length = 1000;

using bench_app = paint::bench::tile_services;

// A program folder of its own for the brush and colour managers' settings.
struct bench_folder {
    bench_folder()
    {
        path = (std::filesystem::temp_directory_path() / "fp_brush_stroke_bench").string();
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

// Fills every tile of the band of tile rows around the stroke with a
// half-transparent colour of its own per layer.
void fill_band(paint::TileMgr& mgr, paint::Layer* layer, int index)
{
    int first_row = (stroke_y - 320) / paint::tile_edge;
    int last_row = (stroke_y + 320) / paint::tile_edge;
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

void BM_brush_stroke(benchmark::State& state)
{
    bench_folder folder;
    bench_app app;
    paint::app_services* previous = paint::install_services(&app);
    {
        paint::c_brush_mgr brushes;
        brushes.init();
        paint::ColorMgr colours;
        colours.set_select_rgb(RGB(30, 60, 200));
        paint::BrushEngine engine;
        paint::c_brush& brush = *brushes.current_brush();
        brush.set_size(static_cast<double>(state.range(0)), false);
        brush.slots[paint::bp_curve_interpolation].i = 0;
        brush.slots[paint::bp_opacity].u = 256;

        auto doc = std::make_unique<paint::Pic>(&app.mgr, doc_width, doc_height);
        for (int i = 0; i < layer_count; ++i) {
            auto* layer = new paint::Layer(doc.get());
            doc->layers->insert(i, layer);
            fill_band(app.mgr, layer, i);
        }
        doc->set_current_layer(doc->layer_at(2));

        for (auto _ : state) {
            engine.begin_paint(doc.get(), nullptr, 2);
            double t = 0;
            engine.pen_down(stroke_left, stroke_y, 4096, t);
            for (int x = 10; x <= stroke_length; x += 10)
                engine.pen_move(stroke_left + x, stroke_y, 4096, t += 8);
            engine.pen_up(stroke_left + stroke_length, stroke_y, 4096, t += 8);
            engine.end_paint();
            state.PauseTiming();
            doc->undo();
            state.ResumeTiming();
        }
        state.SetLabel("size " + std::to_string(state.range(0)));
        doc.reset();
    }
    paint::install_services(previous);
}

BENCHMARK(BM_brush_stroke)->Arg(20)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
