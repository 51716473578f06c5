// The whole-picture recomposite of a page-size document (4961 x 7016, ten
// layers, every tile marked) as the program runs it (recomposite_dirty with
// the composite copy and the three reduced copies), at 1, 2 and all
// processors, next to a plain streaming read of the same layer bytes and
// write of the same composite bytes on as many threads: the memory ceiling
// of that work. BM_StreamingCeilingKept streams instead the bytes the
// recomposite must move, the folder's and the clipping group's kept
// composites written too (page_recomposite_notes.md). Every pass is timed
// with the page's memory already touched, as after an edit in the running
// program; the process's first pass, which touches it, is given apart
// (first_pass_ms), and BM_PageRecomposite's share_% is the kept ceiling's
// time over the recomposite's, the two passes alternated. all_cpu_ms is the
// processor time of every thread of the process per pass, which a loaded
// machine sways far less than the wall time. Then the end of a 1000-pixel
// stroke on the same page, the
// process's peak memory, and (BM_PageBytes) a hash of the composite and of
// each reduced copy per blend mode, so that two builds can be compared byte
// for byte.
//
// Figures: medians of three runs of three, layer-megapixels per second and
// the fraction of the streaming ceiling of the same run, the program before
// and after the changes below run one after the other, on a machine of 8
// processors shared with other work. One processor pinned to one core; 2
// and all processors (6) pinned to six cores, the ceiling pinned the same
// way. Load 2.4-2.7:
//   processors   1            2                  6
//   before       525 (35 %)   933 (33 %)         2300-2640 (30-35 %)
//   after        865 (59 %)   1610-1700 (58 %)   4690 (61 %)
// At load 5.6-7.3 the six-processor ceiling fell to 4700-5300 and the
// recomposite kept 3430-3770 of it (72 %), against 1950-2250 before.
// What changed: each thread asks memory for the next tile's layer pixels,
// one layer tile per blend, while it blends the current tile (the reads
// overlap the blend instead of stalling it: 450 to 680 on one thread
// alone); tiles are dealt out in runs of up to eight neighbours, one work
// tile per run, so a thread knows its next tile; the copy into the 24-bit
// composite and the reduced copies run on AVX2 (BM_CopyRow, BM_ReduceRow:
// about 7 and 5 times their scalar references); a folder's composite is
// written by its first layer's merge over nothing instead of a clear and a
// merge (+8 % on one thread). The rest of the one-thread time is the blend and merge
// kernels and the waits on memory the prefetch does not hide. Six threads
// run about 5.4 times one, as the ceiling does, so each thread's own speed
// is what is left: on a quiet machine the recomposite is bound by the
// kernels as on one thread, on a loaded one by memory, where it also
// writes the folder's and the clipping group's composites back, which the
// ceiling does not count. Runs of eight tiles give each of six threads
// well over a hundred tasks; the wake-up is paid once per recomposite.
// Peak memory: 1.49 GB, 4.98 bytes per layer pixel, the same as before the
// engine work began: 3.59 the eight layers' tiles, 0.43 the composite and
// its reduced copies, 0.86 the folder's composite and the clipping group's
// cache (kept per tile, as composites are reused where nothing changed),
// the rest the process. end_paint of the stroke: 0.4 to 0.5 ms, before and
// after alike. BM_PageBytes and BM_PageStrokeBytes give the same hashes
// before and after, on one processor and on six.
//
// Second round, each thread's own speed. The same build before and after,
// one after the other, one processor pinned to one core of a shared
// machine of 8, 2 and 6 processors (and their ceilings) pinned to six
// cores; medians of three or five runs of three in several rounds over
// half an hour, load 1.0-3.0:
//   processors   1                    2                     6
//   before       741-865 (56-60 %)    1390-1640 (55-62 %)   3030-4310 (58-77 %, middle 63 %)
//   after        859-1049 (63-71 %)   1510-1790 (59-74 %)   3340-4480 (60-82 %, middle 70 %)
// The figures swing with the other work on the machine (the six-processor
// ceiling from 4840 to 7300 in the same half hour); one thread ran at
// 69-71 % in four of five rounds. What changed: the next tile's
// prefetches go out eight lines before each two-row band of every blend
// and merge instead of a layer tile's 256 in one burst (prefetch_lines:
// 17.5 % of one thread's samples before, 7-8 % after, and 875 to 995
// layer-megapixels per second), the
// weights through a layer's opacity table are taken band by band just
// before the band's blend, so the blend reads them and the pixels from the
// first level cache, and they are computed thirty-two at a time on AVX2
// with no scalar tail inside a band (+3 %). Measured and dropped: the merge
// quotients through the approximate reciprocal and two exact corrections
// instead of the division (the same bytes over all 2^32 inputs, but 5-10 %
// slower: the division is one instruction beside the others, the
// corrections ten), the merge numerators gathered around the terms the
// three channels share (the same bytes, no change: the multiply merge
// waits on its layer's pixels, not on its arithmetic), prefetch hints to
// the first or second level cache (no change) or past the caches (half the
// speed). What is left of one thread's time is the kernels waiting on
// memory; on six threads the recomposite also writes the folder's and the
// clipping group's composites back, which the ceiling does not count.
// end_paint of the stroke: 0.54 ms before and after. Peak memory as
// before (1.49 GB, 4.98 bytes per layer pixel). BM_PageBytes and
// BM_PageStrokeBytes give the same hashes before and after, on one
// processor and on six.
//
// Third round, the kernels sixteen pixels at a time on AVX-512 and each
// layer's kernel and weights worked out once a tile instead of every band
// (page_recomposite_notes.md has the profile and the kernels' figures).
// Medians of five runs of three, before and after alternating, at load
// 10-15 on 8 processors; wall ms / processor ms of all threads per pass:
//   processors   1           2           8
//   before       456 / 453   272 / 396   240 / 432
//   after        319 / 318   157 / 269   185 / 290
// Peak memory as before. BM_PageBytes and BM_PageStrokeBytes give the same
// hashes before and after.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/isa_context.h"
#include "brush/brush.h"
#include "brush/brush_mgr.h"
#include "brush/color_mgr.h"
#include "brush/engine/brush_engine.h"
#include "foundation/dib.h"
#include "foundation/tasks/task_mgr.h"
#include "image/display/dib_cache.h"
#include "image/blend/composite_kernels.h"
#include "image/display/display_kernels.h"
#include "image/tiles/tile_access.h"
#include "image/transfer/dib_transfer.h"
#include "image/tiles/tile_prop.h"
#include "image/paper/paper_tasks.h"
#include "image/undo/undo_records.h"
#include "platform/core/program_folder.h"
#include "platform/core/system_info.h"
#include "support/bench_services.h"
#include "support/paint_scene.h"
#include "support/ten_layer_page.h"
#include "support/smoke.h"

