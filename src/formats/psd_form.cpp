#include "formats/psd_form.h"

#include <cstdint>

#include "foundation/busy_window.h"
#include "platform/user/window.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/label.h"
#include "platform/vcl/progress_bar.h"

namespace paint {

namespace {

// The window system hands what was painted to the screen while it waits for
// messages; a reader never waits, so each repaint hands the window's new
// pixels over itself. Input is left alone for the message loop.
void show_painted() { platform::present_windows(); }

constexpr int bar_width = 300;

}  // namespace

PsdForm::PsdForm()
{
    // The plain tool-window form: no owner, stay-on-top, left where the
    // window system places a new window.
    window_ = new TForm(nullptr);
    window_->FormStyle = fsStayOnTop;
    window_->SetCaption("ToolForm");
    window_->Font()->SetName("ＭＳ Ｐゴシック");
    window_->Font()->SetHeight(-12);
    window_->SetBounds(window_->Left(), window_->Top(), 330, 100);
    label_ = new TLabel(window_);
    label_->AutoSize = false;
    label_->SetParent(window_);
    label_->SetBounds(10, 10, 300, 20);
    bar_ = new TProgressBar(window_);
    bar_->SetParent(window_);
    bar_->SetBounds(10, 40, bar_width, 20);
    // Shown without taking the activation: the image window keeps its keys.
    window_->SetVisible(true);
}

PsdForm::~PsdForm() { delete window_; }

// A reader moves the bar after each part of its work: the other windows
// paint meanwhile, and an open may be given up there (busy_window.h).
void PsdForm::set_position(int position)
{
    bar_->SetPosition(position);
    answer_windows();
}
int PsdForm::position() const { return bar_->Position(); }
void PsdForm::set_min(int value) { bar_->SetMin(value); }
void PsdForm::set_max(int value) { bar_->SetMax(value); }
int PsdForm::min() const { return bar_->Min(); }
int PsdForm::max() const { return bar_->Max(); }
void PsdForm::set_caption(const AnsiString& text) { window_->SetCaption(text); }
AnsiString PsdForm::caption() const { return window_->Caption(); }
void PsdForm::set_label(const AnsiString& text) { label_->SetCaption(text); }
AnsiString PsdForm::label_text() const { return label_->Caption(); }

int PsdForm::bar_pixels() const
{
    const std::int64_t range = std::int64_t(max()) - min();
    return range > 0 ? int((std::int64_t(position()) - min()) * bar_width / range) : 0;
}

bool PsdForm::bar_moved() const { return bar_pixels() != painted_pixels_; }

void PsdForm::repaint_bar()
{
    painted_pixels_ = bar_pixels();
    bar_->Repaint();
    show_painted();
}

void PsdForm::repaint_label()
{
    label_->Repaint();
    show_painted();
}

void PsdForm::repaint_window()
{
    // The label and the bar are windows of their own: a first repaint before
    // any message has run must paint them too.
    painted_pixels_ = bar_pixels();
    window_->Repaint();
    label_->Repaint();
    bar_->Repaint();
    show_painted();
}

}  // namespace paint
