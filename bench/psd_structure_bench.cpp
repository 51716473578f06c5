// PSD files whose structure is the work: folders that never end, each
// holding the next, around one layer with a red pixel. Opening one builds
// a tree as deep as its folders; the open, the first composite and a
// rebuild of the tree (as the layer panel makes on every refresh) should
// each cost in step with the folders, not with folders times depth, so the
// four sizes should take time in the ratio of their folder counts.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include <unistd.h>

#include "formats/psd_loader.h"
#include "foundation/streams/binary_stream.h"
#include "image/document/pic.h"
#include "image/layer/layer.h"
#include "platform/core/file_functions.h"
#include "support/bench_services.h"
#include "support/comic_page.h"
#include "tests/formats/psd_builder.h"

namespace {

using namespace paint;

const std::string bench_path = "/tmp/fp_bench_structure_" + std::to_string(getpid()) + ".psd";

// depth folder records without end markers above a layer with one red
// pixel at (1, 1), on a 64 x 64 canvas.
std::string endless_folders(int depth)
{
    psd_build::file f;
    f.width = f.height = 64;
    psd_build::layer red;
    red.top = red.left = 1;
    red.bottom = red.right = 2;
    red.channels = {psd_build::channel(-1, {"\xFF"}), psd_build::channel(0, {"\xFF"}),
        psd_build::channel(1, {std::string(1, '\0')}), psd_build::channel(2, {std::string(1, '\0')})};
    f.layers.push_back(red);
    for (int i = 0; i < depth; ++i) {
        psd_build::layer folder;
        folder.name = "F";
        folder.extra_blocks = psd_build::lsct(1);
        f.layers.push_back(folder);
    }
    return f.bytes();
}

void BM_PsdEndlessFolders(benchmark::State& state)
{
    auto& app = paint::bench::installed_services();
    const int depth = int(state.range(0));
    platform::write_whole_file(bench_path.c_str(), endless_folders(depth));
    for (auto _ : state) {
        c_read_stream stream(new TFileStream(bench_path.c_str(), fmOpenRead));
        std::unique_ptr<Pic> pic(load_psd(&app.mgr, &stream));
        pic->recomposite_all();
        pic->rebuild_tree();
        state.PauseTiming();
        pic.reset();
        state.ResumeTiming();
    }
    state.counters["folders"] = depth;
    std::remove(bench_path.c_str());
}
BENCHMARK(BM_PsdEndlessFolders)
    ->Arg(3750)
    ->Arg(7500)
    ->Arg(15000)
    ->Arg(30000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// As many empty layers as a PSD can count (rectangle and channels empty) on
// an 800 x 600 canvas, opened and composited: an empty layer makes no tile
// grids, so the open costs in step with the records alone. The resident
// memory the open adds is given per layer.
void BM_PsdManyEmptyLayers(benchmark::State& state)
{
    auto& app = paint::bench::installed_services();
    const int layers = int(state.range(0));
    psd_build::file f;
    f.width = 800;
    f.height = 600;
    f.merged_zeros = true;
    psd_build::layer empty;
    empty.channels = {psd_build::channel(-1), psd_build::channel(0), psd_build::channel(1), psd_build::channel(2)};
    f.layers.assign(std::size_t(layers), empty);
    platform::write_whole_file(bench_path.c_str(), f.bytes());
    for (auto _ : state) {
        const double before = paint::bench::status_mb("VmRSS:");
        c_read_stream stream(new TFileStream(bench_path.c_str(), fmOpenRead));
        std::unique_ptr<Pic> pic(load_psd(&app.mgr, &stream));
        pic->recomposite_all();
        state.PauseTiming();
        state.counters["bytes_per_layer"] = (paint::bench::status_mb("VmRSS:") - before) * 1024 * 1024 / layers;
        pic.reset();
        state.ResumeTiming();
    }
    state.counters["layers"] = layers;
    std::remove(bench_path.c_str());
}
BENCHMARK(BM_PsdManyEmptyLayers)->Arg(32767)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
