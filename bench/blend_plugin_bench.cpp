// One 4096-pixel row composited through a blend plug-in's blend (a shared
// object loaded as the program loads them) against the built-in normal
// kernel, in megapixels per second: what a row costs when a layer's mode
// comes from a plug-in.
#include <benchmark/benchmark.h>

#include <random>
#include <stdexcept>
#include <vector>

#include "image/blend/blend_func_data.h"
#include "image/blend/blend_key.h"
#include "image/blend/blend_modes.h"
#include "platform/core/dynamic_library.h"

namespace {

using namespace paint;

constexpr int pixels = 4096;

struct row_inputs {
    std::vector<unsigned char> dest, source;
    row_inputs() : dest(pixels * 4), source(pixels * 4)
    {
        std::mt19937 rng(7);
        for (auto& b : dest)
            b = static_cast<unsigned char>(rng());
        for (auto& b : source)
            b = static_cast<unsigned char>(rng());
    }
};

// The plug-in's function record, as the program would make it.
const c_blend_func_data& plugin_entry()
{
    static c_blend_func_data entry = [] {
        HMODULE module = LoadLibraryA(FP_BENCH_BLEND_PLUGIN);
        if (!module)
            throw std::runtime_error("the benchmark's plug-in did not load");
        c_blend_func_data f;
        f.blend = reinterpret_cast<fp_blend_fn>(GetProcAddress(module, "blend"));
        f.key = "bnrm";
        return f;
    }();
    return entry;
}

void report(benchmark::State& state)
{
    state.counters["MP/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * pixels / 1e6,
        benchmark::Counter::kIsRate);
}

void BuiltInNormalRow(benchmark::State& state)
{
    row_inputs t;
    for (auto _ : state) {
        composite_row(blend_normal, nullptr, t.dest.data(), t.source.data(), t.source.data() + 3, 4, pixels);
        benchmark::DoNotOptimize(t.dest.data());
    }
    report(state);
}

void PluginRow(benchmark::State& state)
{
    row_inputs t;
    const c_blend_func_data& entry = plugin_entry();
    for (auto _ : state) {
        composite_row(blend_plugin, &entry, t.dest.data(), t.source.data(), t.source.data() + 3, 4, pixels);
        benchmark::DoNotOptimize(t.dest.data());
    }
    report(state);
}

BENCHMARK(BuiltInNormalRow);
BENCHMARK(PluginRow);

}  // namespace
