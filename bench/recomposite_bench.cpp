// Compositing through the composition tree. A whole-picture pass as the
// recomposite of a file open does it (tree built, every tile composited over
// the background into one work tile and copied into the composite image),
// over a 4000 x 4000 picture of 10 layers, on one thread and on all, with
// the top-level blend spread per layer or batched; and the cost of one tile
// for one layer of each kind against the bare blend and an empty pool run.
// Every tile is marked changed before each pass, so folder and clipping-group
// composites are rebuilt too.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "bench/support/isa_context.h"
#include "foundation/dib.h"
#include "foundation/services.h"
#include "foundation/tasks/task_mgr.h"
#include "image/blend/blend_key.h"
#include "image/layer/layer.h"
#include "image/layer/layer_blend.h"
#include "image/layer/layer_node.h"
#include "image/document/pic.h"
#include "image/tiles/tile_access.h"
#include "image/tiles/tile_grid.h"
#include "image/transfer/dib_transfer.h"
#include "platform/core/system_info.h"
#include "support/bench_services.h"
#include "support/smoke.h"

namespace {

using namespace paint;

using bench_app = paint::bench::tile_services;

bench_app& app() { return paint::bench::installed_services<bench_app>(); }

// Every tile of the layer filled with a pattern of varied alpha.
void paint_layer(Pic* pic, Layer* layer, int seed)
{
    for (int r = 0; r < pic->tile_rows; ++r)
        for (int c = 0; c < pic->tile_columns; ++c) {
            t_tile<64, 4>* tile = layer->base_tile(c, r);
            app().mgr.alloc(tile);
            unsigned char* p = tile->data;
            for (int i = 0; i < tile_pixel_count; ++i) {
                const unsigned v = unsigned(i * 2654435761u + unsigned(seed) * 40503u + unsigned(c * 7 + r));
                p[4 * i] = static_cast<unsigned char>(v >> 8);
                p[4 * i + 1] = static_cast<unsigned char>(v >> 16);
                p[4 * i + 2] = static_cast<unsigned char>(v >> 24);
                p[4 * i + 3] = static_cast<unsigned char>((v & 3) == 0 ? 0 : (v & 3) == 1 ? 255 : v >> 3);
            }
        }
}

Layer* add(Pic* pic, int kind = layer_kind_layer)
{
    Layer* layer = pic->layers->new_layer_at(pic->layer_count());
    layer->kind = kind;
    return layer;
}

// Bottom to top: normal, multiply, screen, normal at 180, a folder at 200
// holding a normal and a multiply layer, a layer clipped to the folder, a
// normal layer at 128. Ten layers; nine composite (the end marker does not).
std::unique_ptr<Pic> ten_layer_picture(int side)
{
    auto pic = std::make_unique<Pic>(&app().mgr, side, side);
    int seed = 1;
    paint_layer(pic.get(), add(pic.get()), seed++);
    Layer* l = add(pic.get());
    l->blend_key = blend_multiply;
    paint_layer(pic.get(), l, seed++);
    l = add(pic.get());
    l->blend_key = blend_screen;
    paint_layer(pic.get(), l, seed++);
    l = add(pic.get());
    l->opacity = 180;
    paint_layer(pic.get(), l, seed++);
    add(pic.get(), layer_kind_folder_end);
    paint_layer(pic.get(), add(pic.get()), seed++);
    l = add(pic.get());
    l->blend_key = blend_multiply;
    paint_layer(pic.get(), l, seed++);
    l = add(pic.get(), layer_kind_open_folder);
    l->opacity = 200;
    l = add(pic.get());
    l->clipping = 1;
    paint_layer(pic.get(), l, seed++);
    l = add(pic.get());
    l->opacity = 128;
    paint_layer(pic.get(), l, seed++);
    pic->rebuild_tree();
    return pic;
}

void mark_all(Pic* pic)
{
    for (int r = 0; r < pic->tile_rows; ++r)
        for (int c = 0; c < pic->tile_columns; ++c)
            pic->mark_tile_dirty(nullptr, c, r);
}

// One whole-picture pass: every tile over the background, copied into the
// composite image.
void composite_all(Pic* pic, standalone_tile& work)
{
    for (int r = 0; r < pic->tile_rows; ++r)
        for (int c = 0; c < pic->tile_columns; ++c) {
            std::memcpy(work.data, pic->background.data, tile_sizes<64, 4>::full);
            pic->tree->compose_root(pic, &work, c, r);
            for (int y = 0; y < 64; ++y) {
                const int py = r * 64 + y;
                if (py >= pic->height)
                    break;
                unsigned char* row = dib_row(pic->composite, py + 1);
                for (int x = 0; x < 64 && c * 64 + x < pic->width; ++x) {
                    const unsigned char* p = work.data + (y * 64 + x) * 4;
                    unsigned char* q = row + 3 * (c * 64 + x + 1);
                    q[0] = p[0], q[1] = p[1], q[2] = p[2];
                }
            }
        }
}

// The same pass in batches of a tile row: one compose_root_tiles (one pool
// run) per row of tiles, each into a work tile of its own.
void composite_all_by_rows(Pic* pic, std::vector<standalone_tile>& work)
{
    std::vector<t_tile<64, 4>*> tiles;
    std::vector<int> columns, rows;
    for (int r = 0; r < pic->tile_rows; ++r) {
        tiles.clear();
        columns.clear();
        rows.clear();
        for (int c = 0; c < pic->tile_columns; ++c) {
            std::memcpy(work[std::size_t(c)].data, pic->background.data, tile_sizes<64, 4>::full);
            tiles.push_back(&work[std::size_t(c)]);
            columns.push_back(c);
            rows.push_back(r);
        }
        pic->tree->compose_root_tiles(pic, tiles.data(), columns.data(), rows.data(), pic->tile_columns);
        for (int c = 0; c < pic->tile_columns; ++c)
            for (int y = 0; y < 64 && r * 64 + y < pic->height; ++y) {
                unsigned char* row = dib_row(pic->composite, r * 64 + y + 1);
                for (int x = 0; x < 64 && c * 64 + x < pic->width; ++x) {
                    const unsigned char* p = work[std::size_t(c)].data + (y * 64 + x) * 4;
                    unsigned char* q = row + 3 * (c * 64 + x + 1);
                    q[0] = p[0], q[1] = p[1], q[2] = p[2];
                }
            }
    }
}

void set_workers(int processors)
{
    platform::set_processor_count(processors);
    delete_task_mgr();
}

// range(0): processors (0 = all); range(1): 0 one pool run per layer and
// tile, 1 one run per tile (layers batched), 2 one run per row of tiles.
void BM_RecompositeAll4000(benchmark::State& state)
{
    static std::unique_ptr<Pic> pic = ten_layer_picture(4000);
    set_workers(int(state.range(0)));
    LayerNode::split = state.range(1) ? LayerNode::pool_split::batched : LayerNode::pool_split::per_layer;
    std::vector<standalone_tile> work(std::size_t(pic->tile_columns));
    for (standalone_tile& tile : work)
        app().mgr.alloc(&tile);
    for (auto _ : state) {
        state.PauseTiming();
        mark_all(pic.get());
        state.ResumeTiming();
        if (state.range(1) == 2)
            composite_all_by_rows(pic.get(), work);
        else
            composite_all(pic.get(), work[0]);
    }
    for (standalone_tile& tile : work)
        app().mgr.release(&tile);
    state.SetLabel(state.range(1) == 0 ? "pool run per layer" : state.range(1) == 1 ? "pool run per tile" : "pool run per row");
    const double layer_pixels = 4000.0 * 4000.0 * 9;
    state.counters["MPlayers/s"] =
        benchmark::Counter(layer_pixels / 1e6, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["processors"] = get_task_mgr("blend") ? get_task_mgr("blend")->worker_count() + 1 : 1;
    set_workers(0);
}

enum tile_kind { kind_normal, kind_folder, kind_clipped, kind_masked };

// A one-tile picture holding one layer of the kind (the folder with one
// member; the clipped layer over a base) for the per-tile cost.
std::unique_ptr<Pic> one_tile_picture(tile_kind kind)
{
    auto pic = std::make_unique<Pic>(&app().mgr, 64, 64);
    switch (kind) {
    case kind_normal:
        paint_layer(pic.get(), add(pic.get()), 1);
        break;
    case kind_folder:
        add(pic.get(), layer_kind_folder_end);
        paint_layer(pic.get(), add(pic.get()), 1);
        add(pic.get(), layer_kind_open_folder)->opacity = 200;
        break;
    case kind_clipped: {
        paint_layer(pic.get(), add(pic.get()), 1);
        Layer* top = add(pic.get());
        top->clipping = 1;
        paint_layer(pic.get(), top, 2);
        break;
    }
    case kind_masked: {
        Layer* layer = add(pic.get());
        paint_layer(pic.get(), layer, 1);
        layer->mask = std::make_unique<LayerMask>(layer);
        ensure_tile(*layer->mask->tiles, 0, 0);
        std::memset(layer->mask->tiles->tile_at(0, 0)->data, 200, tile_pixel_count);
        break;
    }
    }
    pic->rebuild_tree();
    return pic;
}

// range(0): tile_kind; range(1): 0 no pool, 1 per-layer pool runs, 2 batched.
void BM_TilePerLayer(benchmark::State& state)
{
    auto pic = one_tile_picture(tile_kind(state.range(0)));
    const int mode = int(state.range(1));
    set_workers(mode == 0 ? 1 : 0);
    LayerNode::split = mode == 2 ? LayerNode::pool_split::batched : LayerNode::pool_split::per_layer;
    standalone_tile work;
    app().mgr.alloc(&work);
    for (auto _ : state) {
        pic->mark_tile_dirty(nullptr, 0, 0);
        std::memcpy(work.data, pic->background.data, tile_sizes<64, 4>::full);
        pic->tree->compose_root(pic.get(), &work, 0, 0);
    }
    app().mgr.release(&work);
    state.SetLabel(mode == 0 ? "no pool" : mode == 1 ? "pool run per layer" : "batched");
    set_workers(0);
}

// The bare blend of one tile and one empty pool run, for scale.
void BM_BareBlendOneTile(benchmark::State& state)
{
    auto pic = one_tile_picture(kind_normal);
    Layer* layer = pic->layer_at(0);
    standalone_tile work;
    app().mgr.alloc(&work);
    std::memset(work.data, 255, tile_sizes<64, 4>::full);
    const unsigned char* source = layer->base_tile(0, 0)->data;
    for (auto _ : state) {
        blend_row(work.data, source, source + 3, 4, tile_pixel_count, layer);
        benchmark::DoNotOptimize(work.data);
    }
    app().mgr.release(&work);
}

void BM_EmptyPoolRun(benchmark::State& state)
{
    set_workers(0);
    c_task_mgr* pool = get_task_mgr("blend");
    if (!pool) {
        state.SkipWithError("one processor: no pool");
        return;
    }
    for (auto _ : state) {
        for (int i = 0; i <= pool->worker_count(); ++i)
            pool->add_task(new c_task);
        pool->execute();
    }
}

}  // namespace

BENCHMARK(BM_RecompositeAll4000)
    ->Args({1, 0})
    ->Args({1, 2})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({0, 2})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(fp_bench::iterations(3));
BENCHMARK(BM_TilePerLayer)
    ->ArgsProduct({{kind_normal, kind_folder, kind_clipped, kind_masked}, {0, 1, 2}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareBlendOneTile)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EmptyPoolRun)->Unit(benchmark::kMicrosecond);
