// The lock and event wrappers of the worker pool.
#pragma once

#include "platform/core/threads.h"

namespace paint {

// A critical section: the holding thread may enter it again.
class c_critical_section {
public:
    c_critical_section() = default;
    c_critical_section(const c_critical_section&) = delete;
    c_critical_section& operator=(const c_critical_section&) = delete;

    void enter() { section_.enter(); }
    void leave() { section_.leave(); }

    // Holds the section for the lifetime of the scope.
    class lock {
    public:
        explicit lock(c_critical_section& cs) : cs_(cs) { cs_.enter(); }
        ~lock() { cs_.leave(); }
        lock(const lock&) = delete;
        lock& operator=(const lock&) = delete;

    private:
        c_critical_section& cs_;
    };

private:
    platform::critical_section section_;
};

// A manual-reset event, created unsignalled. pulse releases the threads
// waiting at that moment and leaves the event unsignalled.
class c_mt_event {
public:
    c_mt_event() = default;
    virtual ~c_mt_event() = default;
    c_mt_event(const c_mt_event&) = delete;
    c_mt_event& operator=(const c_mt_event&) = delete;

    void set() { event_.set(); }
    void reset() { event_.reset(); }
    void pulse() { event_.pulse(); }
    // timeout_ms < 0 waits without limit; false when the time ran out.
    bool wait(int timeout_ms = -1) { return event_.wait(timeout_ms); }

private:
    platform::manual_event event_;
};

}  // namespace paint
