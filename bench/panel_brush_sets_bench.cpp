// The brush pickers and the brush sets:
//   - a tip picker over 500 tips whose thumbnails are cached on disk: the
//     picker made and its first screen painted (counter: thumbnails decoded,
//     which should be only the visible cells'), and one relayout after a
//     folder change;
//   - applying a brush-set entry with the simple panel, every brush
//     parameter control and a brush-set panel open (counters: notifications
//     of every parameter, which should be one, and paint messages against
//     the windows painted, which should be equal).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <unistd.h>

#include "bench/support/program_outside.h"
#include "app/accessors.h"
#include "app/paint_app.h"
#include "app/root_form.h"
#include "bench/support/smoke.h"
#include "brush/brush_mgr.h"
#include "brush/sources/tip_sources.h"
#include "panels/brush_param_controls.h"
#include "panels/brush_pickers.h"
#include "panels/brush_set_panel.h"
#include "panels/simple_panel.h"
#include "platform/backend/headless/headless_backend.h"
#include "platform/core/program_folder.h"
#include "platform/user/message_queue.h"
#include "platform/vcl/application.h"
#include "platform/vcl/forms.h"
#include "tests/support/image_files.h"
#include "tests/support/test_services.h"

namespace {

namespace fs = std::filesystem;
using namespace paint;

constexpr int bench_tips = 500;

// Dispatches what is queued; counts the paint messages and the windows
// they went to (equal counts: no window painted twice).
struct paint_count {
    int paints = 0;
    std::set<HWND> windows;
};

void drain_messages(paint_count* count = nullptr)
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (count && msg.message == WM_PAINT) {
            ++count->paints;
            count->windows.insert(msg.hwnd);
        }
        if (msg.message && msg.message != WM_QUIT)
            DispatchMessageA(&msg);
    }
}

// Runs body with the program started in a folder of 500 tips (50 in each
// of ten sub-folders) and one brush set with a named entry, and a host form.
void with_tips(const std::function<void(TForm*)>& body)
{
    paint::bench::program_outside program("brush_sets_bench");
    const fs::path folder = program.folder();
    fs::create_directories(folder / "texture");
    const std::string tip = test::bmp_bytes(64, 64, 24, [](int x, int y) { return 0xFF000000u | unsigned(x * y); });
    for (int i = 0; i < bench_tips; ++i) {
        const fs::path dir = folder / "brush_bitmap" / ("f" + std::to_string(i % 10));
        fs::create_directories(dir);
        std::ofstream(dir / ("t" + std::to_string(i) + ".bmp"), std::ios::binary) << tip;
    }
    std::ofstream(folder / "config" / "brushset00.cfg", std::ios::binary)
        << "name=set\r\ntool=ブラシ\r\nbrush[0].n100=pen\r\nbrush[0].n1=12\r\nbrush[0].color=10,20,30\r\n";
    {
        TApplication application;
        application.ShowMainForm = false;
        TMainForm* form = nullptr;
        application.CreateForm(form);
        // The thumbnails' cache files, as an earlier run leaves them.
        for (auto& source : get_brush_mgr()->tip_sources)
            source->get_thumbnail();
        auto* host = new TForm(&application);
        host->SetBounds(0, 0, 400, 700);
        host->Show();
        drain_messages();
        body(host);
        delete host;
        delete form;
    }
}

int decoded_thumbnails()
{
    int n = 0;
    for (auto& source : get_brush_mgr()->tip_sources)
        n += source->thumbnail != nullptr;
    return n;
}

void BM_TipPicker_ConstructAndFirstScreen(benchmark::State& state)
{
    with_tips([&](TForm* host) {
        int decoded = 0;
        for (auto _ : state) {
            state.PauseTiming();
            // A new start: the thumbnails come from their cache files again.
            for (auto& source : get_brush_mgr()->tip_sources)
                source->thumbnail.reset();
            state.ResumeTiming();
            auto* picker = new TBrushBitmapCtrl2(host);
            picker->SetParent(host);
            picker->SetBounds(0, 0, 200, 300);
            picker->select_file("all");
            drain_messages();
            state.PauseTiming();
            decoded = decoded_thumbnails();
            delete picker;
            state.ResumeTiming();
        }
        state.counters["decoded"] = decoded;
    });
}
BENCHMARK(BM_TipPicker_ConstructAndFirstScreen)->Unit(benchmark::kMillisecond)->MinTime(fp_bench::min_time(0.5));

void BM_TipPicker_RelayoutAfterFolderChange(benchmark::State& state)
{
    with_tips([&](TForm* host) {
        auto* picker = new TBrushBitmapCtrl2(host);
        picker->SetParent(host);
        picker->SetBounds(0, 0, 200, 300);
        picker->select_file("all");
        drain_messages();
        int i = 0;
        for (auto _ : state)
            picker->grid->set_folder(++i % 2 ? "f3" : "all");
        delete picker;
    });
}
BENCHMARK(BM_TipPicker_RelayoutAfterFolderChange)->Unit(benchmark::kMicrosecond)->MinTime(fp_bench::min_time(0.5));

class all_params_counter : public c_brush_ui {
public:
    void on_param_changed(c_brush*, int code) override { count += code == all_params_changed; }
    int count = 0;
};

void BM_BrushSet_SelectItemWithPanelsOpen(benchmark::State& state)
{
    with_tips([&](TForm* host) {
        auto* simple = new TSimplePanel1(host);
        simple->SetParent(host);
        auto* controls = new TPanel(host);
        controls->SetParent(host);
        controls->SetBounds(150, 0, 250, 700);
        int y = 0;
        for (int id = 0; id < 256; ++id)
            if (TControl* control = create_brush_param_control(id)) {
                control->SetParent(controls);
                control->SetBounds(0, y % 680, 240, 17);
                y += 17;
            }
        auto* sets = new TBrushSetPanel(host);
        sets->SetParent(host);
        sets->SetTop(500);
        sets->fit_width(200);
        drain_messages();
        all_params_counter counter;
        get_brush_mgr()->add_listener(&counter);
        int per_apply = 0;
        paint_count painted;
        for (auto _ : state) {
            counter.count = 0;
            painted = paint_count();
            sets->set->select_item(sets->set->rows[0]);
            drain_messages(&painted);
            per_apply = counter.count;
            state.PauseTiming();
            sets->set->select_item(sets->set->rows[1]);
            state.ResumeTiming();
        }
        get_brush_mgr()->remove_listener(&counter);
        state.counters["notices_999"] = per_apply;
        state.counters["paints"] = painted.paints;
        state.counters["windows_painted"] = double(painted.windows.size());
    });
}
BENCHMARK(BM_BrushSet_SelectItemWithPanelsOpen)->Unit(benchmark::kMicrosecond)->MinTime(fp_bench::min_time(0.5));

}  // namespace
