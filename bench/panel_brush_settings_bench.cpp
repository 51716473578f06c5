// The brush settings with the brush window and the default brush pages of
// an image window's side panel open (every control a brush listener): one
// step of a size-slider drag, from the pointer move to every changed control
// repainted, and a brush change (notice 999) reloading every control.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

#include "bench/support/program_outside.h"
#include "app/paint_app.h"
#include "app/root_form.h"
#include "app/tool_form.h"
#include "app/tool_windows.h"
#include "bench/support/smoke.h"
#include "brush/brush_mgr.h"
#include "dialogs/brush_panel_object.h"
#include "foundation/settings/config_file.h"
#include "panels/register_panels.h"
#include "platform/backend/headless/headless_backend.h"
#include "platform/core/program_folder.h"
#include "platform/vcl/application.h"
#include "tests/support/test_services.h"
#include "ui/hosted_panels.h"
#include "ui/side_panels.h"
#include "ui/tab_set.h"
#include "ui/window_manager.h"

namespace {

namespace fs = std::filesystem;
using namespace paint;

// Empties the message queue and returns as soon as nothing is waiting. Messages numbered zero and
// WM_QUIT are taken off the queue but not dispatched.
void pump()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        if (msg.message && msg.message != WM_QUIT)
            DispatchMessageA(&msg);
}

// Runs body with the program started, the brush window open and the brush
// pages (0, 7, 2, 3, 4, 5) shown on image window 0's first side panel.
void with_brush_controls(const std::function<void(TBrushCtrl1Object*)>& body)
{
    // Declared outside the inner block, so it outlives the application and its forms, which are
    // destroyed first.
    paint::bench::program_outside program("brush_settings_bench");
    const fs::path folder = program.folder();
    register_brush_param_controls();
    register_brush_panel_object();
    {
        TApplication application;
        application.ShowMainForm = false;
        TMainForm* form = nullptr;
        application.CreateForm(form);
        c_tool_window_set* windows = get_tool_window_set();
        windows->open_brush_form();
        windows->brush_window->Show();
        // With no window manager or no image window the side pages are skipped, and body runs with
        // the brush window alone.
        if (ui_mgr && !ui_mgr->windows.empty()) {
            TFPPanel2* side = ui_mgr->windows[0]->pages->panels[0];
            side->SetVisible(true);
            side->visible = true;
            // The loop only sets flags; the two calls after it then bring the controls in line
            // with all six pages at once.
            for (int page_id : {0, 7, 2, 3, 4, 5})
                side->find_page(page_id)->visible = true;
            side->sync_page_controls();
            side->layout_controls();
        }
        // Handles the messages left by opening the windows now, so the first timed step does not
        // pay for them.
        pump();
        body(dynamic_cast<TBrushCtrl1Object*>(windows->brush_window->hosted()[0]));
        delete form;
    }
    // Runs after the application block has closed, so no form is left when the entry is replaced
    // by an empty one.
    register_hosted_panel("brush1", {});
}

void BM_BrushSettings_SizeDragStep(benchmark::State& state)
{
    with_brush_controls([&](TBrushCtrl1Object* panel) {
        sgui::TFPSlider* size = panel->SizeSlider;
        // One press serves the whole run: each iteration is a move within the same drag, and the
        // release comes after the loop.
        size->on_left_down(40, 5, 0);
        int step = 0;
        for (auto _ : state) {
            // x goes 40, 70, 40, 70, so each move after the first lands 30 away from the last one.
            size->on_left_drag(40 + (step++ % 2) * 30, 5, 0);
            pump();
        }
        size->on_left_up(40, 5, 0);
        state.counters["listeners"] = double(get_brush_mgr()->listeners.size());
    });
}
BENCHMARK(BM_BrushSettings_SizeDragStep)->Unit(benchmark::kMicrosecond)->MinTime(fp_bench::min_time(0.5));

void BM_BrushSettings_BrushChange999(benchmark::State& state)
{
    with_brush_controls([&](TBrushCtrl1Object*) {
        c_brush_mgr* manager = get_brush_mgr();
        c_brush* brush = manager->current_brush();
        c_brush* other = manager->tool_brushes[tool_brush_eraser].get();
        manager->set_param(other, 2, 100);
        manager->set_param(other, 22, 4);
        other->set_size(80, false);
        // Cloned before the loop because copy_from overwrites the current brush, and the odd steps
        // need its starting settings back.
        std::unique_ptr<c_brush> saved(c_brush::clone_brush(*brush));
        int step = 0;
        for (auto _ : state) {
            // Step 0 loads the altered eraser brush, step 1 the saved copy, and so on, so
            // successive notices carry different settings.
            brush->copy_from(step++ % 2 ? *saved : *other);
            manager->notify_param_changed(brush, 999);
            pump();
        }
        state.counters["listeners"] = double(manager->listeners.size());
    });
}
BENCHMARK(BM_BrushSettings_BrushChange999)->Unit(benchmark::kMicrosecond)->MinTime(fp_bench::min_time(0.5));

}  // namespace
