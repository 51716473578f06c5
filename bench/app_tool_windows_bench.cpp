// The fold check that ends every idle pass, with twelve tool windows shown
// (the seven fixed ones, brush set, tool option and three custom windows).
// It runs after every burst of input, so it must cost a few microseconds and
// ask the window system for the pointer once.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "bench/support/program_outside.h"
#include "app/accessors.h"
#include "app/paint_app.h"
#include "app/root_form.h"
#include "app/tool_form.h"
#include "app/tool_windows.h"
#include "platform/backend/headless/headless_backend.h"
#include "platform/core/program_folder.h"
#include "platform/user/window.h"
#include "platform/vcl/application.h"
#include "tests/support/test_services.h"

namespace {

namespace fs = std::filesystem;
using namespace paint;

const char* const twelve_windows_layout =
    "brush_form.closed=0\nlayer_form.closed=0\ncolor_form.closed=0\nnavi_form.closed=0\n"
    "パネル1.closed=0\ns2.closed=0\nlview_form.closed=0\nbrush_set_form.closed=0\n"
    "tool_option_form.closed=0\ncustom1.panels=color layer\ncustom1.closed=0\n"
    "custom2.panels=brush1\ncustom2.closed=0\ncustom3.panels=navi\ncustom3.closed=0\n";

void BM_IdleTailTwelveToolWindows(benchmark::State& state)
{
    paint::bench::program_outside program("toolwin_bench");
    const fs::path folder = program.folder();
    std::ofstream(folder / "config" / "layout.cfg") << twelve_windows_layout;
    {
        TApplication application;
        application.ShowMainForm = false;
        TMainForm* form = nullptr;
        application.CreateForm(form);
        c_paint_app* app = get_app();
        c_tool_window_set* windows = get_tool_window_set();
        // Spread below the screen's top edge: nothing folds, every window
        // is looked at.
        int shown = 0;
        for (TToolForm* window : windows->tool_windows)
            if (window->Visible())
                window->SetBounds(20 + 60 * shown++, 40, 200, 200);
        // The program becomes the active application.
        program.screen.activate(platform::window_surface_id(windows->tool_windows[0]->Handle()), true);
        MSG msg{};
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE) || program.screen.input_pending())
            if (msg.message)
                DispatchMessageA(&msg);
        if (!application.Active())
            state.SkipWithError("the program did not become active");
        program.screen.set_pointer(1200, 900);
        const int queries = program.screen.pointer_queries();
        for (auto _ : state)
            app->idle_tail();
        state.counters["windows"] = shown;
        state.counters["pointer_queries_per_pass"] =
            double(program.screen.pointer_queries() - queries) / double(state.iterations());
        delete form;
    }
}
// One run of fixed length: the window system's active-window state outlives
// a run, so a second set-up in the same process would start inactive.
BENCHMARK(BM_IdleTailTwelveToolWindows)->Unit(benchmark::kMicrosecond)->Iterations(200000);

}  // namespace
