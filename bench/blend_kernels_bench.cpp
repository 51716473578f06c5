// Throughput of the blend kernels on one tile (4096 pixels) of random
// pixels, in megapixels per second. The scalar normal kernel is the
// reference the vector paths compare against.
//
// Measured on 8 shared processors (load about 10): the merges with an
// opacity table on the upper tile, SSE2 against AVX2: normal 394 / 801,
// multiply 301 / 695, screen 283 / 672, add 353 / 971, over-compositing
// 442 / 1032. Layer weights through a table: 4215 looked up, 9167 computed.
//
// The normal composite (stride 4 / stride 1), one core of an 8-processor AMD
// EPYC Zen 5 at load 17-19, medians of seven runs with three builds
// alternating: split into 16-bit lanes by unpacking, no 0 / 255 checks;
// channels split in place with the checks; bytes multiplied and added in
// pairs with the checks (the kernel now):
//   AVX-512  7011 / 6516   6442 / 6201   8011 / 6718
//   AVX2     3117 / 3040   3641 / 3484   4323 / 3942
// (AVX2 also spreads its weights with one byte shuffle now.)
//
// Multiply and screen with the weight folded into one factor and the
// remainder of the division by 255 taken from a sum's low byte, overlay's
// upper branch mirrored onto the lower one, and the normal, multiply and
// screen merges grouped around the factors their channels share with their
// shifts in integer lanes (the same bytes). One core of the 8-processor AMD
// EPYC Zen 5 (AVX-512 with VBMI) at load 14-18, three runs of each build
// alternating, the main build's range -> this one's (stride 4; merges with
// an opacity table above):
//   composite multiply  AVX2 1639-1717 -> 1926-1949   AVX-512 3129-3457 -> 3827-3935
//   composite screen    AVX2 1420-1604 -> 1770-1794   AVX-512 2579-3065 -> 3241-3435
//   composite overlay   AVX2 1412-1726 -> 1588-1831   AVX-512 3224-3488 -> 3000-3619
//   merge normal        AVX2  820-925  -> 1188-1217   AVX-512 1946-2012 -> 2327-2555
//   merge multiply      AVX2  623-644  ->  773-877    AVX-512 1403-1616 -> 1722-1908
//   merge screen        AVX2  579-609  ->  754-828    AVX-512 1288-1432 -> 1441-1669
// Then the merges' second and third bytes taken by one byte shuffle and
// the lower pixel kept whole under the identity table, three pairs at load
// 19, before -> after: AVX2 normal 1180-1242 -> 1177-1301, multiply
// 818-873 -> 854-939, screen 642-783 -> 770-853; AVX-512 normal 2349-2637
// -> 2498-2825. Three divisions a pixel are not what bounds the merges: one
// shared reciprocal with a one-sided exact correction ran the AVX2 normal
// merge at 729-761 against 1180-1240 with the divisions.
// The separable composites run at three to four operations a processor
// cycle: the operations saved show where they were most of the work
// (screen lost four of twenty-one a half-register), overlay's fewer
// multiplies and compares did not move it.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "bench/support/isa_context.h"
#include "image/blend/alpha_tables.h"
#include "image/blend/composite_kernels.h"
#include "image/blend/merge_kernels.h"
#include "image/blend/over_rows.h"
#include "platform/core/cpu.h"

