// Scripts that draw and the general plug-in's command notices: a polyline
// of split-stroke segments from a script beside the same segments given to
// the engine directly, a large ellipse filled and selected from a script,
// and what the plug-in's notice adds to every dispatched command.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "app/accessors.h"
#include "app/command_dispatch.h"
#include "app/documents.h"
#include "app/paint_app.h"
#include "app/root_form.h"
#include "app/script_registry.h"
#include "bench/support/smoke.h"
#include "brush/brush.h"
#include "brush/brush_mgr.h"
#include "brush/engine/brush_engine.h"
#include "foundation/command_ids.h"
#include "image/document/pic.h"
#include "platform/backend/headless/headless_backend.h"
#include "platform/core/program_folder.h"
#include "platform/vcl/application.h"
#include "script/script_host.h"
#include "tests/support/test_services.h"
#include "ui/window_manager.h"
#include "views/canvas_view.h"

namespace {

namespace fs = std::filesystem;

using clock_type = std::chrono::steady_clock;

double elapsed_us(clock_type::time_point begin)
{
    return std::chrono::duration<double, std::micro>(clock_type::now() - begin).count();
}

// The whole program with its script host (and the sample plug-in when
// asked) on the headless screen, with one picture of the given size open.
class program {
public:
    // Later steps lean on earlier ones: the services go in first, and the folder, with the plug-in
    // if wanted, is filled before it is named as the program folder and the form is made. The
    // destructor undoes these steps, so what is added here needs its counterpart there.
    program(int width, int height, bool with_plugin)
    {
        previous_ = paint::install_services(&outside_);
        screen_.install();
        // The name differs by process only. Two of these objects alive at once would share the
        // folder, and the first to go would delete it under the other, so each benchmark holds a
        // single one.
        folder_ = fs::temp_directory_path() / ("fp_script_canvas_bench_" + std::to_string(::getpid()));
        fs::create_directories(folder_ / "config");
        if (with_plugin) {
            fs::create_directories(folder_ / "fpplugin");
            fs::copy_file(FP_BENCH_FPPLUGIN, folder_ / "fpplugin" / "fpplugin.so");
        }
        platform::set_program_folder(folder_.c_str());
        paint::fas::install_script_registry();
        application_.ShowMainForm = false;
        application_.CreateForm(form_);
        // The command takes no arguments, so the size reaches it through these globals, which must
        // be set before it is run.
        paint::preset_image_width = width;
        paint::preset_image_height = height;
        paint::preset_image_resolution = 72;
        paint::exec_cmd(cmd::new_image_from_preset);
        view = paint::active_canvas_view();
    }
    ~program()
    {
        paint::c_paint_app* app = paint::get_app();
        // The flag is cleared on every open picture before the first view is closed, so that
        // closing does not stop to ask about unsaved changes.
        for (int i = 0; i < app->open_pictures.size(); ++i)
            app->open_pictures[unsigned(i)]->confirm_save_changes = 0;
        // The loop takes the first view each time and ends only because close_view shortens the
        // list.
        while (app->open_views.size() > 0)
            paint::ui_mgr->close_view(app->open_views[0]);
        // The idle pass comes before the form is deleted, since closed views are let go in it
        // while their windows still exist.
        bool done = true;
        app->idle(done);
        delete form_;
        paint::set_script_registry({});
        platform::set_program_folder("");
        fs::remove_all(folder_);
        paint::install_services(previous_);
    }
    // The statements become the body of main and may use c, the active canvas. Each call counts up
    // to a fresh module name (bench1, bench2), so no run meets the code of an earlier one.
    void run(const std::string& statements)
    {
        paint::fas::f_angel_script* host = paint::fas::script_host();
        const AnsiString module = "bench" + AnsiString(++runs_);
        host->get_module(module, true)->add_section(
            "bench.fas", ("void main() { fp_canvas c = get_active_canvas();\n" + statements + "\n}").c_str());
        host->run(module, "void main()");
    }

