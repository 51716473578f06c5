// The free-transform dialog's preview as a drag feeds it: a 1600 x 1000
// preview of a whole 4000 x 4000 or 8000 x 8000 picture whose one opaque
// layer is lifted, each step moving the pointer by a few pixels (a plain
// drag, or turning by about a degree as an Alt drag does) and then running
// the dialog's idle steps until the preview is complete. Per step: the time
// from the pointer move to the last pixel of the preview (updates_per_s is
// its inverse), and the longest single idle step, which is how long the
// dialog keeps its window from the next pointer move. For the dialog's
// opening: the time the layer's lift took, and the longest idle step of
// the first preview.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "bench/support/isa_context.h"
#include "bench/support/layer_picture.h"
#include "bench/support/smoke.h"
#include "image/document/pic.h"
#include "platform/backend/headless/headless_backend.h"
#include "platform/vcl/application.h"
#include "views/modal_form.h"

namespace {

using namespace paint;
using namespace paint::bench;

constexpr int view_w = 1600, view_h = 1000;

// An opaque patterned layer.
std::unique_ptr<Pic> content(int side)
{
    return layer_picture(side, side, [](int x, int y, unsigned char* p) {
        const int i = (y % 64) * 64 + x % 64;
        p[0] = static_cast<unsigned char>(i + x / 64);
        p[1] = static_cast<unsigned char>(i >> 4);
        p[2] = static_cast<unsigned char>(y / 64 * 7);
        p[3] = 255;
    });
}

struct dialog {
    tile_services& services = installed_services();
    platform::headless_backend screen;
    TApplication* app = nullptr;
    std::unique_ptr<Pic> pic;
    TModalForm* form = nullptr;
    int side;
    // Opening the dialog: lifting the layer, and the longest idle step of
    // the first preview.
    double lift_ms = 0, first_longest_ms = 0;

    explicit dialog(int n) : side(n)
    {
        screen.install();
        app = new TApplication;
        pic = content(n);
        form = new TModalForm(app, pic.get());
        form->SetBounds(0, 0, view_w + 92, view_h);
        form->Show();
        form->ctrl->view->resize(view_w, view_h);
        form->ctrl->view->set_view(n / 2.0, n / 2.0, double(view_h) / n * 0.95, 0);
        const auto t0 = std::chrono::steady_clock::now();
        form->begin_transform();
        lift_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        first_longest_ms = settle();
    }
    ~dialog()
    {
        delete form;
        pic.reset();
        delete app;
    }
    // Idle steps until the preview is complete; the longest step in ms.
    double settle()
    {
        double longest = 0;
        for (int guard = 0; guard < 1000; ++guard) {
            bool done = true;
            const auto t0 = std::chrono::steady_clock::now();
            form->idle_step(&done);
            longest = std::max(longest,
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
            if (form->ctrl->preview_done && !form->ctrl->parameters_changed())
                break;
            screen.advance(50);
        }
        return longest;
    }
};

// One dialog at a time, kept to the end of the program (the window system
// it draws on is gone by the time static objects are destroyed).
dialog& the_dialog(int n)
{
    static dialog* d = nullptr;
    if (!d || d->side != n) {
        delete d;
        d = nullptr;
        d = new dialog(n);
    }
    return *d;
}

// range(0): picture side; range(1): 0 a plain drag, 1 turning.
void BM_PreviewStep(benchmark::State& state)
{
    const int n = fp_bench::smoke_run() ? 256 : int(state.range(0));
    const bool turning = state.range(1) != 0;
    dialog& d = the_dialog(n);
    TModalCtrl& ctrl = *d.form->ctrl;
    int x = view_w / 2, y = view_h / 2;
    ctrl.on_left_down(x, y, 0);
    double longest = 0;
    int step = 0;
    for (auto _ : state) {
        ++step;
        if (turning) {
            ctrl.angle += 3.141592653589793 / 180;
        } else {
            x += step % 20 < 10 ? 3 : -3;
            ctrl.on_left_drag(x, y, 0);
        }
        longest = std::max(longest, d.settle());
    }
    ctrl.on_left_up(x, y, 0);
    state.counters["updates_per_s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["longest_idle_step_ms"] = longest;
    state.counters["lift_ms"] = d.lift_ms;
    state.counters["first_longest_step_ms"] = d.first_longest_ms;
    state.SetLabel(std::to_string(n) + (turning ? " turning" : " moving"));
}

}  // namespace

BENCHMARK(BM_PreviewStep)
    ->ArgsProduct({{4000, 8000}, {0, 1}})
    ->ArgNames({"side", "turn"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(fp_bench::smoke_run() ? 2 : 10);
