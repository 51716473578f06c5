/*
 * Runs the task manager with zero, one and several workers and checks results, clean-up and error
 * reporting. Tasks are queued with add_task, and execute then runs them on the calling thread and
 * the workers and returns when the run has drained. Tasks write to slots owned by the test, so
 * results can be read once execute is back. Failures inside tasks come out of execute as one
 * exception, after which the same manager must still work. The last group tests the shared manager
 * behind get_task_mgr, which depends on the processor count.
 */
#include "foundation/tasks/task_mgr.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "foundation/services.h"
#include "platform/core/exception.h"
#include "platform/core/system_info.h"
#include "support/test_services.h"
#include "support/throw_reason.h"

namespace {

using namespace paint;

// Sums a slice of values into its own slot; counts live instances.
std::atomic<int> live_tasks{0};

// Holds plain pointers, so the input vector and the output slot must outlive the run and must not
// be resized while the task is queued. The constructor and destructor keep live_tasks in step,
// which is how the tests detect a task deleted too late or not at all.
struct sum_task : c_task {
    const std::vector<int>* values;
    int begin, end;
    long long* out;
    sum_task(const std::vector<int>* v, int b, int e, long long* o) : values(v), begin(b), end(e), out(o)
    {
        ++live_tasks;
    }
    ~sum_task() override { --live_tasks; }
    void run() override
    {
        long long s = 0;
        // Each value v adds v * 3 + 1, so even a slice of zeros gives a positive sum and cannot be
        // mistaken for a slot that was not written.
        for (int i = begin; i < end; ++i)
            s += (*values)[i] * 3 + 1;
        *out = s;
    }
};

// Throws either the platform's Exception or a standard one, because the manager has to catch both
// kinds on a worker thread; an exception that leaves a thread function ends the program.
struct throwing_task : c_task {
    bool as_exception;
    explicit throwing_task(bool e) : as_exception(e) {}
    void run() override
    {
        if (as_exception)
            throw Exception("task failed");
        throw std::runtime_error("other failure");
    }
};

// Queues task_count tasks of eight values each, runs them and adds up their slots. Task 2, for
// instance, covers values 16 to 23. The input depends on task_count alone, so two calls with the
// same count must return the same total whatever the number of workers.
long long run_sums(c_task_mgr& mgr, int task_count)
{
    std::vector<int> values(task_count * 8);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = int(i % 1000);
    // The slots start at -1, a value no sum can have, so the check after the run catches a task
    // that was skipped.
    std::vector<long long> partial(task_count, -1);
    for (int t = 0; t < task_count; ++t)
        mgr.add_task(new sum_task(&values, t * 8, t * 8 + 8, &partial[t]));
    mgr.execute();
    long long total = 0;
    for (long long p : partial) {
        EXPECT_GE(p, 0);
        total += p;
    }
    return total;
}

// The state between runs: no task in any list and none counted as running. Later runs build on it,
// since execute refuses to start with entries left in done_tasks.
void expect_idle(const c_task_mgr& mgr)
{
    EXPECT_EQ(mgr.all_tasks.size(), 0);
    EXPECT_EQ(mgr.todo_tasks.size(), 0);
    EXPECT_EQ(mgr.done_tasks.size(), 0);
    EXPECT_EQ(mgr.running.load(), 0);
}

TEST(TaskMgr, ThousandsOfTasksGiveTheSameResultWithOneWorkerAndWithAll)
{
    const int all = std::max(1, platform::processor_count() - 1);
    c_task_mgr none(0), one(1), many(all);
    // A manager without workers runs everything on this thread and so gives the reference. With
    // 5000 tasks there are 40000 values, 0 to 999 repeated 40 times, which sum to 19980000; times
    // 3 plus 40000 gives 59980000.
    const long long expected = run_sums(none, 5000);
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(run_sums(one, 5000), expected);
        EXPECT_EQ(run_sums(many, 5000), expected);
    }
    expect_idle(one);
    expect_idle(many);
    EXPECT_EQ(live_tasks.load(), 0);  // tasks without the keep flag are deleted
}

TEST(TaskMgr, KeptTasksSurviveTheRun)
{
    c_task_mgr mgr(2);
    std::vector<int> values(64, 1);
    std::vector<long long> out(8);
    std::vector<std::unique_ptr<sum_task>> kept;
    for (int t = 0; t < 8; ++t) {
        kept.emplace_back(new sum_task(&values, t * 8, t * 8 + 8, &out[t]));
        // The flag leaves ownership with the unique_ptr. Without it the manager would delete the
        // task after the run and the pointer would delete it a second time.
        kept.back()->keep = 1;
        mgr.add_task(kept.back().get());
    }
    mgr.execute();
    expect_idle(mgr);
    for (auto& t : kept) {
        EXPECT_EQ(t->done.load(), 1);
        // Eight values of 1 give 8 * (1 * 3 + 1) = 32.
        EXPECT_EQ(*t->out, 32);
    }
    kept.clear();
    EXPECT_EQ(live_tasks.load(), 0);
}

