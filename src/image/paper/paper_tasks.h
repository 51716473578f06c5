// Work over many paper tiles at once on the worker pool: loading cells for a
// fill, laying a fill's mask on them, storing them back at the commit. Each
// item touches only its own tile's cells and buffers, so items run in any
// order on any thread.
#pragma once

#include <functional>
#include <vector>

#include "image/tiles/tile_memory.h"

namespace paint {

// Tiles go four to a take: microseconds of work each, so a stop is heard at
// once and the threads rarely meet at the cursor.
constexpr int paper_tile_take = 4;
// A large page of new memory goes alone: the system may take milliseconds to
// provide one, far more on a busy machine, and a part waits for the takes
// every thread holds (with four to a take, the first part on an 8000 x 8000
// fill's mask held all of its pages and kept the windows from answering
// for most of a second).
constexpr int paper_page_take = 1;

// Calls work(i) for every i in 0 .. count - 1: on this thread alone when
// there are fewer than paper_task_minimum items or no workers, else on the
// workers and this thread, each taking per_take neighbouring items at a
// time. Returns once every item is done; an Exception an item raised is raised
// again here (the first one, after the others finished). While the windows are kept answering
// (foundation/busy_window.h), the items go in parts of one answer interval
// each on the workers (alone, in slices), with answers between: a part
// ends once every thread has done the take it holds when the interval is
// over. Items that take long each may go to the workers from fewer
// (minimum) and one at a time (per_take).
void run_paper_tasks(int count, const std::function<void(int)>& work, int minimum, int per_take = paper_tile_take);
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
