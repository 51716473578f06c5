// Saving and opening the comic page of ten layers in the program's own
// formats: APD (every layer, zlib) and the single-image format (the
// composite, PackBits). Reports MB/s of raw layer pixels (4 bytes a pixel,
// every pixel layer), the file's size, and the resident memory the one
// operation added on top of what the process held before it.
//
// By default the page is a quarter of A4 at 600 dpi per side so the
// benchmark runs in the test suite; set FP_BENCH_FULL=1 for the full
// 4961 x 7016 page.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <unistd.h>

#include "formats/apd_format.h"
#include "formats/fpi_format.h"
#include "platform/core/file_functions.h"
#include "support/bench_services.h"
#include "support/comic_page.h"

namespace {

using namespace paint;
using namespace paint::bench;

std::unique_ptr<Pic> page(TileMgr& mgr)
{
    return std::getenv("FP_BENCH_FULL") ? make_page(mgr, 4961, 7016) : make_page(mgr, 1240, 1754);
}

using writer = int (*)(Pic*, c_write_stream*);
using reader = Pic* (*)(TileMgr*, c_read_stream*);

void write_file(writer write, Pic* pic, const std::string& path)
{
    c_write_stream stream(new TFileStream(path.c_str(), fmCreate));
    write(pic, &stream);
    stream.flush();
}

void report(benchmark::State& state, double raw_mb, const std::string& path, double before_mb)
{
    state.counters["raw_MB/s"] = benchmark::Counter(raw_mb * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["file_MB"] = double(FileSizeOf(path.c_str())) / 1e6;
    state.counters["added_peak_MB"] = peak_resident_mb() - before_mb;
}

void save_bench(benchmark::State& state, writer write, const char* extension)
{
    auto& app = installed_services();
    auto pic = page(app.mgr);
    pic->recomposite_all();
    const std::string path = "/tmp/fp_bench_own_" + std::to_string(getpid()) + extension;
    reset_peak_resident();
    const double before = status_mb("VmRSS:");
    for (auto _ : state)
        write_file(write, pic.get(), path);
    report(state, raw_layer_mb(pic.get()), path, before);
    std::remove(path.c_str());
}

void open_bench(benchmark::State& state, writer write, reader read, const char* extension)
{
    auto& app = installed_services();
    const std::string path = "/tmp/fp_bench_own_" + std::to_string(getpid()) + extension;
    double raw = 0;
    {
        auto pic = page(app.mgr);
        pic->recomposite_all();
        write_file(write, pic.get(), path);
        raw = raw_layer_mb(pic.get());
    }
    reset_peak_resident();
    const double before = status_mb("VmRSS:");
    for (auto _ : state) {
        c_read_stream stream(new TFileStream(path.c_str(), fmOpenRead));
        std::unique_ptr<Pic> back(read(&app.mgr, &stream));
        benchmark::DoNotOptimize(back.get());
    }
    report(state, raw, path, before);
    std::remove(path.c_str());
}

void BM_ApdSavePage(benchmark::State& state) { save_bench(state, save_apd, ".apd"); }
void BM_ApdOpenPage(benchmark::State& state) { open_bench(state, save_apd, load_apd, ".apd"); }
void BM_FpiSavePage(benchmark::State& state) { save_bench(state, save_fpi, ".fpi"); }
void BM_FpiOpenPage(benchmark::State& state) { open_bench(state, save_fpi, load_fpi, ".fpi"); }

}  // namespace

BENCHMARK(BM_ApdSavePage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_ApdOpenPage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_FpiSavePage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_FpiOpenPage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
