// Saving and opening documents: a comic page of ten full-canvas layers
// (line art, flat colour, soft shading; two folders, one pass-through; two
// clipped layers; a hidden layer) and one dense 16000 x 16000 layer as PSD,
// and the page's composite as PNG and JPEG. Reports seconds through the
// benchmark's time, MB/s of raw layer pixels (4 bytes a pixel), the
// resident memory when the timed part starts (start_MB: the document being
// saved, or when opening the tile memory the made page left for reuse) and
// its peak during the timed part. The PSD benchmarks run with one worker
// (argument 0) and with every worker (1); BM_PsdOpenPageFresh opens the page
// in a new program and reports its page faults too.
//
// By default the page is a quarter of A4 at 600 dpi per side and the dense
// layer 4000 x 4000, so the benchmark runs in the test suite; set
// FP_BENCH_FULL=1 for the full 4961 x 7016 page and 16000 x 16000 layer, and
// run one benchmark per process (--benchmark_filter) for its own peak.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <thread>

#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "formats/psd_loader.h"
#include "formats/psd_saver.h"
#include "formats/psd_tasks.h"
#include "formats/raster_files.h"
#include "image/blend/blend_key.h"
#include "image/document/pic.h"
#include "image/layer/layer.h"
#include "image/tiles/tile_grid.h"
#include "platform/core/reserved_memory.h"
#include "support/bench_services.h"
#include "support/comic_page.h"

namespace {

using namespace paint;
using namespace paint::bench;

bool full_size() { return std::getenv("FP_BENCH_FULL") != nullptr; }

// Hands freed heap memory back and starts a new peak at the resident size
// now, so that a benchmark's peak is its own and not its set-up's. Reports
// where it starts as start_MB.
void start_peak(benchmark::State& state)
{
    malloc_trim(0);
    if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
    state.counters["start_MB"] = status_mb("VmRSS:");
}

std::unique_ptr<Pic> make_dense(TileMgr& mgr, int side)
{
    auto pic = std::make_unique<Pic>(&mgr, side, side);
    Layer* layer = pic->layers->new_layer_at(0);
    paint_layer(mgr, pic.get(), layer, soft_shading, 3);
    pic->rebuild_tree();
    return pic;
}

// Files of this process only: runs at the same time (the suite's and a
// measurement) must not read each other's half-written pages.
const std::string bench_file_stem = "/tmp/fp_bench_page_" + std::to_string(getpid());
const std::string psd_path = bench_file_stem + ".psd";

void save(Pic* pic, const std::string& path)
{
    c_write_stream stream(new TFileStream(path.c_str(), fmCreate));
    save_psd(pic, &stream);
    stream.flush();
}

std::unique_ptr<Pic> open(TileMgr& mgr, const std::string& path)
{
    c_read_stream stream(new TFileStream(path.c_str(), fmOpenRead));
    return std::unique_ptr<Pic>(load_psd(&mgr, &stream));
}

// Argument 0: one worker (the calling thread); 1: every worker.
void choose_workers(benchmark::State& state) { format_task_pool = state.range(0) ? "psd" : "update"; }

template <class Make>
void psd_save(benchmark::State& state, Make make)
{
    choose_workers(state);
    auto& app = paint::bench::installed_services();
    auto pic = make(app.mgr);
    pic->recomposite_all();
    start_peak(state);
    for (auto _ : state)
        save(pic.get(), psd_path);
    state.counters["raw_MB/s"] = benchmark::Counter(raw_layer_mb(pic.get()) * double(state.iterations()),
        benchmark::Counter::kIsRate);
    state.counters["peak_MB"] = peak_resident_mb();
    std::remove(psd_path.c_str());
}

template <class Make>
void psd_open(benchmark::State& state, Make make)
{
    choose_workers(state);
    auto& app = paint::bench::installed_services();
    double raw = 0;
    {
        // The page is made in tiles of its own, freed before the file is
        // opened. Their full buffers stay with the process for the next
        // tiles (tile_memory.h), so the reader takes them again as a
        // program does that opens a file after closing one; start_MB counts
        // them. BM_PsdOpenPageFresh is the open in a new program.
        TileMgr page_tiles;
        auto pic = make(page_tiles);
        pic->recomposite_all();
        save(pic.get(), psd_path);
        raw = raw_layer_mb(pic.get());
    }
    start_peak(state);
    for (auto _ : state) {
        auto pic = open(app.mgr, psd_path);
        benchmark::DoNotOptimize(pic.get());
    }
    state.counters["raw_MB/s"] = benchmark::Counter(raw * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["peak_MB"] = peak_resident_mb();
    std::remove(psd_path.c_str());
}

auto page = [](TileMgr& mgr) { return full_size() ? make_page(mgr, 4961, 7016) : make_page(mgr, 1240, 1754); };
auto dense = [](TileMgr& mgr) { return make_dense(mgr, full_size() ? 16000 : 4000); };

void BM_PsdSavePage(benchmark::State& state) { psd_save(state, page); }
void BM_PsdOpenPage(benchmark::State& state) { psd_open(state, page); }
void BM_PsdSaveDenseLayer(benchmark::State& state) { psd_save(state, dense); }
void BM_PsdOpenDenseLayer(benchmark::State& state) { psd_open(state, dense); }

// ---- the open as a fresh program's first work ----
// In a program that has just started, every page of memory the open writes
// is new to the process, and the system's first touch of a page is dear on
// some machines; an open in the same process a second time reuses what the
// first freed. BM_PsdOpenPageFresh starts this program again for each
// iteration, with the file in FP_PSD_FRESH_OPEN: that process runs only
// BM_PsdFreshChild, which opens the file once and writes its seconds, the
// page faults of the open (getrusage, minor faults), its processor time,
// the process's peak and how much of its memory the system holds in huge
// pages (AnonHugePages of /proc/self/smaps_rollup, huge_MB) to the report
// file. The benchmark's time is the child's open alone.
//
// What the machine allows at that moment is measured beside it: right after
// each open a second new process (FP_PSD_FRESH_TOUCH) takes as many bytes
// as the page's layers hold, in memory advised as the tile memory is, and
// writes all of them on the same threads as the open (2 MiB a task). Its
// wall time (touch_ms) is the cost of the open's fresh memory alone, which
// on a loaded machine or a virtual one is most of the open: open_per_touch
// is the open's wall time over it, taken iteration by iteration. With the
// full page each child waits 3 s before it starts: memory another process
// has just freed can be much cheaper to take than memory that has been
// free for a while (a virtual machine's host may have taken it back), and
// neither child should start on what the other left.

const char* const fresh_open_var = "FP_PSD_FRESH_OPEN";
const char* const fresh_touch_var = "FP_PSD_FRESH_TOUCH";
const char* const fresh_report_var = "FP_PSD_FRESH_REPORT";
const char* const fresh_workers_var = "FP_PSD_FRESH_WORKERS";

// The process's anonymous memory held in huge pages, in megabytes.
double huge_page_mb()
{
    std::FILE* f = std::fopen("/proc/self/smaps_rollup", "r");
    if (!f)
        return 0;
    char line[256];
    double kb = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "AnonHugePages:", 14) == 0)
            kb = std::atof(line + 14);
    std::fclose(f);
    return kb / 1024.0;
}

