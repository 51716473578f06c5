/*
 * Checks the event, critical section and thread wrappers with real threads that report through
 * atomics. Their results are read after a join or once a counter shows that both threads got
 * through.
 */
#include "platform/core/threads.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {

TEST(ManualEvent, SetStaysSignalledUntilReset)
{
    platform::manual_event e;
    EXPECT_FALSE(e.wait(0));
    e.set();
    EXPECT_TRUE(e.wait(0));
    EXPECT_TRUE(e.wait(0));
    e.reset();
    EXPECT_FALSE(e.wait(1));
}

TEST(ManualEvent, PulseReleasesWaitersAndLeavesItUnsignalled)
{
    platform::manual_event e;
    std::atomic<int> waiting{0}, released{0};
    platform::thread a, b;
    auto waiter = [&] {
        ++waiting;
        e.wait();
        ++released;
    };
    ASSERT_TRUE(a.start(waiter));
    ASSERT_TRUE(b.start(waiter));
    while (waiting.load() < 2)
        std::this_thread::yield();
    // Both are in wait() (or about to be): pulse until both came out, since
    // a thread can count itself before it actually waits.
    while (released.load() < 2) {
        e.pulse();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    a.join();
    b.join();
    EXPECT_FALSE(e.is_set());
    EXPECT_FALSE(e.wait(1));  // a later waiter is not released by old pulses
}

TEST(CriticalSection, TheHoldingThreadMayEnterAgain)
{
    platform::critical_section cs;
    cs.enter();
    cs.enter();
    // Starts as true, so the false seen below must come from the other thread's attempt.
    std::atomic<bool> other_got_it{true};
    platform::thread t;
    t.start([&] { other_got_it = cs.try_enter(); });
    t.join();
    EXPECT_FALSE(other_got_it.load());
    cs.leave();
    cs.leave();
    // Both enters are now matched by a leave, and a joined thread object can be started again.
    t.start([&] {
        other_got_it = cs.try_enter();
        if (other_got_it)
            cs.leave();
    });
    t.join();
    EXPECT_TRUE(other_got_it.load());
}

TEST(Thread, IsJoinedWhenDestroyed)
{
    std::atomic<bool> finished{false};
    {
        platform::thread t;
        ASSERT_TRUE(t.start([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            finished = true;
        }));
        EXPECT_NE(t.id(), 0u);
        // A thread object refuses a second start before it has been joined.
        EXPECT_FALSE(t.start([] {}));
    }
    // The flag is set only after the sleep, so it is true here because the destructor waited.
    EXPECT_TRUE(finished.load());
}

}  // namespace
