// Undo and redo of one paint record of 1000 tiles (a 2560 x 1600 picture
// painted all over in one edit). Undo and redo exchange tile records
// between the record and the layer, so a step costs a pass over the grid,
// not a copy of 16 MB of pixels; the reference copies those pixels once, as
// an undo that copied would have to.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "foundation/services.h"
#include "image/layer/layer.h"
#include "image/document/pic.h"
#include "image/tiles/tile_grid.h"
#include "image/tiles/tile_prop.h"
#include "image/undo/undo_records.h"
#include "support/bench_services.h"

namespace {

using namespace paint;

using bench_app = paint::bench::tile_services;

bench_app& app() { return paint::bench::installed_services<bench_app>(); }

constexpr int bench_width = 2560;
constexpr int bench_height = 1600;  // 40 x 25 = 1000 tiles

// A picture whose one layer was painted over every tile in one edit: the
// record holds the 1000 tiles from before, the layer the painted ones.
struct painted_doc {
    painted_doc()
    {
        pic = std::make_unique<Pic>(&app().mgr, bench_width, bench_height);
        layer = new Layer(pic.get());
        pic->layers->insert(0, layer);
        pic->current = layer;
        auto* record = new UndoPaintData(&app().mgr, pic->tile_columns, pic->tile_rows);
        record->layer = layer;
        for (int r = 0; r < pic->tile_rows; ++r)
            for (int c = 0; c < pic->tile_columns; ++c) {
                auto* live = layer->base_tile(c, r);
                app().mgr.alloc(live);
                std::memset(live->data, 40, live->data_size);
                std::swap(*live, *record->saved->tile_at(c, r));
                record->saved_flags->set(c, r, 1);
                app().mgr.alloc(live);
                std::memset(live->data, 200, live->data_size);
            }
        pic->push_undo(record);
    }
    std::unique_ptr<Pic> pic;
    Layer* layer = nullptr;
};

void BM_UndoRedo_1000TileRecord(benchmark::State& state)
{
    painted_doc doc;
    const int tiles = doc.pic->tile_columns * doc.pic->tile_rows;
    for (auto _ : state) {
        if (doc.pic->undo() != undo_kind_paint || doc.pic->redo() != undo_kind_paint)
            state.SkipWithError("undo or redo did not apply the paint record");
    }
    state.SetItemsProcessed(state.iterations() * 2 * tiles);
    state.counters["tiles"] = tiles;
}
BENCHMARK(BM_UndoRedo_1000TileRecord)->Unit(benchmark::kMicrosecond);

// The reference: copying the pixels of the same 1000 tiles once.
void BM_Reference_Copy1000Tiles(benchmark::State& state)
{
    painted_doc doc;
    const int tiles = doc.pic->tile_columns * doc.pic->tile_rows;
    std::vector<unsigned char> out(std::size_t(tiles) * tile_sizes<64, 4>::full);
    for (auto _ : state) {
        for (int i = 0; i < tiles; ++i)
            std::memcpy(out.data() + std::size_t(i) * tile_sizes<64, 4>::full, doc.layer->image->base->records()[i].data,
                tile_sizes<64, 4>::full);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * tiles);
}
BENCHMARK(BM_Reference_Copy1000Tiles)->Unit(benchmark::kMicrosecond);

}  // namespace
