/*
 * Keeps a position inside an integer range and paints its share as a filled bar. SetRange,
 * SetPosition and StepBy all pass values through clamp_to_range and request a repaint only on a
 * real change; Paint then asks FilledWidth how many pixels to fill.
 */
#include "platform/vcl/progress_bar.h"

#include <algorithm>

TProgressBar::TProgressBar(TComponent* owner) : TCustomControl(owner)
{
    class_name_ = "TProgressBar";
    width_ = 150;
    height_ = 16;
}

int TProgressBar::clamp_to_range(long long value) const
{
    // std::clamp is undefined when its upper bound lies below the lower one, so a reversed range
    // is settled here.
    if (max_ < min_)
        return min_;
    return int(std::clamp<long long>(value, min_, max_));
}

void TProgressBar::SetRange(int min, int max)
{
    if (min == min_ && max == max_)
        return;
    min_ = min;
    max_ = max;
    position_ = clamp_to_range(position_);
    Invalidate();
}

void TProgressBar::SetPosition(int value)
{
    const int clamped = clamp_to_range(value);
    if (clamped == position_)
        return;
    position_ = clamped;
    Invalidate();
}

int TProgressBar::StepBy(int delta)
{
    // Widened before adding, so a large delta clamps at an end instead of overflowing int.
    SetPosition(clamp_to_range(static_cast<long long>(position_) + delta));
    return position_;
}

int TProgressBar::FilledWidth() const
{
    const int inner = std::max(0, width_ - 2);
    // Also keeps an empty range from dividing by zero below.
    if (max_ <= min_)
        return 0;
    // Rounds down: at width 150, inner is 148, and position 33 of 0..100 gives 4884 / 100 = 48
    // pixels.
    return int(static_cast<long long>(inner) * (position_ - static_cast<long long>(min_)) /
        (static_cast<long long>(max_) - min_));
}

void TProgressBar::Paint()
{
    TCanvas* c = Canvas();
    const TRect r = ClientRect();
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(clBtnFace);
    c->FillRect(r);
    // The sunken frame: shadow above and left, light below and right.
    c->Pen()->SetColor(clBtnShadow);
    c->MoveTo(r.Left, r.Bottom - 1);
    c->LineTo(r.Left, r.Top);
    c->LineTo(r.Right - 1, r.Top);
    c->Pen()->SetColor(clBtnHighlight);
    c->LineTo(r.Right - 1, r.Bottom - 1);
    c->LineTo(r.Left, r.Bottom - 1);
    const int filled = FilledWidth();
    if (filled > 0 && r.Bottom - r.Top > 2) {
        c->Brush()->SetColor(clHighlight);
        c->FillRect(TRect(r.Left + 1, r.Top + 1, r.Left + 1 + filled, r.Bottom - 1));
    }
}
