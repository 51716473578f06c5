/*
 * Draws push buttons and captioned frames by hand on a canvas and turns mouse and key input into
 * clicks. Mouse and focus handlers change state and call Invalidate, and Paint later reads
 * pressed_, default_ and the focus to pick colours and offsets. A click runs the base class first
 * and then walks up the parents to leave its ModalResult on the form.
 */
#include "platform/vcl/std_controls.h"

#include "platform/vcl/forms.h"

TForm* GetParentForm(TControl* control)
{
    for (TControl* c = control; c; c = c->Parent())
        if (auto* form = dynamic_cast<TForm*>(c))
            return form;
    return nullptr;
}

// ---- TButton ----

TButton::TButton(TComponent* owner) : TCustomControl(owner)
{
    class_name_ = "TButton";
    width_ = 75;
    height_ = 25;
    TabStop = true;
}

void TButton::SetDefault(bool value)
{
    if (value != default_) {
        default_ = value;
        Invalidate();
    }
}

void TButton::Click()
{
    TCustomControl::Click();
    // Tested after the base Click, so a handler that clears or changes ModalResult decides what
    // the form gets, and a button already being destroyed hands on nothing.
    if (ModalResult == 0 || destroying_)
        return;
    if (TForm* form = GetParentForm(this))
        form->ModalResult = ModalResult;
}

void TButton::Paint()
{
    TCanvas* c = Canvas();
    TRect r = ClientRect();
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(clBtnFace);
    c->FillRect(r);
    if (default_ || Focused()) {
        c->Brush()->SetColor(clBlack);
        c->FrameRect(r);
        // Moves the bevel inside the black frame: a client area of (0, 0, 75, 25) becomes (1, 1,
        // 74, 24).
        r = TRect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
    }
    // Swapping the two edge colours makes the same strokes look sunken while pressed.
    const TColor light = pressed_ ? clBtnShadow : clBtnHighlight;
    const TColor dark = pressed_ ? clBtnHighlight : clBtnShadow;
    c->Pen()->SetColor(light);
    c->MoveTo(r.Left, r.Bottom - 1);
    c->LineTo(r.Left, r.Top);
    c->LineTo(r.Right - 1, r.Top);
    c->Pen()->SetColor(dark);
    c->LineTo(r.Right - 1, r.Bottom - 1);
    c->LineTo(r.Left, r.Bottom - 1);
    c->Font()->Assign(*Font());
    c->Font()->SetColor(enabled_ ? clBtnText : clGrayText);
    c->Brush()->SetStyle(bsClear);
    const int shift = pressed_ ? 1 : 0;
    const int tw = c->TextWidth(caption_);
    const int th = c->TextHeight(caption_);
    // Centres the caption: with width 75 and text 31 wide it starts at 22, or at 23 while pressed.
    c->TextOut((width_ - tw) / 2 + shift, (height_ - th) / 2 + shift, caption_);
}

void TButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (button == mbLeft && enabled_) {
        pressed_ = true;
        if (CanFocus())
            SetFocus();
        Invalidate();
    }
    TCustomControl::MouseDown(button, shift, x, y);
}

void TButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    // Tests pressed_ rather than enabled_, so a button disabled while held down still pops back
    // up.
    if (button == mbLeft && pressed_) {
        pressed_ = false;
        Invalidate();
    }
    TCustomControl::MouseUp(button, shift, x, y);
}

void TButton::KeyDown(WORD& key, TShiftState shift)
{
    TCustomControl::KeyDown(key, shift);
    // The base class sees the key first; if it sets key to 0, Space no longer clicks.
    if (key == VK_SPACE && enabled_) {
        key = 0;
        Click();
    }
}

void TButton::DoEnter()
{
    TCustomControl::DoEnter();
    // Paint draws the dark frame for the focused button, so gaining focus needs a repaint.
    Invalidate();
}

void TButton::DoExit()
{
    TCustomControl::DoExit();
    Invalidate();
}

// ---- TGroupBox ----

TGroupBox::TGroupBox(TComponent* owner) : TCustomControl(owner)
{
    class_name_ = "TGroupBox";
    width_ = 185;
    height_ = 105;
}

void TGroupBox::Paint()
{
    TCanvas* c = Canvas();
    TRect r = ClientRect();
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(color_);
    c->FillRect(r);
    c->Font()->Assign(*Font());
    const int th = caption_.IsEmpty() ? 0 : c->TextHeight(caption_);
    // The frame's top edge runs through the middle of the caption: a text height of 13 puts it at
    // 6, an empty caption at 0.
    const int top = th / 2;
    // An etched frame: shadow, then highlight one pixel further in.
    c->Brush()->SetStyle(bsClear);
    c->Pen()->SetColor(clBtnShadow);
    c->Rectangle(r.Left, r.Top + top, r.Right - 1, r.Bottom - 1);
    c->Pen()->SetColor(clBtnHighlight);
    c->Rectangle(r.Left + 1, r.Top + top + 1, r.Right, r.Bottom);
    if (th) {
        // Drawn after the frame with a solid brush, so the caption and its padding spaces cover
        // the line behind them.
        c->Brush()->SetStyle(bsSolid);
        c->Brush()->SetColor(color_);
        c->Font()->SetColor(enabled_ ? clBtnText : clGrayText);
        c->TextOut(8, 0, " " + caption_ + " ");
    }
}
