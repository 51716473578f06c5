/*
 * Runs periodic ticks: the timer's handler calls the event object, which calls its owner's virtual
 * on_timer, where a derived class passes the tick to the brush engine or shows the stroke's tail.
 */
#include "tools/airbrush_timer.h"

#include "brush/engine/brush_engine.h"
#include "tools/ctools.h"
#include "tools/pen_feed.h"

namespace paint {

c_timer::c_timer() : timer(std::make_unique<TTimer>(nullptr)), event_object(std::make_unique<TTimerObj>(this))
{
    timer->SetInterval(50);
    TTimerObj* object = event_object.get();
    timer->SetOnTimer([object](TObject* sender) { object->timer_event(sender); });
    timer->SetEnabled(true);
}

c_timer::~c_timer()
{
    // The timer goes first because its handler holds a raw pointer to the event object.
    timer.reset();
    event_object.reset();
}

void c_timer::TTimerObj::timer_event(TObject*) { owner->on_timer(); }

void c_airbrush_timer::on_timer()
{
    if (BrushEngine* engine = get_brush_engine())
        engine->on_timer();
}

// Ticks at half the tail's interval, so that a tail comes soon after it is
// due.
c_pen_tail_timer::c_pen_tail_timer(c_ctools* tools) : tools(tools) { timer->SetInterval(10); }

void c_pen_tail_timer::on_timer()
{
    if (tools && tools->view)
        show_pen_tail(*tools->view, get_brush_engine());
}

}  // namespace paint
