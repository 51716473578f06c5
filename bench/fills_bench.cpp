// The fills: the span fill in megapixels per second of filled area over
// three pictures and three routes, the gap-closing variant's phases, a wand
// and a bucket click end to end, the mask painter, the peak resident memory
// one click adds (with the largest span stack), the paper's row kernels
// against their plain forms, and the shape-fill rasteriser. Pictures are
// 4000 x 4000 (16000 x 16000 for the memory figures); the smoke run uses
// small ones.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "brush/brush_mgr.h"
#include "brush/color_mgr.h"
#include "brush/engine/brush_engine.h"
#include "foundation/dib.h"
#include "foundation/key_state.h"
#include "foundation/settings/setting_values.h"
#include "foundation/tool_kinds.h"
#include "image/document/pic.h"
#include "image/fill/seed_fill.h"
#include "image/paper/paper_rows.h"
#include "image/layer/layer.h"
#include "image/paper/be_bitmap.h"
#include "image/path/sub_path.h"
#include "image/tiles/tile_access.h"
#include "image/tiles/tile_grid.h"
#include "platform/core/exception.h"
#include "support/bench_services.h"
#include "support/layer_picture.h"
#include "support/smoke.h"
#include "tests/support/debug_capture.h"
#include "tools/canvas_ui.h"
#include "tools/fill_path_data.h"

namespace {

using namespace paint;
using paint::bench::default_fill_settings;

int side(int full) { return fp_bench::smoke_run() ? 256 : full; }

// Picture kinds: 0 uniform white, 1 a grating of 1-pixel posts (every other
// row holds a black post at every other pixel), 2 grey noise of +-20 around
// the middle (searched at tolerance 32), 3 a black square outline from 100
// to 2099 on white.
const char* const kind_names[] = {"uniform", "grating", "noise", "square"};

std::uint8_t grey_at(int kind, int x, int y)
{
    switch (kind) {
    case 1: return (y % 2 && x % 2) ? 0 : 255;
    case 2: {
        std::uint32_t h = std::uint32_t(x) * 73856093u ^ std::uint32_t(y) * 19349663u;
        h ^= h >> 13;
        h *= 0x5bd1e995u;
        return std::uint8_t(108 + (h >> 8) % 41);
    }
    case 3: {
        const bool on = (x == 100 || x == 2099) && y >= 100 && y <= 2099;
        return on || ((y == 100 || y == 2099) && x >= 100 && x <= 2099) ? 0 : 255;
    }
    default: return 255;
    }
}

// A picture with one opaque layer of the kind, composited. Kind 3 leaves the
// tiles beyond the square without data (transparent over the white paper).
std::unique_ptr<Pic> make_picture(TileMgr& mgr, int kind, int n)
{
    auto pic = std::make_unique<Pic>(&mgr, n, n);
    auto* layer = new Layer(pic.get());
    pic->layers->insert(0, layer);
    pic->set_current_layer(layer);
    pic->rebuild_tree();
    for (int r = 0; r < pic->tile_rows; ++r)
        for (int c = 0; c < pic->tile_columns; ++c) {
            if (kind == 3 && (c * 64 > 2200 || r * 64 > 2200))
                continue;
            auto* tile = layer->base_tile(c, r);
            mgr.alloc(tile);
            t_tile_w<64, 4> w(tile);
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 64; ++x) {
                    unsigned char* p = w.pixels + (y * 64 + x) * 4;
                    const std::uint8_t v = grey_at(kind, c * 64 + x, r * 64 + y);
                    p[0] = p[1] = p[2] = v;
                    p[3] = kind == 3 && v == 255 ? 0 : 255;
                }
        }
    pic->invalidate_layer(layer);
    pic->recomposite_all();
    return pic;
}

struct picture_cache {
    std::unique_ptr<Pic> pic;
    int kind = -1, n = 0;
};

Pic* picture(int kind, int n)
{
    static picture_cache cache;
    auto& app = bench::installed_services();
    if (cache.kind != kind || cache.n != n) {
        cache.pic.reset();
        cache.pic = make_picture(app.mgr, kind, n);
        cache.kind = kind;
        cache.n = n;
    }
    return cache.pic.get();
}

