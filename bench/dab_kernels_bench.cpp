// Throughput of the dab kernels and of the stamp in megapixels per second:
// a soft 64 x 64 dab over a paper block of mixed alpha and colour, restored
// before every pass so that each pass sees the same cells. BM_restore_only
// is the cost of that restore alone, the reference to subtract.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "brush/brush.h"
#include "brush/kernels/border_rings.h"
#include "brush/kernels/dab_kernels.h"
#include "brush/stamp/brush_data.h"
#include "image/blend/composite_kernels.h"
#include "foundation/tool_kinds.h"

namespace {

constexpr int dab = 64;

struct dab_scene {
    dab_scene()
        : cells(dab * dab), pristine(dab * dab), coverage(dab * dab), entries(4 * dab * dab)
    {
        double r = dab / 2.0;
        for (int y = 0; y < dab; ++y)
            for (int x = 0; x < dab; ++x) {
                auto i = static_cast<std::size_t>(y * dab + x);
                double d = std::hypot(x + 0.5 - r, y + 0.5 - r) / r;
                double v = d < 0.7 ? 1 : d < 1 ? (1 - d) / 0.3 : 0;
                coverage[i] = static_cast<std::uint16_t>(v * 255) * 200;
                paint::paper_cell& c = pristine[i];
                c = paint::paper_cell{};
                c.a = static_cast<std::uint16_t>(((x * 7 + y * 3) % 256) * 256);
                c.b = static_cast<std::uint16_t>(((x * 5) % 256) * 256);
                c.g = static_cast<std::uint16_t>(((y * 9) % 256) * 256);
                c.r = static_cast<std::uint16_t>(((x + y) % 256) * 256);
                entries[4 * i] = static_cast<std::uint16_t>(x * 1000);
                entries[4 * i + 1] = static_cast<std::uint16_t>(y * 1000);
                entries[4 * i + 2] = 40000;
                entries[4 * i + 3] = 65025;
            }
        brush.slots[paint::bp_mix].u = 128;
        brush.slots[paint::bp_supplement].u = 64;
        brush.slots[paint::bp_border_opacity].i = 140;
    }

    void restore() { std::memcpy(cells.data(), pristine.data(), cells.size() * sizeof(paint::paper_cell)); }

    // One pass of the kernel over every row of the dab.
    template <class K>
    void run(K kernel, int step)
    {
        for (int y = 0; y < dab; ++y) {
            paint::dab_span_context span;
            span.coverage = coverage.data() + y * dab;
            span.cells = cells.data() + y * dab;
            span.count = dab;
            span.y = y;
            span.paint_color = rgb16{65280, 32768, 0};
            span.color = entries.data() + (step ? 4 * y * dab : 0);
            span.color_step = step;
            span.brush = &brush;
            kernel(span);
        }
    }

