// The document's idle-time work and vector-stroke lookup: spilling a
// 1000-tile paint record to a temporary file and reading it back (raw and
// packed tiles), the tone-curve and HSV filters over a dense 4000 x 4000
// layer (whole preview, then commit; without and with a selection) and per
// tile row of a 16000-pixel-wide layer, the thumbnail of a dense 4961 x 7016
// layer, and nearest_stroke over 1000 strokes of 200 points.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "image/document/pic.h"
#include "image/document/pic_thumbnails.h"
#include "image/filter/filter.h"
#include "image/layer/layer.h"
#include "image/tiles/tile_grid.h"
#include "image/undo/undo_records.h"
#include "image/undo/undo_spill.h"
#include "image/vector/pen_points.h"
#include "platform/core/clock.h"
#include "platform/core/system_info.h"
#include "support/bench_services.h"
#include "support/smoke.h"

namespace {

using namespace paint;

struct spill_services : bench::tile_services {
    AnsiString dir;
    c_temp_files* files = nullptr;
    AnsiString get_temp_dir() override { return dir; }
    c_temp_files* get_temp_files() override { return files; }
};

spill_services& app() { return bench::installed_services<spill_services>(); }

void fill_tile(t_tile<64, 4>* tile, unsigned seed, bool noise)
{
    app().mgr.alloc(tile);
    for (int i = 0; i < tile_pixel_count; ++i) {
        const unsigned v = noise ? unsigned(i) * 2654435761u + seed * 40503u : seed * 97u + unsigned(i / 512);
        tile->data[4 * i] = std::uint8_t(v >> 8);
        tile->data[4 * i + 1] = std::uint8_t(v >> 16);
        tile->data[4 * i + 2] = std::uint8_t(v >> 24);
        tile->data[4 * i + 3] = 255;
    }
}

// Spill of a 1000-tile paint record (40 x 25 tiles): write in idle steps,
// then read back. Arg 0: noise (stays raw), 1: flat rows (packs to runs).
void BM_SpillWriteAndReadBack(benchmark::State& state)
{
    const bool noise = state.range(0) == 0;
    char dir_template[] = "/tmp/fp_spill_bench_XXXXXX";
    app().dir = mkdtemp(dir_template);
    platform::set_memory_status([](MEMORYSTATUS& s) { s.dwMemoryLoad = 90; });
    // Each clock reading moves 2 ms on, so every idle call writes exactly
    // one tile row: the longest call is the longest row step.
    platform::set_clock([] {
        static std::uint32_t now = 0;
        return now += 2;
    });
    double write_s = 0, read_s = 0, bytes = 0, longest_row_ms = 0;
    for (auto _ : state) {
        state.PauseTiming();
        c_temp_files files(&app().mgr, &app().sc_mgr);
        app().files = &files;
        auto record = std::make_unique<UndoPaintData>(&app().mgr, 40, 25);
        for (int i = 0; i < 1000; ++i)
            fill_tile(&record->saved->records()[i], unsigned(i), noise);
        spill_register(record.get());
        state.ResumeTiming();
        auto t0 = std::chrono::steady_clock::now();
        std::uint8_t done = 0;
        while (record->spill->state != c_temp_file::state_written) {
            std::int32_t budget = 1;  // one row per call: measures the row step
            done = 1;
            const auto r0 = std::chrono::steady_clock::now();
            files.idle_write(budget, done);
            longest_row_ms = std::max(longest_row_ms,
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - r0).count());
        }
        auto t1 = std::chrono::steady_clock::now();
        bytes = 0;
        const bool ok = spill_reload(record.get());
        auto t2 = std::chrono::steady_clock::now();
        for (int i = 0; i < 1000; ++i)
            bytes += record->saved->records()[i].data_size;
        benchmark::DoNotOptimize(ok);
        write_s += std::chrono::duration<double>(t1 - t0).count();
        read_s += std::chrono::duration<double>(t2 - t1).count();
        state.PauseTiming();
        record.reset();
        app().files = nullptr;
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["write_MBps"] = bytes * n / write_s / 1e6;
    state.counters["read_MBps"] = bytes * n / read_s / 1e6;
    state.counters["file_MB"] = bytes / 1e6;
    state.counters["longest_row_ms"] = longest_row_ms;
    platform::set_memory_status(nullptr);
    platform::set_clock(nullptr);
    rmdir(app().dir.c_str());
}
BENCHMARK(BM_SpillWriteAndReadBack)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(fp_bench::iterations(3));

std::unique_ptr<Pic> dense_picture(int w, int h)
{
    auto pic = std::make_unique<Pic>(&app().mgr, w, h);
    Layer* layer = pic->layers->new_layer_at(0);
    for (int r = 0; r < pic->tile_rows; ++r)
        for (int c = 0; c < pic->tile_columns; ++c)
            fill_tile(layer->base_tile(c, r), unsigned(r * 1000 + c), true);
    pic->set_current_layer(layer);
    return pic;
}

// Arg 0: tone curve or HSV; arg 1: with a selection over half the picture.
void BM_FilterPreviewAndCommit(benchmark::State& state)
{
    auto pic = dense_picture(4000, 4000);
    if (state.range(1)) {
        for (int y = 0; y < pic->height; ++y)
            std::fill(pic->selection->row(y), pic->selection->row(y) + pic->width / 2, std::uint8_t(200));
        pic->selection_exists = 1;
    }
    for (auto _ : state) {
        std::unique_ptr<Filter> f(state.range(0) ? new c_filter_hsv(pic->current_layer())
                                                 : new Filter(pic->current_layer()));
        for (int i = 0; i < 256; ++i)
            f->master[i] = std::uint8_t(255 - i);
        for (int i = 0; i < 360; ++i)
            f->hue[i] = (i + 120) % 360;
        std::int32_t budget = 1 << 30;
        bool finished = true;
        f->preview_step(budget, finished);
        f->commit();
        state.PauseTiming();
        f.reset();
        pic->clear_undo_history();
        state.ResumeTiming();
    }
    state.counters["MPps"] = benchmark::Counter(16.0 * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FilterPreviewAndCommit)->Args({0, 0})->Args({0, 1})->Args({1, 0})->Args({1, 1})
    ->Unit(benchmark::kMillisecond)->Iterations(fp_bench::iterations(2));

// One tile row (250 tiles) of a 16000-pixel-wide layer: the unit a preview
// step cannot split.
void BM_FilterOneTileRow(benchmark::State& state)
{
    auto pic = dense_picture(16000, 64);
    for (auto _ : state) {
        std::unique_ptr<Filter> f(state.range(0) ? new c_filter_hsv(pic->current_layer())
                                                 : new Filter(pic->current_layer()));
        std::int32_t budget = 1 << 30;
        bool finished = true;
        f->preview_step(budget, finished);
    }
}
BENCHMARK(BM_FilterOneTileRow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ThumbnailDenseLayer(benchmark::State& state)
{
    auto pic = dense_picture(4961, 7016);
    Layer* layer = pic->current_layer();
    double longest_row_ms = 0;
    for (auto _ : state) {
        layer->create_thumbnail_bitmap();
        layer->ensure_thumbnail_bitmap();
        for (int row = 0; row < pic->tile_rows; ++row) {
            const auto r0 = std::chrono::steady_clock::now();
            for (int column = 0; column < pic->tile_columns; ++column)
                layer->draw_thumbnail_tile(column, row, 2);
            longest_row_ms = std::max(longest_row_ms,
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - r0).count());
        }
    }
    state.counters["longest_row_ms"] = longest_row_ms;
}
BENCHMARK(BM_ThumbnailDenseLayer)->Unit(benchmark::kMillisecond);

void BM_NearestStroke(benchmark::State& state)
{
    auto pic = std::make_unique<Pic>(&app().mgr, 2000, 2000);
    Layer* layer = pic->layers->new_layer_at(0);
    layer->vector_flag = 1;
    for (int s = 0; s < 1000; ++s) {
        auto* stroke = new c_pen_points;
        for (int p = 0; p < 200; ++p)
            stroke->add_point((s * 37 + p * 3) % 2000, (s * 53 + p * 5) % 2000, 4096, p);
        layer->strokes.push_back(stroke);
    }
    double x = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(pic->nearest_stroke(x, 1000));
        x = x > 1990 ? 0 : x + 7;
    }
}
BENCHMARK(BM_NearestStroke)->Unit(benchmark::kMicrosecond);

}  // namespace
