#include "foundation/tasks/task_mgr.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <unordered_set>
#include <utility>

#include "foundation/services.h"
#include "platform/core/caught_exception.h"
#include "platform/core/exception.h"
#include "platform/core/debug_output.h"
#include "platform/core/system_info.h"

namespace paint {

namespace {

std::atomic<c_task_mgr*> the_manager{nullptr};
std::atomic<int> processor_count_cache{0};

void debug_line(const std::string& text) { OutputDebugStringA((text + "\n").c_str()); }

}  // namespace

// c_task

c_task::~c_task()
{
    if (queued_on_)
        queued_on_->forget(this);
}

// c_thread

c_thread::~c_thread()
{
    request_stop();
    handle.join();
}

bool c_thread::start_thread()
{
    if (handle.started())
        return true;
    if (!handle.start([this] { task_thread_proc(this); }))
        return false;
    id = handle.id();
    return true;
}

void task_thread_proc(c_thread* thread)
{
    c_task_mgr* mgr = thread->manager;
    std::uint64_t last_run = 0;
    while (!thread->stop.load()) {
        last_run = mgr->wait_for_run(thread, last_run);
        if (thread->stop.load())
            break;
        c_task* task = mgr->take_task();
        while (task) {
            mgr->run_task(task);
            task = mgr->finish_and_take(task);
        }
    }
}

// c_task_mgr

c_task_mgr::c_task_mgr(int worker_count)
{
    for (int i = 0; i < worker_count; ++i)
        threads.push_back(new c_thread(this));
}

c_task_mgr::~c_task_mgr()
{
    // The stop flags are set under the wake mutex, so a worker either sees
    // its flag before it sleeps or is woken by the notification; then the
    // workers are joined before anything they use goes away.
    {
        std::lock_guard<std::mutex> hold(wake_mutex_);
        for (c_thread* t : threads)
            t->request_stop();
    }
    wake_.notify_all();
    for (c_thread* t : threads)
        delete t;
    threads.resize(0);
    // Tasks queued but never run still belong to the manager; kept ones
    // outlive it and must not find it again when they are destroyed.
    c_critical_section::lock hold(list_lock);
    for (c_task* task : all_tasks)
        release(task);
}

void c_task_mgr::release(c_task* task)
{
    task->queued_on_ = nullptr;
    if (!task->keep)
        delete task;
}

void c_task_mgr::add_task(c_task* task)
{
    // A kept task may be queued again for a later run.
    task->done.store(0);
    c_critical_section::lock hold(list_lock);
    task->queued_on_ = this;
    all_tasks.push_back(task);
    todo_tasks.push_back(task);
    unfinished_.fetch_add(1);
}

void c_task_mgr::forget(c_task* task)
{
    c_critical_section::lock hold(list_lock);
    all_tasks.remove(task);
    done_tasks.remove(task);
    if (todo_tasks.remove(task)) {
        lost_task_.store(true);
        one_less_unfinished();
    }
}

void c_task_mgr::one_less_unfinished()
{
    if (unfinished_.fetch_sub(1) != 1)
        return;
    // Taking the mutex orders this wake after the caller's last look at the
    // count, so the wake cannot fall between that look and its sleep.
    std::lock_guard<std::mutex> wake(done_mutex_);
    all_done_.notify_all();
}

void c_task_mgr::execute()
{
    if (all_tasks.empty()) {
        if (lost_task_.exchange(false))
            throw Exception("error", "task_mgr.task_destroyed");
        return;
    }
    if (!done_tasks.empty()) {
        dump_tasks();
        throw Exception("error", "task_mgr.done_tasks_left");
    }
    if (running.load())
        throw Exception("error", "task_mgr.already_running");
    if (todo_tasks.size() != all_tasks.size())
        debug_line("todo_task_list.size() != task_list.size()");
    failed_.store(false);
    running.store(1);
    run_all();
    running.store(0);
    reset();
    // Code not written yet stays itself, so the "error" of a failed task
    // never hides it.
    if (std::exception_ptr missing = std::exchange(not_built_, nullptr))
        std::rethrow_exception(missing);
    if (failed_.exchange(false))
        throw Exception("error", "task_mgr.task_failed");
    if (lost_task_.exchange(false))
        throw Exception("error", "task_mgr.task_destroyed");
}

void c_task_mgr::wake_workers()
{
    for (c_thread* t : threads)
        t->start_thread();
    {
        std::lock_guard<std::mutex> hold(wake_mutex_);
        ++run_number_;
    }
    wake_.notify_all();
}

std::uint64_t c_task_mgr::wait_for_run(const c_thread* thread, std::uint64_t last_run)
{
    std::unique_lock<std::mutex> hold(wake_mutex_);
    wake_.wait(hold, [&] { return run_number_ != last_run || thread->stop.load(); });
    return run_number_;
}

void c_task_mgr::run_all()
{
    wake_workers();
    c_task* task = take_task();
    while (task) {
        run_task(task);
        task = finish_and_take(task);
    }
    wait_all_done();
}

void c_task_mgr::wait_all_done()
{
    // The tasks still on workers finish within the run; the last one to
    // finish wakes this thread.
    std::unique_lock<std::mutex> hold(done_mutex_);
    all_done_.wait(hold, [this] { return unfinished_.load() == 0; });
}

void c_task_mgr::reset()
{
    c_critical_section::lock hold(list_lock);
    if (unfinished_.load() != 0) {
        // Tasks that never ran stay queued for the next run; the finished
        // ones are released.
        std::unordered_set<c_task*> finished(done_tasks.begin(), done_tasks.end());
        ptrvector<c_task> waiting;
        for (c_task* task : all_tasks) {
            if (finished.count(task))
                release(task);
            else
                waiting.push_back(task);
        }
        all_tasks.swap(waiting);
        done_tasks.resize(0);
        todo_tasks = all_tasks;
        throw Exception("error", "task_mgr.reset_tasks_not_done");
    }
    for (c_task* task : all_tasks)
        release(task);
    all_tasks.resize(0);
    done_tasks.resize(0);
    todo_tasks.resize(0);
}

c_task* c_task_mgr::take_task_locked()
{
    if (!running.load() || todo_tasks.empty())
        return nullptr;
    c_task* task = todo_tasks.back();
    todo_tasks.pop_back();
    return task;
}

c_task* c_task_mgr::take_task()
{
    c_critical_section::lock hold(list_lock);
    return take_task_locked();
}

c_task* c_task_mgr::finish_and_take(c_task* finished)
{
    c_critical_section::lock hold(list_lock);
    c_task* next = take_task_locked();
    done_tasks.push_back(finished);
    finished->done.store(1, std::memory_order_release);
    one_less_unfinished();
    return next;
}

void c_task_mgr::run_task(c_task* task)
{
    try {
        task->run();
    } catch (const ENotBuilt&) {
        failed_.store(true);
        c_critical_section::lock hold(list_lock);
        if (!not_built_)
            not_built_ = std::current_exception();
    } catch (...) {
        // Tasks have no channel of their own: the run drains and execute
        // raises "error" afterwards, so the reason is told here.
        debug_print_caught();
        failed_.store(true);
    }
}

void c_task_mgr::dump_tasks()
{
    std::string text;
    auto add = [&](const ptrvector<c_task>& list) {
        for (int i = 0; i < list.size() && i < 100; ++i) {
            text += std::to_string(reinterpret_cast<std::uintptr_t>(list[i]));
            text += list[i]->done.load() ? "done" : "todo";
            debug_line(text);
            text.clear();
        }
    };
    add(all_tasks);
    debug_line("@@@");
    add(done_tasks);
}

// The process-wide manager

c_task_mgr* get_task_mgr(const AnsiString& pool_name)
{
    int processors = processor_count_cache.load();
    if (processors == 0) {
        processors = platform::processor_count();
        processor_count_cache.store(processors);
    }
    if (processors <= 1)
        return nullptr;
    if (pool_name == "update")
        return nullptr;
    c_task_mgr* mgr = the_manager.load();
    if (!mgr) {
        mgr = new c_task_mgr(processors - 1);
        the_manager.store(mgr);
    }
    return mgr;
}

void delete_task_mgr()
{
    delete the_manager.exchange(nullptr);
    processor_count_cache.store(0);
}

void* task_safe_alloc(std::size_t bytes) { return std::malloc(bytes ? bytes : 1); }

void* task_safe_calloc(std::size_t bytes) { return std::calloc(bytes ? bytes : 1, 1); }

void task_safe_free(void* p) { std::free(p); }

void c_pic_update::run() { services().recomposite_tile(pic, x, y, flag); }

void queue_pic_update(Pic* pic, int x, int y, int flag)
{
    c_task_mgr* mgr = get_task_mgr("");
    if (!mgr) {
        c_pic_update update(pic, x, y, flag);
        update.run();
        return;
    }
    mgr->add_task(new c_pic_update(pic, x, y, flag));
}

}  // namespace paint
