// Every pointer move over a canvas redraws the brush cursor before anything
// else: the microseconds from the mouse message to the window surface
// updated, with the brush-circle option on, on a 4961 x 7016 picture
// (A4 at 600 dpi) at brush sizes 20 and 400 and zooms 1 and 4.
#include <benchmark/benchmark.h>

#include "bench/support/canvas_host.h"
#include "brush/brush.h"
#include "brush/brush_mgr.h"
#include "brush/params/brush_param_table.h"
#include "platform/user/message_queue.h"
#include "platform/user/messages.h"
#include "tools/tool_data.h"
#include "views/canvas_control.h"
#include "views/canvas_view.h"

namespace {

using namespace paint;
using namespace paint::bench;

void BM_PointerMoveWithBrushCursor(benchmark::State& state)
{
    static std::unique_ptr<Pic> pic = patterned_picture(4961, 7016);
    static c_tool_data tools;
    static c_brush_mgr brushes;
    static canvas_host h = [] {
        tool_data = &tools;
        brushes.create_tool_brushes();
        return canvas_host(pic.get(), 1600, 1000);
    }();
    c_brush* brush = get_current_brush();
    brush->set_size(double(state.range(0)), false);
    brush->slots[bp_brush_circle].i = 1;
    h.view->set_view(2480, 3508, double(state.range(1)), 0);
    h.settle();
    HWND hwnd = h.control->Handle();
    int step = 0;
    for (auto _ : state) {
        // Small steps across the middle of the window, as a hand moves.
        const int x = 600 + (step % 200) * 2, y = 400 + (step % 150);
        ++step;
        SendMessageA(hwnd, WM_MOUSEMOVE, 0, LPARAM((y << 16) | x));
    }
}
BENCHMARK(BM_PointerMoveWithBrushCursor)
    ->Args({20, 1})
    ->Args({400, 1})
    ->Args({20, 4})
    ->Args({400, 4})
    ->ArgNames({"size", "zoom"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
