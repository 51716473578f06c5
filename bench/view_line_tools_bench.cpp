// The previews that run on every pointer move over a 1920 x 1080 view of a
// 4961 x 7016 picture (A4 at 600 dpi), in microseconds from the hover to the
// window surface updated: the perspective grid's nearest line with 200
// lines, a 200-node curve bending toward the pointer, the quadrilateral's
// next side after three corners; and the panel-layout guide's snap with 50
// guide lines (1225 snap points); and in milliseconds, the release of a
// rectangle and an ellipse filled with the shape tool over half the picture
// (antialias on), from the release to the window updated, and of the
// rectangle over half an 8000 x 8000 picture.
#include <benchmark/benchmark.h>

#include <cmath>
#include <ctime>
#include <numbers>

#include "bench/support/tool_scene.h"
#include "brush/brush_mgr.h"
#include "brush/engine/brush_engine.h"
#include "brush/kernels/dab_kernels.h"
#include "foundation/settings/setting_values.h"
#include "image/layer/layer.h"
#include "image/path/sub_path.h"
#include "tools/ctools.h"
#include "tools/koma_guide.h"
#include "tools/perspective_grid.h"
#include "tools/tool_data.h"

namespace {

using namespace paint;
using namespace paint::bench;

constexpr int picture_w = 4961, picture_h = 7016;

struct scene : tool_scene {
    scene(int w = picture_w, int h = picture_h) : tool_scene("fp_bench_line_tools", w, h, 0.25) { host->settle(); }
};

scene& the_scene()
{
    static scene s;
    return s;
}

// A pointer path across the middle of the window, as a hand moves.
void pointer_at(int step, int& x, int& y)
{
    x = 500 + (step % 400) * 2;
    y = 300 + (step % 300);
}

void BM_GridHover(benchmark::State& state)
{
    scene& s = the_scene();
    const int keep1 = perspective_divisions1, keep2 = perspective_divisions2;
    // 100 lines in each family: 2 edges and 98 divisions.
    perspective_divisions1 = perspective_divisions2 = 99;
    std::unique_ptr<Grid> grid =
        make_one_point_grid({2480, 200}, {300, 6800}, {4660, 6800}, {0, 3000});
    perspective_divisions1 = keep1, perspective_divisions2 = keep2;
    int step = 0;
    for (auto _ : state) {
        int x, y;
        pointer_at(step++, x, y);
        grid->snap_to_nearest_line(s.pic.get(), s.host->view.get(), &s.engine, s.host->view->view_to_pic(x, y));
    }
    state.counters["lines"] = double(grid->families[0]->lines.size() + grid->families[1]->lines.size());
    s.host->view->clear_path_overlay();
    s.pic->reset_work_path();
}
BENCHMARK(BM_GridHover)->Unit(benchmark::kMicrosecond);

void BM_CurveHover(benchmark::State& state)
{
    scene& s = the_scene();
    s.pic->reset_work_path2();
    s.pic->new_work_subpath2();
    SubPath* curve = s.pic->work_subpath;
    for (int i = 0; i < 200; ++i) {
        const Pos2d p(300 + 20 * i, 3500 + 1500 * std::sin(i * 0.2));
        curve->add_item(p, p, p, 0.5, 2.0)->smooth = 1;
    }
    for (int i = 0; i + 1 < 200; ++i)
        smooth_path_segment(curve, i, curve->items[199]->anchor);
    int step = 0;
    for (auto _ : state) {
        int x, y;
        pointer_at(step++, x, y);
        s.tools().curve_pen_hover(x, y, 0);
    }
    s.host->view->clear_path_overlay();
    s.pic->reset_work_path2();
}
BENCHMARK(BM_CurveHover)->Unit(benchmark::kMicrosecond);

void BM_QuadrilateralHover(benchmark::State& state)
{
    scene& s = the_scene();
    s.pic->reset_work_path2();
    s.pic->new_work_subpath2();
    for (Pos2d p : {Pos2d(1000, 1000), Pos2d(4000, 1200), Pos2d(3800, 6000)})
        s.pic->work_subpath->add_item(p, p, p, 0.5, 2.0);
    int step = 0;
    for (auto _ : state) {
        int x, y;
        pointer_at(step++, x, y);
        s.tools().quad_hover(x, y, 0);
    }
    s.host->view->clear_path_overlay();
    s.pic->reset_work_path2();
}
BENCHMARK(BM_QuadrilateralHover)->Unit(benchmark::kMicrosecond);

void BM_SnapToGuide(benchmark::State& state)
{
    scene& s = the_scene();
    c_ctools& t = s.tools();
    t.koma_guide->clear();
    // 50 lines through the middle in 50 directions: every pair crosses.
    for (int i = 0; i < 50; ++i) {
        const double a = (i + 0.5) * std::numbers::pi / 50;
        const Pos2d c(2480 + 7 * i, 3508 - 5 * i);
        t.koma_guide->add_segment(c, {c.x + 1000 * std::cos(a), c.y + 1000 * std::sin(a)});
    }
    int step = 0;
    for (auto _ : state) {
        int x, y;
        pointer_at(step++, x, y);
        t.snap_to_guide(x, y);
        benchmark::DoNotOptimize(x);
    }
    state.counters["snap_points"] = double(t.koma_guide->snap_points.size());
    t.koma_guide->clear();
}
BENCHMARK(BM_SnapToGuide)->Unit(benchmark::kMicrosecond);

// A drag with the shape tool over half the picture; only the release is
// timed. Argument 0 the rectangle, 1 the ellipse; dab_path the highest dab
// kernel path (2 AVX2, 3 the widest the processor has), so that the two can
// be compared in one run.
void shape_fill_release(benchmark::State& state, scene& s, int w, int h, double zoom)
{
    CanvasView& view = *s.host->view;
    c_ctools& t = s.tools();
    const int keep_mode = shape_mode;
    const bool keep_antialias = shape_antialias;
    shape_mode = state.range(0) == 0 ? 4 : 2;
    shape_antialias = true;
    s.tool_state.set_tool(15);
    // The whole picture in the window; the box spans its width and the
    // middle half of its height.
    view.set_view(w / 2.0, h / 2.0, zoom, 0);
    const Pos2d a = view.pic_to_view(0, h / 4.0);
    const Pos2d b = view.pic_to_view(w, h * 3 / 4.0);
    c_ctool* tool = state.range(0) == 0 ? static_cast<c_ctool*>(t.rect_tool.get()) : t.circle_tool.get();
    limit_dab_path(state.range(1) == 2 ? dab_path::avx2 : dab_path::avx512);
    // The processor time of every thread over the timed part, per release.
    auto process_seconds = [] {
        timespec now{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
        return double(now.tv_sec) + 1e-9 * double(now.tv_nsec);
    };
    double processor = 0;
    for (auto _ : state) {
        state.PauseTiming();
        view.stroke_tool_ref() = 15;
        t.activate(tool, int(a.x), int(a.y), 0);
        t.active_tool->move(int(b.x), int(b.y), 0);
        state.ResumeTiming();
        const double start = process_seconds();
        t.active_tool->up(int(b.x), int(b.y), 0);
        view.update_changed_tiles();
        view.redraw_all();
        processor += process_seconds() - start;
        state.PauseTiming();
        state.counters["centre_alpha"] = s.pic->current_layer()->pixel_at(w / 2, h / 2).alpha;
        view.stroke_tool_ref() = 0;
        s.pic->undo();
        state.ResumeTiming();
    }
    state.counters["processor_ms"] = 1000 * processor / double(state.iterations());
    limit_dab_path(dab_path::avx512);
    shape_mode = keep_mode;
    shape_antialias = keep_antialias;
    s.tool_state.set_tool(2);
}

void BM_ShapeFillRelease(benchmark::State& state) { shape_fill_release(state, the_scene(), picture_w, picture_h, 0.15); }
BENCHMARK(BM_ShapeFillRelease)
    ->ArgsProduct({{0, 1}, {3, 2}})
    ->ArgNames({"ellipse", "dab_path"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(4);

// The same on an 8000 x 8000 picture (the rectangle only) fitted into the
// window, in a scene of its own made on the first run.
void BM_ShapeFillRelease8000(benchmark::State& state)
{
    static scene big(8000, 8000);
    shape_fill_release(state, big, 8000, 8000, 0.13);
}
BENCHMARK(BM_ShapeFillRelease8000)
    ->ArgsProduct({{0}, {3, 2}})
    ->ArgNames({"ellipse", "dab_path"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