namespace {

using namespace paint;

constexpr int page_width = 4961;
constexpr int page_height = 7016;
constexpr int composited_layers = 9;

bench::tile_services& app() { return bench::installed_services(); }

Pic* page()
{
    static std::unique_ptr<Pic> pic = bench::ten_layer_page(app().mgr, page_width, page_height);
    return pic.get();
}

// The processors this process may run on (a pinned run counts its cores).
int all_processors()
{
    platform::set_processor_count(0);
    return platform::processor_count();
}

void use_processors(int processors)
{
    platform::set_processor_count(processors);
    delete_task_mgr();
}

double peak_megabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// Processor time of every thread of the process, in seconds: at a loaded
// machine's mercy less than the wall time, so a change in the work itself
// shows there first.
double process_seconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

void layer_rate(benchmark::State& state)
{
    const double layer_pixels = double(page_width) * page_height * composited_layers;
    state.counters["MPlayers/s"] = benchmark::Counter(layer_pixels / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

// The same bytes streamed: every layer tile read whole, every composite
// pixel and every reduced pixel written, the tile rows dealt out to the
// threads. With kept, the composites the recomposite keeps per tile (a
// folder's, in its base tile, and a clipping group's cache) are written
// whole instead of the folder's being read: the bytes a recomposite of
// this page cannot avoid moving.
void stream_rows(Pic* pic, int first_row, int last_row, std::uint64_t& sink, bool kept = false)
{
    std::uint64_t sum = 0;
    for (int r = first_row; r < last_row; ++r)
        for (int c = 0; c < pic->tile_columns; ++c) {
            std::uint64_t acc = 0;
            for (int i = 0; i < pic->layer_count(); ++i) {
                Layer* layer = pic->layer_at(i);
                const t_tile<64, 4>* tile = layer->base_tile(c, r);
                if (!tile || !tile->data || (kept && layer->is_folder()))
                    continue;
                const auto* words = reinterpret_cast<const std::uint64_t*>(tile->data);
                for (int k = 0; k < tile_sizes<64, 4>::full / 8; ++k)
                    acc ^= words[k];
            }
            const unsigned char value = static_cast<unsigned char>(acc);
            for (int i = 0; kept && i < pic->layer_count(); ++i) {
                Layer* layer = pic->layer_at(i);
                for (t_tile<64, 4>* tile : {layer->is_folder() ? layer->base_tile(c, r) : nullptr,
                         layer->clip_cache ? layer->clip_cache->tile_at(c, r) : nullptr})
                    if (tile && tile->data)
                        std::fill_n(tile->data, tile_sizes<64, 4>::full, value);
            }
            const int x0 = 64 * c, count = std::min(64, pic->width - x0);
            for (int y = 64 * r; y < std::min(64 * r + 64, pic->height); ++y)
                std::fill_n(dib_row(pic->composite, y + 1) + 3 * (x0 + 1), 3 * count, value);
            for (const std::unique_ptr<c_dib_cache>& cache : pic->reduced) {
                const int block = 64 / cache->divisor;
                const int xs = c * block, xe = std::min(cache->output_extent(pic->width), xs + block);
                const int ys = r * block, ye = std::min(cache->output_extent(pic->height), ys + block);
                for (int y = ys; y < ye; ++y)
                    std::fill_n(dib_row(cache->image, y + 1) + 3 * (xs + 1), 3 * std::max(0, xe - xs), value);
            }
            sum += acc;
        }
    sink = sum;
}

// One streaming pass over the page on the program's worker pool (as many
// threads as use_processors set, the recomposite's own count). The tile
// rows go to whichever thread is free, a few at a time, as the
// recomposite's runs of tiles do: a thread the machine holds up does not
// hold up the pass, and the pool's threads are the ones the recomposite
// wakes, not threads started for the pass.
void stream_page(Pic* pic, bool kept)
{
    std::atomic<std::uint64_t> sink{0};
    run_paper_tasks(pic->tile_rows, [&](int r) {
        std::uint64_t row_sum = 0;
        stream_rows(pic, r, r + 1, row_sum, kept);
        sink.fetch_xor(row_sum, std::memory_order_relaxed);
    });
    benchmark::DoNotOptimize(sink.load());
}

// The page once composited: the composite, its reduced copies and the kept
// composites exist and their memory has been touched, as in a program that
// has shown the page. The first pass, which touches that memory for the
// first time, is timed here once (first_pass_ms).
double first_pass_ms = 0;

Pic* composited_page()
{
    Pic* pic = page();
    static const bool done = [pic] {
        use_processors(0);
        bench::mark_every_tile(pic);
        const auto start = std::chrono::steady_clock::now();
        pic->recomposite_dirty(1);
        first_pass_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        return true;
    }();
    (void)done;
    return pic;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

// The recomposite of every tile after an edit of the whole page, memory
// already touched. range(0): processors, 0 for all. Each timed pass is
// followed, outside the timing, by a pass of the kept ceiling on as many
// threads (BM_StreamingCeilingKept), so that both see the same moment of a
// shared machine: share_% is the median over the pairs of the ceiling's
// time over the recomposite's.
void BM_PageRecomposite(benchmark::State& state)
{
    Pic* pic = composited_page();
    const int processors = state.range(0) ? int(state.range(0)) : all_processors();
    use_processors(processors);
    double cpu = 0;
    std::vector<double> shares, ceilings;
    for (auto _ : state) {
        state.PauseTiming();
        bench::mark_every_tile(pic);
        state.ResumeTiming();
        const double start = process_seconds();
        const auto wall = std::chrono::steady_clock::now();
        pic->recomposite_dirty(1);
        const double pass = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
        cpu += process_seconds() - start;
        state.PauseTiming();
        const auto ceiling_start = std::chrono::steady_clock::now();
        stream_page(pic, true);
        const double ceiling = std::chrono::duration<double>(std::chrono::steady_clock::now() - ceiling_start).count();
        ceilings.push_back(ceiling * 1e3);
        shares.push_back(100.0 * ceiling / pass);
        state.ResumeTiming();
    }
    // The ceiling's passes wrote over the kept composites: composite again
    // so that what follows finds the page as the program leaves it.
    bench::mark_every_tile(pic);
    pic->recomposite_dirty(1);
    layer_rate(state);
    state.counters["all_cpu_ms"] = benchmark::Counter(cpu * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["ceiling_ms"] = median(ceilings);
    state.counters["share_%"] = median(shares);
    state.counters["first_pass_ms"] = first_pass_ms;
    state.counters["processors"] = processors;
    state.counters["peak_MB"] = peak_megabytes();
    state.counters["peak_B/layer_px"] =
        peak_megabytes() * 1024 * 1024 / (double(page_width) * page_height * composited_layers);
    use_processors(0);
}

void streaming_ceiling(benchmark::State& state, bool kept)
{
    // The kept composites exist once the page has been composited, and the
    // composite's memory is touched before the timing either way.
    Pic* pic = composited_page();
    const int threads = state.range(0) ? int(state.range(0)) : all_processors();
    use_processors(threads);
    double cpu = 0;
    for (auto _ : state) {
        const double start = process_seconds();
        stream_page(pic, kept);
        cpu += process_seconds() - start;
    }
    use_processors(0);
    if (kept) {
        bench::mark_every_tile(pic);
        pic->recomposite_dirty(1);
    }
    layer_rate(state);
    state.counters["all_cpu_ms"] = benchmark::Counter(cpu * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["processors"] = threads;
}

void BM_StreamingCeiling(benchmark::State& state) { streaming_ceiling(state, false); }
void BM_StreamingCeilingKept(benchmark::State& state) { streaming_ceiling(state, true); }

// A 1000-pixel horizontal stroke of a 20-pixel brush across the page on
// layer 2, up to pen_up (end_paint is the caller's).
struct page_stroke {
    explicit page_stroke(Pic* pic) : pic(pic)
    {
        c_brush& brush = *managers.brushes.current_brush();
        brush.set_size(20.0, false);
        brush.slots[bp_curve_interpolation].i = 0;
        brush.slots[bp_opacity].u = 256;
        pic->set_current_layer(pic->layer_at(2));
    }
    void paint()
    {
        const double y = 3500, left = 2000;
        engine.begin_paint(pic, nullptr, 2);
        double t = 0;
        engine.pen_down(left, y, 4096, t);
        for (int x = 10; x <= 1000; x += 10)
            engine.pen_move(left + x, y, 4096, t += 8);
        engine.pen_up(left + 1000, y, 4096, t += 8);
    }

    Pic* pic;
    bench::paint_managers managers;
    BrushEngine engine;
};

// end_paint alone (commit, recomposite of the committed tiles, undo record)
// after the stroke, on all processors; the stroke is undone outside the
// timing.
void BM_PageEndPaint(benchmark::State& state)
{
    bench::program_folder folder("fp_page_recomposite_bench");
    Pic* pic = page();
    use_processors(0);
    bench::mark_every_tile(pic);
    pic->recomposite_dirty(1);
    page_stroke stroke(pic);
    for (auto _ : state) {
        stroke.paint();
        const auto start = std::chrono::steady_clock::now();
        stroke.engine.end_paint();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        pic->undo();
        pic->recomposite_dirty(1);
    }
}

std::uint64_t hash_bytes(const unsigned char* p, std::size_t n, std::uint64_t h)
{
    for (std::size_t i = 0; i < n; ++i)
        h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

std::uint64_t hash_dib(const c_dib24_base* dib, std::uint64_t h);

// The stroke's bytes after end_paint: the layer's pixels and the undo
// record's saved tiles over every tile the record saved, and the composite.
// The label carries the hashes, so that two builds can be compared.
void BM_PageStrokeBytes(benchmark::State& state)
{
    bench::program_folder folder("fp_page_recomposite_bench");
    use_processors(0);
    auto pic = bench::ten_layer_page(app().mgr, page_width, page_height);
    bench::mark_every_tile(pic.get());
    pic->recomposite_dirty(1);
    page_stroke stroke(pic.get());
    std::uint64_t layer_hash = 14695981039346656037ull, record_hash = layer_hash;
    int saved = 0;
    for (auto _ : state) {
        stroke.paint();
        stroke.engine.end_paint();
    }
    const auto* record = pic->undo_list.empty() ? nullptr : dynamic_cast<const UndoPaintData*>(pic->undo_list.back());
    if (!record) {
        state.SkipWithError("no paint record");
        return;
    }
    for (int r = 0; r < pic->tile_rows; ++r)
        for (int c = 0; c < pic->tile_columns; ++c) {
            if (!record->saved_flags->get(c, r))
                continue;
            ++saved;
            t_tile_r<64, 4> now(pic->layer_at(2)->base_tile(c, r));
            t_tile_r<64, 4> before(record->saved->tile_at(c, r));
            if (now.pixels)
                layer_hash = hash_bytes(now.pixels, tile_sizes<64, 4>::full, layer_hash);
            if (before.pixels)
                record_hash = hash_bytes(before.pixels, tile_sizes<64, 4>::full, record_hash);
        }
    char label[200];
    std::snprintf(label, sizeof label, "tiles %d layer %016llx record %016llx composite %016llx", saved,
        (unsigned long long)layer_hash, (unsigned long long)record_hash,
        (unsigned long long)hash_dib(pic->composite.get(), 14695981039346656037ull));
    state.SetLabel(label);
}

std::uint64_t hash_dib(const c_dib24_base* dib, std::uint64_t h)
{
    for (int y = 0; y < dib_rows(dib); ++y) {
        const unsigned char* p = dib_row(dib, y);
        for (int x = 0; x < 3 * dib->width; ++x)
            h = (h ^ p[x]) * 1099511628211ull;
    }
    return h;
}

// range(0): index into the blend modes. The label carries the hashes.
void BM_PageBytes(benchmark::State& state)
{
    static const blend_key modes[] = {blend_normal, blend_multiply, blend_add, blend_screen, blend_overlay};
    static const char* names[] = {"normal", "multiply", "add", "screen", "overlay"};
    const int index = int(state.range(0));
    use_processors(0);
    auto pic = bench::ten_layer_page(app().mgr, page_width, page_height, modes[index]);
    for (auto _ : state) {
        bench::mark_every_tile(pic.get());
        pic->recomposite_dirty(1);
    }
    char label[200];
    std::snprintf(label, sizeof label, "%s composite %016llx reduced %016llx %016llx %016llx", names[index],
        (unsigned long long)hash_dib(pic->composite.get(), 14695981039346656037ull),
        (unsigned long long)hash_dib(pic->reduced[0]->image.get(), 14695981039346656037ull),
        (unsigned long long)hash_dib(pic->reduced[1]->image.get(), 14695981039346656037ull),
        (unsigned long long)hash_dib(pic->reduced[2]->image.get(), 14695981039346656037ull));
    state.SetLabel(label);
}

// The reduced copies' row kernel on each path, over the 32-pixel block rows
// of a tile at 1/2 (range(0): 0 scalar, 1 SSE2, 2 AVX2), in output
// megapixels per second.
void BM_ReduceRow(benchmark::State& state)
{
    const reduce_kernel kernels[] = {reduce_row_scalar, reduce_row_sse2, reduce_row_avx2};
    if (state.range(0) == 2 && !avx2_available()) {
        state.SkipWithError("no AVX2");
        return;
    }
    constexpr int block = 32, rows = 1024;
    std::vector<unsigned char> source(std::size_t(6 * block * (rows + 1)));
    for (std::size_t i = 0; i < source.size(); ++i)
        source[i] = static_cast<unsigned char>(i * 2654435761u >> 13);
    std::vector<unsigned char> dest(std::size_t(3 * block * rows));
    const reduce_kernel kernel = kernels[state.range(0)];
    for (auto _ : state) {
        for (int y = 0; y < rows; ++y) {
            const unsigned char* top = source.data() + 6 * block * y;
            kernel(dest.data() + 3 * block * y, top, top + 6 * block, block);
        }
        benchmark::DoNotOptimize(dest.data());
    }
    state.counters["Mpx/s"] =
        benchmark::Counter(double(block) * rows / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

// The composite copy's row kernel on each path (range(0) as above) over
// tile rows, in pixels per second.
void BM_CopyRow(benchmark::State& state)
{
    const copy_kernel kernels[] = {copy_row_rgb_scalar, copy_row_rgb_sse2, copy_row_rgb_avx2};
    if (state.range(0) == 2 && !avx2_available()) {
        state.SkipWithError("no AVX2");
        return;
    }
    constexpr int rows = 1024;
    std::vector<unsigned char> source(std::size_t(4 * 64 * rows));
    for (std::size_t i = 0; i < source.size(); ++i)
        source[i] = static_cast<unsigned char>(i * 2654435761u >> 13);
    std::vector<unsigned char> dest(std::size_t(3 * 64 * rows));
    const copy_kernel kernel = kernels[state.range(0)];
    for (auto _ : state) {
        for (int y = 0; y < rows; ++y)
            kernel(dest.data() + 3 * 64 * y, source.data() + 4 * 64 * y, 64);
        benchmark::DoNotOptimize(dest.data());
    }
    state.counters["Mpx/s"] = benchmark::Counter(64.0 * rows / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

BENCHMARK(BM_PageRecomposite)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(fp_bench::iterations(3))->UseRealTime();
BENCHMARK(BM_StreamingCeiling)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(fp_bench::iterations(3))->UseRealTime();
BENCHMARK(BM_StreamingCeilingKept)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(fp_bench::iterations(3))->UseRealTime();
BENCHMARK(BM_PageEndPaint)->Unit(benchmark::kMillisecond)->Iterations(fp_bench::iterations(20))->UseManualTime();
BENCHMARK(BM_ReduceRow)->DenseRange(0, 2);
BENCHMARK(BM_CopyRow)->DenseRange(0, 2);
BENCHMARK(BM_PageBytes)->DenseRange(0, 4)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageStrokeBytes)->Iterations(1)->Unit(benchmark::kMillisecond);
