// Pixel work of the document readers and writers on the task manager's
// workers: a range of indexes cut into chunks, each chunk one task. Tile
// buffers are taken and released by the caller on the user-interface
// thread; the chunks only fill and read bytes, so the result is the same
// with one worker and with all.
#pragma once

#include <functional>

#include "platform/core/ansi_string.h"

namespace paint {

// The pool the format code runs its tasks in. "update" keeps every task
// on the calling thread (the task manager never gives a pool for it); tests
// set it to compare one worker with all.
extern AnsiString format_task_pool;

// Runs work(begin, end) over [0, count) in chunks of at most chunk
// indexes, on the workers when there are any. The first failure a chunk
// raises (an Exception) is raised again here once every chunk has ended.
void run_in_chunks(int count, int chunk, const std::function<void(int begin, int end)>& work);

}  // namespace paint