    // Not owned here: the destructor closes the view, so the pointer must not be used after that.
    paint::CanvasView* view = nullptr;

private:
    platform::headless_backend screen_;
    test::test_services outside_;
    paint::app_services* previous_ = nullptr;
    fs::path folder_;
    TApplication application_;
    paint::TMainForm* form_ = nullptr;
    int runs_ = 0;
};

// The polyline's corners: a 20-pixel step turning a little at each one.
paint::Pos2d corner(int i) { return paint::Pos2d(500 + 300 * std::cos(i * 0.07), 500 + 300 * std::sin(i * 0.05)); }

// Both halves are timed per segment in the same iteration. The script half includes making its
// module, spread over the segments: 5 ms of set-up would add 5 us to each of 1000.
void BM_PolylineSegments(benchmark::State& state)
{
    program p(1000, 1000, false);
    paint::get_current_brush()->size = double(state.range(0));
    const int segments = fp_bench::smoke_run() ? 20 : 1000;
    // The formulas repeat corner() and must change with it, or the two halves would draw different
    // lines.
    const std::string script =
        "begin_draw_line_(c);\n"
        "fp_point a; fp_point b;\n"
        "for (int i = 0; i < " + std::to_string(segments) + "; i++) {\n"
        "  a.x = 500 + 300 * cos(i * 0.07f); a.y = 500 + 300 * sin(i * 0.05f);\n"
        "  b.x = 500 + 300 * cos((i + 1) * 0.07f); b.y = 500 + 300 * sin((i + 1) * 0.05f);\n"
        "  draw_line_prs_(c, a, 0.8, b, 0.8); }\n"
        "end_draw_line_(c);";
    paint::BrushEngine* engine = paint::get_brush_engine();
    double script_us = 0, engine_us = 0;
    for (auto _ : state) {
        auto begin = clock_type::now();
        p.run(script);
        script_us += elapsed_us(begin) / segments;
        begin = clock_type::now();
        engine->begin_paint(p.view->pic, p.view->edit_owner(), 2);
        for (int i = 0; i < segments; ++i) {
            // Neighbouring segments share a corner, so the line is unbroken: segment 0 runs from
            // (800, 500) to about (799.3, 515).
            const paint::Pos2d a = corner(i), b = corner(i + 1);
            // With the inner control points on the ends the curve is a straight line. The script's
            // 0.8 is given here as 0.8 * 4096 = 3276.8.
            engine->draw_bezier_halves(a, a, b, b, 0.8 * 4096, 0.8 * 4096, 0.8 * 4096);
        }
        engine->end_paint();
        engine->update_picture();
        engine_us += elapsed_us(begin) / segments;
    }
    state.counters["script_us_per_segment"] = script_us / double(state.iterations());
    state.counters["engine_us_per_segment"] = engine_us / double(state.iterations());
}

void BM_LargeEllipse(benchmark::State& state)
{
    const bool smoke = fp_bench::smoke_run();
    program p(smoke ? 400 : 4000, smoke ? 300 : 3000, false);
    const std::string call = state.range(0) == 0 ? "fill_ellipse" : "select_ellipse";
    // The corners span 2000 pixels each way (1000 to 3000, 500 to 2500); the smoke run has a tenth
    // of that.
    const std::string box = smoke ? "(c, 100, 50, 300, 250);" : "(c, 1000, 500, 3000, 2500);";
    for (auto _ : state)
        p.run(call + box);
    state.SetLabel(call + " 2000 x 2000 on 4000 x 3000");
}

// What the notice costs each command: the plug-in is asked through the
// registry exactly as the dispatcher asks it.
void BM_CommandNotice(benchmark::State& state)
{
    program p(64, 64, state.range(0) != 0);
    const int notices = fp_bench::smoke_run() ? 100 : 200000;
    double us = 0;
    for (auto _ : state) {
        const auto begin = clock_type::now();
        // Only the notice is sent and reset_view itself is not carried out. The clock is read once
        // around the whole loop, so its own cost hardly shows in one notice.
        for (int i = 0; i < notices; ++i)
            benchmark::DoNotOptimize(paint::notify_plugin_of_command(cmd::reset_view));
        us += elapsed_us(begin) / notices;
    }
    state.counters["us_per_command"] = us / double(state.iterations());
    state.SetLabel(state.range(0) ? "sample loaded" : "no library");
}

}  // namespace

BENCHMARK(BM_PolylineSegments)->Arg(5)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(fp_bench::iterations(5));
BENCHMARK(BM_LargeEllipse)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(fp_bench::iterations(5));
BENCHMARK(BM_CommandNotice)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(fp_bench::iterations(5));
