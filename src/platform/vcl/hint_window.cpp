/*
 * Keeps a single tooltip window and drives it with one timer. hint_pointer_moved picks the control
 * and starts the hover delay; when that runs out the timer shows the hint and is started again to
 * take it away. The fields pending and showing tell which of these phases is running, and
 * hint_cancel ends either one.
 */
#include "platform/vcl/hint_window.h"

#include "platform/vcl/application.h"
#include "platform/vcl/canvas.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/timer.h"

namespace platform {

namespace {

// The tooltip window with its timer; owned by the application, so it goes
// with it, and known here only while it exists.
class hint_form : public TForm {
public:
    explicit hint_form(TComponent* owner);
    ~hint_form() override;
    void show_text(const AnsiString& text, int screen_x, int screen_y);
    void hide_text();

    TTimer* timer;
    TControl* pending = nullptr;  // the control the pointer rests on
    TPoint pending_at;            // where, on the screen
    bool showing = false;
    AnsiString text;
};

hint_form* the_hint = nullptr;

hint_form::hint_form(TComponent* owner) : TForm(owner)
{
    BorderStyle = bsNone;
    FormStyle = fsStayOnTop;
    SetCaption("hint");
    timer = new TTimer(this);
    timer->SetEnabled(false);
    timer->SetOnTimer([this](TObject*) {
        // Stopped first, because show_text starts the timer again with the longer interval;
        // stopping it afterwards would leave the hint up.
        timer->SetEnabled(false);
        if (showing)
            hide_text();
        else if (pending)
            show_text(pending->Hint, pending_at.x, pending_at.y);
    });
    OnPaint = [this](TObject*) {
        TCanvas* canvas = Canvas();
        canvas->Brush()->SetStyle(bsSolid);
        canvas->Brush()->SetColor(TColor(0xE1FFFF));  // pale yellow
        canvas->FillRect(TRect(0, 0, Width(), Height()));
        canvas->Brush()->SetColor(TColor(0x000000));
        canvas->FrameRect(TRect(0, 0, Width(), Height()));
        canvas->Brush()->SetStyle(bsClear);
        canvas->TextOut(3, 2, text);
    };
}

hint_form::~hint_form()
{
    // The application may delete the window before the last call here; the null pointer lets
    // hint_cancel, hint_forget and shown_hint still run.
    if (the_hint == this)
        the_hint = nullptr;
}

void hint_form::show_text(const AnsiString& shown, int screen_x, int screen_y)
{
    text = shown;
    showing = true;
    // With the text drawn at (3, 2), a text of 60 by 13 gives a window of 68 by 18.
    const int width = Canvas()->TextWidth(text) + 8, height = Canvas()->TextHeight(text) + 5;
    SetBounds(screen_x, screen_y + 20, width, height);
    // Shown without taking the activation from the program's window.
    SetVisible(true);
    Invalidate();
    timer->SetInterval(hint_hide_ms);
    timer->SetEnabled(true);
}

void hint_form::hide_text()
{
    showing = false;
    text = "";
    SetVisible(false);
}

hint_form* hint()
{
    // Null while there is no Application, so callers test the result.
    if (!the_hint && Application)
        the_hint = new hint_form(Application);
    return the_hint;
}

}  // namespace

void hint_pointer_moved(TControl* control, int x, int y)
{
    const bool wants = control && control->ShowHint && !control->Hint.IsEmpty() && control->Enabled();
    if (!wants) {
        hint_cancel();
        return;
    }
    hint_form* form = hint();
    // pending stays set after a hint has timed out, so further moves over the same control do not
    // bring it back.
    if (!form || control == form->pending)
        return;
    // Must come before the next lines, since it clears pending and stops the timer.
    hint_cancel();
    form->pending = control;
    form->pending_at = control->ClientToScreen(TPoint(x, y));
    form->timer->SetInterval(hint_pause_ms);
    form->timer->SetEnabled(true);
}

void hint_cancel()
{
    if (!the_hint)
        return;
    the_hint->pending = nullptr;
    the_hint->timer->SetEnabled(false);
    if (the_hint->showing)
        the_hint->hide_text();
}

void hint_forget(TControl* control)
{
    if (the_hint && the_hint->pending == control)
        hint_cancel();
}

AnsiString shown_hint() { return the_hint && the_hint->showing ? the_hint->text : AnsiString(); }

}  // namespace platform
