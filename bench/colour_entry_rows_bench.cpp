// Nanoseconds per dab row of the colour-mixing brush's sample and replenish
// rows (mix mode 2): rows of 18, 35 and 114 entries, the widths of ペン入れ's
// dabs and of the inking presets' largest, by the scalar rows (path 0), the AVX2 rows (1),
// the AVX-512 rows (2) and the SSE2 rows (3), in one program so that a loaded machine slows all
// alike. Half the samples carry the stroke counter, as partway through a
// stroke.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "brush/stamp/colour_entry_rows.h"
#include "brush/stamp/paint_cells.h"
#include "image/blend/composite_kernels.h"

namespace {

using namespace paint;

void BM_ColourEntryRows(benchmark::State& state)
{
    const int count = int(state.range(0));
    const int path = int(state.range(1));
    const bool sampling = state.range(2) == 0;
    if ((path == 1 && !avx2_available()) || (path == 2 && !avx512_available())) {
        state.SkipWithError("instruction set missing");
        return;
    }
    std::mt19937 random(74);
    std::vector<paper_cell> cells(std::size_t(count), paper_cell{});
    std::vector<std::uint16_t> entries(std::size_t(count) * 4), samples(std::size_t(count) * 4);
    for (paper_cell& c : cells) {
        c.a = std::uint16_t(random());
        c.b = std::uint16_t(random());
        c.g = std::uint16_t(random());
        c.r = std::uint16_t(random());
    }
    for (std::uint16_t& v : entries)
        v = std::uint16_t(random());
    const std::uint16_t counter = 7;
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = i % 4 == 3 && random() % 2 ? counter : std::uint16_t(random());
    colour_entry_row row;
    row.cells = cells.data();
    row.entries = entries.data();
    row.samples = samples.data();
    row.count = count;
    row.paint[0] = 65280;
    row.paint[1] = 20000;
    row.paint[2] = 300;
    row.counter = counter;
    auto sample = path == 3   ? sample_entries_sse2
                  : path == 2 ? sample_entries_avx512
                  : path == 1 ? sample_entries_avx2
                              : sample_entries;
    auto replenish = path == 3   ? replenish_entries_sse2
                     : path == 2 ? replenish_entries_avx512
                     : path == 1 ? replenish_entries_avx2
                                 : replenish_entries;
    for (auto _ : state) {
        if (sampling)
            sample(row, 160, 200);
        else
            replenish(row, 128, 200);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ColourEntryRows)
    ->ArgsProduct({{18, 35, 114}, {0, 1, 2, 3}, {0, 1}})
    ->ArgNames({"entries", "path", "replenish"})
    ->Unit(benchmark::kNanosecond);

// Nanoseconds per dab of mix modes 3 and 4's paint cells (mix_paint_cells),
// dab after dab on the same cells as a stroke carries them: the word form
// (path 1) and the scalar reference (path 0). Each step of the cells' chain
// waits on the one before, so this is the step's latency more than its
// instructions.
void BM_PaintCells(benchmark::State& state)
{
    const bool words = state.range(0) == 1;
    std::mt19937 random(75);
    std::uint16_t cells[8][4];
    for (auto& cell : cells)
        for (std::uint16_t& v : cell)
            v = std::uint16_t(random());
    const std::uint32_t refill[4] = {65280, 20000, 300, 0x7F00};
    std::uint32_t pick[4] = {1000, 40000, 65535, 0x7F00};
    std::uint16_t out[3];
    for (auto _ : state) {
        if (words)
            mix_paint_cells(cells, refill, pick, 200, 90, out);
        else
            mix_paint_cells_scalar(cells, refill, pick, 200, 90, out);
        pick[0] = out[2];
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PaintCells)->Arg(0)->Arg(1)->ArgName("path")->Unit(benchmark::kNanosecond);

}  // namespace
