// Periodic timers on the interface thread, the airbrush timer that ticks
// the brush engine while a stroke of brush type 2 is held, and the tail
// timer of a stabilised stroke.
#pragma once

#include <memory>

#include "platform/vcl/timer.h"

namespace paint {

class c_ctools;

class c_timer {
public:
    // A 50 ms class-library timer, running from construction.
    c_timer();
    virtual ~c_timer();
    c_timer(const c_timer&) = delete;
    c_timer& operator=(const c_timer&) = delete;

    virtual void on_timer() {}

    // The class-library object whose handler the timer's OnTimer calls.
    class TTimerObj : public TObject {
    public:
        explicit TTimerObj(c_timer* owner) : owner(owner) {}
        void timer_event(TObject* sender);
        c_timer* owner;
    };

    std::unique_ptr<TTimer> timer;
    std::unique_ptr<TTimerObj> event_object;
};

class c_airbrush_timer : public c_timer {
public:
    explicit c_airbrush_timer(c_ctools* tools) : tools(tools) {}
    // Hands the tick to the brush engine.
    void on_timer() override;
    c_ctools* tools;
};

// Shows a stabilised stroke's tentative tail once the pen holds still (the
// moves themselves show it at most every pen_tail_interval_ms).
class c_pen_tail_timer : public c_timer {
public:
    explicit c_pen_tail_timer(c_ctools* tools);
    void on_timer() override;
    c_ctools* tools;
};

}  // namespace paint
