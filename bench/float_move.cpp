// Moving a 2000 x 2000 selection of a painted layer: lift it into a floating
// object, move it by (70, 30) and drop it, with the undo record of the move;
// with a partial selection (pixels split under the mask) and without a
// selection (whole tiles move). The reference is a plain copy of the same
// pixels tile by tile, in the same program.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "foundation/services.h"
#include "image/layer/layer.h"
#include "image/document/pic.h"
#include "image/tiles/tile_grid.h"
#include "image/tiles/tile_ops.h"
#include "image/undo/undo_data.h"
#include "image/undo/undo_dispatch.h"
#include "support/bench_services.h"

namespace {

using namespace paint;

using bench_app = paint::bench::tile_services;

bench_app& app() { return paint::bench::installed_services<bench_app>(); }

constexpr int side = 2000;

// The picture of 2000 x 2000 with one layer painted everywhere, current.
std::unique_ptr<Pic> painted_picture()
{
    auto pic = std::make_unique<Pic>(&app().mgr, side, side);
    Layer* layer = pic->layers->new_layer_at(0);
    pic->rebuild_tree();
    pic->set_current_layer(layer);
    for (int r = 0; r < pic->tile_rows; ++r)
        for (int c = 0; c < pic->tile_columns; ++c) {
            t_tile<64, 4>* tile = layer->base_tile(c, r);
            app().mgr.alloc(tile);
            for (int i = 0; i < tile_pixel_count; ++i) {
                const unsigned v = unsigned(i * 2654435761u + unsigned(c * 977 + r));
                std::memcpy(tile->data + 4 * i, &v, 4);
            }
        }
    return pic;
}

// Puts the layer back as it was: the move's record applied.
void undo_move(Pic* pic)
{
    UndoData* record = pic->pop_newest_undo();
    const undo_kind_handler* handler = undo_handler_for(record->kind);
    delete handler->apply(*pic, *record);
    delete record;
}

// range(0): 1 with the whole canvas selected at 255 except a soft left edge
// (split pixels), 0 without a selection (whole tiles move).
void BM_FloatMove2000(benchmark::State& state)
{
    auto pic = painted_picture();
    if (state.range(0)) {
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                pic->selection->at(x, y) = static_cast<unsigned char>(x < 64 ? x * 4 : 255);
        pic->selection_exists = 1;
    }
    for (auto _ : state) {
        pic->float_selection();
        pic->move_float(70, 30);
        pic->commit_float();
        state.PauseTiming();
        undo_move(pic.get());
        state.ResumeTiming();
    }
    state.SetLabel(state.range(0) ? "selection, split pixels" : "no selection, whole tiles");
    state.counters["MP/s"] = benchmark::Counter(side * double(side) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_FloatMove2000)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The reference: every tile of the same layer copied once into another grid.
void BM_CopyTiles2000(benchmark::State& state)
{
    auto pic = painted_picture();
    Tiles copy(&app().mgr, pic->tile_columns, pic->tile_rows);
    for (int r = 0; r < copy.rows; ++r)
        for (int c = 0; c < copy.columns; ++c)
            app().mgr.alloc(copy.tile_at(c, r));
    Tiles* base = pic->current_layer()->image->base.get();
    for (auto _ : state)
        for (int r = 0; r < copy.rows; ++r)
            for (int c = 0; c < copy.columns; ++c)
                copy_tile_data(copy.tile_at(c, r), base->tile_at(c, r));
    state.counters["MP/s"] = benchmark::Counter(side * double(side) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_CopyTiles2000)->Unit(benchmark::kMillisecond);

}  // namespace
