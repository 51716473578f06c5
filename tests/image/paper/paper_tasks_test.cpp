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
#include "foundation/tasks/task_mgr.h"
#include "platform/core/clock.h"
#include "platform/core/exception.h"
#include "platform/core/reserved_memory.h"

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

// While the windows answer, a part ends after the take this thread holds
// once the interval is over: with the clock moving an interval at each
// reading, that is one take (of per_take items) between two answers, so an
// item that takes long (a large page of new memory) holds up an answer by
// itself alone.
TEST_F(PaperTasks, ThisThreadRunsOneTakeBetweenAnswers)
{
    const c_task_mgr* pool = get_task_mgr("paper");
    if (!pool || pool->worker_count() == 0)
        GTEST_SKIP() << "no workers: the items go in slices";
    for (const int per_take : {paper_page_take, paper_tile_take}) {
        static std::atomic<std::uint32_t> now;
        platform::set_clock([] { return now += answer_interval_ms; });
        int answers = 0;
        set_busy_window_observer([&](busy_event e) { answers += e == busy_event::answered; });
        const std::thread::id caller = std::this_thread::get_id();
        std::atomic<bool> caller_started{false};
        std::vector<int> own_items_by_answer;
        std::vector<std::atomic<int>> done(400);
        {
            c_busy_window busy;
            run_paper_tasks(int(done.size()), [&](int i) {
                if (std::this_thread::get_id() == caller) {
                    caller_started = true;
                    if (own_items_by_answer.size() <= std::size_t(answers))
                        own_items_by_answer.resize(std::size_t(answers) + 1, 0);
                    ++own_items_by_answer[std::size_t(answers)];
                } else {
                    // The workers wait for this thread's first item, as above.
                    while (!caller_started)
                        std::this_thread::yield();
                }
                ++done[std::size_t(i)];
            }, 2, per_take);
        }
        for (const std::atomic<int>& d : done)
            ASSERT_EQ(d.load(), 1) << per_take;
        ASSERT_FALSE(own_items_by_answer.empty()) << per_take;
        EXPECT_EQ(own_items_by_answer[0], per_take);
        for (std::size_t k = 0; k < own_items_by_answer.size(); ++k)
            EXPECT_LE(own_items_by_answer[k], per_take) << per_take << ", part " << k;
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

// A block of untouched memory starting on a large page, freed at the end.
struct large_pages {
    static constexpr std::size_t page = tile_memory_parts::part_bytes;
    explicit large_pages(int count) : bytes(std::size_t(count + 1) * page), block(platform::reserve_zeroed(bytes))
    {
        base = reinterpret_cast<unsigned char*>((reinterpret_cast<std::uintptr_t>(block) + page - 1) & ~(page - 1));
    }
    ~large_pages() { platform::free_reserved(block, bytes); }
    tile_memory_run at(std::size_t offset, std::size_t length) const { return {base + offset, length}; }
    std::size_t bytes;
    void* block;
    unsigned char* base;
};

// Each byte of each run is in exactly one part; a part lies inside one large
// page and shares it with no other; a part's bytes outside the runs lie
// between two runs of its page.
TEST(LargePageParts, CoverEachRunOnceAPageAtATime)
{
    constexpr std::size_t P = large_pages::page;
    const large_pages memory(4);
    const std::vector<std::vector<tile_memory_run>> cases = {
        {},
        {memory.at(100, 0)},
        {memory.at(100 << 10, 50 << 10)},
        {memory.at(P - 10, 2 * P + 20)},                                        // three pages, unaligned
        {memory.at(10, 20), memory.at(100, 30)},                                // one page, a gap between
        {memory.at(P - 100, 100), memory.at(P, 100)},                           // meeting at a page's edge
        {memory.at(0, P + 10), memory.at(2 * P - 10, 10), memory.at(3 * P, P)},  // the second page shared
        {memory.at(5, 4 * P - 5)},                                              // to the block's end
    };
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const std::vector<tile_memory_run>& runs = cases[k];
        std::vector<unsigned char> in_runs(4 * P, 0), in_parts(4 * P, 0);
        for (const tile_memory_run& r : runs)
            for (std::size_t i = 0; i < r.bytes; ++i)
                in_runs[std::size_t(r.start - memory.base) + i] = 1;
        std::size_t last_page = SIZE_MAX;
        for (const tile_memory_run& part : large_page_parts(runs)) {
            const std::size_t from = std::size_t(part.start - memory.base), to = from + part.bytes;
            ASSERT_GT(part.bytes, 0u) << "case " << k;
            ASSERT_EQ(from / P, (to - 1) / P) << "case " << k << ": a part over two pages";
            ASSERT_NE(from / P, last_page) << "case " << k << ": two parts in one page";
            last_page = from / P;
            // A part begins and ends on run bytes.
            EXPECT_TRUE(in_runs[from] && in_runs[to - 1]) << "case " << k;
            for (std::size_t i = from; i < to; ++i)
                ++in_parts[i];
        }
        for (std::size_t i = 0; i < 4 * P; ++i)
            ASSERT_TRUE(in_runs[i] ? in_parts[i] == 1 : in_parts[i] <= 1) << "case " << k << ", byte " << i;
    }
}

// The memory of the runs is held afterwards, with each byte as it was, and
// an untouched large page past them is not: on this thread and the workers,
// with the windows answering between parts or not.
TEST_F(PaperTasks, ProvidedMemoryIsHeldWithItsBytesKept)
{
    constexpr std::size_t P = large_pages::page;
    const std::size_t page = platform::page_bytes();
    for (const bool busy_open : {false, true}) {
        static std::atomic<std::uint32_t> now;
        platform::set_clock([] { return now += answer_interval_ms; });
        const large_pages memory(12);
        const std::vector<tile_memory_run> runs = {memory.at(0, 3 * P - 77), memory.at(3 * P, 5 * P + 9),
                                                   memory.at(9 * P, 2 * P)};
        // Bytes already written in the first run.
        const std::size_t stride = 4096 * 7 + 3;
        for (std::size_t i = 0; i < runs[0].bytes; i += stride)
            memory.base[i] = static_cast<unsigned char>(i % 251 + 1);
        {
            std::unique_ptr<c_busy_window> busy(busy_open ? new c_busy_window : nullptr);
            provide_memory_on_workers(runs);
        }
        for (const tile_memory_run& r : runs) {
            const std::size_t from = std::size_t(r.start - memory.base) / page * page;
            const std::size_t to = (std::size_t(r.start - memory.base) + r.bytes + page - 1) / page * page;
            EXPECT_EQ(platform::keep_held_pages(memory.base + from, to - from, SIZE_MAX), to - from)
                << busy_open << ", run at " << from;
        }
        EXPECT_EQ(platform::keep_held_pages(memory.base + 11 * P, P, SIZE_MAX), 0u) << busy_open;
        for (std::size_t i = 0; i < 11 * P; ++i) {
            const bool written = i < runs[0].bytes && i % stride == 0;
            ASSERT_EQ(memory.base[i], written ? static_cast<unsigned char>(i % 251 + 1) : 0)
                << busy_open << ", byte " << i;
        }
    }
}

}  // namespace
}  // namespace paint
