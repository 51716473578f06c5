// Work over many paper tiles at once on the worker pool: loading cells for a
// fill, laying a fill's mask on them, storing them back at the commit. Each
// item touches only its own tile's cells and buffers, so items run in any
// order on any thread.
#pragma once

#include <functional>
#include <vector>

#include "image/tiles/tile_memory.h"

namespace paint {

// Calls work(i) for every i in 0 .. count - 1: on this thread alone when
// there are fewer than paper_task_minimum items or no workers, else on the
// workers and this thread, each taking a few neighbouring items at a time.
// Returns once every item is done; an Exception an item raised is raised
// again here (the first one, after the others finished). While the windows are kept answering
// (foundation/busy_window.h), the items go in parts of one answer interval
// each on the workers (alone, in slices), with answers between. Items that
// take long each may go to the workers from fewer (minimum).
void run_paper_tasks(int count, const std::function<void(int)>& work, int minimum);
void run_paper_tasks(int count, const std::function<void(int)>& work);

// Below this many tiles the pool's wake-up costs more than it saves (a
// tile's transfer takes a few microseconds).
constexpr int paper_task_minimum = 32;

// The 2 MiB parts of runs (in rising order of address, not overlapping) that
// the system is to provide memory for: each part lies inside one large page,
// and no two parts share one (parts of neighbouring runs in one page become
// one part spanning both).
std::vector<tile_memory_run> large_page_parts(const std::vector<tile_memory_run>& runs);

// Has the system provide the memory of runs (as large_page_parts) before
// they are first written, a part at a time on the workers and this thread,
// without changing a byte: a large page costs its first writer a wait on
// the system of a tenth of a millisecond or far more, which on a big picture
// makes seconds on one thread. With a busy window open, the windows answer
// between parts as run_paper_tasks has them. No other thread may write the
// runs' pages meanwhile.
void provide_memory_on_workers(const std::vector<tile_memory_run>& runs);

// The first slice of tiles between two answers of a busy window, where the
// tiles go one slice at a time (the slices then follow the time they
// take): 1024 tiles are four million
// pixels, some 10 ms of loading and painting on eight threads; smaller
// first slices cost a 4000 x 4000 bucket fill more in wake-ups than they
// give back.
constexpr int paper_answer_slice = 1024;

}  // namespace paint
