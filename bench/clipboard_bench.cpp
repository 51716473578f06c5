// Copy to the clipboard and paste back a fully selected, opaque 4000 x 3000
// layer inside the running application: the copy (selected pixels, then the
// 24-bit DIB over white, or the 32-bit one), the paste of the program's own
// copy, and the paste of another program's 24-bit DIB. The 24-bit copy also
// of a whole 8000 x 8000 layer, with the longest stretch of it in which the
// windows could not answer.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "app/clipboard.h"
#include "support/smoke.h"
#include "support/unanswered_watch.h"
#include "app/accessors.h"
#include "app/paint_app.h"
#include "app/root_form.h"
#include "image/document/pic.h"
#include "image/layer/layer.h"
#include "image/tiles/tile_access.h"
#include "platform/backend/headless/headless_backend.h"
#include "platform/core/program_folder.h"
#include "platform/user/clipboard.h"
#include "platform/vcl/application.h"
#include "tests/support/test_services.h"

namespace {

namespace fs = std::filesystem;

// The suite's brief smoke run only proves the program runs: a small layer.
const int width = fp_bench::smoke_run() ? 400 : 4000;
const int height = fp_bench::smoke_run() ? 300 : 3000;

// The running program with one picture whose only layer is opaque and
// fully selected.
struct program {
    program()
    {
        outside_previous = paint::install_services(&outside);
        folder = fs::temp_directory_path() / ("fp_clip_bench_" + std::to_string(::getpid()));
        fs::create_directories(folder);
        platform::set_program_folder(folder.c_str());
        screen.install();
        application = std::make_unique<TApplication>();
        application->ShowMainForm = false;
        application->CreateForm(form);
        pic = selected_layer(width, height);
        layer = pic->current_layer();
    }
    // A picture of w x h whose one layer is opaque, patterned and fully
    // selected.
    static std::unique_ptr<paint::Pic> selected_layer(int w, int h)
    {
        auto made = std::make_unique<paint::Pic>(paint::get_tile_mgr(), w, h);
        paint::Layer* l = made->new_layer(0, "L");
        for (int row = 0; row < made->tile_rows; ++row)
            for (int column = 0; column < made->tile_columns; ++column) {
                auto* tile = l->base_tile(column, row);
                made->tile_mgr->alloc(tile);
                paint::t_tile_w<64, 4> px(tile);
                for (int i = 0; i < 64 * 64; ++i) {
                    px.pixels[i * 4] = static_cast<unsigned char>(i);
                    px.pixels[i * 4 + 1] = static_cast<unsigned char>(column);
                    px.pixels[i * 4 + 2] = static_cast<unsigned char>(row);
                    px.pixels[i * 4 + 3] = 255;
                }
            }
        made->set_current_layer(l);
        made->select_all();
        return made;
    }
    ~program()
    {
        paint::release_clip_object(*paint::get_app());
        pic.reset();
        delete form;
        application.reset();
        platform::set_program_folder("");
        fs::remove_all(folder);
        paint::install_services(outside_previous);
    }

    test::test_services outside;
    paint::app_services* outside_previous = nullptr;
    platform::headless_backend screen;
    fs::path folder;
    std::unique_ptr<TApplication> application;
    paint::TMainForm* form = nullptr;
    std::unique_ptr<paint::Pic> pic;
    paint::Layer* layer = nullptr;
};

program& the_program()
{
    static program p;
    return p;
}

void BM_CopyToClipboard(benchmark::State& state)
{
    program& p = the_program();
    const bool with_alpha = state.range(0) != 0;
    for (auto _ : state) {
        if (with_alpha)
            paint::copy_to_clipboard_with_alpha(*paint::get_app(), p.pic.get());
        else
            paint::copy_to_clipboard(*paint::get_app(), p.pic.get());
    }
    if (!paint::clipboard_has_image())
        state.SkipWithError("nothing on the clipboard");
    state.counters["megapixels_per_s"] =
        benchmark::Counter(double(width) * height * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
}

// The 24-bit copy of a whole 8000 x 8000 layer (800 x 800 in the smoke run).
void BM_CopyToClipboard8000(benchmark::State& state)
{
    program& p = the_program();
    const int side = fp_bench::smoke_run() ? 800 : 8000;
    std::unique_ptr<paint::Pic> big = program::selected_layer(side, side);
    fp_bench::unanswered_watch watch([&p] { return p.screen.time(); });
    for (auto _ : state) {
        watch.start();
        paint::copy_to_clipboard(*paint::get_app(), big.get());
        watch.stop();
    }
    if (!paint::clipboard_has_image())
        state.SkipWithError("nothing on the clipboard");
    paint::release_clip_object(*paint::get_app());
    big.reset();
    state.counters["megapixels_per_s"] =
        benchmark::Counter(double(side) * side * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["unanswered_ms_longest"] = watch.longest_ms();
    (void)p;
}

// Pastes, then takes the new layer away again (untimed) by undo.
void paste_loop(benchmark::State& state, program& p)
{
    for (auto _ : state) {
        if (!paint::paste_clipboard(*paint::get_app(), p.pic.get(), false)) {
            state.SkipWithError("nothing pasted");
            break;
        }
        state.PauseTiming();
        p.pic->undo();
        p.pic->set_current_layer(p.layer);
        state.ResumeTiming();
    }
    state.counters["megapixels_per_s"] =
        benchmark::Counter(double(width) * height * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_PasteOwnCopy(benchmark::State& state)
{
    program& p = the_program();
    paint::copy_to_clipboard(*paint::get_app(), p.pic.get());
    paste_loop(state, p);
}

void BM_PasteForeignDib(benchmark::State& state)
{
    program& p = the_program();
    const std::size_t stride = (std::size_t(width) * 3 + 3) / 4 * 4;
    const std::size_t size = 40 + stride * height;
    HGLOBAL block = GlobalAlloc(GHND, size);
    auto* data = static_cast<unsigned char*>(GlobalLock(block));
    const std::int32_t header[3] = {40, width, height};
    std::memcpy(data, header, sizeof header);
    data[12] = 1;
    data[14] = 24;
    for (std::size_t i = 40; i < size; ++i)
        data[i] = static_cast<unsigned char>(i * 7);
    GlobalUnlock(block);
    OpenClipboard(nullptr);   // another program
    EmptyClipboard();
    SetClipboardData(CF_DIB, block);
    CloseClipboard();
    paste_loop(state, p);
}

}  // namespace

BENCHMARK(BM_CopyToClipboard)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyToClipboard8000)->Unit(benchmark::kMillisecond)->Iterations(fp_bench::smoke_run() ? 1 : 5);
BENCHMARK(BM_PasteOwnCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PasteForeignDib)->Unit(benchmark::kMillisecond);
