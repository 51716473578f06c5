// The copy's work on the workers in short runs: every item is done once, the
// windows answer before every run, and the memory provided first keeps its
// bytes.
#include "image/transfer/clip_tasks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstdint>
#include <vector>

#include "foundation/busy_window.h"
#include "image/paper/paper_tasks.h"
#include "platform/core/clock.h"

namespace paint {
namespace {

class ClipTasks : public ::testing::Test {
protected:
    void TearDown() override
    {
        set_busy_window_observer(nullptr);
        platform::set_clock({});
    }
};

TEST_F(ClipTasks, EveryItemOnceAndAnAnswerBeforeEveryRun)
{
    struct tasks_case {
        int count, chunk;
        bool workers;  // else every run stays on this thread in one piece
    };
    const tasks_case cases[] = {
        {0, 4, true}, {1, 4, true}, {1000, 1, false}, {1000, 7, false}, {1000, 256, false},
        {1000, 1000, false}, {1000, 5000, false}, {3000, 7, true}, {3000, 256, true},
    };
    for (const tasks_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " items, " << c.chunk << " a run"
                                        << (c.workers ? ", workers" : ""));
        // An interval passes at each reading: every answer_windows answers.
        static std::atomic<std::uint32_t> now;
        platform::set_clock([] { return now += answer_interval_ms; });
        int answers = 0;
        set_busy_window_observer([&](busy_event e) { answers += e == busy_event::answered; });
        std::vector<std::atomic<int>> done(std::size_t(c.count));
        std::atomic<int> since_answer{0}, most_between_answers{0};
        int answers_seen = 0;
        {
            c_busy_window busy;
            run_clip_tasks(c.count, c.chunk, [&](int i) {
                ++done[std::size_t(i)];
                if (!c.workers) {
                    // This thread alone: count the items since the last answer.
                    if (answers != answers_seen)
                        answers_seen = answers, since_answer = 0;
                    most_between_answers = std::max(most_between_answers.load(), ++since_answer);
                }
            }, c.workers ? 2 : INT_MAX, paper_tile_take);
        }
        for (int i = 0; i < c.count; ++i)
            ASSERT_EQ(done[std::size_t(i)].load(), 1) << "item " << i;
        if (!c.workers && c.count > 0) {
            const int runs = (c.count + c.chunk - 1) / c.chunk;
            EXPECT_EQ(answers, runs);
            EXPECT_EQ(most_between_answers.load(), std::min(c.count, c.chunk));
        }
        set_busy_window_observer(nullptr);
    }
}

TEST_F(ClipTasks, ProvidedMemoryKeepsItsBytes)
{
    // 9 MiB and a little, starting inside a page: parts of several large
    // pages, the first and last ones partial.
    std::vector<unsigned char> bytes((std::size_t(9) << 20) + 12345);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>(i * 131 + (i >> 12));
    const std::vector<unsigned char> before = bytes;
    provide_clip_memory({{bytes.data() + 100, bytes.size() - 200}});
    provide_clip_memory({});
    EXPECT_EQ(bytes, before);
}

}  // namespace
}  // namespace paint
