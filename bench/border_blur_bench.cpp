// Microseconds per border blur of one dab: a round dab of the sizes the
// type-204 inking presets lay (4 to 35 cells), of 40 to 60 cells (where the
// AVX2 path goes over from its rows side by side to its wave) and a large
// one (114), on a 256 x 256 paper of partly covered cells, by the
// row-by-row path (wave 0),
// the AVX2 wave (1), the AVX-512 wave (2), the SSE2 wave (3), the AVX-512
// wave with VNNI (4), the row-by-row path in AVX2 registers (5) and in SSE2
// registers (6), in the same program so that a loaded machine slows them
// alike. The dab moves by a cell each time, as a stroke's do.
//
// BM_BorderBlurInked: the same dabs along an inked line, as a pen's dabs
// lie: clear paper and an opaque band of one colour across it, half the
// dab's size wide, whose edges the blurs soften as the dabs pass.
//
// BM_BorderBlurErasing: whole squares of 40 to 91 cells at a blur amount
// of 4, as the pressure eraser with a little blur lays its large dabs, over
// a layer of one colour (a cell in 40 a step off it) whose alpha is one
// value but in an erased band and at its ragged edges: most cells lie among
// neighbours of their own value, most of the rest among their own colour.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "brush/tip/brush_bitmap.h"
#include "brush/types/border_blur.h"
#include "image/blend/composite_kernels.h"

namespace {

using namespace paint;

constexpr int side = 256;

enum class blur_paper { random, inked, erased };

void run_border_blur(benchmark::State& state, blur_paper kind)
{
    const bool inked = kind == blur_paper::inked;
    const int size = int(state.range(0));
    const int wave = int(state.range(1));
    if (((wave == 1 || wave == 5) && !avx2_available()) || (wave == 2 && !avx512_available()) ||
        (wave == 4 && !wave_vnni_available())) {
        state.SkipWithError("instruction set missing");
        return;
    }
    std::mt19937 random(204);
    std::vector<paper_cell> cells(std::size_t(side) * side);
    for (paper_cell& c : cells) {
        c.a = std::uint16_t(random() % 3 == 0 ? 0 : random());
        c.b = std::uint16_t(random());
        c.g = std::uint16_t(random());
        c.r = std::uint16_t(random());
    }
    if (inked)
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                paper_cell& c = cells[std::size_t(y) * side + std::size_t(x)];
                const int across = y - x / 2;  // the band runs down as the dabs do
                c = std::abs(across - size / 2) < size / 4 ? paper_cell{65535, 0x1000, 0x2000, 0x3000, 0, 0, 0, 0}
                                                           : paper_cell{};
            }
    if (kind == blur_paper::erased)
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                paper_cell& c = cells[std::size_t(y) * side + std::size_t(x)];
                const int across = std::abs(y - x / 2 - size / 2), edge = size / 4;
                c = paper_cell{0x586d, 0xc801, 0x3c01, 0x1e01, 0, 0, 0, 0};
                if (across < edge)
                    c.a = 0x85fc;
                else if (across < edge + 3 && random() % 2 == 0)
                    c.a = std::uint16_t(0x5800 + random() % 0x4800);
                if (random() % 40 == 0)
                    c.b = 0xc802;
            }
    std::vector<paper_cell*> rows = contiguous_paper_rows(cells.data(), side, side);
    const border_blur_area area{paper_view{rows.data(), side, side, side}, side, side, side};
    BrushBitmap coverage(size);
    const double r = size / 2.0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double dx = x + 0.5 - r, dy = y + 0.5 - r;
            coverage.at(x, y) = std::uint16_t(
                kind == blur_paper::erased || dx * dx + dy * dy <= r * r ? 1 + random() % 65535 : 0);
        }
    auto blur = wave == 6   ? blur_dab_cells_rows_sse2
                : wave == 5 ? blur_dab_cells_rows_avx2
                : wave == 4 ? blur_dab_cells_avx512_vnni
                : wave == 3 ? blur_dab_cells_sse2
                : wave == 2 ? blur_dab_cells_avx512
                : wave == 1 ? blur_dab_cells_avx2
                            : blur_dab_cells_scalar;
    int step = 0;
    for (auto _ : state) {
        const int at = 8 + step++ % (side - size - 16);
        blur(area, coverage, size, at, at / 2 + 4, kind == blur_paper::erased ? 4 : 160);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * size * size);
}
void BM_BorderBlur(benchmark::State& state)
{
    run_border_blur(state, blur_paper::random);
}
BENCHMARK(BM_BorderBlur)
    ->ArgsProduct({{4, 10, 12, 14, 16, 18, 20, 22, 24, 28, 35, 40, 48, 60, 114}, {0, 1, 2, 3, 4, 5, 6}})
    ->ArgNames({"size", "wave"})
    ->Unit(benchmark::kMicrosecond);

void BM_BorderBlurInked(benchmark::State& state)
{
    run_border_blur(state, blur_paper::inked);
}
BENCHMARK(BM_BorderBlurInked)
    ->ArgsProduct({{12, 14, 18, 22, 24, 35, 48, 60, 114}, {0, 1, 2, 4, 5}})
    ->ArgNames({"size", "wave"})
    ->Unit(benchmark::kMicrosecond);

void BM_BorderBlurErasing(benchmark::State& state)
{
    run_border_blur(state, blur_paper::erased);
}
BENCHMARK(BM_BorderBlurErasing)
    ->ArgsProduct({{40, 50, 60, 91}, {0, 1, 2, 3, 4, 5, 6}})
    ->ArgNames({"size", "wave"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
