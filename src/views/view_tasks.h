// The per-tile steps of the redraw as work items of the task manager: render
// one screen tile, or copy it into the blit buffer. With the view's
// use_workers switch (on by default) the smoothing pass queues its render
// items on the workers, the rows from the first with more than one waiting
// tile in one run, and a view change's direct pass its full rows; each tile
// is rendered wholly by one thread with its own accumulator, so the pixels
// are those of the one-thread path. The copies stay on the calling thread.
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
