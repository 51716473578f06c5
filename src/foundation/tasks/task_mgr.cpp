#include "foundation/tasks/task_mgr.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <thread>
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
    // Tasks queued but never run still belong to the manager.
    for (c_task* task : all_tasks)
        if (!task->keep)
            delete task;
}

void c_task_mgr::add_task(c_task* task)
{
    // A kept task may be queued again for a later run.
    task->done.store(0);
    c_critical_section::lock hold(list_lock);
    all_tasks.push_back(task);
    todo_tasks.push_back(task);
}

void c_task_mgr::execute()
{
    if (all_tasks.empty())
        return;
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
    for (int i = 0; i < all_tasks.size(); ++i) {
        c_task* task = all_tasks[i];
        // A busy wait: the tasks still on workers finish within the run.
        while (!task->done.load(std::memory_order_acquire))
            std::this_thread::yield();
    }
}

void c_task_mgr::reset()
{
    {
        c_critical_section::lock hold(list_lock);
        bool undone = false;
        for (c_task* task : all_tasks) {
            if (!task->done.load()) {
                undone = true;
                continue;
            }
            if (!task->keep)
                delete task;
        }
        if (undone) {
            // Tasks that never ran stay queued for the next run; those
            // deleted above must not be seen again.
            ptrvector<c_task> waiting;
            for (c_task* task : all_tasks)
                if (!task->done.load())
                    waiting.push_back(task);
            all_tasks.swap(waiting);
            done_tasks.resize(0);
            todo_tasks = all_tasks;
            throw Exception("error", "task_mgr.reset_tasks_not_done");
        }
        all_tasks.resize(0);
        done_tasks.resize(0);
        todo_tasks.resize(0);
    }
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
    return next;
}

void c_task_mgr::run_task(c_task* task)
{
    if (task->destroyed != 0) {
        // A destroyed task is never run; the caller hears of it as "error".
        failed_.store(true);
        return;
    }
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

void* task_safe_alloc(std::size_t bytes)
{
    const std::size_t n = bytes ? bytes : 1;
    c_task_mgr* mgr = the_manager.load();
    if (mgr && mgr->running.load()) {
        c_critical_section::lock hold(mgr->memory_lock);
        return std::malloc(n);
    }
    return std::malloc(n);
}

void* task_safe_calloc(std::size_t bytes)
{
    const std::size_t n = bytes ? bytes : 1;
    c_task_mgr* mgr = the_manager.load();
    if (mgr && mgr->running.load()) {
        c_critical_section::lock hold(mgr->memory_lock);
        return std::calloc(n, 1);
    }
    return std::calloc(n, 1);
}

void task_safe_free(void* p)
{
    c_task_mgr* mgr = the_manager.load();
    if (mgr && mgr->running.load()) {
        c_critical_section::lock hold(mgr->memory_lock);
        std::free(p);
        return;
    }
    std::free(p);
}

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