TEST(TaskMgr, EmptyExecuteChangesNothing)
{
    c_task_mgr mgr(2);
    mgr.execute();
    expect_idle(mgr);
}

TEST(TaskMgr, BrokenStatesAreRefusedWithError)
{
    c_task_mgr mgr(1);
    auto* task = new c_task;
    mgr.add_task(task);
    // A task that is not done cannot be reset away; it stays queued.
    EXPECT_THROW_REASON(mgr.reset(), "error", "task_mgr.reset_tasks_not_done");
    EXPECT_EQ(mgr.todo_tasks.size(), 1);
    // A done list left over from a broken run stops the next run (after a
    // diagnostic dump) until it is cleared.
    mgr.done_tasks.push_back(task);
    EXPECT_THROW_REASON(mgr.execute(), "error", "task_mgr.done_tasks_left");
    mgr.done_tasks.resize(0);
    mgr.execute();
    expect_idle(mgr);
}

// A kept task destroyed by its owner while still queued leaves the lists
// at once: it is never run, the run raises "error" after the others ran,
// and a kept task that outlives its manager does not reach back to it.
TEST(TaskMgr, AQueuedTaskDestroyedBeforeItsRunIsNeverRun)
{
    for (int workers : {0, 2}) {
        c_task_mgr mgr(workers);
        std::vector<int> values(32, 1);
        std::vector<long long> out(4, -1);
        auto gone = std::make_unique<sum_task>(&values, 0, 8, &out[0]);
        gone->keep = 1;
        mgr.add_task(gone.get());
        for (int t = 1; t < 4; ++t)
            mgr.add_task(new sum_task(&values, t * 8, t * 8 + 8, &out[t]));
        // Destroys the task while the manager still has it queued. Its destructor has to take it
        // out of the lists, or the run would follow a dangling pointer.
        gone.reset();
        EXPECT_THROW_REASON(mgr.execute(), "error", "task_mgr.task_destroyed");
        // The slot still holds its starting value, which shows that the destroyed task did not
        // run.
        EXPECT_EQ(out[0], -1);
        for (int t = 1; t < 4; ++t)
            EXPECT_EQ(out[t], 8 * 4);
        expect_idle(mgr);
        EXPECT_EQ(run_sums(mgr, 50), run_sums(mgr, 50));
    }
    // Null pointers will do here because this task is queued but no execute follows.
    auto outlives = std::make_unique<sum_task>(nullptr, 0, 0, nullptr);
    outlives->keep = 1;
    {
        c_task_mgr mgr(1);
        mgr.add_task(outlives.get());
    }
    // The manager is already gone, so the task must have been detached from it by now; its
    // destructor would otherwise touch freed memory.
    outlives.reset();
    EXPECT_EQ(live_tasks.load(), 0);
}

TEST(TaskMgr, AThrowingTaskSurfacesAsErrorAndTheManagerStaysUsable)
{
    for (int workers : {0, 1, 3}) {
        c_task_mgr mgr(workers);
        std::vector<int> values(800, 2);
        std::vector<long long> out(100, -1);
        for (int t = 0; t < 100; ++t) {
            // Two extra tasks go in among the 100 sums, one for each kind of exception. Both fail
            // in the same run, yet execute reports a single task_failed.
            if (t == 17)
                mgr.add_task(new throwing_task(true));
            if (t == 60)
                mgr.add_task(new throwing_task(false));
            mgr.add_task(new sum_task(&values, t * 8, t * 8 + 8, &out[t]));
        }
        EXPECT_THROW_REASON(mgr.execute(), "error", "task_mgr.task_failed");
        // The pool drained: every other task ran, and all were deleted.
        for (long long v : out)
            EXPECT_EQ(v, 8 * 7);
        expect_idle(mgr);
        EXPECT_EQ(live_tasks.load(), 0);
        EXPECT_EQ(run_sums(mgr, 300), run_sums(mgr, 300));
    }
}

