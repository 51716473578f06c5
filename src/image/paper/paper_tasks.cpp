#include "image/paper/paper_tasks.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>

#include "foundation/busy_window.h"
#include "foundation/tasks/task_mgr.h"
#include "platform/core/clock.h"
#include "platform/core/exception.h"
#include "platform/core/reserved_memory.h"

namespace paint {

namespace {

struct first_failure {
    std::mutex lock;
    std::optional<Exception> error;
};

// Items shared by the threads of one part: each thread takes the next few
// from the cursor until they run out or the part is told to stop. Every
// item taken is done, so the next part begins where the cursor stopped.
struct item_cursor {
    std::atomic<int> next;
    const int end;
    // Neighbouring items taken together (paper_tile_take or
    // paper_page_take).
    const int per_take;
    std::atomic<bool> stop{false};
    // When set, the part stops once the program's clock reaches it. Only
    // the calling thread reads the clock.
    const std::uint32_t* until;
    const std::thread::id caller = std::this_thread::get_id();

    item_cursor(int begin, int end, int per_take, const std::uint32_t* until)
        : next(begin), end(end), per_take(per_take), until(until)
    {
    }
    bool time_is_up() const
    {
        return until && std::this_thread::get_id() == caller && std::int32_t(timeGetTime() - *until) >= 0;
    }
    // The part's end of the items done: what no thread took.
    int reached() const { return std::min(end, next.load()); }
};

// Takes items from the cursor and runs them until none is left or the
// part is stopped; on the calling thread, stops the part when its time is
// up. The calling thread always gets a task while items are left (a worker
// takes a second one only once the items have run out), and does at least
// one take, so every part moves on: only it stops a part, after a take. A
// task that starts once the part is stopped takes nothing (the calling
// thread runs the tasks no worker has woken for yet, which on a busy
// machine is most of them, and each took its own items after the stop).
class paper_run_task : public c_task {
public:
    paper_run_task(const std::function<void(int)>& work, item_cursor& items, first_failure& failure)
        : work_(work), items_(items), failure_(failure)
    {
    }
    void run() override
    {
        while (!items_.stop.load(std::memory_order_relaxed)) {
            const int from = items_.next.fetch_add(items_.per_take);
            if (from >= items_.end)
                return;
            const int to = std::min(items_.end, from + items_.per_take);
            // A failing item ends its take; the other takes go on.
            try {
                for (int i = from; i < to; ++i)
                    work_(i);
            } catch (const Exception& e) {
                std::lock_guard<std::mutex> hold(failure_.lock);
                if (!failure_.error)
                    failure_.error = e;
            }
            if (items_.time_is_up())
                items_.stop.store(true);
        }
    }

private:
    const std::function<void(int)>& work_;
    item_cursor& items_;
    first_failure& failure_;
};

// One part of items begin .. count - 1 on the pool and this thread, until
// they are done or, when until is given, until the program's clock reaches
// it; gives the first item not done.
int run_paper_part(c_task_mgr& pool, int begin, int count, int per_take, const std::function<void(int)>& work,
                   const std::uint32_t* until)
{
    item_cursor items(begin, count, per_take, until);
    first_failure failure;
    for (int i = 0; i <= pool.worker_count(); ++i)
        pool.add_task(new paper_run_task(work, items, failure));
    pool.execute();
    if (failure.error)
        throw *failure.error;
    return items.reached();
}

}  // namespace

void run_paper_tasks(int count, const std::function<void(int)>& work)
{
    run_paper_tasks(count, work, paper_task_minimum, paper_tile_take);
}

void run_paper_tasks(int count, const std::function<void(int)>& work, int minimum, int per_take)
{
    if (count <= 0)
        return;
    c_task_mgr* pool = count >= minimum ? get_task_mgr("paper") : nullptr;
    if (!pool || pool->worker_count() == 0) {
        in_answering_parts(count, paper_answer_slice, [&](int from, int to) {
            for (int i = from; i < to; ++i)
                work(i);
        });
        return;
    }
    if (!busy_window_open()) {
        run_paper_part(*pool, 0, count, per_take, work, nullptr);
        return;
    }
    // While the windows are kept answering, each part runs for one answer
    // interval, however long its items take (the first touch of new memory
    // and a busy machine make them many times slower than usual), and the
    // windows answer between parts.
    for (int begin = 0; begin < count;) {
        if (begin > 0)
            answer_windows();
        const std::uint32_t until = timeGetTime() + answer_interval_ms;
        begin = run_paper_part(*pool, begin, count, per_take, work, &until);
    }
}

std::vector<tile_memory_run> large_page_parts(const std::vector<tile_memory_run>& runs)
{
    std::vector<tile_memory_run> parts;
    auto page_of = [](const unsigned char* p) {
        return reinterpret_cast<std::uintptr_t>(p) / tile_memory_parts::part_bytes;
    };
    for (const tile_memory_run& run : runs) {
        const tile_memory_parts cut{run};
        for (int i = 0; i < cut.count(); ++i) {
            const tile_memory_run part = cut.part(i);
            if (!parts.empty() && page_of(parts.back().start) == page_of(part.start)) {
                parts.back().bytes = std::size_t(part.start + part.bytes - parts.back().start);
                continue;
            }
            parts.push_back(part);
        }
    }
    return parts;
}

void provide_memory_on_workers(const std::vector<tile_memory_run>& runs)
{
    const std::vector<tile_memory_run> parts = large_page_parts(runs);
    // Two large pages are already worth a worker's wake-up.
    run_paper_tasks(int(parts.size()), [&](int i) {
        // Failing costs nothing but the faults the writes then take.
        platform::populate_pages(parts[std::size_t(i)].start, parts[std::size_t(i)].bytes);
    }, 2, paper_page_take);
}

}  // namespace paint
