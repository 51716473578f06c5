// Start-up and teardown of the whole application on the headless screen:
// from making the root form to the first idle notification, and from the
// end of the message loop to the last setting written. Once with an empty
// program folder, once with the settings a previous run left behind.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "app/root_form.h"
#include "platform/backend/headless/headless_backend.h"
#include "platform/core/program_folder.h"
#include "platform/vcl/application.h"
#include "tests/support/test_services.h"

namespace {

namespace fs = std::filesystem;

struct run_times {
    double start_ms = 0;
    double stop_ms = 0;
};

run_times run_once()
{
    using clock = std::chrono::steady_clock;
    run_times times;
    TApplication application;
    application.ShowMainForm = false;
    paint::TMainForm* form = nullptr;
    const auto begin = clock::now();
    paint::idle_observer = [&] {
        if (times.start_ms == 0)
            times.start_ms = std::chrono::duration<double, std::milli>(clock::now() - begin).count();
        Application->Terminate();
    };
    application.CreateForm(form);
    application.Run();
    const auto end_of_loop = clock::now();
    delete form;
    times.stop_ms = std::chrono::duration<double, std::milli>(clock::now() - end_of_loop).count();
    paint::idle_observer = nullptr;
    return times;
}

void run_bench(benchmark::State& state, bool previous_settings)
{
    platform::headless_backend screen;
    // The services of a program without an application, for the windows
    // that outlive the application object until the class library goes.
    test::test_services outside;
    paint::app_services* previous = paint::install_services(&outside);
    const fs::path folder = fs::temp_directory_path() / ("fp_app_bench_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    platform::set_program_folder(folder.c_str());
    if (previous_settings)
        run_once();
    double start_total = 0, stop_total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!previous_settings)
            fs::remove_all(folder / "config");
        state.ResumeTiming();
        const run_times times = run_once();
        start_total += times.start_ms;
        stop_total += times.stop_ms;
    }
    state.counters["start_ms"] = start_total / double(state.iterations());
    state.counters["teardown_ms"] = stop_total / double(state.iterations());
    platform::set_program_folder("");
    fs::remove_all(folder);
    paint::install_services(previous);
}

void BM_StartAndStop_EmptyFolder(benchmark::State& state) { run_bench(state, false); }
void BM_StartAndStop_PreviousSettings(benchmark::State& state) { run_bench(state, true); }

}  // namespace

BENCHMARK(BM_StartAndStop_EmptyFolder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartAndStop_PreviousSettings)->Unit(benchmark::kMillisecond);
