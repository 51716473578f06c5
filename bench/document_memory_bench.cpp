// Resident memory of a new document with one layer, per picture pixel, at
// 1000 x 1000, 4000 x 4000 and 16000 x 16000: what the process's resident
// set grows by while the document exists (Linux /proc/self/statm).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <memory>

#include "foundation/services.h"
#include "image/layer/layer.h"
#include "image/document/pic.h"
#include "image/tiles/tile_mgr.h"
#include "support/bench_services.h"

namespace {

using namespace paint;

using bench_app = paint::bench::tile_services;

double resident_bytes()
{
    long pages_total = 0, pages_resident = 0;
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f)
        return 0;
    if (std::fscanf(f, "%ld %ld", &pages_total, &pages_resident) != 2)
        pages_resident = 0;
    std::fclose(f);
    return double(pages_resident) * double(sysconf(_SC_PAGESIZE));
}

void BM_NewDocumentResidentBytesPerPixel(benchmark::State& state)
{
    bench_app app;
    app_services* previous = install_services(&app);
    const int side = int(state.range(0));
    double grown = 0;
    for (auto _ : state) {
        const double before = resident_bytes();
        auto pic = std::make_unique<Pic>(&app.mgr, side, side);
        pic->layers->new_layer_at(0);
        grown = resident_bytes() - before;
        benchmark::DoNotOptimize(pic.get());
    }
    state.counters["resident_MB"] = grown / (1024.0 * 1024.0);
    state.counters["bytes_per_pixel"] = grown / (double(side) * double(side));
    install_services(previous);
}

}  // namespace

BENCHMARK(BM_NewDocumentResidentBytesPerPixel)->Arg(1000)->Arg(4000)->Arg(16000)->Iterations(1)->Unit(benchmark::kMillisecond);
