/*
 * Draws a panel as a filled rectangle with up to two nested bevels and a caption in what they
 * leave free. The bevel setters store a value and call Invalidate only when it differs, so setting
 * the same value again causes no repaint.
 */
#include "platform/vcl/panel.h"

// ---- TPanel ----

TPanel::TPanel(TComponent* owner) : TCustomControl(owner)
{
    class_name_ = "TPanel";
    width_ = 185;
    height_ = 41;
}

void TPanel::SetBevelInner(TBevelCut cut)
{
    if (cut != bevel_inner_) {
        bevel_inner_ = cut;
        Invalidate();
    }
}

void TPanel::SetBevelOuter(TBevelCut cut)
{
    if (cut != bevel_outer_) {
        bevel_outer_ = cut;
        Invalidate();
    }
}

void TPanel::SetBevelWidth(int width)
{
    if (width != bevel_width_) {
        bevel_width_ = width;
        Invalidate();
    }
}

void TPanel::Paint()
{
    TCanvas* c = Canvas();
    TRect r = ClientRect();
    c->Brush()->SetColor(color_);
    c->Brush()->SetStyle(bsSolid);
    c->FillRect(r);
    // One bevel: light top-left and dark bottom-right when raised.
    auto bevel = [&](TBevelCut cut) {
        if (cut == bvNone)
            return;
        TColor top_left = cut == bvRaised ? clBtnHighlight : clBtnShadow;
        TColor bottom_right = cut == bvRaised ? clBtnShadow : clBtnHighlight;
        // Each pass draws one ring and shrinks r by a pixel on all sides. bvSpace shrinks without
        // drawing, and a width of 0 does neither.
        for (int i = 0; i < bevel_width_; ++i) {
            if (cut != bvSpace) {
                c->Pen()->SetColor(top_left);
                c->MoveTo(r.Left, r.Bottom - 1);
                c->LineTo(r.Left, r.Top);
                c->LineTo(r.Right - 1, r.Top);
                c->Pen()->SetColor(bottom_right);
                c->LineTo(r.Right - 1, r.Bottom - 1);
                c->LineTo(r.Left, r.Bottom - 1);
            }
            r = TRect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
        }
    };
    // Order matters: both calls share r, so the inner bevel starts where the outer one ended, and
    // the caption below is placed in the rest.
    bevel(bevel_outer_);
    bevel(bevel_inner_);
    if (!caption_.IsEmpty()) {
        c->Font()->Assign(font_);
        c->Brush()->SetStyle(bsClear);
        int w = c->TextWidth(caption_), h = c->TextHeight(caption_);
        // With r from 1 to 184, a centred caption 40 wide starts at (1 + 184 - 40) / 2 = 72.
        int x = Alignment == taLeftJustify ? r.Left + 1 : Alignment == taRightJustify ? r.Right - 1 - w
                                                                                      : (r.Left + r.Right - w) / 2;
        c->TextOut(x, (r.Top + r.Bottom - h) / 2, caption_);
    }
}
