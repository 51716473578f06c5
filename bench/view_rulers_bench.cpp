// The canvas view's input that ends in a redraw, on a 1920 x 1080 view of a
// 4961 x 7016 picture (A4 at 600 dpi): the ruler preview on every pointer
// move (parallel lines, radial lines, concentric circles), a wheel notch and
// the view commands "ズームイン", "回転 CW" and "左右反転" up to the first
// direct render and up to the smoothing pass done, and one eyedropper pick
// during a right drag for the composite and the screen targets.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/support/isa_context.h"
#include "bench/support/canvas_host.h"
#include "bench/support/zoom_services.h"
#include "brush/brush_mgr.h"
#include "brush/color_mgr.h"
#include "brush/engine/brush_engine.h"
#include "foundation/command_ids.h"
#include "foundation/settings/setting_values.h"
#include "image/document/pic.h"
#include "platform/user/message_queue.h"
#include "platform/user/messages.h"
#include "tools/tool_data.h"

namespace {

using namespace paint;
using namespace paint::bench;

constexpr int view_w = 1920, view_h = 1080;

struct scene {
    std::unique_ptr<Pic> pic = patterned_picture(4961, 7016);
    c_tool_data tools;
    c_brush_mgr brushes;
    ColorMgr colours;
    BrushEngine engine;
    canvas_host* host = nullptr;
    zoom_services zooms{{0.125, 0.25, 0.33, 0.5, 0.75, 1, 1.5, 2, 3, 4, 6, 8}};

    scene()
    {
        tool_data = &tools;
        brushes.create_tool_brushes();
        host = new canvas_host(pic.get(), view_w, view_h);
        install_services(&zooms);
    }
};

scene& the_scene()
{
    static scene* s = new scene;
    return *s;
}

void BM_RulerHover(benchmark::State& state)
{
    scene& s = the_scene();
    canvas_host& h = *s.host;
    h.view->set_view(2480, 3508, 0.33, 0);
    h.settle();
    ruler_type = int(state.range(0));
    if (!s.pic->ruler_shown)
        toggle_ruler(s.pic.get());
    h.view->ruler_points[0] = Pos2d(2000, 3000);
    h.view->ruler_points[1] = Pos2d(2600, 3100);
    HWND hwnd = h.control->Handle();
    int step = 0;
    for (auto _ : state) {
        const int x = 600 + (step % 200) * 2, y = 400 + (step % 150);
        ++step;
        SendMessageA(hwnd, WM_MOUSEMOVE, 0, LPARAM((y << 16) | x));
    }
    toggle_ruler(s.pic.get());
}
BENCHMARK(BM_RulerHover)->Arg(2)->Arg(3)->Arg(9)->ArgName("type")->Unit(benchmark::kMicrosecond);

// 0 a wheel notch, 1 "ズームイン", 2 "回転 CW", 3 "左右反転"; to the first
// direct render (smoothing 0) or to the smoothing pass done (1).
void BM_ViewChangeToWindow(benchmark::State& state)
{
    scene& s = the_scene();
    canvas_host& h = *s.host;
    const int change = int(state.range(0));
    const bool smoothing = state.range(1) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        h.view->mirror_h = 0;
        h.view->set_view(2480, 3508, 0.33, 0);
        h.settle();
        state.ResumeTiming();
        switch (change) {
        case 0: h.view->wheel(900, 500, 120); break;
        case 1: h.view->view_command(int(cmd::zoom_in)); break;
        case 2: h.view->view_command(int(cmd::rotate_cw)); break;
        default: h.view->view_command(int(cmd::mirror_view)); break;
        }
        int budget = 1 << 30;
        bool done = true;
        h.view->render_step(1, &budget, &done);
        if (smoothing) {
            h.screen.advance(1000);
            budget = 1 << 30;
            h.view->render_step(1, &budget, &done);
        }
    }
}
BENCHMARK(BM_ViewChangeToWindow)
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1}})
    ->ArgNames({"change", "smoothing"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// One step of a plain right drag: the eyedropper picks at the pointer.
void BM_EyedropperDragStep(benchmark::State& state)
{
    scene& s = the_scene();
    canvas_host& h = *s.host;
    h.view->set_view(2480, 3508, 0.33, 0);
    h.settle();
    spuit_target = int(state.range(0));
    h.view->right_held = 1;
    int step = 0;
    for (auto _ : state) {
        const int x = 600 + (step % 200) * 2, y = 400 + (step % 150);
        ++step;
        h.view->right_move(x, y, 0);
    }
    h.view->right_held = 0;
    spuit_target = 1;
}
BENCHMARK(BM_EyedropperDragStep)->Arg(1)->Arg(4)->ArgName("target")->Unit(benchmark::kMicrosecond);

}  // namespace