// Code not written yet is not a task failure: the run drains and execute
// raises ENotBuilt itself, once.
TEST(TaskMgr, CodeNotWrittenYetInATaskReachesTheCaller)
{
    // ENotBuilt gets its own path out of execute: it arrives with its type and text intact and is
    // not turned into task_failed.
    struct missing_task : c_task {
        void run() override { throw ENotBuilt("a step not written yet"); }
    };
    for (int workers : {0, 3}) {
        c_task_mgr mgr(workers);
        std::vector<int> values(800, 2);
        std::vector<long long> out(100, -1);
        for (int t = 0; t < 100; ++t) {
            if (t == 30)
                mgr.add_task(new missing_task);
            mgr.add_task(new sum_task(&values, t * 8, t * 8 + 8, &out[t]));
        }
        // Written as a try block because the message is checked as well as the type. An exception
        // of another type is not caught here and fails the test.
        try {
            mgr.execute();
            ADD_FAILURE() << "nothing raised with " << workers << " workers";
        } catch (const ENotBuilt& e) {
            EXPECT_STREQ(e.what(), "a step not written yet");
        }
        for (long long v : out)
            EXPECT_EQ(v, 8 * 7);
        expect_idle(mgr);
        EXPECT_EQ(run_sums(mgr, 300), run_sums(mgr, 300));
    }
}

TEST(TaskMgr, NestedExecuteIsRefusedAndTheRunGoesOn)
{
    struct nesting_task : c_task {
        c_task_mgr* mgr;
        std::atomic<int>* refused;
        void run() override
        {
            // Only the calling thread may start a run; a second one from
            // inside a run is refused.
            mgr->add_task(new c_task);
            // The refusal is caught inside the task. If it escaped from run, the outer execute
            // would count the task as failed and raise an error of its own.
            try {
                mgr->execute();
            } catch (const Exception&) {
                ++*refused;
            }
        }
    };
    c_task_mgr mgr(0);  // everything on this thread
    std::atomic<int> refused{0};
    auto* t = new nesting_task;
    t->mgr = &mgr;
    t->refused = &refused;
    mgr.add_task(t);
    mgr.execute();
    EXPECT_EQ(refused.load(), 1);
    expect_idle(mgr);
}

