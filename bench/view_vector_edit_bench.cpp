// Vector-layer editing on the canvas: one node-drag step (the stroke's
// object detached, drawn again from its outline, the view's render step)
// for strokes of 200 and 2000 pen points at brush sizes 20 and 100, and one
// hover with a selected 2000-point stroke, on a 2000 x 2000 picture in a
// 1920 x 1080 view.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "bench/support/tool_scene.h"
#include "bench/support/smoke.h"
#include "brush/brush.h"
#include "brush/brush_mgr.h"
#include "brush/engine/brush_engine.h"
#include "foundation/settings/setting_values.h"
#include "image/layer/layer.h"
#include "image/vector/pen_points.h"
#include "image/vector/vec_object.h"
#include "image/vector/vec_path.h"
#include "tools/tool_data.h"

namespace {

using namespace paint;
using namespace paint::bench;

constexpr int picture_side = 2000;

struct edit_scene : tool_scene {
    edit_scene() : tool_scene("fp_bench_vector_edit", picture_side, picture_side, 1, true) {}

    // A wavy stroke of n pen points across the view, drawn with a brush of
    // the size, fitted and selected with F.
    c_pen_points* selected_stroke(int n, double size)
    {
        for (c_pen_points* old : std::vector<c_pen_points*>(layer->strokes.begin(), layer->strokes.end()))
            pic->remove_stroke(layer, old);
        c_brush* brush = get_current_brush();
        brush->set_size(size, false);
        auto* stroke = new c_pen_points;
        auto copy = std::make_unique<c_brush>();
        copy->copy_from(*brush);
        stroke->brush = std::move(copy);
        const Pos2d origin = view().view_to_pic(160, 540);
        for (int i = 0; i < n; ++i) {
            const double t = double(i) / (n - 1);
            stroke->add_point(origin.x + 1600 * t, origin.y + 200 * std::sin(6 * t), 3000, i);
        }
        stroke->update_bounds();
        layer->strokes.push_back(stroke);
        stroke->object = dynamic_cast<c_vec_object*>(engine.draw_pen_path(pic.get(), nullptr, stroke));
        const Pos2d mid = view().pic_to_view(origin.x + 800, origin.y + 200 * std::sin(3.0));
        view().vector_hover(int(mid.x), int(mid.y));
        view().vector_key_down('F');
        return stroke;
    }
};

edit_scene& the_scene()
{
    static edit_scene s;
    return s;
}

// range(0): pen points; range(1): brush size.
void BM_NodeDragStep(benchmark::State& state)
{
    edit_scene& s = the_scene();
    // A smoke run only proves the program runs: shorter strokes.
    const int points = fp_bench::smoke_run() ? int(state.range(0)) / 10 : int(state.range(0));
    c_pen_points* stroke = s.selected_stroke(points, double(state.range(1)));
    if (!stroke->path || stroke->path->items.size() < 2) {
        state.SkipWithError("no outline");
        return;
    }
    const vec::c_path_item* node = stroke->path->items[stroke->path->items.size() / 2];
    const Pos2d a = s.view().pic_to_view(node->anchor.x, node->anchor.y);
    s.view().vector_down(int(a.x), int(a.y), 0);
    if (s.view().vector_drag != 3) {
        state.SkipWithError("no node grabbed");
        return;
    }
    int k = 0;
    for (auto _ : state) {
        const int dy = (k++ % 2) ? 4 : -4;
        s.view().vector_move(int(a.x), int(a.y) + dy, 0);
    }
    s.view().vector_up(int(a.x), int(a.y), 0);
}
BENCHMARK(BM_NodeDragStep)
    ->Args({200, 20})
    ->Args({200, 100})
    ->Args({2000, 20})
    ->Args({2000, 100})
    ->ArgNames({"points", "size"})
    ->Unit(benchmark::kMillisecond);

void BM_HoverWithSelectedStroke(benchmark::State& state)
{
    edit_scene& s = the_scene();
    paint::vector_auto_deselect = true;
    c_pen_points* stroke = s.selected_stroke(fp_bench::smoke_run() ? 200 : 2000, 20);
    if (s.view().selected_strokes.empty() || !stroke->path) {
        state.SkipWithError("nothing selected");
        return;
    }
    const vec::c_path_item* node = stroke->path->items[stroke->path->items.size() / 2];
    const Pos2d a = s.view().pic_to_view(node->anchor.x, node->anchor.y);
    int k = 0;
    for (auto _ : state)
        s.view().vector_hover(int(a.x) + (k++ % 5), int(a.y) + 3);
}
BENCHMARK(BM_HoverWithSelectedStroke)->Unit(benchmark::kMicrosecond);

}  // namespace
