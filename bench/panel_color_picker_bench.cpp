// The HSV picker: the ring style's first paint (ring, triangle map,
// triangle, markers) and its repaint after a colour change at sides 150 and
// 360; the square style's reaction to a hue change and to a saturation
// change; and one drag step on the ring while the colour window, panel 0's
// colour page and a colour pair listen, their repaints included.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

#include "bench/support/program_outside.h"
#include "app/accessors.h"
#include "app/paint_app.h"
#include "app/root_form.h"
#include "app/tool_form.h"
#include "brush/color_mgr.h"
#include "dialogs/color_panel_object.h"
#include "foundation/app_globals.h"
#include "panels/hsv_picker.h"
#include "panels/register_panels.h"
#include "platform/backend/headless/headless_backend.h"
#include "platform/core/program_folder.h"
#include "platform/vcl/application.h"
#include "platform/vcl/forms.h"
#include "tests/support/test_services.h"
#include "ui/color_pair.h"
#include "ui/side_panels.h"

namespace {

namespace fs = std::filesystem;
using namespace paint;

// Runs body with the application started and a shown host form.
void with_picker_app(const std::function<void(TApplication&, TForm*)>& body)
{
    paint::bench::program_outside program("color_picker_bench");
    const fs::path folder = program.folder();
    {
        TApplication application;
        application.ShowMainForm = false;
        TMainForm* form = nullptr;
        application.CreateForm(form);
        auto* host = new TForm(&application);
        host->SetBounds(0, 0, 800, 800);
        host->Show();
        body(application, host);
        delete host;
        delete form;
    }
}

v_hsv_ctrl2* ring_of(TForm* host, int side)
{
    auto* ring = new v_hsv_ctrl2(host);
    ring->SetParent(host);
    ring->set_size(side);
    return ring;
}

void BM_RingFirstPaint(benchmark::State& state)
{
    with_picker_app([&](TApplication&, TForm* host) {
        v_hsv_ctrl2* ring = ring_of(host, int(state.range(0)));
        for (auto _ : state) {
            ring->on_resized();  // drops the bitmaps, as a new size does
            ring->on_paint();
        }
        delete ring;
    });
}
BENCHMARK(BM_RingFirstPaint)->Arg(150)->Arg(360)->Unit(benchmark::kMicrosecond);

void BM_RingRepaintAfterColourChange(benchmark::State& state)
{
    with_picker_app([&](TApplication&, TForm* host) {
        v_hsv_ctrl2* ring = ring_of(host, int(state.range(0)));
        ring->on_paint();
        int hue = 0;
        for (auto _ : state) {
            hue = (hue + 7) % 360;
            get_color_mgr()->set_select_hsv(c_hsv(hue, 200, 180));
            ring->on_paint();
        }
        delete ring;
    });
}
BENCHMARK(BM_RingRepaintAfterColourChange)->Arg(150)->Arg(360)->Unit(benchmark::kMicrosecond);

// A hue change re-renders the square; a saturation change only moves the
// markers.
void square_change(benchmark::State& state, bool hue_change)
{
    with_picker_app([&](TApplication&, TForm* host) {
        auto* square = new hsv_old::THSVControl(host);
        square->SetParent(host);
        square->set_size(int(state.range(0)));
        int step = 0;
        for (auto _ : state) {
            step = (step + 7) % 256;
            get_color_mgr()->set_select_hsv(hue_change ? c_hsv(step, 200, 180) : c_hsv(30, BYTE(step), 180));
        }
        delete square;
    });
}
void BM_SquareHueChange(benchmark::State& state) { square_change(state, true); }
void BM_SquareSaturationChange(benchmark::State& state) { square_change(state, false); }
BENCHMARK(BM_SquareHueChange)->Arg(150)->Arg(360)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SquareSaturationChange)->Arg(150)->Arg(360)->Unit(benchmark::kMicrosecond);

void BM_RingDragStepWithListeners(benchmark::State& state)
{
    register_panels();
    register_color_panel();
    with_picker_app([&](TApplication& application, TForm* host) {
        TToolForm* window = create_color_form();
        auto* side = new TFPPanel(host);
        side->SetParent(host);
        side->SetBounds(300, 0, 220, 780);
        side->load_layout(get_layout_config(), 0);
        side->sync_page_controls();
        auto* pair = new TFBColorControl(host);
        pair->SetParent(host);
        pair->SetBounds(250, 0, 40, 40);
        v_hsv_ctrl2* ring = ring_of(host, 150);
        ring->on_left_down(75, 5, 0);
        application.ProcessMessages();
        // Round the ring, one degree of pointer travel per step.
        int step = 0;
        for (auto _ : state) {
            step = (step + 1) % 360;
            const double angle = step * 3.14159265358979 / 180;
            ring->on_left_drag(int(75 + 70 * std::cos(angle)), int(75 + 70 * std::sin(angle)), 0);
            application.ProcessMessages();
        }
        ring->on_left_up(0, 0, 0);
        delete ring;
        delete pair;
        delete side;
        delete window;
    });
}
BENCHMARK(BM_RingDragStepWithListeners)->Unit(benchmark::kMicrosecond);

}  // namespace
