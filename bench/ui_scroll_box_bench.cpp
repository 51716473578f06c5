// One arrow step of a long list in the scroll box: scroll_to_y by 20 pixels
// (which places the children and updates the extent) and the body's repaint,
// with rows of 20 pixels in a 300-pixel body. The counter bounds/step is the
// number of rows whose bounds changed per step: only the rows entering or
// leaving the view should.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/support/bench_services.h"
#include "platform/backend/headless/headless_backend.h"
#include "platform/vcl/application.h"
#include "platform/vcl/forms.h"
#include "ui/scroll_box.h"

namespace {

struct counted_row : sgui::TWinControl2 {
    using sgui::TWinControl2::TWinControl2;
    void on_resized() override { ++changes; }
    static inline long changes = 0;
};

void BM_ArrowStep(benchmark::State& state)
{
    paint::bench::installed_services();
    platform::headless_backend screen;
    screen.install();
    auto* app = new TApplication;
    auto* form = new TForm(app);
    form->SetBounds(0, 0, 240, 340);
    auto* box = new sgui::TFPScrollBox(form);
    box->no_hbar = true;
    box->SetParent(form);
    box->SetBounds(0, 0, 200, 302);  // a body of 183 x 300
    form->Show();
    const int rows = static_cast<int>(state.range(0));
    for (int i = 0; i < rows; ++i) {
        auto* row = new counted_row(box->body);
        row->SetParent(box->body);
        sgui::TWinControl2::set_layout_size(box, row, 0, 20 * i, 183, 20);
        box->children.push_back(row);
    }
    box->arrange();
    const int last = box->content_height - box->body->Height();
    int direction = 20;
    long steps = 0;
    counted_row::changes = 0;
    for (auto _ : state) {
        // Down to the end, then back up: every step moves by one row.
        if (box->scroll_y + direction > last || box->scroll_y + direction < 0) direction = -direction;
        box->scroll_to_y(box->scroll_y + direction);
        box->body->Repaint();
        ++steps;
    }
    state.counters["bounds/step"] = steps ? static_cast<double>(counted_row::changes) / steps : 0;
    delete form;
    delete app;
}
BENCHMARK(BM_ArrowStep)->Arg(500)->Arg(5000)->ArgName("rows")->Unit(benchmark::kMicrosecond);

}  // namespace
