// The work of a copy to the clipboard on the worker pool, in short runs with
// the windows answered between them.
#pragma once

#include <functional>
#include <vector>

#include "image/tiles/tile_memory.h"

namespace paint {

// Calls work(i) for every i in 0 .. count - 1 on the workers and this thread
// (run_paper_tasks, with its minimum and per_take), at most chunk items a
// run, with answer_windows() before each run: the windows answer as often as
// when the items ran one by one on this thread. A single run_paper_tasks
// over them all would give its first part a whole answer interval from its
// start, however long ago the windows last answered.
void run_clip_tasks(int count, int chunk, const std::function<void(int)>& work, int minimum, int per_take);

// Has the system provide the memory of runs before it is first written, as
// provide_memory_on_workers does, a few large pages a run of
// run_clip_tasks: a large page new to the process may keep its thread
// waiting for milliseconds.
void provide_clip_memory(const std::vector<tile_memory_run>& runs);

}  // namespace paint