// Takes bytes of fresh memory advised as tile memory is and writes every
// byte, 2 MiB a task.
void touch_fresh_memory(std::size_t bytes)
{
    constexpr std::size_t step = std::size_t(2) << 20;
    auto* block = static_cast<unsigned char*>(platform::map_large_zeroed(bytes));
    if (!block)
        throw std::bad_alloc();
    const int steps = int((bytes + step - 1) / step);
    run_in_chunks(steps, 1, [&](int begin, int end) {
        for (int i = begin; i < end; ++i) {
            const std::size_t at = std::size_t(i) * step;
            std::memset(block + at, 0x5a, std::min(step, bytes - at));
        }
    });
    benchmark::DoNotOptimize(block[bytes - 1]);
    platform::free_reserved(block, bytes);
}

void BM_PsdFreshChild(benchmark::State& state)
{
    const char* path = std::getenv(fresh_open_var);
    const char* touch = std::getenv(fresh_touch_var);
    const char* report = std::getenv(fresh_report_var);
    const char* workers = std::getenv(fresh_workers_var);
    format_task_pool = workers && workers[0] == '1' ? "psd" : "update";
    auto& app = paint::bench::installed_services();
    double seconds = 0, faults = 0, user = 0, system = 0;
    auto since = [](const timeval& a, const timeval& b) { return double(b.tv_sec - a.tv_sec) + 1e-6 * double(b.tv_usec - a.tv_usec); };
    for (auto _ : state) {
        rusage before{}, after{};
        getrusage(RUSAGE_SELF, &before);
        const auto t0 = std::chrono::steady_clock::now();
        if (touch) {
            touch_fresh_memory(std::size_t(std::strtoull(touch, nullptr, 10)));
        } else {
            auto pic = open(app.mgr, path ? path : "");
            benchmark::DoNotOptimize(pic.get());
        }
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        getrusage(RUSAGE_SELF, &after);
        faults = double(after.ru_minflt - before.ru_minflt);
        user = since(before.ru_utime, after.ru_utime);
        system = since(before.ru_stime, after.ru_stime);
    }
    if (std::FILE* f = report ? std::fopen(report, "w") : nullptr) {
        std::fprintf(f, "%.9f %.0f %.1f %.6f %.6f %.1f\n", seconds, faults, peak_resident_mb(), user, system,
            huge_page_mb());
        std::fclose(f);
    }
}

// Registered only in the child, so that a plain run never opens nothing.
[[maybe_unused]] const bool fresh_child_registered =
    (std::getenv(fresh_open_var) || std::getenv(fresh_touch_var)) &&
    benchmark::RegisterBenchmark("BM_PsdFreshChild", BM_PsdFreshChild)->Iterations(1) != nullptr;

// What one child process reported.
struct fresh_report {
    double seconds = 0, faults = 0, peak = 0, user = 0, system = 0, huge = 0;
};

