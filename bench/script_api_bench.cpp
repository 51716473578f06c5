// Scripts call the API in tight loops: the cost of one handle-taking call
// from a script beside an empty registered function, get_color per pixel,
// a loop of plain statements,
// and the host's construction and first menu run with large script files.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "app/accessors.h"
#include "app/paint_app.h"
#include "app/root_form.h"
#include "bench/support/smoke.h"
#include "platform/backend/headless/headless_backend.h"
#include "platform/core/program_folder.h"
#include "platform/vcl/application.h"
#include "script/script_host.h"
#include "script/script_types.h"
#include "tests/support/test_services.h"
#include "ui/window_manager.h"

namespace {

namespace fs = std::filesystem;
using namespace AngelScript;

int nothing(paint::fas::fp_image) { return 1; }

// The whole program on the headless screen in a temporary program folder,
// without its own script host: each benchmark makes the hosts it measures.
class program {
public:
    program()
    {
        previous_ = paint::install_services(&outside_);
        folder_ = fs::temp_directory_path() / ("fp_script_bench_" + std::to_string(::getpid()));
        fs::create_directories(folder_ / "config");
        platform::set_program_folder(folder_.c_str());
        application_.ShowMainForm = false;
        application_.CreateForm(form_);
    }
    ~program()
    {
        // The views go in an idle pass while their windows are still there.
        paint::c_paint_app* app = paint::get_app();
        while (app->open_views.size() > 0)
            paint::ui_mgr->close_view(app->open_views[0]);
        bool done = true;
        app->idle(done);
        delete form_;
        platform::set_program_folder("");
        fs::remove_all(folder_);
        paint::install_services(previous_);
    }
    void write(const std::string& name, const std::string& text)
    {
        const fs::path path = folder_ / "script" / name;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    void remove_scripts() { fs::remove_all(folder_ / "script"); }

private:
    platform::headless_backend screen_;
    test::test_services outside_;
    paint::app_services* previous_ = nullptr;
    fs::path folder_;
    TApplication application_;
    paint::TMainForm* form_ = nullptr;
};

// A script file of about that many lines: small functions of two lines.
std::string long_script(int lines)
{
    std::string text = "void f0() { int a = 0; }\n";
    for (int i = 1; i < lines / 2; ++i)
        text += "int g" + std::to_string(i) + "(int x) {\n  return x * " + std::to_string(i) + " + g" +
                std::to_string(i - 1 > 0 ? i - 1 : 1) + "(0) * 0; }\n";
    return text;
}

void run_main(paint::fas::f_angel_script& host, const char* module, const std::string& code)
{
    auto* m = host.get_module(module, true);
    m->add_section("bench.fas", code.c_str());
    m->built = false;
    host.run(module, "void main()");
}

void BM_HandleCallFromScript(benchmark::State& state)
{
    program p;
    paint::get_app()->new_image(100, 100, 72, "");
    paint::fas::f_angel_script host;
    host.register_function("int nothing(fp_image)", asFUNCTION(nothing));
    const int calls = fp_bench::smoke_run() ? 1000 : 1000000;
    const std::string loop = "void main() { fp_image i = get_active_image(); int s = 0;\n"
                             "  for (int n = 0; n < " + std::to_string(calls) + "; n++) s += ";
    double width_ns = 0, empty_ns = 0;
    for (auto _ : state) {
        using clock = std::chrono::steady_clock;
        auto begin = clock::now();
        run_main(host, "width", loop + "get_width(i); }");
        width_ns += std::chrono::duration<double, std::nano>(clock::now() - begin).count() / calls;
        begin = clock::now();
        run_main(host, "empty", loop + "nothing(i); }");
        empty_ns += std::chrono::duration<double, std::nano>(clock::now() - begin).count() / calls;
    }
    state.counters["get_width_ns"] = width_ns / double(state.iterations());
    state.counters["empty_call_ns"] = empty_ns / double(state.iterations());
}

void BM_GetColorPerPixel(benchmark::State& state)
{
    program p;
    const int side = fp_bench::smoke_run() ? 64 : 1000;
    paint::get_app()->new_image(side, side, 72, "");
    paint::fas::f_angel_script host;
    const std::string code = "void main() { fp_image i = get_active_image(); int s = 0;\n"
                             "  int w = get_width(i), h = get_height(i);\n"
                             "  for (int y = 0; y < h; y++) for (int x = 0; x < w; x++) s += get_color(i, x, y).g; }";
    double us_per_pixel = 0;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        run_main(host, "colors", code);
        us_per_pixel += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begin).count() /
                        (double(side) * side);
    }
    state.counters["us_per_pixel"] = us_per_pixel / double(state.iterations());
}

// A loop of plain arithmetic, no API call: the statements themselves, where
// anything the engine does between statements shows most.
void BM_PlainLoop(benchmark::State& state)
{
    program p;
    paint::fas::f_angel_script host;
    const int steps = fp_bench::smoke_run() ? 1000 : 20000000;
    const std::string code = "void main() { int s = 0;\n"
                             "  for (int n = 0; n < " + std::to_string(steps) + "; n++) { s = s * 3 + n; } }";
    double ns = 0;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        run_main(host, "plain", code);
        ns += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - begin).count() / steps;
    }
    state.counters["ns_per_step"] = ns / double(state.iterations());
}

// Host construction: engine, add-ons, types, functions, enumeration and the
// start-up script (none, or fp.fas of 2000 lines).
void BM_HostConstruction(benchmark::State& state)
{
    program p;
    if (state.range(0) > 0)
        p.write("fp.fas", long_script(int(state.range(0))));
    for (auto _ : state)
        std::make_unique<paint::fas::f_angel_script>().reset();
    state.counters["lines"] = double(state.range(0));
}

// The first run of a menu entry whose file has 2000 lines: reading and
// building the file, then the call.
void BM_FirstMenuRun(benchmark::State& state)
{
    program p;
    p.write("menu/list.txt", "big.fas f0 #big\n");
    p.write("menu/big.fas", long_script(2000));
    for (auto _ : state) {
        state.PauseTiming();
        auto host = std::make_unique<paint::fas::f_angel_script>();
        state.ResumeTiming();
        host->run_menu_script(0);
        state.PauseTiming();
        host.reset();
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(BM_HandleCallFromScript)->Unit(benchmark::kMillisecond)->Iterations(fp_bench::iterations(5));
BENCHMARK(BM_GetColorPerPixel)->Unit(benchmark::kMillisecond)->Iterations(fp_bench::iterations(3));
BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMillisecond)->Iterations(fp_bench::iterations(3));
BENCHMARK(BM_HostConstruction)->Arg(0)->Arg(2000)->Unit(benchmark::kMillisecond)->MinTime(fp_bench::min_time(0.5));
BENCHMARK(BM_FirstMenuRun)->Unit(benchmark::kMillisecond)->MinTime(fp_bench::min_time(0.5));
