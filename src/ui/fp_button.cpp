/*
 * Tracks a press through the mouse slots of TWinControl2: dragging out raises the button, and
 * dragging back in sinks it again.
 */
#include "ui/fp_button.h"

#include "ui/gdi_utils.h"

namespace sgui {

TFPButton::TFPButton(TComponent* owner) : TWinControl2(owner) { focus_on_click = false; }

void TFPButton::on_left_down(int, int, int)
{
    pressed = true;
    Repaint();
}

void TFPButton::on_left_drag(int x, int y, int)
{
    const bool now = inside(x, y);
    // Repaints only when the pointer crosses the edge, not on each move.
    if (now == pressed) return;
    pressed = now;
    Repaint();
}

void TFPButton::on_left_up(int x, int y, int)
{
    pressed = false;
    Repaint();
    // Called last, when the button is already drawn raised.
    if (inside(x, y)) on_click();
}

void TFPButton::on_paint()
{
    if (pressed)
        draw_sunken_frame(Canvas(), 0, 0, Width(), Height());
    else
        draw_raised_frame(Canvas(), 0, 0, Width(), Height());
}

}  // namespace sgui
