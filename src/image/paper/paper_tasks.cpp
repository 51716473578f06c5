#include "image/paper/paper_tasks.h"

#include <algorithm>
#include <mutex>
#include <optional>

#include "foundation/busy_window.h"
#include "foundation/tasks/task_mgr.h"
#include "platform/core/exception.h"

namespace paint {

namespace {

struct first_failure {
    std::mutex lock;
    std::optional<Exception> error;
};

class paper_run_task : public c_task {
public:
    paper_run_task(const std::function<void(int)>& work, int begin, int end, first_failure& failure)
        : work_(work), begin_(begin), end_(end), failure_(failure)
    {
    }
    void run() override
    {
        try {
            for (int i = begin_; i < end_; ++i)
                work_(i);
        } catch (const Exception& e) {
            std::lock_guard<std::mutex> hold(failure_.lock);
            if (!failure_.error)
                failure_.error = e;
        }
    }

private:
    const std::function<void(int)>& work_;
    int begin_, end_;
    first_failure& failure_;
};

}  // namespace

namespace {

void run_paper_slice(int from, int to, const std::function<void(int)>& work)
{
    const int count = to - from;
    c_task_mgr* pool = count >= paper_task_minimum ? get_task_mgr("paper") : nullptr;
    if (!pool || pool->worker_count() == 0) {
        for (int i = from; i < to; ++i)
            work(i);
        return;
    }
    // Four runs per thread, so a thread slowed by other work on the machine
    // leaves its share to the others; a run is at least eight tiles.
    const int threads = pool->worker_count() + 1;
    const int run = std::max(8, (count + 4 * threads - 1) / (4 * threads));
    first_failure failure;
    for (int begin = from; begin < to; begin += run)
        pool->add_task(new paper_run_task(work, begin, std::min(to, begin + run), failure));
    pool->execute();
    if (failure.error)
        throw *failure.error;
}

}  // namespace

void run_paper_tasks(int count, const std::function<void(int)>& work)
{
    in_answering_parts(count, paper_answer_slice,
                       [&](int from, int to) { run_paper_slice(from, to, work); });
}

}  // namespace paint
