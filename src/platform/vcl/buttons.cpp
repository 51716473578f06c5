/*
 * Draws a push button from its caption, glyph strip and state flags, and turns mouse messages into
 * those flags. A left press sets tracking_ and pressed_; while tracking, moves let pressed_ follow
 * the pointer in and out of the button; the release or a lost capture clears both. A release
 * inside a grouped button goes on to SetDown, which changes down_ and has release_group raise the
 * group's other buttons under the same parent. State changes end in Invalidate, and Paint reads
 * the flags later.
 */
#include "platform/vcl/buttons.h"

#include <algorithm>

#include "platform/gdi/blit.h"
#include "platform/gdi/raster.h"

TSpeedButton::TSpeedButton(TComponent* owner) : TGraphicControl(owner)
{
    class_name_ = "TSpeedButton";
    width_ = 23;
    height_ = 22;
}

TSpeedButton::~TSpeedButton() = default;

void TSpeedButton::SetNumGlyphs(int count)
{
    // Paint divides the strip's width by this count, so it must not reach zero: 0 becomes 1, and 9
    // becomes 4.
    count = std::clamp(count, 1, 4);
    if (count != num_glyphs_) {
        num_glyphs_ = count;
        Invalidate();
    }
}

void TSpeedButton::release_group()
{
    if (!GroupIndex || !parent_)
        return;
    for (int i = 0; i < parent_->ControlCount(); ++i)
        if (auto* other = dynamic_cast<TSpeedButton*>(parent_->Controls(i));
            other && other != this && other->GroupIndex == GroupIndex && other->down_) {
            // Written directly, because SetDown(false) would refuse while AllowAllUp is off.
            other->down_ = false;
            other->Invalidate();
        }
}

void TSpeedButton::SetDown(bool down)
{
    // Outside a group a button cannot stay down, whatever the caller asks.
    if (GroupIndex == 0)
        down = false;
    if (down == down_)
        return;
    // The last button of a group stays down unless the group allows none.
    if (!down && !AllowAllUp && GroupIndex)
        return;
    down_ = down;
    if (down)
        release_group();
    Invalidate();
}

void TSpeedButton::Click() { TGraphicControl::Click(); }

void TSpeedButton::Paint()
{
    TCanvas* c = Canvas();
    bool sunk = pressed_ || down_;
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(clBtnFace);
    c->FillRect(ClientRect());
    if (!Flat || sunk) {
        c->Pen()->SetStyle(psSolid);
        c->Pen()->SetColor(sunk ? clBtnShadow : clBtnHighlight);
        c->MoveTo(0, height_ - 1);
        c->LineTo(0, 0);
        c->LineTo(width_ - 1, 0);
        c->Pen()->SetColor(sunk ? clBtnHighlight : clBtnShadow);
        c->LineTo(width_ - 1, height_ - 1);
        c->LineTo(0, height_ - 1);
    }
    int offset = sunk ? 1 : 0;
    int text_height = caption_.IsEmpty() ? 0 : c->TextHeight(caption_);
    if (!glyph_.Empty()) {
        // A 64-pixel strip of four images gives gw = 16; a button resting down has index 3 and
        // copies from x = 48.
        int gw = glyph_.Width() / num_glyphs_, gh = glyph_.Height();
        // The images of the strip: up, disabled, clicked, down.
        int index = !enabled_ ? 1 : pressed_ ? 2 : down_ ? 3 : 0;
        // A strip with no image for this state falls back to the first one.
        if (index >= num_glyphs_)
            index = 0;
        int gx = (width_ - gw) / 2 + offset, gy = (height_ - gh - text_height) / 2 + offset;
        HDC src = glyph_.Canvas()->Handle();
        copy_unless_key(c->Handle(), gx, gy, src, index * gw, 0, gw, gh, ::GetPixel(src, 0, gh - 1));
    }
    if (!caption_.IsEmpty()) {
        c->Font()->Assign(font_);
        if (!enabled_)
            c->Font()->SetColor(0x6D6D6D);   // grey text of a disabled button
        c->Brush()->SetStyle(bsClear);
        int w = c->TextWidth(caption_);
        int top = glyph_.Empty() ? (height_ - text_height) / 2 : height_ - text_height - 2;
        c->TextOut((width_ - w) / 2 + offset, top + offset, caption_);
    }
}

void TSpeedButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TGraphicControl::MouseDown(button, shift, x, y);
    if (button != mbLeft || !enabled_)
        return;
    tracking_ = true;
    pressed_ = true;
    Invalidate();
}

void TSpeedButton::MouseMove(TShiftState shift, int x, int y)
{
    TGraphicControl::MouseMove(shift, x, y);
    if (!tracking_)
        return;
    bool inside = ClientRect().Contains(TPoint(x, y));
    if (inside != pressed_) {
        pressed_ = inside;
        Invalidate();
    }
}

void TSpeedButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TGraphicControl::MouseUp(button, shift, x, y);
    if (button != mbLeft || !tracking_)
        return;
    tracking_ = false;
    pressed_ = false;
    // A raised button goes down; a down button rises if AllowAllUp is set and otherwise stays.
    // TControl::Dispatch calls MouseUp before Click, so OnClick sees the new state.
    if (ClientRect().Contains(TPoint(x, y)) && GroupIndex)
        SetDown(!down_ || !AllowAllUp ? true : false);
    Invalidate();
}

void TSpeedButton::Dispatch(TMessage& m)
{
    // The capture went elsewhere in mid-press: the button face rises and down_ keeps its value.
    // After an ordinary release tracking_ is already false here.
    if (m.Msg == WM_CAPTURECHANGED && tracking_) {
        tracking_ = false;
        pressed_ = false;
        Invalidate();
    }
    TGraphicControl::Dispatch(m);
}
