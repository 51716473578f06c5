// The main menu: building the menu of window index 0, and opening each
// top-level menu (its refresh handler and every child's enabling,
// check mark and shortcut), with a picture open.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "bench/support/program_outside.h"
#include "app/accessors.h"
#include "app/main_menu.h"
#include "app/paint_app.h"
#include "app/root_form.h"
#include "platform/backend/headless/headless_backend.h"
#include "platform/core/program_folder.h"
#include "platform/vcl/application.h"
#include "tests/support/test_services.h"

namespace {

namespace fs = std::filesystem;

// Runs body with the program started in a temporary folder on the
// headless screen and one 800 x 600 picture open.
template <typename Body>
void with_running_program(Body body)
{
    paint::bench::program_outside program("menu_bench", false);
    const fs::path folder = program.folder();
    {
        TApplication application;
        application.ShowMainForm = false;
        paint::TMainForm* form = nullptr;
        application.CreateForm(form);
        paint::get_app()->new_image(800, 600, 72, "");
        body();
        delete form;
    }
}

void BM_BuildMenuIndex0(benchmark::State& state)
{
    with_running_program([&] {
        TForm owner(nullptr);
        for (auto _ : state) {
            TMainMenu menu(nullptr);
            paint::TFuboMenu builder;
            builder.build(&owner, &menu, 0);
            benchmark::DoNotOptimize(menu.Items->Count());
        }
    });
}

void BM_OpenEveryTopLevelMenu(benchmark::State& state)
{
    with_running_program([&] {
        TForm owner(nullptr);
        TMainMenu menu(nullptr);
        paint::TFuboMenu builder;
        builder.build(&owner, &menu, 0);
        for (auto _ : state)
            for (int i = 0; i < menu.Items->Count(); ++i)
                platform::open_menu_item(menu.Items->Items(i));
        state.counters["menus"] = double(menu.Items->Count());
    });
}

}  // namespace

BENCHMARK(BM_BuildMenuIndex0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenEveryTopLevelMenu)->Unit(benchmark::kMicrosecond);