int tolerance_for(int kind) { return kind == 2 ? 32 : 0; }

// ---- the span fill ----

// Range 0: picture kind; range 1: route (0 one-layer colours, 1 composite,
// 2 wall mask).
void BM_SpanFill(benchmark::State& state)
{
    const int kind = int(state.range(0)), route = int(state.range(1));
    const int n = side(4000);
    Pic* pic = picture(kind, n);
    for (int r = 0; r < pic->tile_rows; ++r)
        for (int c = 0; c < pic->tile_columns; ++c)
            pic->preload_paper_tile(c, r);
    const int sx = n / 2, sy = n / 2;
    c_fill_settings s;
    s.tolerance = tolerance_for(kind);
    s.all_layers = route == 1;
    std::unique_ptr<c_bitmap<unsigned char>> walls;
    if (route == 2) {
        walls = std::make_unique<c_bitmap<unsigned char>>(n, n, c_bitmap<unsigned char>::zeroed);
        build_composite_walls(*walls, pic, composite_seed_color(pic, sx, sy), s);
    }
    double filled = 0;
    std::int32_t peak = 0;
    // One output kept across the runs (as the clicks keep theirs), so that
    // the figure is the fill's and not the page faults of a fresh bitmap.
    c_bitmap<unsigned char> out(n, n, c_bitmap<unsigned char>::zeroed);
    for (auto _ : state) {
        int rect[4];
        auto count = [&](auto& fill) {
            fill.fill(sx, sy, false, 0, true, nullptr);
            peak = std::max(fill.stack.peak, fill.stack_up.peak);
            rect[0] = fill.filled_left, rect[1] = fill.filled_right, rect[2] = fill.filled_top,
            rect[3] = fill.filled_bottom;
        };
        if (route == 0) {
            c_src_color_bitmap src(pic->paper_bitmap(), n, n);
            c_seed_fill<c_src_color_bitmap, c_src_color_bitmap::bound_check_col_range, c_fill_bitmap_obj> f(
                src, c_src_color_bitmap::bound_check_col_range(src, layer_seed_color(pic->current_layer(), sx, sy),
                                                               s.tolerance),
                c_fill_bitmap_obj(&out), n, n);
            count(f);
        } else if (route == 1) {
            c_src_dib24 src(pic->composite.get(), n, n);
            c_seed_fill<c_src_dib24, c_src_dib24::bound_check_col_range, c_fill_bitmap_obj> f(
                src, c_src_dib24::bound_check_col_range(src, composite_seed_color(pic, sx, sy), s.tolerance),
                c_fill_bitmap_obj(&out), n, n);
            count(f);
        } else {
            c_src_bitmap_byte src(walls.get());
            c_seed_fill<c_src_bitmap_byte, bound_check_bitmap, c_fill_bitmap_obj> f(src, bound_check_bitmap(src),
                                                                                   c_fill_bitmap_obj(&out), n, n);
            count(f);
        }
        state.PauseTiming();
        filled = 0;
        for (int y = rect[2]; y < rect[3]; ++y)
            for (int x = rect[0]; x < rect[1]; ++x)
                filled += out.at(x, y) != 0;
        out.fill_box(rect[0], rect[2], rect[1], rect[3], 0);
        state.ResumeTiming();
    }
    state.counters["filled_MP"] = filled / 1e6;
    state.counters["MP/s"] = benchmark::Counter(filled * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
    state.counters["largest_stack"] = double(peak);
    state.SetLabel(std::string(kind_names[kind]) + (route == 0 ? " layer" : route == 1 ? " composite" : " walls"));
}

// The gap-closing variant at gap size 10: its three timed phases (ms) as it
// writes them to the debug output.
void BM_GapClosing(benchmark::State& state)
{
    const int kind = int(state.range(0));
    const int n = side(4000);
    Pic* pic = picture(kind, n);
    double phases[3] = {0, 0, 0}, filled = 0;
    for (auto _ : state) {
        c_bitmap<unsigned char> mask(n, n, c_bitmap<unsigned char>::zeroed), spare(n, n, c_bitmap<unsigned char>::zeroed);
        c_fill_settings s;
        s.tolerance = tolerance_for(kind);
        s.all_layers = true;
        s.close_gaps = true;
        s.gap_size = 10;
        test::debug_capture capture;
        seed_fill_mask(nullptr, pic, n / 2, n / 2, &mask, &spare, s);
        for (int i = 0; i < 3 && i < int(capture.lines.size()); ++i)
            phases[i] = std::atof(capture.lines[std::size_t(capture.lines.size() - 3 + i)].c_str());
        state.PauseTiming();
        filled = 0;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
                filled += mask.at(x, y) != 0;
        state.ResumeTiming();
    }
    state.counters["dilate_ms"] = phases[0];
    state.counters["erode_ms"] = phases[1];
    state.counters["fills_ms"] = phases[2];
    state.counters["MP/s"] = benchmark::Counter(filled * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
    state.SetLabel(kind_names[kind]);
}

// ---- clicks through the engine ----

struct engine_rig {
    c_brush_mgr brushes;
    ColorMgr colours;
    BrushEngine engine;
    engine_rig()
    {
        brushes.init();
        colours.set_select_rgb(RGB(200, 30, 30));
    }
};

engine_rig& rig()
{
    static engine_rig* r = new engine_rig;
    return *r;
}

// Peak resident bytes since the last reset, and the reset (Linux).
double peak_resident()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atof(line.c_str() + 6) * 1024;
    return 0;
}
double resident()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atof(line.c_str() + 6) * 1024;
    return 0;
}
// Large blocks always come fresh from the system, so that what a click
// writes shows in the resident set (glibc would otherwise raise its mmap
// threshold after the first large free and serve later blocks from memory
// already resident).
const bool fresh_large_blocks = [] {
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024);
    return true;
}();

