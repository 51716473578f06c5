// One idle step of a picture view with nothing changed, on the largest
// picture a document may have (30000 x 30000): the walk over the visible
// picture tiles must stay far below a frame.
#include <benchmark/benchmark.h>

#include "bench/support/view_host.h"

namespace {

using namespace paint;
using namespace paint::bench;

void BM_IdleStepNothingChanged(benchmark::State& state)
{
    // Only the composite's frame is needed here: the view renders once and
    // then finds nothing to do.
    static std::unique_ptr<Pic> pic = std::make_unique<Pic>(installed_services().get_tile_mgr(), 30000, 30000);
    static view_host h(pic.get(), 1920, 1080);
    h.view->set_view(15000, 15000, state.range(0) / 100.0, 0);
    h.settle();  // the change counters and the smoothing pass
    for (auto _ : state) {
        int budget = 15;
        bool done = true;
        h.view->render_step(1, &budget, &done);
        benchmark::DoNotOptimize(done);
    }
}
BENCHMARK(BM_IdleStepNothingChanged)->Arg(100)->Arg(6)->ArgName("zoom%")->Unit(benchmark::kMicrosecond);

}  // namespace
