// The layer list with 500 layers of a 2000 x 2000 picture in a 300-pixel
// list: showing the picture the first time (rows made), a refresh (rows
// reused) and a press on another title (the current layer changes, the
// list rebuilds and scrolls, the body repaints).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

#include "app/accessors.h"
#include "app/paint_app.h"
#include "app/root_form.h"
#include "image/document/pic.h"
#include "image/layer/layer.h"
#include "panels/layer_list.h"
#include "platform/backend/headless/headless_backend.h"
#include "platform/core/program_folder.h"
#include "platform/vcl/application.h"
#include "platform/vcl/forms.h"
#include "tests/support/test_services.h"

namespace {

namespace fs = std::filesystem;
using namespace paint;

constexpr int bench_layers = 500;

// Runs body with the application started, a 500-layer picture and a host
// form, then tears everything down.
void with_layer_picture(const std::function<void(TForm*, Pic*)>& body)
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
        for (int i = 0; i < bench_layers; ++i)
            pic->set_current_layer(pic->new_layer(i, "layer"));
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

void BM_LayerList_SetPictureFirstTime(benchmark::State& state)
{
    with_layer_picture([&](TForm* host, Pic* pic) {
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

}  // namespace
