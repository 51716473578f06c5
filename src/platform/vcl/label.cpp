/*
 * Draws a caption in the label's own font and, with AutoSize, fits the bounds to it.
 */
#include "platform/vcl/label.h"

TLabel::TLabel(TComponent* owner) : TGraphicControl(owner) { SetBounds(0, 0, 65, 13); }

void TLabel::SetCaption(const AnsiString& caption)
{
    TGraphicControl::SetCaption(caption);
    if (!AutoSize)
        return;
    TCanvas* c = Canvas();
    // The canvas must carry the label's font before measuring, or the size would not match what
    // Paint draws.
    c->Font()->Assign(*Font());
    const TSize size = c->TextExtent(caption);
    SetBounds(Left(), Top(), size.cx, size.cy);
}

void TLabel::Paint()
{
    TCanvas* c = Canvas();
    c->Font()->Assign(*Font());
    c->Brush()->SetStyle(bsClear);
    c->TextOut(0, 0, Caption());
}