void reset_peak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// One click: begin_paint, the tool, end_paint; the undo history is emptied
// after, so that every click starts alike.
void click(Pic* pic, short tool, int x, int y)
{
    BrushEngine& engine = rig().engine;
    engine.begin_paint(pic, nullptr, tool);
    if (tool == tool_magic_wand)
        engine.magic_wand_at(x, y);
    else
        engine.bucket_fill_at(x, y);
    engine.end_paint();
}

// Range 0: picture kind; range 1: tool (7 wand, 8 bucket).
void BM_Click(benchmark::State& state)
{
    const int kind = int(state.range(0));
    const short tool = short(state.range(1));
    const int n = side(4000);
    Pic* pic = picture(kind, n);
    rig();
    default_fill_settings();
    double area = 0;
    for (auto _ : state) {
        click(pic, tool, n / 2, n / 2);
        state.PauseTiming();
        if (tool == tool_magic_wand) {
            area = 0;
            c_bitmap_shift<unsigned char>* sel = pic->selection_bitmap();
            for (int y = 0; y < n; ++y)
                for (int x = 0; x < n; ++x)
                    area += sel->at(x, y) == 255;
        } else {
            area = double(n) * n;  // measured by the wand; the bucket fills the same area
        }
        pic->undo();
        pic->clear_undo_history();
        state.ResumeTiming();
    }
    state.counters["ms_per_click"] = benchmark::Counter(double(state.iterations()) * 1e-3,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    if (tool == tool_magic_wand)
        state.counters["found_MP/s"] =
            benchmark::Counter(area * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
    state.SetLabel(std::string(kind_names[kind]) + (tool == tool_magic_wand ? " wand" : " bucket"));
}

// The mask painter over a whole 4000 x 4000 mask, with and without a
// selection (range 0).
void BM_FillMaskWithKernel(benchmark::State& state)
{
    const int n = side(4000);
    Pic* pic = picture(0, n);
    BrushEngine& engine = rig().engine;
    c_bitmap<unsigned char> mask(n, n, c_bitmap<unsigned char>::zeroed);
    mask.fill_box(0, 0, n, n, 255);
    if (state.range(0)) {
        c_bitmap_shift<unsigned char>* sel = pic->selection_bitmap();
        for (int y = 0; y < n; ++y)
            std::memset(sel->row(y), 200, std::size_t(n));
        pic->selection_exists = 1;
    }
    for (auto _ : state) {
        engine.begin_paint(pic, nullptr, tool_bucket);
        engine.fill_bitmap_with_kernel(mask, 0, 0, n, n, 256, dab_kernel_function(dab_kernel_id::dab_normal));
        state.PauseTiming();
        engine.end_paint();
        pic->undo();
        pic->clear_undo_history();
        state.ResumeTiming();
    }
    pic->selection_exists = 0;
    state.counters["MP/s"] =
        benchmark::Counter(double(n) * n * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
    state.SetLabel(state.range(0) ? "selection" : "no selection");
}

// Peak resident memory one click adds. Range 0: side; range 1: tool;
// range 2: close gaps. On 16000 x 16000 the picture is the square outline
// (2000 x 2000 inside, the rest transparent), on 4000 x 4000 uniform white.
void BM_ClickMemory(benchmark::State& state)
{
    const int n = fp_bench::smoke_run() ? 256 : int(state.range(0));
    const short tool = short(state.range(1));
    const int kind = n > 4000 ? 3 : 0;
    Pic* pic = picture(kind, n);
    rig();
    default_fill_settings();
    close_gaps = state.range(2) != 0;
    double added = 0;
    reset_seed_fill_peak_stack();
    for (auto _ : state) {
        const double before = resident();
        reset_peak();
        click(pic, tool, kind == 3 ? 1000 : n / 2, kind == 3 ? 1000 : n / 2);
        added = peak_resident() - before;
        state.PauseTiming();
        pic->undo();
        pic->clear_undo_history();
        state.ResumeTiming();
    }
    close_gaps = false;
    state.counters["peak_added_MB"] = added / (1024.0 * 1024.0);
    state.counters["largest_stack"] = double(seed_fill_peak_stack());
    state.SetLabel(std::string(kind_names[kind]) + (tool == tool_magic_wand ? " wand" : " bucket") +
                   (state.range(2) ? ", close gaps" : ""));
}

// ---- the paper's row kernels ----

// Every tile of a 4000 x 4000 picture into the paper and back, a row of 64
// at a time as the tile transfers run. Range 0: 0 load, 1 store; range 1:
// 0 the plain form, 1 the vector form.
void BM_PaperRows(benchmark::State& state)
{
    const bool store = state.range(0) == 1, vector = state.range(1) == 1;
    const int n = side(4000);
    Pic* pic = picture(0, n);
    be_bitmap* cells = pic->paper_bitmap();
    std::vector<unsigned char> pixels(std::size_t(64) * 64 * 4);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<unsigned char>(i * 7 + (i >> 8));
    for (auto _ : state)
        for (int r = 0; r < pic->tile_rows; ++r)
            for (int c = 0; c < pic->tile_columns; ++c)
                for (int y = 0; y < 64; ++y) {
                    paper_cell* row = cells->row(r * 64 + y) + c * 64;
                    unsigned char* p = pixels.data() + y * 256;
                    if (store)
                        (vector ? paper_rows::store : paper_rows::store_plain)(row, p, 64);
                    else
                        (vector ? paper_rows::load : paper_rows::load_plain)(p, row, 64);
                }
    const double cells_done = double(pic->tile_rows) * pic->tile_columns * 64 * 64;
    state.counters["MP/s"] = benchmark::Counter(cells_done * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
    state.SetLabel(std::string(store ? "store" : "load") + (vector ? ", vector" : ", plain"));
}

// ---- the rasteriser ----

// A view that only answers its picture.
class picture_only_view : public CCanvasUI {
public:
    explicit picture_only_view(Pic* pic) : pic(pic) {}
    Pic* get_picture() override { return pic; }
    void* edit_owner() override { return this; }
    void clear_path_overlay() override {}
    void add_path_overlay(SubPath* s) override { delete_sub_path(s); }
    void redraw_all() override {}
    void clear_guide_overlay() override {}
    void add_guide_overlay(SubPath* s) override { delete_sub_path(s); }
    void set_view(double, double, double, double) override {}
    void set_angle(double, bool) override {}
    void zoom_at(double, double, double) override {}
    void zoom_in_at(double, double) override {}
    void zoom_out_at(double, double) override {}
    void rotate_at(double, double, double) override {}
    void scroll_by(double, double) override {}
    Pos2d view_to_pic(double vx, double vy) override { return {vx, vy}; }
    Pos2d pic_to_view(double px, double py) const override { return {px, py}; }
    double to_view_length(double l) const override { return l; }
    double to_pic_length(double l) const override { return l; }
    double get_zoom() const override { return 1; }
    bool get_mirror_h() const override { return false; }
    bool get_mirror_v() const override { return false; }
    void mark_all_tiles_dirty() override {}
    void mark_blit_rect(int, int, int, int) override {}
    void invalidate() override {}
    void notify_view_changed() override {}
    Pos2d view_to_pic_with(double vx, double vy, double, double) const override { return {vx, vy}; }
    void clear_ruler_overlay() override {}
    void add_ruler_overlay(SubPath* s) override { delete_sub_path(s); }
    const Path* path_overlay() const override { return nullptr; }
    // The rasteriser asks for nothing else.
    double view_angle() const override { not_asked(); }
    Pos2d view_center() const override { not_asked(); }
    int client_width() const override { not_asked(); }
    int client_height() const override { not_asked(); }
    POINT client_origin() const override { not_asked(); }
    TCanvas* get_canvas() override { not_asked(); }
    canvas_tool_flags& tool_flags() override { not_asked(); }
    c_tablet* get_tablet() override { not_asked(); }
    void feed_pen_points() override { not_asked(); }
    Pic* pic;

private:
    [[noreturn]] static void not_asked() { throw ENotBuilt("picture-only view"); }
};

// Range 0: 0 a picture-sized antialiased ellipse, 1 a 10000-node
// self-crossing lasso, 2 a band from x = -1e6 to 1e6.
void BM_Rasterise(benchmark::State& state)
{
    const int n = side(4000);
    Pic* pic = picture(0, n);
    picture_only_view view(pic);
    SubPath path;
    const int what = int(state.range(0));
    if (what == 0) {
        path.set_ellipse(0, 0, n, n);
    } else if (what == 1) {
        // A Lissajous loop that crosses itself many times.
        for (int i = 0; i < 10000; ++i) {
            const double t = 2 * std::numbers::pi * i / 10000;
            const Pos2d p{n / 2.0 + 0.45 * n * std::sin(7 * t), n / 2.0 + 0.45 * n * std::sin(9 * t)};
            path.add_item(p, p, p, 1.0, 2.0);
        }
    } else {
        for (Pos2d p : {Pos2d{-1e6, n / 2.0 - 100}, Pos2d{1e6, n / 2.0 - 100}, Pos2d{1e6, n / 2.0 + 100},
                        Pos2d{-1e6, n / 2.0 + 100}})
            path.add_item(p, p, p, 1.0, 2.0);
    }
    double before = 0, added = 0;
    for (auto _ : state) {
        before = resident();
        reset_peak();
        c_fill_path_data data(&view);
        data.add_sub_path(&path);
        auto mask = data.make_mask(true, "なし");
        benchmark::DoNotOptimize(mask->at(n / 2, n / 2));
        added = peak_resident() - before;
    }
    state.counters["peak_added_MB"] = added / (1024.0 * 1024.0);
    if (what == 0)
        state.counters["MP/s"] =
            benchmark::Counter(double(n) * n * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
    state.SetLabel(what == 0 ? "ellipse" : what == 1 ? "lasso 10000 nodes" : "band -1e6..1e6");
}

}  // namespace

BENCHMARK(BM_SpanFill)
    ->ArgsProduct({{0, 1, 2}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(fp_bench::min_time(0.5));
BENCHMARK(BM_GapClosing)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(fp_bench::iterations(2));
BENCHMARK(BM_Click)
    ->ArgsProduct({{0, 1, 2}, {7, 8}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(fp_bench::iterations(3));
BENCHMARK(BM_FillMaskWithKernel)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(fp_bench::iterations(3));
BENCHMARK(BM_ClickMemory)
    ->ArgsProduct({{4000, 16000}, {7, 8}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_PaperRows)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond)->MinTime(fp_bench::min_time(0.5));
BENCHMARK(BM_Rasterise)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(fp_bench::iterations(3));
