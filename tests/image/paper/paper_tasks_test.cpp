// Work over many paper tiles on the worker pool: every item is done once,
// in one run, or, while the windows are kept answering, in parts that stop
// when their answer interval is over, with the windows answering between.
#include "image/paper/paper_tasks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "foundation/busy_window.h"
#include "platform/core/clock.h"
#include "platform/core/exception.h"

namespace paint {
namespace {

class PaperTasks : public ::testing::Test {
protected:
    void TearDown() override
    {
        set_busy_window_observer(nullptr);
        platform::set_clock({});
    }
};

TEST_F(PaperTasks, EveryItemIsDoneOnceInOneRunOrInAnsweringParts)
{
    struct tasks_case {
        const char* what;
        int count;
        bool busy;
        std::uint32_t ms_per_reading;  // how far the clock moves at each reading
        bool parts;                    // the windows answered between parts
    };
    const tasks_case cases[] = {
        {"no busy window: one run", 20000, false, answer_interval_ms, false},
        {"busy, the clock standing: one part", 20000, true, 0, false},
        {"busy, the clock running: a part per reading", 20000, true, answer_interval_ms, true},
        {"busy, too few items for the workers: one slice", 20, true, answer_interval_ms, false},
    };
    for (const tasks_case& c : cases) {
        static std::atomic<std::uint32_t> now;
        static std::uint32_t step;
        step = c.ms_per_reading;
        platform::set_clock([] { return now += step; });
        int answers = 0;
        set_busy_window_observer([&](busy_event e) { answers += e == busy_event::answered; });
        std::vector<std::atomic<int>> done(std::size_t(c.count));
        {
            std::unique_ptr<c_busy_window> busy(c.busy ? new c_busy_window : nullptr);
            // The workers start once this thread has done an item of its
            // own: items of a few microseconds each would otherwise all be
            // done before this thread first looks at the clock.
            const std::thread::id caller = std::this_thread::get_id();
            std::atomic<bool> caller_started{false};
            run_paper_tasks(c.count, [&](int i) {
                if (std::this_thread::get_id() == caller)
                    caller_started = true;
                else
                    while (!caller_started)
                        std::this_thread::yield();
                const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(2);
                while (std::chrono::steady_clock::now() < until) {
                }
                ++done[std::size_t(i)];
            });
        }
        for (int i = 0; i < c.count; ++i)
            ASSERT_EQ(done[std::size_t(i)].load(), 1) << c.what << ", item " << i;
        if (c.parts)
            EXPECT_GT(answers, 0) << c.what;
        else
            EXPECT_EQ(answers, 0) << c.what;
    }
}

// A failing item of a part is raised again once the part is over; every
// other item is done at most once.
TEST_F(PaperTasks, AFailingItemIsRaisedFromItsPart)
{
    static std::atomic<std::uint32_t> now;
    platform::set_clock([] { return now += answer_interval_ms; });
    c_busy_window busy;
    std::vector<std::atomic<int>> done(3000);
    try {
        run_paper_tasks(3000, [&](int i) {
            if (i == 100)
                throw Exception("error", "paper_tasks.test");
            ++done[std::size_t(i)];
        });
        ADD_FAILURE() << "nothing raised";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.reason(), "paper_tasks.test");
    }
    EXPECT_EQ(done[100].load(), 0);
    for (const std::atomic<int>& d : done)
        EXPECT_LE(d.load(), 1);
}

}  // namespace
}  // namespace paint
