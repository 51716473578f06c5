/*
 * Splits index ranges into tasks for a worker pool and waits for them, or does the work on the
 * calling thread when there is no pool. Exceptions can't cross from a worker to the caller, so
 * chunk_task keeps the first in a shared slot and run_in_chunks raises it again. scratch_pool
 * lends buffer sets to those tasks under a lock.
 */
#include "formats/psd_tasks.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "foundation/tasks/task_mgr.h"
#include "image/tiles/tile_memory.h"
#include "platform/core/exception.h"
#include "platform/core/reserved_memory.h"

namespace paint {

AnsiString format_task_pool = "psd";

namespace {

struct failure_slot {
    std::mutex lock;
    std::optional<Exception> first;
};

class chunk_task : public c_task {
public:
    chunk_task(const std::function<void(int, int)>& work, int begin, int end, failure_slot& failure)
        : work_(work), begin_(begin), end_(end), failure_(failure)
    {
    }
    void run() override
    {
        try {
            work_(begin_, end_);
        } catch (const Exception& e) {
            std::lock_guard<std::mutex> hold(failure_.lock);
            if (!failure_.first)
                failure_.first = e;
        }
    }

private:
    const std::function<void(int, int)>& work_;
    int begin_, end_;
    failure_slot& failure_;
};

}  // namespace

void run_in_chunks(int count, int chunk, const std::function<void(int begin, int end)>& work)
{
    if (count <= 0)
        return;
    // A range that fits one chunk needs no task. Without a pool, work gets the whole range in one
    // call, so it must not count on ranges of chunk size.
    c_task_mgr* pool = count > chunk ? get_task_mgr(format_task_pool) : nullptr;
    if (!pool) {
        work(0, count);
        return;
    }
    failure_slot failure;
    // Count 5 with chunk 2 gives [0, 2), [2, 4) and [4, 5). The tasks refer to work and failure,
    // which both must outlive execute.
    for (int begin = 0; begin < count; begin += chunk)
        pool->add_task(new chunk_task(work, begin, std::min(count, begin + chunk), failure));
    pool->execute();
    if (failure.first)
        throw *failure.first;
}

void populate_new_tile_memory()
{
    const tile_memory_parts parts{take_new_tile_memory()};
    run_in_chunks(parts.count(), 1, [&](int begin, int stop) {
        for (int i = begin; i < stop; ++i) {
            // Failing costs nothing but the faults the fill then takes.
            const tile_memory_run part = parts.part(i);
            platform::populate_pages(part.start, part.bytes);
        }
    });
}

scratch_pool::borrow::borrow(scratch_pool& pool) : pool_(pool)
{
    std::lock_guard<std::mutex> hold(pool_.lock_);
    if (pool_.free_.empty()) {
        set_ = std::make_unique<buffers>();
    } else {
        set_ = std::move(pool_.free_.back());
        pool_.free_.pop_back();
    }
}

scratch_pool::borrow::~borrow()
{
    std::lock_guard<std::mutex> hold(pool_.lock_);
    // The vectors keep their size and contents, so the next borrower finds old bytes in them.
    pool_.free_.push_back(std::move(set_));
}

std::vector<unsigned char>& scratch_pool::borrow::operator[](std::size_t i)
{
    if (set_->size() <= i)
        set_->resize(i + 1);
    return (*set_)[i];
}

}  // namespace paint