namespace {

using namespace paint;

constexpr int pixels = 4096;

struct tile_inputs {
    alignas(16) unsigned char dest[pixels * 4];
    alignas(16) unsigned char source[pixels * 4];
    alignas(16) unsigned char out[pixels * 4];
    unsigned char weights[pixels];
    unsigned char half_table[256];
    tile_inputs()
    {
        std::mt19937 rng(1);
        for (auto& b : dest)
            b = static_cast<unsigned char>(rng());
        for (auto& b : source)
            b = static_cast<unsigned char>(rng());
        make_opacity_table(half_table, 128);
        scale_alpha_by_table(half_table, weights, source + 3, 4, pixels);
    }
};

tile_inputs& inputs()
{
    static tile_inputs t;
    return t;
}

void report(benchmark::State& state)
{
    state.counters["MP/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * pixels / 1e6,
        benchmark::Counter::kIsRate);
}

// Range 0: weight stride (4: full opacity, the source's own alpha; 1: a
// contiguous buffer of opacity-scaled alpha).
template <composite_kernel Kernel>
void composite(benchmark::State& state)
{
    tile_inputs& t = inputs();
    const int stride = static_cast<int>(state.range(0));
    const unsigned char* w = stride == 4 ? t.source + 3 : t.weights;
    for (auto _ : state) {
        Kernel(t.dest, t.source, w, stride, pixels);
        benchmark::DoNotOptimize(t.dest);
        benchmark::ClobberMemory();
    }
    report(state);
}

template <composite_kernel Kernel>
void composite_avx2(benchmark::State& state)
{
    if (!avx2_available()) {
        state.SkipWithError("no AVX2");
        return;
    }
    composite<Kernel>(state);
}

template <composite_kernel Kernel>
void composite_avx512(benchmark::State& state)
{
    if (!avx512_available()) {
        state.SkipWithError("no AVX-512");
        return;
    }
    composite<Kernel>(state);
}

// The normal kernel through a layer's opacity (half), its weights made in
// its registers; range(0): 1 SSE2, 2 AVX2, 3 AVX-512.
void composite_normal_opacity(benchmark::State& state)
{
    using opacity_kernel = void (*)(unsigned char*, const unsigned char*, int, int);
    const int path = int(state.range(0));
    if ((path == 2 && !avx2_available()) || (path == 3 && !avx512_available())) {
        state.SkipWithError("not on this processor");
        return;
    }
    const opacity_kernel kernel = path == 1   ? blend_row_normal_opacity_sse2
                                  : path == 2 ? blend_row_normal_opacity_avx2
                                              : blend_row_normal_opacity_avx512;
    tile_inputs& t = inputs();
    for (auto _ : state) {
        kernel(t.dest, t.source, 128, pixels);
        benchmark::DoNotOptimize(t.dest);
        benchmark::ClobberMemory();
    }
    report(state);
}

// The normal kernel at full opacity over pixels it reads from elsewhere
// than its destination, as a picture tile's first layer goes over the
// background: range(0) the path (1 SSE2, 2 AVX2, 3 AVX-512), range(1) 0
// for the copy followed by the blend in place, 1 for the blend that reads
// them where they lie.
void composite_normal_onto(benchmark::State& state)
{
    using opacity_kernel = void (*)(unsigned char*, const unsigned char*, int, int);
    const int path = int(state.range(0));
    if ((path == 2 && !avx2_available()) || (path == 3 && !avx512_available())) {
        state.SkipWithError("not on this processor");
        return;
    }
    const opacity_kernel in_place = path == 1 ? blend_row_normal_opacity_sse2
                                    : path == 2 ? blend_row_normal_opacity_avx2
                                                : blend_row_normal_opacity_avx512;
    const normal_onto_kernel onto = path == 1   ? blend_row_normal_onto_sse2
                                    : path == 2 ? blend_row_normal_onto_avx2
                                                : blend_row_normal_onto_avx512;
    tile_inputs& t = inputs();
    const bool apart = state.range(1) != 0;
    for (auto _ : state) {
        if (apart) {
            onto(t.out, t.dest, t.source, 255, pixels);
        } else {
            std::memcpy(t.out, t.dest, sizeof t.out);
            in_place(t.out, t.source, 255, pixels);
        }
        benchmark::DoNotOptimize(t.out);
        benchmark::ClobberMemory();
    }
    report(state);
}

template <merge_kernel Kernel>
void merge(benchmark::State& state)
{
    tile_inputs& t = inputs();
    for (auto _ : state) {
        Kernel(t.out, t.dest, t.source, pixels, identity_alpha_table(), t.half_table);
        benchmark::DoNotOptimize(t.out);
        benchmark::ClobberMemory();
    }
    report(state);
}

template <void (*Over)(unsigned char*, const unsigned char*, const unsigned char*, int)>
void over(benchmark::State& state)
{
    tile_inputs& t = inputs();
    for (auto _ : state) {
        Over(t.out, t.dest, t.source, pixels);
        benchmark::DoNotOptimize(t.out);
        benchmark::ClobberMemory();
    }
    report(state);
}
template <merge_kernel Kernel>
void merge_avx2(benchmark::State& state)
{
    if (!avx2_available()) {
        state.SkipWithError("no AVX2");
        return;
    }
    merge<Kernel>(state);
}

template <merge_kernel Kernel>
void merge_avx512(benchmark::State& state)
{
    if (!avx512_available()) {
        state.SkipWithError("no AVX-512");
        return;
    }
    merge<Kernel>(state);
}

void over_avx2(benchmark::State& state)
{
    if (!avx2_available()) {
        state.SkipWithError("no AVX2");
        return;
    }
    over<over_rows_avx2>(state);
}

// The weights of a layer below full opacity: looked up in its table one by
// one, and computed sixteen at a time.
void weights_lookup(benchmark::State& state)
{
    tile_inputs& t = inputs();
    for (auto _ : state) {
        for (int k = 0; k < pixels; ++k)
            t.weights[k] = t.half_table[t.source[4 * k + 3]];
        benchmark::DoNotOptimize(t.weights);
        benchmark::ClobberMemory();
    }
    report(state);
}

void weights_computed(benchmark::State& state)
{
    tile_inputs& t = inputs();
    for (auto _ : state) {
        scale_alpha_by_table(t.half_table, t.weights, t.source + 3, 4, pixels);
        benchmark::DoNotOptimize(t.weights);
        benchmark::ClobberMemory();
    }
    report(state);
}

}  // namespace

