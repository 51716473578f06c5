/*
 * Cuts a number of items into consecutive chunks and hands each to run_paper_tasks, answering the
 * windows in between; the page populating at the end goes through the same loop.
 */
#include "image/transfer/clip_tasks.h"

#include <algorithm>

#include "foundation/busy_window.h"
#include "image/paper/paper_tasks.h"
#include "platform/core/reserved_memory.h"

namespace paint {

void run_clip_tasks(int count, int chunk, const std::function<void(int)>& work, int minimum, int per_take)
{
    // With a chunk of 0 the loop below would never advance.
    chunk = std::max(1, chunk);
    for (int begin = 0; begin < count; begin += chunk) {
        answer_windows();
        const int end = std::min(count, begin + chunk);
        // Each run counts from 0, so begin is added back: count 5 and chunk 2 give items 0-1, 2-3
        // and 4.
        run_paper_tasks(end - begin, [&](int i) { work(begin + i); }, minimum, per_take);
    }
}

void provide_clip_memory(const std::vector<tile_memory_run>& runs)
{
    const std::vector<tile_memory_run> parts = large_page_parts(runs);
    constexpr int pages_per_run = 2;
    run_clip_tasks(int(parts.size()), pages_per_run, [&](int i) {
        // Failing costs nothing but the faults the writes then take.
        platform::populate_pages(parts[std::size_t(i)].start, parts[std::size_t(i)].bytes);
    }, 2, paper_page_take);
}

}  // namespace paint
