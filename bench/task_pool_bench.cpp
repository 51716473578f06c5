// The fixed cost of one pool run: execute with one trivial task per worker,
// against a manager with no workers (everything on the calling thread).
#include <benchmark/benchmark.h>

#include "foundation/tasks/task_mgr.h"
#include "platform/core/system_info.h"

namespace {

void run_empty_pool(benchmark::State& state, int workers)
{
    paint::c_task_mgr mgr(workers);
    const int tasks = workers > 0 ? workers : 1;
    for (auto _ : state) {
        for (int i = 0; i < tasks; ++i)
            mgr.add_task(new paint::c_task);
        mgr.execute();
    }
    state.counters["workers"] = workers;
}

void BM_EmptyRunAllWorkers(benchmark::State& state)
{
    run_empty_pool(state, std::max(1, platform::processor_count() - 1));
}

void BM_EmptyRunOneWorker(benchmark::State& state) { run_empty_pool(state, 1); }

void BM_EmptyRunNoWorkers(benchmark::State& state) { run_empty_pool(state, 0); }

}  // namespace

BENCHMARK(BM_EmptyRunAllWorkers)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EmptyRunOneWorker)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EmptyRunNoWorkers)->Unit(benchmark::kMicrosecond);
