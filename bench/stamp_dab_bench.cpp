// Microseconds per stamp_dab: one dab of the normal brush through the tip
// factory, the stamp buffer, the rows (on the row tasks above 256 pixels)
// and the normal kernel, at sizes 10 to 600, plain, textured (a 256 x 256
// texture limiting the alpha) and rotated (a constant 30 degrees). The
// largest size runs with the maximum brush size (setting::max_brush_size) at 800.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "brush/brush.h"
#include "brush/engine/brush_engine.h"
#include "brush/kernels/dab_kernels.h"
#include "brush/sources/tip_sources.h"
#include "brush/types/brush_canvas.h"
#include "brush/types/bt_normal.h"

#include "foundation/settings/setting_values.h"
#include "support/bench_services.h"
#include "foundation/tool_kinds.h"

namespace {

constexpr int canvas_side = 1024;

enum variant { plain = 0, textured = 1, rotated = 2 };

struct bench_canvas : paint::c_brush_canvas {
    bench_canvas()
    {
        cells.assign(static_cast<std::size_t>(canvas_side) * canvas_side, paint::paper_cell{});
        row_table = paint::contiguous_paper_rows(cells.data(), canvas_side, canvas_side);
        paper.rows = row_table.data();
        paper.stride = canvas_side;
        paper.width = canvas_side;
        paper.height = canvas_side;
        picture.width = canvas_side;
        picture.height = canvas_side;
        picture.edit_tool_id = paint::tool_brush;
    }
    std::vector<paint::paper_cell> cells;
    std::vector<paint::paper_cell*> row_table;
};

void BM_stamp_dab(benchmark::State& state)
{
    paint::bench::installed_services();
    int size = static_cast<int>(state.range(0));
    auto kind = static_cast<variant>(state.range(1));
    double saved_max = paint::max_brush_size;
    paint::max_brush_size = size > 400 ? 800 : 400;
    auto engine = std::make_unique<paint::BrushEngine>();
    paint::max_brush_size = saved_max;

    paint::c_brush brush;
    brush.set_size(size, false);
    brush.slots[paint::bp_opacity].u = 200;
    std::vector<std::uint8_t> texels(256 * 256);
    for (std::size_t i = 0; i < texels.size(); ++i)
        texels[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 24);
    paint::c_texture_bitmap texture;
    texture.plane = paint::texture_plane_view{texels.data(), 256, 256, 256};
    texture.inverted_plane = texture.plane;
    if (kind == textured) {
        brush.texture = &texture;
        brush.slots[paint::bp_texture_strength].u = 200;
    }
    if (kind == rotated) {
        brush.slots[paint::bp_rotation_mode].i = 3;
        brush.slots[paint::bp_rotation].d = 30;
    }

    bench_canvas canvas;
    auto* type = static_cast<paint::c_brush_type*>(engine->find_brush_type(paint::c_bt_normal::id));
    engine->stroke_brush = &brush;
    engine->canvas = &canvas;
    type->stroke_brush = &brush;
    type->prepared_left = 0;
    type->prepared_top = 0;
    type->prepared_right = canvas_side;
    type->prepared_bottom = canvas_side;
    rgb16 colour{65280, 20000, 0};
    int i = 0;
    for (auto _ : state) {
        double offset = (i++ % 8) * 0.125;
        type->stamp_dab(&canvas, 512 + offset, 512 + offset, size / 2.0, colour, std::nullopt);
    }
    benchmark::DoNotOptimize(canvas.cells.data());
    state.SetLabel(kind == plain ? "plain" : kind == textured ? "textured" : "rotated");
}

void stamp_sizes(benchmark::internal::Benchmark* b)
{
    for (int kind : {plain, textured, rotated})
        for (int size : {10, 18, 19, 50, 100, 300, 600})
            b->Args({size, kind});
}

BENCHMARK(BM_stamp_dab)->Apply(stamp_sizes)->Unit(benchmark::kMicrosecond);

// A soft round brush image (value falling off as 1 - d^2 from the centre),
// the kind of tip most strokes are drawn with.
std::unique_ptr<paint::BrushBitmap> soft_round_source(int n)
{
    auto tip = std::make_unique<paint::BrushBitmap>(n);
    double r = n / 2.0;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            double d = std::hypot(x + 0.5 - r, y + 0.5 - r) / r;
            tip->at(x, y) = static_cast<std::uint16_t>(d < 1 ? 255 * (1 - d * d) : 0);
        }
    return tip;
}

