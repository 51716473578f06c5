// The end of a stroke: committing 100 painted paper tiles into the layer and
// recompositing them, on a 2048 x 2048 picture of one layer and of ten
// layers (the painted layer in the middle), in normal mode, with preserve
// transparency and in stroke-opacity paper mode; taking the 100 tiles into
// the paper (load and undo move) beside it; and the resident memory of the
// paper of a 16000 x 16000 canvas, new, after 100 painted tiles, and after
// the rows went back.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>

#include "foundation/services.h"
#include "image/layer/layer.h"
#include "image/paper/paper.h"
#include "image/document/pic.h"
#include "image/tiles/tile_grid.h"
#include "image/tiles/tile_mgr.h"
#include "platform/core/reserved_memory.h"
#include "support/bench_services.h"

namespace {

using namespace paint;

struct bench_app : bench::tile_services {
    int opacity = 256;
    int current_brush_stroke_opacity() override { return opacity; }
};

bench_app& app() { return paint::bench::installed_services<bench_app>(); }

void fill(Layer* layer, int c, int r, unsigned seed)
{
    auto* tile = layer->base_tile(c, r);
    app().mgr.alloc(tile);
    for (int i = 0; i < tile_pixel_count; ++i) {
        const unsigned v = unsigned(i) * 2654435761u + seed * 40503u;
        tile->data[4 * i] = static_cast<unsigned char>(v >> 8);
        tile->data[4 * i + 1] = static_cast<unsigned char>(v >> 16);
        tile->data[4 * i + 2] = static_cast<unsigned char>(v >> 24);
        tile->data[4 * i + 3] = static_cast<unsigned char>((v & 3) ? 255 : v >> 2);
    }
}

// layers layers, every tile of each filled; the middle one is current.
std::unique_ptr<Pic> picture(int layers)
{
    auto pic = std::make_unique<Pic>(&app().mgr, 2048, 2048);
    for (int i = 0; i < layers; ++i) {
        Layer* layer = pic->layers->new_layer_at(i);
        for (int r = 0; r < pic->tile_rows; ++r)
            for (int c = 0; c < pic->tile_columns; ++c)
                fill(layer, c, r, unsigned(i * 1000 + r * 32 + c));
    }
    pic->set_current_layer(pic->layer_at(layers / 2));
    pic->rebuild_tree();
    pic->recomposite_all();
    return pic;
}

// An edit that takes a 10 x 10 block of tiles and paints a diagonal band
// across each.
void paint_100_tiles(Pic* pic)
{
    pic->begin_layer_edit(nullptr, 2);
    for (int r = 5; r < 15; ++r)
        for (int c = 5; c < 15; ++c) {
            pic->paper_tile(c, r);
            for (int y = 0; y < 64; ++y)
                for (int x = y / 2; x < y / 2 + 24; ++x) {
                    paper_cell& cell = pic->paper_bitmap()->at(64 * c + x, 64 * r + y);
                    cell.a = 0xFF00;
                    cell.b = cell.g = 0x4000;
                    cell.r = 0xC000;
                }
        }
}

// mode 0 normal, 1 preserve transparency, 2 stroke opacity 128.
void BM_CommitAndRecomposite100Tiles(benchmark::State& state)
{
    const int layers = int(state.range(0));
    const int mode = int(state.range(1));
    auto pic = picture(layers);
    pic->current_layer()->protect = mode == 1 ? 1 : 0;
    app().opacity = mode == 2 ? 128 : 256;
    for (auto _ : state) {
        state.PauseTiming();
        paint_100_tiles(pic.get());
        state.ResumeTiming();
        pic->commit_and_recomposite();
        state.PauseTiming();
        pic->end_edit();
        state.ResumeTiming();
    }
    app().opacity = 256;
    state.counters["tiles_per_s"] = benchmark::Counter(100.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}

// Taking the tiles: each is loaded into the paper and its former buffer
// moves into the record.
void BM_Take100Tiles(benchmark::State& state)
{
    auto pic = picture(1);
    for (auto _ : state) {
        state.PauseTiming();
        pic->reset_paper_states(paper_state_clean);  // first touch: load and move
        state.ResumeTiming();
        pic->begin_layer_edit(nullptr, 2);
        for (int r = 5; r < 15; ++r)
            for (int c = 5; c < 15; ++c)
                pic->paper_tile(c, r);
        state.PauseTiming();
        pic->end_edit();
        state.ResumeTiming();
    }
    state.counters["tiles_per_s"] = benchmark::Counter(100.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_PaperResident16000(benchmark::State& state)
{
    double fresh = 0, painted = 0, released = 0, make_ms = 0, release_ms = 0;
    for (auto _ : state) {
        const double before = double(platform::resident_bytes());
        auto t0 = std::chrono::steady_clock::now();
        c_paper paper(nullptr, 16000, 16000);
        make_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        fresh = double(platform::resident_bytes()) - before;
        for (int r = 100; r < 110; ++r)
            for (int c = 100; c < 110; ++c)
                paper.load_tile(nullptr, c, r);
        painted = double(platform::resident_bytes()) - before;
        t0 = std::chrono::steady_clock::now();
        paper.release_unused_rows();
        release_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        released = double(platform::resident_bytes()) - before;
    }
    const double mb = 1024.0 * 1024.0;
    state.counters["new_MB"] = fresh / mb;
    state.counters["new_bytes_per_pixel"] = fresh / (16000.0 * 16000.0);
    state.counters["painted100_MB"] = painted / mb;
    state.counters["released_MB"] = released / mb;
    state.counters["make_ms"] = make_ms;
    state.counters["release_ms"] = release_ms;
}

}  // namespace

BENCHMARK(BM_CommitAndRecomposite100Tiles)
    ->ArgsProduct({{1, 10}, {0, 1, 2}})
    ->ArgNames({"layers", "mode"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Take100Tiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaperResident16000)->Iterations(1)->Unit(benchmark::kMillisecond);
