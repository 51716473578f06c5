// The rows of one dab on worker threads: one task per row, all drawing
// through the same row body as the calling thread does for small dabs.
//
// The engine keeps its row tasks and queues them again for every dab (kept
// tasks of the pool), so drawing a large dab allocates nothing.
#pragma once

#include <cstdint>

#include "brush/kernels/dab_kernels.h"
#include "brush/stamp/brush_color_data.h"
#include "brush/types/brush_type.h"
#include "foundation/tasks/task_mgr.h"

namespace paint {

// Dabs up to this size are drawn on the calling thread. Waking the workers
// and taking one task per row costs more than the rows of smaller dabs:
// measured, the row tasks pay off from about 250 pixels (rotated) and 300
// (plain) on; below, the calling thread alone is faster.
constexpr int dab_row_task_threshold = 256;

// The kernels each row of a dab runs, taken once for the dab when the rows
// need nothing beyond the kernel chain and the colour windows (rows true):
// the blend (null when the pressure erase takes its place), then the
// pressure erase and the running average, then the stroke tag when it did
// not go with the kernel.
struct dab_row_chain {
    bool rows = false;
    dab_path path = dab_path::scalar;
    dab_kernel kernel = nullptr;
    dab_kernel tag = nullptr;
    int erase = 0;     // the erase curve's value at the dab's pressure
    int strength = 0;  // the brush's erase strength, when erase is not 0
    bool averaging = false;
    // Rows may leave out their columns of zero coverage at either end.
    bool trim = false;
    // Mix modes 2 and 5: the rows point the span at the colour windows;
    // mode 2 samples the cells before the kernels and refills the entries
    // before them (texture colour) or after them.
    bool windows = false;
    bool sample = false;
    bool replenish_first = false;
    bool replenish_after = false;
    c_brush_color_data::row_setup colour_rows;
};

class c_draw_bitmap2 : public c_task {
public:
    c_draw_bitmap2() { keep = 1; }

    // The row body for the task's row; a task that is destroyed or already
    // done raises "error".
    void run() override;

    std::int32_t row = 0;
    std::int32_t first_column = 0;
    std::int32_t end_column = 0;
    std::int32_t dab_left = 0;
    std::int32_t dab_top = 0;
    rgb16 colour;
    c_brush_canvas* buffer = nullptr;
    c_brush_type* type = nullptr;
    kernel_override override_kernel;
};

}  // namespace paint
