// The tool options' idle follow and the option panel's tool switch:
//   - one idle pass of the application over every setting-bound control of
//     the seven option controls (all made) and the eight option objects,
//     with nothing changed (counter repaints: 0 per pass) and with one
//     setting changed before each pass (only the two controls bound to it
//     repaint);
//   - a tool switch of the option panel, on the first showing of a tool
//     (its control made and laid out) and afterwards.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

#include "bench/support/program_outside.h"
#include "app/accessors.h"
#include "app/paint_app.h"
#include "app/root_form.h"
#include "dialogs/tool_option_objects.h"
#include "foundation/settings/setting_values.h"
#include "panels/setting_controls.h"
#include "panels/tool_option_ctrls.h"
#include "panels/tool_option_panel.h"
#include "platform/backend/headless/headless_backend.h"
#include "platform/core/program_folder.h"
#include "platform/vcl/application.h"
#include "platform/vcl/forms.h"
#include "tests/support/test_services.h"
#include "tools/tool_data.h"

namespace {

namespace fs = std::filesystem;
using namespace paint;

// Runs body with the application (and its eight option objects) started
// and a host form, then tears everything down.
void with_application(const std::function<void(TForm*)>& body)
{
    paint::bench::program_outside program("options_bench");
    const fs::path folder = program.folder();
    register_tool_option_objects();
    {
        TApplication application;
        application.ShowMainForm = false;
        TMainForm* form = nullptr;
        application.CreateForm(form);
        auto* host = new TForm(&application);
        host->SetBounds(0, 0, 220, 400);
        host->Show();
        body(host);
        delete form;
        delete host;
    }
    set_tool_option_factory(nullptr);
}

// The seven option controls, all made and laid out in the host.
struct all_option_controls {
    explicit all_option_controls(TForm* host)
    {
        for (TToolOptionCtrl* c : controls) {
            c->SetParent(host);
            c->SetBounds(0, 0, 200, 220);
        }
    }
    TToolOptionCtrl* controls[7] = {new TBrushOptionCtrl(), new TLassoOptionCtrl(),    new TShapeOptionCtrl(),
                                    new TSpuitOptionCtrl(), new TGradOptionCtrl(),     new TBucketOptionCtrl(),
                                    new TMagicWandOptionCtrl()};
};

void idle_pass()
{
    bool done = true;
    get_app()->idle(done);
}

void BM_OptionsIdle_NothingChanged(benchmark::State& state)
{
    with_application([&](TForm* host) {
        all_option_controls made(host);
        idle_pass();  // every control takes its first state
        const auto before = bound_control_refreshes;
        for (auto _ : state)
            idle_pass();
        state.counters["repaints"] =
            benchmark::Counter(double(bound_control_refreshes - before), benchmark::Counter::kAvgIterations);
    });
}
BENCHMARK(BM_OptionsIdle_NothingChanged)->Unit(benchmark::kMicrosecond);

void BM_OptionsIdle_OneSettingChanged(benchmark::State& state)
{
    with_application([&](TForm* host) {
        all_option_controls made(host);
        idle_pass();
        const auto before = bound_control_refreshes;
        int tolerance = 0;
        for (auto _ : state) {
            // The wand's tolerance, as a script would set it: the side
            // panel's slider and the wand object's follow.
            wand_tolerance = (tolerance = (tolerance + 7) % 256);
            idle_pass();
        }
        state.counters["repaints"] =
            benchmark::Counter(double(bound_control_refreshes - before), benchmark::Counter::kAvgIterations);
    });
}
BENCHMARK(BM_OptionsIdle_OneSettingChanged)->Unit(benchmark::kMicrosecond);

const short panel_tools[] = {2, 3, 5, 6, 8, 13, 15, 17, 11, 7};

void BM_ToolOptionPanel_FirstShowing(benchmark::State& state)
{
    with_application([&](TForm* host) {
        std::size_t next = 0;
        std::unique_ptr<TToolOptionPanel> panel;
        for (auto _ : state) {
            if (next % std::size(panel_tools) == 0) {
                // A fresh panel has made none of its controls.
                state.PauseTiming();
                panel = std::make_unique<TToolOptionPanel>();
                panel->SetParent(host);
                panel->fit_width(200);
                state.ResumeTiming();
            }
            tool_data->set_tool(panel_tools[next++ % std::size(panel_tools)]);
            panel->on_idle();
        }
        panel.reset();
    });
}
BENCHMARK(BM_ToolOptionPanel_FirstShowing)->Unit(benchmark::kMicrosecond);

void BM_ToolOptionPanel_SwitchAfterwards(benchmark::State& state)
{
    with_application([&](TForm* host) {
        TToolOptionPanel panel;
        panel.SetParent(host);
        panel.fit_width(200);
        for (short tool : panel_tools) {
            tool_data->set_tool(tool);
            panel.on_idle();
        }
        std::size_t next = 0;
        for (auto _ : state) {
            tool_data->set_tool(panel_tools[next++ % std::size(panel_tools)]);
            panel.on_idle();
        }
        panel.SetParent(nullptr);
    });
}
BENCHMARK(BM_ToolOptionPanel_SwitchAfterwards)->Unit(benchmark::kMicrosecond);

}  // namespace
