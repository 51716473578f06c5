// The per-tile steps of the redraw as work items of the task manager: render
// one screen tile, or copy it into the blit buffer. The view runs both steps
// itself on the user-interface thread and queues neither: a full redraw of a
// large view stays within the frame time the benchmarks measure, and the
// supersampling kernels share one accumulator per view.
#pragma once

#include "foundation/tasks/task_mgr.h"

namespace paint {

class PicView;

class c_blt_rot_aa : public c_task {
public:
    c_blt_rot_aa(int column, int row, bool smooth, PicView* view)
        : column(column), row(row), smooth(smooth), view(view) {}
    void run() override;

    int column;
    int row;
    bool smooth;
    PicView* view;
};

class c_blt_rot_1to2 : public c_task {
public:
    c_blt_rot_1to2(int column, int row, PicView* view) : column(column), row(row), view(view) {}
    void run() override;

    int column;
    int row;
    PicView* view;
};

}  // namespace paint