    std::vector<paint::paper_cell> cells;
    std::vector<paint::paper_cell> pristine;
    std::vector<std::uint16_t> coverage;
    std::vector<std::uint16_t> entries;
    paint::c_brush brush;
};

void report(benchmark::State& state, double pixels_per_pass)
{
    state.counters["Mpixels"] =
        benchmark::Counter(pixels_per_pass * static_cast<double>(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

void BM_restore_only(benchmark::State& state)
{
    dab_scene scene;
    for (auto _ : state) {
        scene.restore();
        benchmark::ClobberMemory();
    }
    report(state, dab * dab);
}
BENCHMARK(BM_restore_only);

template <paint::dab_kernel K>
void BM_kernel(benchmark::State& state)
{
    dab_scene scene;
    int step = static_cast<int>(state.range(0));
    for (auto _ : state) {
        scene.restore();
        scene.run(K, step);
        benchmark::ClobberMemory();
    }
    report(state, dab * dab);
}
BENCHMARK_TEMPLATE(BM_kernel, paint::dab_normal)->Arg(0)->Arg(4);
// The paths of the vectorised kernels side by side (the argument is the
// colour step).
BENCHMARK_TEMPLATE(BM_kernel, paint::dab_normal_scalar)->Arg(0)->Arg(4);
BENCHMARK_TEMPLATE(BM_kernel, paint::dab_normal_sse2)->Arg(0)->Arg(4);
BENCHMARK_TEMPLATE(BM_kernel, paint::dab_normal_avx2)->Arg(0)->Arg(4);
BENCHMARK_TEMPLATE(BM_kernel, paint::dab_normal_avx512)->Arg(0)->Arg(4);
// The normal kernel and the stroke tag in one pass, as a tagging stroke
// draws.
BENCHMARK_TEMPLATE(BM_kernel, paint::dab_normal_tagged_avx2)->Arg(0)->Arg(4);
BENCHMARK_TEMPLATE(BM_kernel, paint::dab_normal_tagged_avx512)->Arg(0)->Arg(4);
BENCHMARK_TEMPLATE(BM_kernel, paint::dab_alpha_add_scalar)->Arg(0);
BENCHMARK_TEMPLATE(BM_kernel, paint::dab_alpha_add_sse2)->Arg(0);
BENCHMARK_TEMPLATE(BM_kernel, paint::dab_alpha_add_avx2)->Arg(0);
BENCHMARK_TEMPLATE(BM_kernel, paint::dab_erase_scalar)->Arg(0);
BENCHMARK_TEMPLATE(BM_kernel, paint::dab_erase_sse2)->Arg(0);
BENCHMARK_TEMPLATE(BM_kernel, paint::dab_erase_avx2)->Arg(0);
BENCHMARK_TEMPLATE(BM_kernel, paint::dab_multiply)->Arg(0);
BENCHMARK_TEMPLATE(BM_kernel, paint::dab_screen)->Arg(0)->Arg(4);
BENCHMARK_TEMPLATE(BM_kernel, paint::dab_erase)->Arg(0);
BENCHMARK_TEMPLATE(BM_kernel, paint::dab_hsv)->Arg(0);
BENCHMARK_TEMPLATE(BM_kernel, paint::dab_wet_normal)->Arg(4);
BENCHMARK_TEMPLATE(BM_kernel, paint::dab_wet_multiply)->Arg(4);
BENCHMARK_TEMPLATE(BM_kernel, paint::dab_wet_screen)->Arg(4);
// The border brush's inner dab, which only builds up a flag byte.
BENCHMARK_TEMPLATE(BM_kernel, paint::dab_inner_coverage)->Arg(0);

// The border kernel (opacity 140, the default) on each path, and on AVX2
// and SSE2 as the normal kernel and then the rings in a second pass over
// the row, the way those paths drew it before they took both in one pass
// (the SSE2 path on rows of one colour).
template <paint::dab_path P>
void border_on(paint::dab_span_context& span)
{
    paint::dab_kernel_on_path(paint::dab_kernel_id::dab_border, P)(span);
}
void border_two_passes_avx2(paint::dab_span_context& span)
{
    paint::dab_normal_avx2(span);
    paint::border_rings_avx2(span, 140, ((256 - 140) * 65535) / 256);
}
void border_two_passes_sse2(paint::dab_span_context& span)
{
    paint::dab_normal_sse2(span);
    paint::border_rings_sse2(span, 140, ((256 - 140) * 65535) / 256);
}
BENCHMARK_TEMPLATE(BM_kernel, border_on<paint::dab_path::sse2>)->Arg(0)->Arg(4);
BENCHMARK_TEMPLATE(BM_kernel, border_on<paint::dab_path::avx2>)->Arg(0)->Arg(4);
BENCHMARK_TEMPLATE(BM_kernel, border_two_passes_avx2)->Arg(0)->Arg(4);
BENCHMARK_TEMPLATE(BM_kernel, border_two_passes_sse2)->Arg(0);
BENCHMARK_TEMPLATE(BM_kernel, border_on<paint::dab_path::avx512>)->Arg(0)->Arg(4);

void BM_pressure_erase(benchmark::State& state)
{
    dab_scene scene;
    for (auto _ : state) {
        scene.restore();
        scene.run([](paint::dab_span_context& span) { paint::dab_pressure_erase(span, 1024, 192); }, 0);
        benchmark::ClobberMemory();
    }
    report(state, dab * dab);
}
BENCHMARK(BM_pressure_erase);

// The alpha average of a blending dab, with a record as brushes make it.
void BM_alpha_average(benchmark::State& state)
{
    dab_scene scene;
    for (auto _ : state) {
        scene.restore();
        scene.run(
            [](paint::dab_span_context& span) {
                paint::c_running_average record;
                record.q = 177;
                record.average = 30000;
                paint::dab_alpha_average(span, record);
            },
            0);
        benchmark::ClobberMemory();
    }
    report(state, dab * dab);
}
BENCHMARK(BM_alpha_average);

// The pressure erase and the alpha average in one pass, as an erasing brush
// that keeps a running average draws each row, on each path (0 SSE2, 1
// AVX2, 2 AVX-512).
void BM_erase_then_average(benchmark::State& state)
{
    using pass = void (*)(paint::dab_span_context&, int, int, paint::c_running_average&);
    const int path = static_cast<int>(state.range(0));
    if ((path == 1 && !paint::avx2_available()) || (path == 2 && !paint::avx512_available())) {
        state.SkipWithError("instruction set missing");
        return;
    }
    const pass row = path == 2   ? paint::dab_erase_then_average_avx512
                     : path == 1 ? paint::dab_erase_then_average_avx2
                                 : paint::dab_erase_then_average_sse2;
    dab_scene scene;
    for (auto _ : state) {
        scene.restore();
        paint::c_running_average record;
        record.q = 177;
        record.average = 30000;
        scene.run([&](paint::dab_span_context& span) { row(span, 1024, 192, record); }, 0);
        benchmark::ClobberMemory();
    }
    report(state, dab * dab);
}
BENCHMARK(BM_erase_then_average)->Arg(0)->Arg(1)->Arg(2);

// prepare_dab of a soft tip of the size: plain (opacity x tip), with the
// selection, with a 256 x 256 texture, and with antialias off.
void BM_prepare_dab(benchmark::State& state)
{
    int n = static_cast<int>(state.range(0));
    int mode = static_cast<int>(state.range(1));
    paint::BrushBitmap tip(n);
    double r = n / 2.0;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            double d = std::hypot(x + 0.5 - r, y + 0.5 - r) / r;
            tip.at(x, y) = static_cast<std::uint16_t>(d < 1 ? 255 * (1 - d * d) : 0);
        }
    std::vector<std::uint8_t> selection(1100 * 1100, 200);
    std::vector<std::uint8_t> texels(256 * 256);
    for (std::size_t i = 0; i < texels.size(); ++i)
        texels[i] = static_cast<std::uint8_t>(i * 37);
    paint::stamp_picture picture;
    picture.width = 1000;
    picture.height = 1000;
    picture.selection = paint::selection_view{selection.data() + 1101, 1100, -1, -1, 1014, 1014};
    picture.edit_tool_id = paint::tool_brush;
    paint::texture_plane_view plane;
    paint::c_brush brush;
    if (mode == 2) {
        plane = paint::texture_plane_view{texels.data(), 256, 256, 256};
        brush.slots[paint::bp_texture_strength].u = 200;
        brush.slots[paint::bp_texture_effect].i = 1;
    }
    if (mode == 3)
        brush.antialias = 0;
    paint::c_brush_data stamp(600);
    for (auto _ : state) {
        stamp.prepare_dab(&tip, picture, 100, 100, 230, brush, mode == 1, plane);
        benchmark::ClobberMemory();
    }
    report(state, static_cast<double>(n) * n);
}
BENCHMARK(BM_prepare_dab)
    ->ArgNames({"size", "mode"})
    ->Args({30, 0})
    ->Args({150, 0})
    ->Args({150, 1})
    ->Args({150, 2})
    ->Args({150, 3})
    ->Args({400, 0});

}  // namespace
