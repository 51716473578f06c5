// A long operation on the user-interface thread: the parts it runs in, and
// what the windows may do between them.
#include "foundation/busy_window.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/user/message_queue.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "platform/vcl/forms.h"
#include "support/ui_harness.h"

namespace {

using parts = std::vector<std::pair<int, int>>;

class BusyWindow : public ::testing::Test {
protected:
    void TearDown() override { set_busy_window_observer(nullptr); }
    // The parts of count items, each taking the given milliseconds.
    parts run(int count, int slice, std::uint32_t part_ms)
    {
        parts seen;
        in_answering_parts(count, slice, [&](int from, int to) {
            seen.emplace_back(from, to);
            ui.screen().advance(part_ms);
        });
        return seen;
    }
    test::ui_harness ui;
};

TEST_F(BusyWindow, PartsCoverEveryItemOnceAndFollowTheirTime)
{
    struct parts_case {
        const char* what;
        bool busy;
        int count, slice;
        std::uint32_t part_ms;
        parts expected;
    };
    const parts_case cases[] = {
        {"no busy window: one part", false, 1000, 100, 100, {{0, 1000}}},
        {"fewer items than a slice", true, 80, 100, 100, {{0, 80}}},
        {"nothing to do", true, 0, 100, 0, {}},
        {"slow parts halve the slice", true, 318, 160, 100,
         {{0, 160}, {160, 240}, {240, 280}, {280, 300}, {300, 310}, {310, 315}, {315, 317}, {317, 318}}},
        {"quick parts double it", true, 1000, 100, 0, {{0, 100}, {100, 300}, {300, 700}, {700, 1000}}},
        {"parts in time keep it", true, 350, 100, answer_interval_ms, {{0, 100}, {100, 200}, {200, 300}, {300, 350}}},
    };
    for (const parts_case& c : cases) {
        std::unique_ptr<c_busy_window> busy(c.busy ? new c_busy_window : nullptr);
        EXPECT_EQ(run(c.count, c.slice, c.part_ms), c.expected) << c.what;
    }
}

// Between two parts the window paints and its timer ticks; every other
// message (here a posted one) waits for the end of the operation.
TEST_F(BusyWindow, AnswersPaintAndTimersAndLeavesTheRestWaiting)
{
    auto* form = new TForm(&ui.app());
    form->SetBounds(10, 10, 200, 100);
    int paints = 0;
    form->OnPaint = [&](TObject*) { ++paints; };
    form->Show();
    ui.run_pending();
    paints = 0;
    static int ticks;
    ticks = 0;
    const auto timer = SetTimer(nullptr, 0, 10, [](HWND, UINT, std::uintptr_t, DWORD) { ++ticks; });
    std::vector<busy_event> events;
    set_busy_window_observer([&](busy_event e) { events.push_back(e); });
    {
        c_busy_window busy;
        InvalidateRect(form->Handle(), nullptr, FALSE);
        PostMessageA(form->Handle(), WM_USER + 1, 0, 0);
        // Too soon after the start: nothing is handled.
        ui.screen().advance(answer_interval_ms - 1);
        answer_windows();
        EXPECT_EQ(paints, 0);
        EXPECT_EQ(ticks, 0);
        ui.screen().advance(1);
        answer_windows();
        EXPECT_EQ(paints, 1);
        EXPECT_EQ(ticks, 1);
        MSG waiting;
        EXPECT_TRUE(PeekMessageA(&waiting, nullptr, WM_USER + 1, WM_USER + 1, PM_NOREMOVE));
        // A scope opened inside another neither opens nor closes anew.
        c_busy_window inner;
        ui.screen().advance(answer_interval_ms);
        answer_windows();
    }
    EXPECT_FALSE(busy_window_open());
    EXPECT_EQ(events, (std::vector<busy_event>{busy_event::opened, busy_event::answered, busy_event::answered,
                                                busy_event::closed}));
    // Outside a scope answering does nothing.
    InvalidateRect(form->Handle(), nullptr, FALSE);
    ui.screen().advance(100);
    answer_windows();
    EXPECT_EQ(paints, 1);
    KillTimer(nullptr, timer);
    ui.run_pending();
    MSG left;
    EXPECT_FALSE(PeekMessageA(&left, nullptr, WM_USER + 1, WM_USER + 1, PM_NOREMOVE));
    delete form;
}

// Escape stops only a scope that lets it, only once the press is seen at
// an answer, and never for a press or a held key from before the scope.
TEST_F(BusyWindow, EscapeCancelsAScopeThatLetsItAtTheNextAnswer)
{
    enum class before { nothing, pressed, held };
    struct escape_case {
        const char* what;
        busy_escape outer, inner;
        before earlier;
        bool press;  // Escape tapped inside the scope
        bool cancelled;
    };
    const escape_case cases[] = {
        {"a scope that waits", busy_escape::waits, busy_escape::waits, before::nothing, true, false},
        {"a scope that cancels", busy_escape::cancels, busy_escape::waits, before::nothing, true, true},
        {"inside a scope that cancels", busy_escape::waits, busy_escape::cancels, before::nothing, true, true},
        {"no press", busy_escape::cancels, busy_escape::waits, before::nothing, false, false},
        {"a press from before", busy_escape::cancels, busy_escape::waits, before::pressed, false, false},
        {"a key held from before", busy_escape::cancels, busy_escape::waits, before::held, false, false},
    };
    // The window the keys go to.
    auto* form = new TForm(&ui.app());
    form->SetBounds(10, 10, 200, 100);
    form->Show();
    SetFocus(form->Handle());
    ui.run_pending();
    for (const escape_case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.earlier != before::nothing)
            ui.screen().set_async_key(VK_ESCAPE, true);
        if (c.earlier == before::pressed)
            ui.screen().set_async_key(VK_ESCAPE, false);
        int answers = 0;
        bool cancelled = false;
        try {
            c_busy_window outer(c.outer);
            c_busy_window inner(c.inner);
            for (; answers < 4; ++answers) {
                if (answers == 2 && c.press) {
                    ui.screen().key_down(VK_ESCAPE);
                    ui.screen().key_up(VK_ESCAPE);
                }
                ui.screen().advance(answer_interval_ms);
                answer_windows();
            }
        } catch (const busy_cancelled& e) {
            cancelled = true;
            EXPECT_STREQ(e.reason(), "busy.cancelled");
        }
        EXPECT_EQ(cancelled, c.cancelled);
        EXPECT_EQ(answers, c.cancelled ? 2 : 4);
        EXPECT_FALSE(busy_window_open());
        // The press that cancelled is not handed to a window afterwards.
        MSG key;
        EXPECT_EQ(PeekMessageA(&key, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE) != 0, c.press && !c.cancelled);
        ui.screen().set_async_key(VK_ESCAPE, false);
        ui.run_pending();
    }
    delete form;
}

}  // namespace
