/*
 * Multiplexes timers over one shared window. Each TTimer takes an id and enters itself in the
 * host's map; WM_TIMER brings the id back, and the window procedure looks up the object and calls
 * its handler. Changes to the enabled flag or the interval go through update_timer, which stops
 * and restarts the system timer.
 */
#include "platform/vcl/timer.h"

#include <map>

#include "platform/user/message_queue.h"

// ---- TTimer ----

namespace {

// One hidden window carries every TTimer's WM_TIMER.
struct timer_host {
    HWND window = nullptr;
    std::uintptr_t next_id = 1;
    std::map<std::uintptr_t, TTimer*> timers;
};

timer_host& host()
{
    static timer_host h;
    if (!h.window) {
        window_create params;
        params.class_name = "TTimerHost";
        params.proc = [](HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) -> LRESULT {
            if (message == WM_TIMER) {
                // Looking up the id means that a tick still queued after its timer was destroyed
                // finds no entry and is dropped.
                auto it = host().timers.find(wparam);
                if (it != host().timers.end() && it->second->OnTimer)
                    it->second->OnTimer(it->second);
                return 0;
            }
            // Window addresses are reused: forget ours the moment it goes.
            if (message == WM_NCDESTROY && host().window == hwnd)
                host().window = nullptr;
            return DefWindowProcA(hwnd, message, wparam, lparam);
        };
        h.window = create_window(params);
    }
    return h;
}

}  // namespace

TTimer::TTimer(TComponent* owner) : TComponent(owner), id_(host().next_id++)
{
    host().timers[id_] = this;
    // With the defaults, enabled and 1000 ms, the timer starts running at construction.
    update_timer();
}

TTimer::~TTimer()
{
    timer_host& h = host();
    if (running_)
        KillTimer(h.window, id_);
    h.timers.erase(id_);
}

void TTimer::update_timer()
{
    timer_host& h = host();
    // Stopping first lets one path serve all changes: an interval going from 1000 to 0 ends here
    // with the timer stopped.
    if (running_) {
        KillTimer(h.window, id_);
        running_ = false;
    }
    // It runs whether or not OnTimer is set yet; a tick without a handler does nothing.
    if (enabled_ && interval_ > 0) {
        SetTimer(h.window, id_, interval_, nullptr);
        running_ = true;
    }
}

void TTimer::SetEnabled(bool enabled)
{
    if (enabled != enabled_) {
        enabled_ = enabled;
        update_timer();
    }
}

void TTimer::SetInterval(unsigned ms)
{
    if (ms != interval_) {
        interval_ = ms;
        update_timer();
    }
}

void TTimer::SetOnTimer(TNotifyEvent handler) { OnTimer = std::move(handler); }
