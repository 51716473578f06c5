// Pixel work of the document readers and writers on the task manager's
// workers: a range of indexes cut into chunks, each chunk one task. Tile
// buffers are taken and released by the caller on the user-interface
// thread; the chunks only fill and read bytes, so the result is the same
// with one worker and with all.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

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

// Has the system provide the memory of the tile buffers first handed out
// since the last call (take_new_tile_memory) before tasks fill them: one
// task per 2 MiB part of the range, aligned as its large pages are, so each
// large page is taken in by one thread while the others take theirs, and
// the fills that follow run without faults. Buffers side by side in the
// range go to different tasks of a fill, which would otherwise wait in turn
// on the one fault of the page they share. Call it on the user-interface
// thread with no task running.
void populate_new_tile_memory();

// Byte buffers the tasks of one document read or write borrow: a task takes
// a set and gives it back when it ends, so later tasks use the same memory
// again (no fresh pages for every band), and every set goes with the pool.
class scratch_pool {
public:
    // A deque: buffers already handed out stay where they are as more are made.
    using buffers = std::deque<std::vector<unsigned char>>;

    // Borrows a set for as long as it lives.
    class borrow {
    public:
        explicit borrow(scratch_pool& pool);
        ~borrow();
        borrow(const borrow&) = delete;
        borrow& operator=(const borrow&) = delete;
        // Buffer i of the set, made when first asked for.
        std::vector<unsigned char>& operator[](std::size_t i);

    private:
        scratch_pool& pool_;
        std::unique_ptr<buffers> set_;
    };

private:
    std::mutex lock_;
    std::vector<std::unique_ptr<buffers>> free_;
};

}  // namespace paint
