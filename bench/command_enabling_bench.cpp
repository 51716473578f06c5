// The enabling question that menus, tool-box buttons and panels ask on
// every refresh: is_cmd_enabled over every identifier of the command
// table, with a picture open, on an ordinary and on a vector layer.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/support/program_outside.h"
#include "app/accessors.h"
#include "app/command_dispatch.h"
#include "app/command_table.h"
#include "app/paint_app.h"
#include "app/root_form.h"
#include "image/document/pic.h"
#include "foundation/app_globals.h"
#include "foundation/settings/settings_registry.h"
#include "image/layer/layer.h"
#include "platform/backend/headless/headless_backend.h"
#include "platform/core/program_folder.h"
#include "platform/vcl/application.h"
#include "tests/support/test_services.h"
#include "ui/tab_set.h"

namespace {

namespace fs = std::filesystem;

// Answers the view interfaces with fixed values and a few plain fields, so a picture can count as
// open with no control behind it: canvas_control and linked_view give null. The picture is only
// pointed to, not owned.
class bench_view : public paint::i_document_view, public paint::i_view_canvas {
public:
    explicit bench_view(paint::CPicture* picture) : picture_(picture) {}
    TControl* canvas_control() override { return nullptr; }
    paint::CPicture* picture() override { return picture_; }
    void set_tool(short tool) override { tool_ = tool; }
    short tool() const override { return tool_; }
    paint::i_document_view* linked_view() override { return nullptr; }
    void set_linked_view(paint::i_document_view*) override {}
    void set_cursor(int) override {}
    bool fast_draw() const override { return false; }
    int height() const override { return 600; }
    // Handed out by reference, so a caller can change the row in place and find it again on the
    // next call.
    int& ants_row() override { return ants_row_; }

private:
    paint::CPicture* picture_;
    short tool_ = 0;
    int ants_row_ = 0;
};

// Replaces the opening of a view, so that new_image in run_bench ends with a bench_view as the
// active view.
class bench_app : public paint::c_paint_app {
public:
    paint::i_document_view* open_view(paint::CPicture* picture, int) override
    {
        auto* view = new bench_view(picture);
        open_views.push_back(view);
        set_active_view(view);
        return view;
    }
};

// The identifiers of the running program's command table, in its order.
std::vector<int> command_identifiers()
{
    // Stays empty when the registry or its table is null; the timed loop then asks nothing and the
    // identifiers counter reads 0.
    std::vector<int> ids;
    if (::settings_registry && ::settings_registry->command_table)
        for (const paint::c_cmd_info* info : ::settings_registry->command_table->entries)
            ids.push_back(info->id);
    return ids;
}

// The library may call this several times while it settles the iteration count, so each call
// builds the whole program and takes it down again, outside the timed loop.
void run_bench(benchmark::State& state, bool vector_layer)
{
    paint::bench::program_outside program("cmd_bench", false);
    const fs::path folder = program.folder();
    {
        // The inner block ends the application's life before that of the program object around it.
        TApplication application;
        application.ShowMainForm = false;
        paint::application_factory = [] { return new bench_app(); };
        paint::TMainForm* form = nullptr;
        application.CreateForm(form);
        paint::CPicture* picture = paint::get_app()->new_image(800, 600, 72, "");
        // Only this flag differs between the two benchmarks; the layer's content is the same.
        picture->current_layer()->vector_flag = vector_layer ? 1 : 0;
        const std::vector<int> ids = command_identifiers();
        for (auto _ : state) {
            // The sum uses every answer, so the compiler cannot drop the calls.
            int enabled = 0;
            for (int id : ids)
                enabled += paint::is_cmd_enabled(id) ? 1 : 0;
            benchmark::DoNotOptimize(enabled);
        }
        // One iteration is a pass over the whole table: 50 microseconds with 500 identifiers would
        // mean 100 nanoseconds a question.
        state.counters["identifiers"] = double(ids.size());
        // The form goes while the application still exists, and the factory is cleared so that no
        // later program gets a bench_app.
        delete form;
        paint::application_factory = nullptr;
    }
}

void BM_IsCmdEnabled_OrdinaryLayer(benchmark::State& state) { run_bench(state, false); }
void BM_IsCmdEnabled_VectorLayer(benchmark::State& state) { run_bench(state, true); }

}  // namespace

BENCHMARK(BM_IsCmdEnabled_OrdinaryLayer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IsCmdEnabled_VectorLayer)->Unit(benchmark::kMicrosecond);
