// The navigator: showing an 8000 x 8000 picture in a 200 x 130 navigator
// (set_picture and the fit, then the direct pass and the smoothing pass),
// redrawing its frame after a main-view change, and one move-drag event that
// scrolls a 1920 x 1080 main view.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/support/smoke.h"
#include "bench/support/view_host.h"
#include "views/navi_view.h"

namespace {

using namespace paint;
using namespace paint::bench;

constexpr int navi_w = 200, navi_h = 130;
constexpr int main_w = 1920, main_h = 1080;

Pic* big_picture()
{
    static std::unique_ptr<Pic> pic = patterned_picture(8000, 8000);
    return pic.get();
}

// The main view's host with a navigator control beside it.
struct navi_bench_host {
    view_host main{big_picture(), main_w, main_h};
    sgui::TWinControl2* control = nullptr;
    std::unique_ptr<NaviView> navi;
    navi_bench_host()
    {
        main.form->SetBounds(0, 0, main_w + navi_w + 10, main_h);
        control = new sgui::TWinControl2(main.form);
        control->erase_background = false;
        control->SetBounds(main_w + 10, 0, navi_w, navi_h);
        control->SetParent(main.form);
        navi = std::make_unique<NaviView>(control, control->Canvas(), nullptr);
        navi->main_view = main.view.get();
        main.view->set_view(4000, 4000, 1.0, 0.0);
    }
};

navi_bench_host& host()
{
    static navi_bench_host h;
    return h;
}

// From no picture to the whole picture shown: the direct pass only, or
// followed by the smoothing pass once the view has settled.
void BM_Navigator_ShowPicture(benchmark::State& state)
{
    navi_bench_host& h = host();
    const bool smoothing = state.range(0) != 0;
    for (auto _ : state) {
        h.navi->set_picture(nullptr);
        h.navi->set_picture(big_picture());
        h.navi->fit_to_control();
        h.navi->mark_all_tiles_dirty();
        h.navi->draw_rect(0, 0, navi_w, navi_h, 0);
        if (smoothing) {
            h.main.screen.advance(1000);
            h.navi->draw_rect(0, 0, navi_w, navi_h, 1 << 30);
        }
    }
}
BENCHMARK(BM_Navigator_ShowPicture)->Arg(0)->Arg(1)->ArgName("smoothing")->Unit(benchmark::kMillisecond);

// What the application does when the main view changed: erase the frame and
// draw it again.
void BM_Navigator_FrameRedraw(benchmark::State& state)
{
    navi_bench_host& h = host();
    h.navi->set_picture(big_picture());
    h.navi->fit_to_control();
    h.navi->invalidate();
    double cx = 4000;
    for (auto _ : state) {
        cx = cx > 5000 ? 3000 : cx + 10;
        h.main.view->center_x = cx;
        h.navi->redraw_view_frame();
    }
}
BENCHMARK(BM_Navigator_FrameRedraw)->Unit(benchmark::kMicrosecond);

// One move-drag event: the main view scrolls by the mapped distance (one
// navigator pixel is about 62 picture pixels here) and renders what came in.
void BM_Navigator_MoveDragEvent(benchmark::State& state)
{
    navi_bench_host& h = host();
    h.navi->set_picture(big_picture());
    h.navi->fit_to_control();
    h.navi->invalidate();
    h.main.view->set_view(4000, 4000, 1.0, 0.0);
    h.main.view->mark_all_tiles_dirty();
    h.main.view->draw_rect(0, 0, main_w, main_h, 0);
    h.navi->on_press(100, 65);
    int step = 0;
    for (auto _ : state) {
        // Back and forth, so the centre stays on the picture.
        const int dx = (step++ / 8) % 2 ? -1 : 1;
        h.navi->on_drag(int(h.navi->press_x) + dx, 65);
    }
    h.navi->on_release();
}
BENCHMARK(BM_Navigator_MoveDragEvent)->Unit(benchmark::kMicrosecond)->MinTime(fp_bench::min_time(0.5));

}  // namespace
