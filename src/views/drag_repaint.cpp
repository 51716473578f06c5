/*
 * Keeps a drag's timestamps and forecasts from them how long the screen would stay unchanged.
 */
#include "views/drag_repaint.h"

namespace paint {

void drag_repaint_schedule::start(std::uint32_t now)
{
    *this = drag_repaint_schedule{};
    shown_at = event_at = now;
    running = true;
}

void drag_repaint_schedule::event(std::uint32_t now)
{
    event_gap = now - event_at;
    event_at = now;
}

bool drag_repaint_schedule::due(std::uint32_t now) const
{
    // Signed, so a shown_at later than now is not due, even across counter wraparound.
    if (!running || std::int32_t(now - shown_at) < 0)
        return false;
    // Shown 12 ago, gap 10, work 3, repaint 6: 31, and 51 with the margin, so due.
    const std::uint32_t next_shown = (now - shown_at) + event_gap + (now - event_at) + repaint_cost;
    return next_shown + margin_ms > budget_ms;
}

void drag_repaint_schedule::repainted(std::uint32_t began, std::uint32_t now)
{
    repaint_cost = now - began;
    shown_at = now;
}

}  // namespace paint
