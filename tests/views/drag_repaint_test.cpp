// When a drag's pointer event repaints: the schedule reckons when the screen
// would next change if it waited for the next event, on a clock the test
// sets.
#include <gtest/gtest.h>

#include <algorithm>

#include "views/drag_repaint.h"

namespace {

using paint::drag_repaint_schedule;

TEST(DragRepaintSchedule, RepaintsWhenWaitingForTheNextEventWouldPassTheBudget)
{
    // The press at 1000; a pointer event at event_at after one gap_before
    // ms before it; the picture last shown at shown_at; asked at now.
    struct row {
        const char* what;
        std::uint32_t gap_before, event_at, shown_at, repaint_cost, now;
        bool due;
    };
    const row rows[] = {
        // 20 ms events: 4 ms since shown + 20 + 2 ms of work + no repaint
        // cost known yet + 20 ms margin = 46 of 50.
        {"shown during the event", 20, 1100, 1098, 0, 1102, false},
        // 8 + 20 + 2 + 20 = 50; 9 + 20 + 2 + 20 = 51.
        {"the next event would just keep", 20, 1100, 1094, 0, 1102, false},
        {"the next event would pass", 20, 1100, 1093, 0, 1102, true},
        // The event's own work counts: 8 ms here, 4 below.
        {"a slow event", 20, 1100, 1099, 0, 1108, true},
        {"a quick event", 20, 1100, 1099, 0, 1104, false},
        // The last repaint's cost counts.
        {"a costly repaint", 20, 1100, 1099, 8, 1101, true},
        {"a cheap repaint", 20, 1100, 1099, 7, 1101, false},
        // Events further apart leave less time before the next.
        {"slow events", 35, 1100, 1100, 0, 1106, true},
        // The picture showed after the time asked about (a clock that
        // went back): nothing is due.
        {"shown later", 20, 1100, 1200, 0, 1102, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        drag_repaint_schedule s;
        s.start(1000);
        s.event(r.event_at - r.gap_before);
        s.event(r.event_at);
        s.shown(r.shown_at);
        s.repaint_cost = r.repaint_cost;
        EXPECT_EQ(s.due(r.now), r.due);
    }
}

TEST(DragRepaintSchedule, KeepsTheScreenWithinTheBudgetOnlyWhileRunning)
{
    drag_repaint_schedule s;
    EXPECT_FALSE(s.due(5000)) << "no drag runs";
    s.start(1000);
    EXPECT_FALSE(s.due(1000)) << "the press shows its picture";
    // Events 20 ms apart whose feed never shows: the schedule repaints
    // often enough that the screen never waits past the budget, each
    // repaint taking 6 ms.
    std::uint32_t longest = 0, last_shown = 1000;
    for (std::uint32_t t = 1020; t < 2000; t += 20) {
        s.event(t);
        const std::uint32_t done = t + 3;
        if (s.due(done)) {
            longest = std::max(longest, done + 6 - last_shown);
            last_shown = done + 6;
            s.repainted(done, done + 6);
        }
    }
    EXPECT_LE(longest, drag_repaint_schedule::budget_ms);
    EXPECT_GT(longest, 0u);
    s.end();
    EXPECT_FALSE(s.due(3000)) << "the drag ended";
}

}  // namespace