TEST(TaskMgr, WorkersRunTasksAndAreJoinedWithTheManager)
{
    // Counts the runs that happen on a thread other than the one that queued the task.
    struct where_task : c_task {
        std::atomic<int>* off_thread;
        std::thread::id caller;
        void run() override
        {
            if (std::this_thread::get_id() != caller)
                ++*off_thread;
            // The pause keeps the calling thread busy long enough for a worker to wake and take a
            // task; without it the caller could finish all eight first.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    };
    // Declared outside the manager's block so that it outlives the workers that increment it.
    std::atomic<int> off_thread{0};
    {
        c_task_mgr mgr(2);
        // Which thread takes a task is up to the scheduler, so the test allows up to 20 rounds and
        // stops as soon as one task has run on a worker.
        for (int round = 0; round < 20 && off_thread.load() == 0; ++round) {
            for (int i = 0; i < 8; ++i) {
                auto* t = new where_task;
                t->off_thread = &off_thread;
                t->caller = std::this_thread::get_id();
                mgr.add_task(t);
            }
            mgr.execute();
        }
        EXPECT_EQ(mgr.threads[0]->get_flag(), 1);
    }  // joins both workers; ThreadSanitizer or a hang would show a leak
    EXPECT_GT(off_thread.load(), 0);
}

// Many short runs, each of one task per thread where every task waits for
// all the others to start: a run finishes at once only when every worker
// joined it. A worker that misses the start of a run leaves a task waiting
// until the deadline, which the test reports.
TEST(TaskMgr, EveryShortRunReachesEveryWorker)
{
    constexpr int workers = 3, runs = 400;
    // The plain members are written by the thread that runs the task and read by the test after
    // execute has returned. The counter is shared by the whole run and therefore atomic.
    struct meet_task : c_task {
        std::atomic<int>* arrived = nullptr;
        bool all_met = false;
        bool ran = false;
        std::thread::id thread;
        void run() override
        {
            ran = true;
            thread = std::this_thread::get_id();
            arrived->fetch_add(1);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            // Holds its thread until all workers + 1 = 4 tasks have started. A held thread cannot
            // take a second task, so the wait ends early only if four threads are taking part. The
            // deadline turns a missed start into a failed check instead of a hang.
            while (arrived->load() < workers + 1 && std::chrono::steady_clock::now() < deadline)
                std::this_thread::yield();
            all_met = arrived->load() == workers + 1;
        }
    };
    c_task_mgr mgr(workers);
    for (int run = 0; run < runs; ++run) {
        std::atomic<int> arrived{0};
        std::vector<std::unique_ptr<meet_task>> tasks;
        // The bound is inclusive: three workers and the calling thread need four tasks.
        for (int i = 0; i <= workers; ++i) {
            tasks.emplace_back(new meet_task);
            tasks.back()->keep = 1;
            tasks.back()->arrived = &arrived;
            mgr.add_task(tasks.back().get());
        }
        mgr.execute();
        std::vector<std::thread::id> threads;
        for (auto& t : tasks) {
            ASSERT_TRUE(t->ran && t->done.load()) << "run " << run;
            ASSERT_TRUE(t->all_met) << "run " << run << ": a worker missed the run";
            threads.push_back(t->thread);
        }
        // Sorting puts equal ids side by side, and unique then returns the end only if there were
        // no repeats, meaning that four different threads ran the four tasks.
        std::sort(threads.begin(), threads.end());
        ASSERT_EQ(std::unique(threads.begin(), threads.end()), threads.end()) << "run " << run;
        expect_idle(mgr);
    }
}

// The shared manager and the processor count are global. TearDown also runs after a failed ASSERT,
// so one test's settings do not leak into the next.
struct pool_globals : ::testing::Test {
    void TearDown() override
    {
        delete_task_mgr();
        platform::set_processor_count(0);
    }
};

TEST_F(pool_globals, OneProcessorMeansNoManager)
{
    // An existing manager would be handed out again with its old worker count, so it is deleted
    // before the processor count is changed.
    delete_task_mgr();
    platform::set_processor_count(1);
    for (const char* name : {"", "blend", "drawbitmap2", "fill", "update"})
        EXPECT_EQ(get_task_mgr(name), nullptr) << name;
}

TEST_F(pool_globals, EveryPoolButUpdateSharesOneManager)
{
    delete_task_mgr();
    platform::set_processor_count(4);
    c_task_mgr* mgr = get_task_mgr("blend");
    ASSERT_NE(mgr, nullptr);
    // Four processors give three workers, because the thread that calls execute does a share of
    // the work too.
    EXPECT_EQ(mgr->worker_count(), 3);
    EXPECT_EQ(get_task_mgr("drawbitmap2"), mgr);
    EXPECT_EQ(get_task_mgr(""), mgr);
    EXPECT_EQ(get_task_mgr("update"), nullptr);
}

TEST_F(pool_globals, SafeAllocationInsideARun)
{
    delete_task_mgr();
    platform::set_processor_count(3);
    c_task_mgr* mgr = get_task_mgr("fill");
    struct alloc_task : c_task {
        void run() override
        {
            for (int i = 0; i < 50; ++i) {
                auto* p = static_cast<unsigned char*>(task_safe_alloc(1000));
                // Writes the last byte of the block, so a block that is too short can show up
                // under a memory checker. The 40 tasks make 2000 such allocations, many of them at
                // the same time.
                p[999] = 1;
                task_safe_free(p);
            }
        }
    };
    for (int i = 0; i < 40; ++i)
        mgr->add_task(new alloc_task);
    mgr->execute();
    void* p = task_safe_alloc(0);  // outside a run: plain allocation
    EXPECT_NE(p, nullptr);
    task_safe_free(p);
}

TEST_F(pool_globals, PictureUpdatesReachTheServices)
{
    // Packs the three arguments into one number, so that 1, 2, 3 is recorded as 123 and a swapped
    // argument shows. The picture pointer is ignored, which is why the test can pass null.
    struct recorder : test::test_services {
        std::atomic<int> calls{0};
        std::atomic<int> last_flag{0};
        void recomposite_tile(Pic*, int x, int y, int flag) override
        {
            ++calls;
            last_flag = x * 100 + y * 10 + flag;
        }
    } fake;
    app_services* previous = install_services(&fake);
    delete_task_mgr();
    platform::set_processor_count(1);
    queue_pic_update(nullptr, 1, 2, 3);  // no manager: runs at once
    EXPECT_EQ(fake.calls.load(), 1);
    EXPECT_EQ(fake.last_flag.load(), 123);

    delete_task_mgr();
    // With two processors there is a manager, so the update becomes a task and reaches the service
    // when execute runs it.
    platform::set_processor_count(2);
    queue_pic_update(nullptr, 4, 5, 6);
    EXPECT_EQ(fake.calls.load(), 1);  // queued
    get_task_mgr("")->execute();
    EXPECT_EQ(fake.calls.load(), 2);
    EXPECT_EQ(fake.last_flag.load(), 456);
    // The recorder lives on this stack frame, so the previous services go back in before it is
    // destroyed.
    install_services(previous);
}

}  // namespace
