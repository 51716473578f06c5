// One idle pass of the whole application with nothing left to do: a
// 4000 x 3000 picture open in a picture view that has drawn everything.
// The pass runs after every burst of input, so it must stay far below a
// frame.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "bench/support/program_outside.h"
#include "app/accessors.h"
#include "app/paint_app.h"
#include "app/root_form.h"
#include "image/document/pic.h"
#include "image/layer/layer.h"
#include "platform/backend/headless/headless_backend.h"
#include "platform/core/program_folder.h"
#include "platform/vcl/application.h"
#include "tests/support/test_services.h"
#include "ui/control_bases.h"
#include "ui/tab_set.h"
#include "views/pic_view.h"

namespace {

namespace fs = std::filesystem;
using namespace paint;

// A picture view the application holds as a document view.
class bench_view : public PicView, public i_document_view {
public:
    bench_view(TControl* control, TCanvas* canvas, Pic* pic) : PicView(control, canvas, pic), control_(control) {}
    TControl* canvas_control() override { return control_; }
    CPicture* picture() override { return pic; }

private:
    TControl* control_;
};

void BM_IdlePassNothingToDo(benchmark::State& state)
{
    paint::bench::program_outside program("idle_bench");
    const fs::path folder = program.folder();
    {
        TApplication application;
        application.ShowMainForm = false;
        TMainForm* form = nullptr;
        application.CreateForm(form);
        c_paint_app* app = get_app();

        auto* pic = new Pic(get_tile_mgr(), 4000, 3000);
        pic->set_current_layer(pic->new_layer(0, "bg"));
        auto* host = new TForm(&application);
        host->SetBounds(0, 0, 1280, 900);
        auto* control = new sgui::TWinControl2(host);
        control->erase_background = false;
        control->SetBounds(0, 0, 1280, 900);
        control->SetParent(host);
        host->Show();
        auto* view = new bench_view(control, control->Canvas(), pic);
        app->open_pictures.push_back(pic);
        app->open_views.push_back(view);
        app->set_active_view(view);
        // Passes until nothing is left: the view drawn, thumbnails made.
        for (int i = 0; i < 10000; ++i) {
            bool done = true;
            app->idle(done);
            program.screen.advance(20);
            if (done && view->is_fully_drawn())
                break;
        }
        for (auto _ : state) {
            bool done = true;
            app->idle(done);
            benchmark::DoNotOptimize(done);
        }
        // The application deletes its views and pictures with itself.
        delete form;
        delete host;
    }
}
BENCHMARK(BM_IdlePassNothingToDo)->Unit(benchmark::kMicrosecond);

}  // namespace
