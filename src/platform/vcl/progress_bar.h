// A progress bar: a sunken frame filled from the left, in the highlight
// colour, by the position's share of the range.
#pragma once

#include "platform/vcl/canvas.h"
#include "platform/vcl/controls.h"

class TProgressBar : public TCustomControl {
public:
    explicit TProgressBar(TComponent* owner);

    int Min() const { return min_; }
    int Max() const { return max_; }
    int Position() const { return position_; }
    // The position is kept inside the range, also when the range changes
    // under it; a range whose maximum lies below its minimum shows empty.
    void SetMin(int value) { SetRange(value, max_); }
    void SetMax(int value) { SetRange(min_, value); }
    void SetRange(int min, int max);
    void SetPosition(int value);
    // Moves the position by delta (clamped) and returns it.
    int StepBy(int delta);
    // The width in pixels of the filled part inside the frame.
    int FilledWidth() const;

protected:
    void Paint() override;

private:
    int clamp_to_range(long long value) const;
    int min_ = 0, max_ = 100, position_ = 0;
};
