// Free transform: rebuilding the floating object for 2000 x 2000 and
// 4000 x 4000 content at scale 0.5, 1 and 2, angles 0 and 30 degrees; and
// lifting a 4000 x 4000 layer out into the transform source, with and
// without a selection.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>

#include "bench/support/bench_services.h"
#include "bench/support/smoke.h"
#include "image/bitmap/bitmap.h"
#include "image/document/pic.h"
#include "image/layer/layer.h"
#include "image/layer/layer_list.h"
#include "image/object/image_object.h"
#include "image/tiles/tile_access.h"
#include "image/undo/undo_records.h"
#include "views/transform_source.h"

namespace {

using namespace paint;
using namespace paint::bench;

constexpr double deg = 3.141592653589793 / 180;

// A picture of side x side whose one layer is opaque and patterned.
std::unique_ptr<Pic> content(int side)
{
    TileMgr* mgr = installed_services().get_tile_mgr();
    auto pic = std::make_unique<Pic>(mgr, side, side);
    auto* layer = new Layer(pic.get());
    pic->layers->insert(0, layer);
    pic->set_current_layer(layer);
    pic->rebuild_tree();
    for (int r = 0; r < pic->tile_rows; ++r)
        for (int c = 0; c < pic->tile_columns; ++c) {
            t_tile<64, 4>* tile = layer->base_tile(c, r);
            mgr->alloc(tile);
            t_tile_w<64, 4> px(tile);
            for (int i = 0; i < 64 * 64; ++i) {
                unsigned char* p = px.pixels + i * 4;
                p[0] = static_cast<unsigned char>(i + c);
                p[1] = static_cast<unsigned char>(i >> 4);
                p[2] = static_cast<unsigned char>(r * 7);
                p[3] = 255;
            }
        }
    return pic;
}

// One lifted source per size, kept for the program.
c_transform_src& source(int side)
{
    static std::map<int, std::pair<std::unique_ptr<Pic>, std::unique_ptr<c_transform_src>>> kept;
    auto& entry = kept[side];
    if (!entry.second) {
        entry.first = content(side);
        entry.second = std::make_unique<c_transform_src>(entry.first.get(), entry.first->current_layer());
        delete entry.second->undo;
        entry.second->undo = nullptr;
    }
    return *entry.second;
}

// range(0): content side; range(1): scale x 100; range(2): degrees.
void BM_RebuildFloat(benchmark::State& state)
{
    const int side = int(state.range(0));
    c_transform_src& src = source(side);
    FloatObject* object = nullptr;
    for (auto _ : state)
        object = src.build_float(side * 0.5, side * 0.5, state.range(1) / 100.0, double(state.range(2)) * deg, object);
    state.counters["tiles"] = src.tiles_rendered;
    delete object;
}
BENCHMARK(BM_RebuildFloat)
    ->ArgsProduct({{2000, 4000}, {50, 100, 200}, {0, 30}})
    ->ArgNames({"side", "scale%", "deg"})
    ->Unit(benchmark::kMillisecond);

// range(0): 1 with a selection of the left half.
void BM_Lift4000(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<Pic> pic = content(4000);
        if (state.range(0)) {
            c_bitmap<unsigned char> mask(pic->selection_bitmap()->width, pic->selection_bitmap()->height);
            mask.fill(0);
            mask.fill_rect(0, 0, 2000, 4000, 255);
            pic->set_selection(mask);
        }
        state.ResumeTiming();
        c_transform_src src(pic.get(), pic->current_layer());
        state.PauseTiming();
        delete src.undo;
        src.undo = nullptr;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Lift4000)->Arg(0)->Arg(1)->ArgName("selection")->Unit(benchmark::kMillisecond)->Iterations(fp_bench::iterations(3));

}  // namespace
