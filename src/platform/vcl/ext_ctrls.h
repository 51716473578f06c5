// Panels and timers of the class library.
#pragma once

#include <cstdint>

#include "platform/vcl/controls.h"

enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
enum TAlignment { taLeftJustify, taRightJustify, taCenter };

// A control with raised or lowered bevels and a centred caption.
class TPanel : public TCustomControl {
public:
    explicit TPanel(TComponent* owner);

    TBevelCut BevelInner() const { return bevel_inner_; }
    void SetBevelInner(TBevelCut cut);
    TBevelCut BevelOuter() const { return bevel_outer_; }
    void SetBevelOuter(TBevelCut cut);
    int BevelWidth() const { return bevel_width_; }
    void SetBevelWidth(int width);
    TAlignment Alignment = taCenter;

protected:
    void Paint() override;

private:
    TBevelCut bevel_inner_ = bvNone;
    TBevelCut bevel_outer_ = bvRaised;
    int bevel_width_ = 1;
};

// Calls OnTimer every Interval milliseconds while Enabled (and OnTimer is set).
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
