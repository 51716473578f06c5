// Work over many paper tiles at once on the worker pool: loading cells for a
// fill, laying a fill's mask on them, storing them back at the commit. Each
// item touches only its own tile's cells and buffers, so items run in any
// order on any thread.
#pragma once

#include <functional>

namespace paint {

// Calls work(i) for every i in 0 .. count - 1: on this thread alone when
// there are fewer than paper_task_minimum items or no workers, else on the
// workers and this thread, each taking a few neighbouring items at a time.
// Returns once every item is done; an Exception an item raised is raised
// again here (the first one, after the others finished). While the windows are kept answering
// (foundation/busy_window.h), the items go in parts of one answer interval
// each on the workers (alone, in slices), with answers between.
void run_paper_tasks(int count, const std::function<void(int)>& work);

// Below this many tiles the pool's wake-up costs more than it saves (a
// tile's transfer takes a few microseconds).
constexpr int paper_task_minimum = 32;

// The first slice of tiles between two answers of a busy window, where the
// tiles go one slice at a time (the slices then follow the time they
// take): 1024 tiles are four million
// pixels, some 10 ms of loading and painting on eight threads; smaller
// first slices cost a 4000 x 4000 bucket fill more in wake-ups than they
// give back.
constexpr int paper_answer_slice = 1024;

}  // namespace paint
