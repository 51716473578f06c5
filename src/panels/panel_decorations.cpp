/*
 * Draws two flat controls through paint_at, which on_paint calls at the origin of the control's
 * own canvas. The separator also holds an open flag, flipped by a left press before on_change
 * runs, so the handler reads the new state.
 */
#include "panels/panel_decorations.h"

#include "platform/core/ui_colors.h"

namespace sgui {

TFPSeparator::TFPSeparator(TComponent* owner) : TGraphicControl2(owner) {}

void TFPSeparator::on_left_down(int, int, int)
{
    open = open ? 0 : 1;
    Invalidate();
    if (on_change)
        on_change(this);
}

void TFPSeparator::on_paint() { paint_at(Canvas(), 0, 0); }

void TFPSeparator::paint_at(TCanvas* canvas, int x, int y)
{
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(open ? TColor(RGB(105, 105, 105)) : TColor(RGB(142, 142, 142)));
    // At height 16 the bar is 6 pixels thick when open and 8 when folded.
    const int bottom = Height() - (open ? 6 : 4);
    canvas->FillRect(TRect(x, y + 4, x + Width(), y + bottom));
}

s_group::s_group() : TGraphicControl2(nullptr), background(TColor(clBtnFace)) {}

void s_group::on_paint() { paint_at(Canvas(), 0, 0); }

void s_group::paint_at(TCanvas* canvas, int x, int y)
{
    const TRect area(x, y, x + Width(), y + Height());
    canvas->Font()->SetColor(TColor(RGB(30, 30, 30)));
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(background);
    canvas->FillRect(area);
    canvas->Brush()->SetColor(TColor(RGB(90, 90, 90)));
    canvas->FrameRect(area);
    // Without this the text would sit on a box of the frame colour.
    canvas->Brush()->SetStyle(bsClear);
    canvas->TextOut(x + 2, y + 6, caption);
}

}  // namespace sgui
