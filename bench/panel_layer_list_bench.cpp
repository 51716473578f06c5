// The layer list with 500 layers of a 2000 x 2000 picture in a 300-pixel
// list (and with up to 32,767 empty layers, shown the first time): showing the picture the first time (rows made, with the resident
// memory they take), a refresh (rows reused), a press on another title (the
// current layer changes, the list rebuilds and scrolls, the body repaints;
// with the tiles the tree rebuild leaves to recomposite) and a press on an
// eye (with the area it leaves to repaint).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

#include <fstream>

#include "app/accessors.h"
#include "app/paint_app.h"
#include "app/root_form.h"
#include "image/document/pic.h"
#include "image/layer/layer.h"
#include "image/layer/layer_list.h"
#include "image/tiles/tile_grid.h"
#include "panels/layer_list.h"
#include "platform/backend/headless/headless_backend.h"
#include "platform/core/program_folder.h"
#include "platform/vcl/application.h"
#include "platform/vcl/forms.h"
#include "platform/user/window.h"
#include "image/document/picture.h"
#include "tests/support/test_services.h"

namespace {

namespace fs = std::filesystem;
using namespace paint;

constexpr int bench_layers = 500;

// Runs body with the application started, a picture of layers (500 unless
// told; each with a tile of its own unless empty) and a host form, then
// tears everything down.
void with_layer_picture(const std::function<void(TForm*, Pic*)>& body, int layers = bench_layers, bool empty = false)
{
    platform::headless_backend screen;
    screen.install();
    test::test_services outside;
    app_services* previous = install_services(&outside);
    const fs::path folder = fs::temp_directory_path() / ("fp_layer_list_bench_" + std::to_string(::getpid()));
    fs::create_directories(folder / "config");
    platform::set_program_folder(folder.c_str());
    {
        TApplication application;
        application.ShowMainForm = false;
        TMainForm* form = nullptr;
        application.CreateForm(form);
        auto* pic = new Pic(get_tile_mgr(), 2000, 2000);
        // Each layer holds one tile of pixels, a different one for each.
        if (empty) {
            // Put in at once and the tree built once, as the PSD reader
            // does.
            for (int i = 0; i < layers; ++i)
                pic->layers->new_layer_at(i)->name = "layer";
            pic->rebuild_tree();
            pic->set_current_layer(pic->layer_at(layers - 1));
        }
        for (int i = 0; i < layers && !empty; ++i) {
            Layer* layer = pic->new_layer(i, "layer");
            const int tile = i % (pic->tile_columns * pic->tile_rows);
            get_tile_mgr()->alloc(layer->base_tile(tile % pic->tile_columns, tile / pic->tile_columns));
            pic->set_current_layer(layer);
        }
        get_app()->open_pictures.push_back(pic);
        auto* host = new TForm(&application);
        host->SetBounds(0, 0, 300, 400);
        host->Show();
        body(host, pic);
        delete form;
        delete host;
    }
    platform::set_program_folder("");
    fs::remove_all(folder);
    install_services(previous);
}

TLayerCtrls* make_list(TForm* host)
{
    auto* list = new TLayerCtrls(host);
    list->SetParent(host);
    list->SetBounds(0, 0, 250, 300);
    list->arrange();
    return list;
}

// The process's resident memory in KiB.
long resident_kib()
{
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Tiles whose composite waits to be made again.
int tiles_to_recomposite(Pic* pic)
{
    int dirty = 0;
    for (int r = 0; r < pic->tile_rows; ++r)
        for (int c = 0; c < pic->tile_columns; ++c)
            dirty += pic->tile_info(c, r)->change_bits != 0;
    return dirty;
}

void BM_LayerList_SetPictureFirstTime(benchmark::State& state)
{
    with_layer_picture([&](TForm* host, Pic* pic) {
        {
            // What 500 rows keep: rows out of view are parked at zero size.
            TLayerCtrls* list = make_list(host);
            const long before = resident_kib();
            list->set_picture(pic);
            state.counters["rows_rss_kib"] = double(resident_kib() - before);
            delete list;
        }
        for (auto _ : state) {
            state.PauseTiming();
            TLayerCtrls* list = make_list(host);
            state.ResumeTiming();
            list->set_picture(pic);
            state.PauseTiming();
            delete list;
            state.ResumeTiming();
        }
    });
}
BENCHMARK(BM_LayerList_SetPictureFirstTime)->Unit(benchmark::kMicrosecond);

// A picture of as many empty layers as a PSD file can hold (32,767) shown
// the first time, as when it opens, against fewer: the list makes the rows
// of one view whatever the count, so what is left is a walk over the
// layers.
void BM_LayerList_ShowManyEmptyLayers(benchmark::State& state)
{
    const int layers = int(state.range(0));
    with_layer_picture(
        [&](TForm* host, Pic* pic) {
            for (auto _ : state) {
                state.PauseTiming();
                TLayerCtrls* list = make_list(host);
                state.ResumeTiming();
                list->set_picture(pic);
                list->refresh_and_reveal(pic->current_layer());
                state.PauseTiming();
                delete list;
                state.ResumeTiming();
            }
            state.counters["layers"] = layers;
        },
        layers, true);
}
BENCHMARK(BM_LayerList_ShowManyEmptyLayers)
    ->Arg(2000)
    ->Arg(8000)
    ->Arg(32767)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_LayerList_Refresh(benchmark::State& state)
{
    with_layer_picture([&](TForm* host, Pic* pic) {
        TLayerCtrls* list = make_list(host);
        list->set_picture(pic);
        for (auto _ : state)
            list->refresh();
        delete list;
    });
}
BENCHMARK(BM_LayerList_Refresh)->Unit(benchmark::kMicrosecond);

void BM_LayerList_PressAnotherTitle(benchmark::State& state)
{
    with_layer_picture([&](TForm* host, Pic* pic) {
        TLayerCtrls* list = make_list(host);
        list->set_picture(pic);
        // From a clean composite, one press: the tree rebuild of the
        // relayout marks every layer's tiles.
        pic->recomposite_dirty(3);
        list->rows[1]->title->on_left_down(5, 5, 0);
        state.counters["tiles_left"] = tiles_to_recomposite(pic);
        state.counters["tiles"] = pic->tile_rows * pic->tile_columns;
        // The top two rows take turns, so every press changes the layer.
        int turn = 0;
        for (auto _ : state) {
            TLayerCtrl* row = list->rows[unsigned(turn)];
            row->title->on_left_down(5, 5, 0);
            row->title->on_left_up(5, 5, 0);
            turn ^= 1;
        }
        delete list;
    });
}
BENCHMARK(BM_LayerList_PressAnotherTitle)->Unit(benchmark::kMicrosecond);

void BM_LayerList_PressAnEye(benchmark::State& state)
{
    with_layer_picture([&](TForm* host, Pic* pic) {
        TLayerCtrls* list = make_list(host);
        list->set_picture(pic);
        TLayerCtrl* row = list->rows[0];
        // The area one press leaves to repaint: the windows of the list
        // with an update region afterwards.
        for (TWinControl* w : {static_cast<TWinControl*>(host), static_cast<TWinControl*>(list),
                               static_cast<TWinControl*>(list->body), static_cast<TWinControl*>(row)})
            UpdateWindow(w->Handle());
        for (TLayerCtrl* r : list->rows)
            if (r->HandleAllocated())
                UpdateWindow(r->Handle());
        row->eye->on_left_down(3, 3, 0);
        long area = 0;
        auto add_area = [&area](TWinControl* w) {
            RECT r{};
            if (w->HandleAllocated() && GetUpdateRect(w->Handle(), &r, FALSE))
                area += long(r.right - r.left) * (r.bottom - r.top);
        };
        add_area(host);
        add_area(list);
        add_area(list->body);
        for (TLayerCtrl* r : list->rows)
            add_area(r);
        state.counters["repaint_px"] = double(area);
        state.counters["row_px"] = double(row->Width() * row->Height());
        for (auto _ : state)
            row->eye->on_left_down(3, 3, 0);
        delete list;
    });
}
BENCHMARK(BM_LayerList_PressAnEye)->Unit(benchmark::kMicrosecond);

}  // namespace
