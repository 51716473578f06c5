// The worker pool. The user-interface thread cuts heavy loops (rows of large
// dabs, fills, tile compositing) into tasks, queues them under a pool name
// and runs the pool; the workers and the calling thread take tasks until
// none is left, and execute returns only when every task has finished.
//
// One manager serves every pool name, with processors - 1 workers (none on
// one processor, where get_task_mgr gives null and callers work alone).
// Workers start on the first run and sleep between runs on a run counter
// kept under a mutex: each run raises it, and a worker goes back to sleep
// only while the counter still equals the last run it joined, so a worker
// that was not yet asleep when a run began still joins it. Workers are
// stopped and joined when the manager is deleted.
//
// The manager keeps its own count of queued tasks that have not finished,
// so it never asks a task's memory whether the task is done or alive: the
// caller sleeps until the count reaches zero, and a task destroyed while
// still queued takes itself off the lists in its destructor.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>

#include "foundation/tasks/locks.h"
#include "foundation/ptrvector.h"
#include "platform/core/ansi_string.h"

namespace paint {

class Pic;
class c_task_mgr;

// One work item. A task without the keep flag belongs to the manager once
// queued and is deleted after the run; a kept task is its owner's.
// A task must outlive the run it is queued for; one destroyed before it ran
// is never run, and the run then raises "error".
class c_task {
public:
    c_task() = default;
    // Takes a still-queued task off its manager's lists.
    virtual ~c_task();
    c_task(const c_task&) = delete;
    c_task& operator=(const c_task&) = delete;

    virtual void run() {}

    unsigned char keep = 0;
    std::atomic<unsigned char> done{0};  // set when run has returned

private:
    friend class c_task_mgr;
    c_task_mgr* queued_on_ = nullptr;  // the manager whose lists hold the task
};

// One worker thread of the manager.
class c_thread {
public:
    explicit c_thread(c_task_mgr* manager) : manager(manager) {}
    // Stops and joins the thread.
    virtual ~c_thread();
    c_thread(const c_thread&) = delete;
    c_thread& operator=(const c_thread&) = delete;

    virtual void set_flag(unsigned char value) { flag = value; }
    virtual unsigned char get_flag() { return flag; }

    // Starts the system thread on task_thread_proc; false when the system
    // refused (the run then goes on with fewer workers).
    bool start_thread();
    bool started() const { return handle.started(); }
    // Asks the thread to end; it does once it wakes (the manager wakes it).
    void request_stop() { stop.store(1); }

    c_task_mgr* manager;
    platform::thread handle;
    std::uint32_t id = 0;
    std::atomic<unsigned char> stop{0};
    unsigned char flag = 1;  // read and written by owners; the pool ignores it
};

class c_task_mgr {
public:
    explicit c_task_mgr(int worker_count);
    // Stops and joins every worker and deletes the queued tasks it owns.
    virtual ~c_task_mgr();
    c_task_mgr(const c_task_mgr&) = delete;
    c_task_mgr& operator=(const c_task_mgr&) = delete;

    // Queues a task (user-interface thread only).
    void add_task(c_task* task);
    // Runs every queued task to completion, then resets. Raises "error"
    // when a run is already in progress, when the previous run did not end
    // cleanly, or after the run when a task threw or a queued task was
    // destroyed before it ran (the pool still drains, and the manager is
    // ready for the next run).
    void execute();
    // The steps of execute.
    void run_all();
    void wait_all_done();
    void reset();

    int worker_count() const { return threads.size(); }

    std::atomic<unsigned char> running{0};
    ptrvector<c_thread> threads;
    ptrvector<c_task> all_tasks;   // every task queued since the last reset
    ptrvector<c_task> todo_tasks;  // queued, not yet taken
    ptrvector<c_task> done_tasks;  // finished
    c_critical_section list_lock;

private:
    friend void task_thread_proc(c_thread* thread);
    friend class c_task;
    // Called by a queued task's destructor: the task leaves every list.
    void forget(c_task* task);
    // Under the list lock: drops the manager's hold on a task leaving the
    // lists, deleting it unless its owner keeps it.
    static void release(c_task* task);
    // Under the list lock: one queued task finished or left; the last one
    // wakes the caller in wait_all_done.
    void one_less_unfinished();
    // Under the list lock: the most recently queued task, or null.
    c_task* take_task_locked();
    c_task* take_task();
    // Marks finished done and takes the next task, in one hold of the lock.
    c_task* finish_and_take(c_task* finished);
    // Runs the task, catching whatever it throws.
    void run_task(c_task* task);
    void dump_tasks();
    // Starts the workers not yet started and wakes every worker for a new run.
    void wake_workers();
    // Blocks until a run after last_run begins or the thread is asked to stop;
    // gives the run's number.
    std::uint64_t wait_for_run(const c_thread* thread, std::uint64_t last_run);

    std::atomic<bool> failed_{false};
    std::atomic<bool> lost_task_{false};  // a queued task was destroyed before it ran
    // Queued tasks not yet finished, written under the list lock; the caller
    // sleeps on all_done_ until it is zero.
    std::atomic<int> unfinished_{0};
    std::mutex done_mutex_;
    std::condition_variable all_done_;
    std::exception_ptr not_built_;  // the first task that reached code not written yet
    std::mutex wake_mutex_;
    std::condition_variable wake_;
    std::uint64_t run_number_ = 0;  // under wake_mutex_
};

// The worker loop: wait for the next run, take tasks while it lasts.
void task_thread_proc(c_thread* thread);

// The manager for the pool name, or null when work should stay on the
// calling thread: always on one processor, and always for "update".
c_task_mgr* get_task_mgr(const AnsiString& pool_name);
// Deletes the manager (its workers are joined). The next get_task_mgr asks
// the system for the processor count again.
void delete_task_mgr();

// Bitmap memory, taken and given back inside tasks as well as outside them
// (the system allocator is safe on every thread). Memory from
// task_safe_alloc goes back through task_safe_free.
void* task_safe_alloc(std::size_t bytes);
void task_safe_free(void* p);
// As task_safe_alloc, every byte 0. Large blocks come straight from the
// system and take memory only where they are later written.
void* task_safe_calloc(std::size_t bytes);

// The task of the "update" pool: recomposites one tile of a picture.
class c_pic_update : public c_task {
public:
    c_pic_update(Pic* pic, int x, int y, int flag) : pic(pic), x(x), y(y), flag(flag) {}
    void run() override;

    Pic* pic;
    int x, y, flag;
};

// Queues a c_pic_update on the manager; where there is none the tile is
// recomposited at once.
void queue_pic_update(Pic* pic, int x, int y, int flag);

}  // namespace paint
