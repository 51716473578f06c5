#include "platform/vcl/message_box.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/screen_size.h"
#include "platform/vcl/application.h"

namespace platform {

namespace {

constexpr int box_margin = 16;

class box_button : public TCustomControl {
public:
    box_button(TComponent* owner, TForm* form, const char* caption, int result)
        : TCustomControl(owner), form_(form), result_(result)
    {
        SetCaption(caption);
    }

protected:
    void Paint() override
    {
        TCanvas* c = Canvas();
        c->Brush()->SetColor(clBtnFace);
        c->Pen()->SetColor(pressed_ ? clBtnShadow : clBtnHighlight);
        c->Rectangle(0, 0, Width(), Height());
        c->Pen()->SetColor(pressed_ ? clBtnHighlight : clBtnShadow);
        c->MoveTo(Width() - 1, 0);
        c->LineTo(Width() - 1, Height() - 1);
        c->LineTo(0, Height() - 1);
        c->Brush()->SetStyle(bsClear);
        int w = c->TextWidth(Caption()), h = c->TextHeight(Caption());
        c->TextOut((Width() - w) / 2, (Height() - h) / 2, Caption());
    }
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override
    {
        if (button == mbLeft) {
            pressed_ = true;
            SetCapture(Handle());
            Invalidate();
        }
        TCustomControl::MouseDown(button, shift, x, y);
    }
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override
    {
        if (button == mbLeft && pressed_) {
            pressed_ = false;
            ReleaseCapture();
            Invalidate();
            if (x >= 0 && y >= 0 && x < Width() && y < Height())
                form_->ModalResult = result_;
        }
        TCustomControl::MouseUp(button, shift, x, y);
    }

private:
    TForm* form_;
    int result_;
    bool pressed_ = false;
};

std::vector<std::string> split_lines(const std::string& text)
{
    std::vector<std::string> lines(1);
    for (char ch : text) {
        if (ch == '\n')
            lines.emplace_back();
        else if (ch != '\r')
            lines.back() += ch;
    }
    return lines;
}

}  // namespace

int run_message_box(const char* text, const char* caption, UINT flags)
{
    struct choice {
        const char* label;
        int id;
    };
    std::vector<choice> choices;
    // The button captions of the system's message box in its Japanese form.
    switch (flags & 0xF) {
    case MB_OKCANCEL: choices = {{"OK", IDOK}, {"キャンセル", IDCANCEL}}; break;
    case MB_ABORTRETRYIGNORE: choices = {{"中止", IDABORT}, {"再試行", IDRETRY}, {"無視", IDIGNORE}}; break;
    case MB_YESNOCANCEL: choices = {{"はい", IDYES}, {"いいえ", IDNO}, {"キャンセル", IDCANCEL}}; break;
    case MB_YESNO: choices = {{"はい", IDYES}, {"いいえ", IDNO}}; break;
    case MB_RETRYCANCEL: choices = {{"再試行", IDRETRY}, {"キャンセル", IDCANCEL}}; break;
    default: choices = {{"OK", IDOK}}; break;
    }
    int cancel = choices.back().id;
    for (const choice& c : choices)
        if (c.id == IDCANCEL)
            cancel = IDCANCEL;

    TForm* form = new TForm(Application);
    form->BorderStyle = bsDialog;
    form->SetCaption(caption);
    std::vector<std::string> lines = split_lines(text);
    TCanvas* canvas = form->Canvas();
    int text_width = 0, line_height = canvas->TextHeight("Ag");
    for (const std::string& line : lines)
        text_width = std::max(text_width, canvas->TextWidth(line.c_str()));
    const int margin = box_margin, button_w = 80, button_h = 26, gap = 8;
    int buttons_width = int(choices.size()) * button_w + int(choices.size() - 1) * gap;
    int width = std::max(text_width, buttons_width) + 2 * margin;
    int height = margin + int(lines.size()) * line_height + margin + button_h + margin;
    screen_extent screen = screen_size();
    form->SetBounds((screen.width - width) / 2, (screen.height - height) / 2, width, height);
    form->OnPaint = [form, lines, line_height](TObject*) {
        TCanvas* c = form->Canvas();
        c->Brush()->SetStyle(bsClear);
        int y = box_margin;
        for (const std::string& line : lines) {
            c->TextOut(box_margin, y, line.c_str());
            y += line_height;
        }
    };
    int x = (width - buttons_width) / 2;
    for (const choice& c : choices) {
        auto* button = new box_button(form, form, c.label, c.id);
        button->SetBounds(x, height - margin - button_h, button_w, button_h);
        button->SetParent(form);
        x += button_w + gap;
    }
    int first = choices.front().id;
    form->KeyPreview = true;
    form->OnKeyDown = [form, first, cancel](TObject*, WORD& key, TShiftState) {
        if (key == VK_RETURN)
            form->ModalResult = first;
        else if (key == VK_ESCAPE)
            form->ModalResult = cancel;
    };
    int result = form->ShowModal();
    if (result == mrCancel && cancel != IDCANCEL)
        result = cancel;
    delete form;
    return result;
}

}  // namespace platform