BENCHMARK(composite<blend_row_normal_scalar>)->Name("composite/normal_scalar")->Arg(4)->Arg(1);
BENCHMARK(composite<blend_row_normal_sse2>)->Name("composite/normal_sse2")->Arg(4)->Arg(1);
BENCHMARK(composite_avx2<blend_row_normal_avx2>)->Name("composite/normal_avx2")->Arg(4)->Arg(1);
BENCHMARK(composite_avx512<blend_row_normal_avx512>)->Name("composite/normal_avx512")->Arg(4)->Arg(1);
BENCHMARK(composite<blend_row_multiply_scalar>)->Name("composite/multiply_scalar")->Arg(4)->Arg(1);
BENCHMARK(composite<blend_row_multiply_sse2>)->Name("composite/multiply_sse2")->Arg(4)->Arg(1);
BENCHMARK(composite_avx2<blend_row_multiply_avx2>)->Name("composite/multiply_avx2")->Arg(4)->Arg(1);
BENCHMARK(composite_avx512<blend_row_multiply_avx512>)->Name("composite/multiply_avx512")->Arg(4)->Arg(1);
BENCHMARK(composite<blend_row_screen_scalar>)->Name("composite/screen_scalar")->Arg(4)->Arg(1);
BENCHMARK(composite<blend_row_screen_sse2>)->Name("composite/screen_sse2")->Arg(4)->Arg(1);
BENCHMARK(composite_avx2<blend_row_screen_avx2>)->Name("composite/screen_avx2")->Arg(4)->Arg(1);
BENCHMARK(composite_avx512<blend_row_screen_avx512>)->Name("composite/screen_avx512")->Arg(4)->Arg(1);
BENCHMARK(composite<blend_row_overlay_scalar>)->Name("composite/overlay_scalar")->Arg(4)->Arg(1);
BENCHMARK(composite<blend_row_overlay_sse2>)->Name("composite/overlay_sse2")->Arg(4)->Arg(1);
BENCHMARK(composite_avx2<blend_row_overlay_avx2>)->Name("composite/overlay_avx2")->Arg(4)->Arg(1);
BENCHMARK(composite_avx512<blend_row_overlay_avx512>)->Name("composite/overlay_avx512")->Arg(4)->Arg(1);
BENCHMARK(composite<blend_row_add_scalar>)->Name("composite/add_scalar")->Arg(4)->Arg(1);
BENCHMARK(composite<blend_row_add_sse2>)->Name("composite/add_sse2")->Arg(4)->Arg(1);
BENCHMARK(composite_avx2<blend_row_add_avx2>)->Name("composite/add_avx2")->Arg(4)->Arg(1);
BENCHMARK(composite_avx512<blend_row_add_avx512>)->Name("composite/add_avx512")->Arg(4)->Arg(1);
BENCHMARK(composite_normal_opacity)->Name("composite/normal_opacity")->DenseRange(1, 3);
BENCHMARK(composite_normal_onto)->Name("composite/normal_onto")->ArgsProduct({{1, 2, 3}, {0, 1}});
BENCHMARK(merge<merge_row_normal_scalar>)->Name("merge/normal_scalar");
BENCHMARK(merge<merge_row_normal_sse2>)->Name("merge/normal_sse2");
BENCHMARK(merge<merge_row_multiply_scalar>)->Name("merge/multiply_scalar");
BENCHMARK(merge<merge_row_multiply_sse2>)->Name("merge/multiply_sse2");
BENCHMARK(merge<merge_row_screen_scalar>)->Name("merge/screen_scalar");
BENCHMARK(merge<merge_row_screen_sse2>)->Name("merge/screen_sse2");
BENCHMARK(merge<merge_row_add_scalar>)->Name("merge/add_scalar");
BENCHMARK(merge<merge_row_add_sse2>)->Name("merge/add_sse2");
BENCHMARK(merge<merge_row_multiply_float>)->Name("merge/multiply_float");
BENCHMARK(over<over_rows_scalar>)->Name("over_rows/scalar");
BENCHMARK(over<over_rows_sse2>)->Name("over_rows/sse2");
BENCHMARK(merge_avx2<merge_row_normal_avx2>)->Name("merge/normal_avx2");
BENCHMARK(merge_avx512<merge_row_normal_avx512>)->Name("merge/normal_avx512");
BENCHMARK(merge_avx2<merge_row_multiply_avx2>)->Name("merge/multiply_avx2");
BENCHMARK(merge_avx512<merge_row_multiply_avx512>)->Name("merge/multiply_avx512");
BENCHMARK(merge_avx2<merge_row_screen_avx2>)->Name("merge/screen_avx2");
BENCHMARK(merge_avx512<merge_row_screen_avx512>)->Name("merge/screen_avx512");
BENCHMARK(merge_avx2<merge_row_add_avx2>)->Name("merge/add_avx2");
BENCHMARK(merge_avx512<merge_row_add_avx512>)->Name("merge/add_avx512");
BENCHMARK(over_avx2)->Name("over_rows/avx2");
BENCHMARK(weights_lookup)->Name("weights/lookup");
BENCHMARK(weights_computed)->Name("weights/computed");
