// Timers of the class library.
#pragma once

#include <cstdint>

#include "platform/vcl/classes.h"

// Calls OnTimer every Interval milliseconds while Enabled (a tick without a
// handler does nothing).
class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* owner);
    ~TTimer() override;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    unsigned Interval() const { return interval_; }
    void SetInterval(unsigned ms);
    void SetOnTimer(TNotifyEvent handler);

    TNotifyEvent OnTimer;

private:
    void update_timer();
    bool enabled_ = true;
    unsigned interval_ = 1000;
    std::uintptr_t id_;
    bool running_ = false;
};
