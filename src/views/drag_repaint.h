// When a pointer event of a drag brings the screen up to date itself.
//
// A stroke's feed shows the picture when its own rules say so (a stabilised
// stroke shows with its tentative tail, which it draws only now and then to
// leave the pointer's events most of the time). The screen must still change
// at least every budget_ms while the drag runs: after each pointer event the
// view asks whether waiting for the next event could keep it unchanged for
// longer. The next event comes about as long after this one as this one came
// after the last, takes about as long as this one to get to the same point,
// and its repaint about as long as the last one the view asked for; when the
// time since the screen last changed and those together pass the budget less
// a margin, the view repaints now.
#pragma once

#include <cstdint>

namespace paint {

struct drag_repaint_schedule {
    // The longest the screen may stay unchanged during a drag, and what is
    // kept from it for what the reckoning cannot know (a late event, the
    // window system's own work). With 10 ms kept, a 128-px round brush on a
    // 3000 x 2000 picture at fit zoom still left the screen unchanged for
    // 47-56 ms at times (drag_lag, 20 ms events); with 20, 37-41, and the
    // more frequent repaints brought its mean lag from 21 to 14 ms.
    static constexpr std::uint32_t budget_ms = 50;
    static constexpr std::uint32_t margin_ms = 20;

    std::uint32_t shown_at = 0;       // when the picture last showed
    std::uint32_t event_at = 0;       // when the last pointer event came
    std::uint32_t event_gap = 0;      // from the event before to that one
    std::uint32_t repaint_cost = 0;   // what the last repaint asked for took
    bool running = false;

    // The press: its picture is on the screen.
    void start(std::uint32_t now);
    void end() { running = false; }
    // The picture showed (by the feed's rules or the repaint asked for).
    void shown(std::uint32_t now) { shown_at = now; }
    // A pointer event of the drag comes.
    void event(std::uint32_t now);
    // After the event's work: whether to repaint before the next event.
    bool due(std::uint32_t now) const;
    // The repaint asked for began at `began` and showed at `now`.
    void repainted(std::uint32_t began, std::uint32_t now);
};

}  // namespace paint