// Dab throughput of a round soft tip on one thread (no dab here reaches the
// row tasks): dabs per second and dab-area megapixels per second. The dabs
// walk along a row, 13 pixels apart; phases 8 repeats eight sub-pixel
// offsets (a steady stroke), phases 0 gives the dabs offsets that rarely repeat. fast 0
// forces the scalar kernels and turns off the factory's memory of finished
// tips: the engine as it was before either. The tip resampling itself is
// shared by both settings, so since it was sped up fast 0 is no longer the
// old engine in full; the old figures below come from a build before that.
//
// Measured on 8 shared processors (load about 3.7), pinned to one core,
// medians of three, steady stroke (phases 8), microseconds per dab of CPU
// time, the old engine (fast 0 of the build before) / the vector kernels
// and tip memory alone (fast 1 of the build before) / now:
//   diameter   4:  0.541 /  0.380 /  0.370  (1.46 x the old engine)
//   diameter  16:  3.40  /  1.82  /  1.48   (2.30 x)
//   diameter  64: 27.6   / 16.8   / 11.2    (2.46 x)
//   diameter 256: 404    / 227    / 153     (2.64 x)
// Dab-area megapixels per second now 43 / 173 / 366 / 430. What it took:
// the normal kernel divides in single precision with a one-step integer
// correction instead of an exact double division per cell, sorts its eight
// cells with 16-bit unpacking instead of four-cell transposes, draws a
// row's last cells as one more group instead of one by one, and a tagging
// stroke's tag goes in the same pass (as a second pass it took a sixth of
// a large dab). With offsets that rarely repeat (phases 0) every dab below
// 60 pixels resamples its tip; resampling adds whole rows both ways now:
// diameter 4 takes 0.51 against 0.55 for the old engine, 16 takes 2.18
// against 3.33.
void BM_round_soft_dab(benchmark::State& state)
{
    paint::bench::installed_services();
    int size = static_cast<int>(state.range(0));
    int phases = static_cast<int>(state.range(1));
    int saved_level = paint::simd_level;
    bool fast = state.range(2) != 0;
    paint::simd_level = fast ? 4 : 0;
    auto engine = std::make_unique<paint::BrushEngine>();
    auto source = soft_round_source(400);
    engine->tip_factory.current_factory()->set_source(source.get());
    if (!fast)
        engine->tip_factory.current_factory()->memo().set_budget(0);

    paint::c_brush brush;
    brush.set_size(size, false);
    brush.slots[paint::bp_opacity].u = 200;
    bench_canvas canvas;
    auto* type = static_cast<paint::c_brush_type*>(engine->find_brush_type(paint::c_bt_normal::id));
    engine->stroke_brush = &brush;
    engine->canvas = &canvas;
    type->stroke_brush = &brush;
    type->prepared_left = 0;
    type->prepared_top = 0;
    type->prepared_right = canvas_side;
    type->prepared_bottom = canvas_side;
    rgb16 colour{65280, 20000, 0};
    std::uint32_t i = 0;
    for (auto _ : state) {
        double fx = phases ? (i % static_cast<std::uint32_t>(phases)) / static_cast<double>(phases)
                           : ((i * 2654435761u) >> 8) / 16777216.0;
        double fy = phases ? fx : ((i * 2246822519u) >> 8) / 16777216.0;
        double x = 300 + (i % 32) * 13 + fx;
        type->stamp_dab(&canvas, x, 512 + fy, size / 2.0, colour, std::nullopt);
        ++i;
    }
    benchmark::DoNotOptimize(canvas.cells.data());
    paint::simd_level = saved_level;
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    state.counters["area_MP/s"] = benchmark::Counter(
        static_cast<double>(size) * size * static_cast<double>(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

void round_soft_cases(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"diameter", "phases", "fast"});
    for (int fast : {0, 1})
        for (int phases : {8, 0})
            for (int size : {4, 16, 64, 256})
                b->Args({size, phases, fast});
}

BENCHMARK(BM_round_soft_dab)->Apply(round_soft_cases)->Unit(benchmark::kMicrosecond);

// One dab's rows through one kernel family on one path, without the stamp
// around it: a round soft coverage of the given diameter at opacity 200 over
// half-covered paint, colour entries of step 4 (the colour buffers of the
// wet mix mode, mix 128 and supplement 200). Cells and entries are restored
// from a copy outside the timing every 64 dabs so the paint does not
// saturate. family 0: multiply (the separable blends), 1: overlay, 2: the
// wet normal kernel, 3: wet multiply, 4: normal, 5: erase, 6: border (its
// default border opacity; the ring bytes as the cells start, 0); path 0 is
// the scalar reference, 1 the path the machine runs.
void BM_dab_kernel_family(benchmark::State& state)
{
    static const paint::dab_kernel_id families[] = {
        paint::dab_kernel_id::dab_multiply,    paint::dab_kernel_id::dab_overlay,
        paint::dab_kernel_id::dab_wet_normal,  paint::dab_kernel_id::dab_wet_multiply,
        paint::dab_kernel_id::dab_normal,      paint::dab_kernel_id::dab_erase,
        paint::dab_kernel_id::dab_border,
    };
    auto id = families[state.range(0)];
    int size = static_cast<int>(state.range(1));
    paint::dab_path path = state.range(2) == 0 ? paint::dab_path::scalar : paint::current_dab_path();
    paint::dab_kernel kernel = paint::dab_kernel_on_path(id, path);

    std::size_t area = static_cast<std::size_t>(size) * size;
    std::vector<std::uint16_t> coverage(area);
    double r = size / 2.0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            double d = std::hypot(x + 0.5 - r, y + 0.5 - r) / r;
            coverage[static_cast<std::size_t>(y) * size + x] =
                static_cast<std::uint16_t>(d < 1 ? 200 * static_cast<int>(255 * (1 - d * d)) : 0);
        }
    std::vector<paint::paper_cell> start(area);
    std::vector<std::uint16_t> start_entries(area * 4);
    for (std::size_t i = 0; i < area; ++i) {
        std::uint32_t h = static_cast<std::uint32_t>(i) * 2654435761u;
        start[i] = paint::paper_cell{};
        start[i].a = static_cast<std::uint16_t>(h >> 16 & 0x7fff);
        start[i].b = static_cast<std::uint16_t>(h >> 8);
        start[i].g = static_cast<std::uint16_t>(h >> 12);
        start[i].r = static_cast<std::uint16_t>(h);
        for (int j = 0; j < 4; ++j)
            start_entries[i * 4 + j] = static_cast<std::uint16_t>((h >> (4 * j)) & 0xff00);
    }
    std::vector<paint::paper_cell> cells = start;
    std::vector<std::uint16_t> entries = start_entries;
    paint::c_brush brush;
    brush.slots[paint::bp_mix].u = 128;
    brush.slots[paint::bp_supplement].u = 200;
    int dabs = 0;
    for (auto _ : state) {
        for (int y = 0; y < size; ++y) {
            paint::dab_span_context span;
            std::size_t first = static_cast<std::size_t>(y) * size;
            span.coverage = coverage.data() + first;
            span.cells = cells.data() + first;
            span.count = size;
            span.color = entries.data() + first * 4;
            span.color_step = 4;
            span.paint_color = rgb16{65280, 20000, 0};
            span.brush = &brush;
            kernel(span);
        }
        if (++dabs % 64 == 0) {
            state.PauseTiming();
            cells = start;
            entries = start_entries;
            state.ResumeTiming();
        }
    }
    benchmark::DoNotOptimize(cells.data());
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    state.counters["area_MP/s"] = benchmark::Counter(
        static_cast<double>(area) * static_cast<double>(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

void kernel_family_cases(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"family", "diameter", "vector"});
    for (int family = 0; family < 7; ++family)
        for (int size : {16, 64, 256})
            for (int vector : {0, 1})
                b->Args({family, size, vector});
}

BENCHMARK(BM_dab_kernel_family)->Apply(kernel_family_cases)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
