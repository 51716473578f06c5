// Growing and shrinking a document's selection by a disk of radius 1, 10 and
// 50 on a 4000 x 4000 picture (megapixels of canvas per second). The
// selection holds soft blobs and a scatter of specks, as fills and
// magic-wand results do; the cost grows with the number of edge pixels times
// the disk area. The bitmap figures are the growth alone; the selection
// figures the whole operation, replacing the selection tile by tile with
// undo. The selection is reset between runs, outside the timing.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "foundation/services.h"
#include "image/bitmap/bitmap.h"
#include "image/document/pic.h"
#include "image/tiles/tile_mgr.h"
#include "support/bench_services.h"
#include "support/sample_mask.h"

namespace {

using namespace paint;

constexpr int side = 4000;

using bench_app = paint::bench::tile_services;

// The document with its selection drawn in, made once.
struct bench_doc {
    bench_doc()
    {
        previous = install_services(&app);
        pic = std::make_unique<Pic>(&app.mgr, side, side);
        c_bitmap_shift<unsigned char>& sel = *pic->selection_bitmap();
        bench::draw_sample_mask(side, [&](int x, int y) -> unsigned char& { return sel.at(x, y); });
        pic->selection_exists = 1;
        original = std::make_unique<c_bitmap<unsigned char>>(sel.width, sel.height);
        for (int y = 0; y < sel.height; ++y)
            std::memcpy(original->row(y), sel.row(y), std::size_t(sel.width));
    }
    ~bench_doc()
    {
        pic.reset();
        install_services(previous);
    }

    bench_app app;
    app_services* previous = nullptr;
    std::unique_ptr<Pic> pic;
    std::unique_ptr<c_bitmap<unsigned char>> original;
};

bench_doc& doc()
{
    static bench_doc d;
    return d;
}

void set_rate(benchmark::State& state)
{
    state.counters["MP/s"] = benchmark::Counter(double(side) * side * double(state.iterations()) / 1e6,
        benchmark::Counter::kIsRate);
}

// The grown selection as a bitmap, before it replaces the selection.
void BM_GrowSelectionBitmap(benchmark::State& state, bool expand)
{
    Pic& pic = *doc().pic;
    const int r = int(state.range(0));
    for (auto _ : state) {
        std::unique_ptr<c_bitmap<unsigned char>> out(pic.grown_selection(r, expand));
        benchmark::DoNotOptimize(out->data);
    }
    set_rate(state);
}

// The whole operation: the grown bitmap replaces the selection in one
// selection edit, saving the tiles that change, and the record is pushed.
void BM_GrowSelection(benchmark::State& state, bool expand)
{
    bench_doc& d = doc();
    Pic& pic = *d.pic;
    const int r = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        pic.clear_undo_history();
        c_bitmap_shift<unsigned char>& sel = *pic.selection_bitmap();
        for (int y = 0; y < sel.height; ++y)
            std::memcpy(sel.row(y), d.original->row(y), std::size_t(sel.width));
        pic.selection_exists = 1;
        state.ResumeTiming();
        if (expand)
            pic.expand_selection(r);
        else
            pic.contract_selection(r);
    }
    set_rate(state);
}

void BM_ExpandBitmap(benchmark::State& state) { BM_GrowSelectionBitmap(state, true); }
void BM_ContractBitmap(benchmark::State& state) { BM_GrowSelectionBitmap(state, false); }
void BM_ExpandSelection(benchmark::State& state) { BM_GrowSelection(state, true); }
void BM_ContractSelection(benchmark::State& state) { BM_GrowSelection(state, false); }

}  // namespace

BENCHMARK(BM_ExpandBitmap)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContractBitmap)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExpandSelection)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContractSelection)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);