// Starts this program again with the variable var set to value (and the
// worker choice), waits for it and reads its report; false when it gave none.
bool run_fresh_child(const char* var, const std::string& value, bool workers, fresh_report& out)
{
    const std::string report = bench_file_stem + ".report";
    if (full_size())
        std::this_thread::sleep_for(std::chrono::seconds(3));
    setenv(var, value.c_str(), 1);
    setenv(fresh_report_var, report.c_str(), 1);
    setenv(fresh_workers_var, workers ? "1" : "0", 1);
    std::remove(report.c_str());
    const pid_t child = fork();
    if (child == 0) {
        // Quiet: only the report file speaks.
        if (std::FILE* null = std::freopen("/dev/null", "w", stdout))
            (void)null;
        execl("/proc/self/exe", "/proc/self/exe", "--benchmark_filter=^BM_PsdFreshChild/", nullptr);
        _exit(127);
    }
    int status = 0;
    if (child > 0)
        waitpid(child, &status, 0);
    unsetenv(var);
    unsetenv(fresh_report_var);
    unsetenv(fresh_workers_var);
    std::FILE* in = std::fopen(report.c_str(), "r");
    const bool read = in &&
        std::fscanf(in, "%lf %lf %lf %lf %lf %lf", &out.seconds, &out.faults, &out.peak, &out.user, &out.system,
            &out.huge) == 6;
    if (in)
        std::fclose(in);
    std::remove(report.c_str());
    return child > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 && read;
}

void BM_PsdOpenPageFresh(benchmark::State& state)
{
    paint::bench::installed_services();
    // One file for every repetition, removed when this program ends.
    struct page_file {
        std::string path = bench_file_stem + "_fresh.psd";
        std::size_t layer_bytes = 0;
        page_file()
        {
            TileMgr page_tiles;
            auto pic = page(page_tiles);
            pic->recomposite_all();
            save(pic.get(), path);
            layer_bytes = std::size_t(raw_layer_mb(pic.get()) * 1e6);
        }
        ~page_file() { std::remove(path.c_str()); }
    };
    static const page_file file;
    const bool workers = state.range(0) != 0;
    double faults = 0, peak = 0, user = 0, system = 0, huge = 0, touch = 0, touch_system = 0, ratio = 0;
    for (auto _ : state) {
        fresh_report opened, touched;
        if (!run_fresh_child(fresh_open_var, file.path, workers, opened) ||
            !run_fresh_child(fresh_touch_var, std::to_string(file.layer_bytes), workers, touched)) {
            state.SkipWithError("the fresh process gave no report");
            break;
        }
        state.SetIterationTime(opened.seconds);
        faults += opened.faults;
        user += opened.user;
        system += opened.system;
        peak = std::max(peak, opened.peak);
        huge = std::max(huge, opened.huge);
        touch += touched.seconds;
        touch_system += touched.system;
        ratio += touched.seconds > 0 ? opened.seconds / touched.seconds : 0;
    }
    state.counters["page_faults"] = benchmark::Counter(faults, benchmark::Counter::kAvgIterations);
    state.counters["peak_MB"] = peak;
    state.counters["huge_MB"] = huge;
    // The open's processor time on all its threads, in the program and in
    // the system (where the first-touch faults show).
    state.counters["user_ms"] = benchmark::Counter(user * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["system_ms"] = benchmark::Counter(system * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["touch_ms"] = benchmark::Counter(touch * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["touch_system_ms"] = benchmark::Counter(touch_system * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["open_per_touch"] = benchmark::Counter(ratio, benchmark::Counter::kAvgIterations);
}

void raster_round(benchmark::State& state, const char* extension, bool opening)
{
    auto& app = paint::bench::installed_services();
    auto pic = page(app.mgr);
    pic->recomposite_all();
    const std::string path = bench_file_stem + extension;
    save_raster_image(path.c_str(), pic.get());
    start_peak(state);
    for (auto _ : state) {
        if (opening) {
            std::unique_ptr<Pic> back(open_raster_image(path.c_str()));
            benchmark::DoNotOptimize(back.get());
        } else {
            save_raster_image(path.c_str(), pic.get());
        }
    }
    std::remove(path.c_str());
    state.counters["MP/s"] = benchmark::Counter(double(pic->width) * pic->height / 1e6 * double(state.iterations()),
        benchmark::Counter::kIsRate);
    state.counters["peak_MB"] = peak_resident_mb();
    std::remove(psd_path.c_str());
}

void BM_PngSaveComposite(benchmark::State& state) { raster_round(state, ".png", false); }
void BM_PngOpenComposite(benchmark::State& state) { raster_round(state, ".png", true); }
void BM_JpegSaveComposite(benchmark::State& state) { raster_round(state, ".jpg", false); }
void BM_JpegOpenComposite(benchmark::State& state) { raster_round(state, ".jpg", true); }

}  // namespace

BENCHMARK(BM_PsdSavePage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_PsdOpenPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_PsdOpenPageFresh)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_PsdSaveDenseLayer)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_PsdOpenDenseLayer)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_PngSaveComposite)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_PngOpenComposite)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_JpegSaveComposite)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_JpegOpenComposite)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
