/*
 * Builds a modal form around a text, runs it and turns the way it ended into a button ID.
 * run_message_box picks the buttons from the flags, wraps the text with the form's own canvas, and
 * sizes the box from the widest line, the icon, the button row and the caption. Buttons and keys
 * both answer by setting the form's ModalResult, which ends the modal loop.
 */
#include "platform/vcl/message_box.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/screen_size.h"
#include "platform/vcl/application.h"

namespace platform {

namespace {

constexpr int box_margin = 16;

// A push button that answers on release, not on press: MouseDown arms it through pressed_, and
// MouseUp stores its result in the form if the pointer is still inside.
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
        // The rectangle has drawn all four edges in the first colour; this goes over the right and
        // bottom ones in the second. Swapping the two colours makes the button look sunk.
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
            // With the capture the release arrives here even when the pointer has left the button,
            // so pressed_ cannot stay set.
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
            // Letting go outside the button takes the press back without choosing.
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
    // Starts with one line, so an empty text still gives one empty line. Dropping "\r" makes
    // "\r\n" count as a single break.
    std::vector<std::string> lines(1);
    for (char ch : text) {
        if (ch == '\n')
            lines.emplace_back();
        else if (ch != '\r')
            lines.back() += ch;
    }
    return lines;
}

// The byte count of a character, read from its first byte: 0x41 gives 1 and 0xE3 gives 3. A byte
// that cannot start a character counts as 1, so a scan moves on.
std::size_t utf8_length(unsigned char c) { return c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1; }

// The box width that leaves the caption whole in a window manager's title
// bar: the text and room for the frame's buttons on either side.
int caption_room(TCanvas* canvas, const char* caption)
{
    constexpr int frame_buttons = 120;
    return caption && *caption ? canvas->TextWidth(caption) + frame_buttons : 0;
}

// Breaks every line that is wider than max_width: after the last blank that
// fits, or between characters where the line has no blank (Japanese text).
std::vector<std::string> wrap_lines(const std::vector<std::string>& lines, TCanvas* canvas, int max_width)
{
    std::vector<std::string> out;
    for (const std::string& line : lines) {
        std::string rest = line;
        while (canvas->TextWidth(rest.c_str()) > max_width) {
            // fit is the length of the longest run of whole characters within max_width, and blank
            // the last space inside that run. At 10 pixels a character and a limit of 50, "ab cd
            // ef" has fit 5 and blank 2, and breaks into "ab" and "cd ef"; "abcdefg" has no blank
            // and breaks into "abcde" and "fg".
            std::size_t fit = 0, blank = std::string::npos;
            for (std::size_t i = 0; i < rest.size();) {
                std::size_t next = std::min(rest.size(), i + utf8_length(static_cast<unsigned char>(rest[i])));
                if (canvas->TextWidth(rest.substr(0, next).c_str()) > max_width)
                    break;
                if (rest[i] == ' ')
                    blank = i;
                fit = next;
                i = next;
            }
            // Not even one character fits: it is taken all the same, or rest would never get
            // shorter and the loop would not end.
            if (fit == 0)
                fit = utf8_length(static_cast<unsigned char>(rest[0]));
            // A blank at position 0 is no place to break, as it would put out an empty line.
            std::size_t cut = blank != std::string::npos && blank > 0 ? blank : fit;
            out.push_back(rest.substr(0, cut));
            // The space at the break is dropped, so the next line does not begin with it.
            rest = rest.substr(cut < rest.size() && rest[cut] == ' ' ? cut + 1 : cut);
        }
        out.push_back(rest);
    }
    return out;
}

constexpr int icon_size = 32;

// The glyph of an MB_ICON flag: a red disc with a cross (error), a blue
// disc with "?" (question) or "i" (information), a yellow triangle with "!"
// (warning).
void draw_icon(TCanvas* c, UINT icon, int x, int y)
{
    const TColor outline = TColor(0x303030);
    c->Pen()->SetColor(outline);
    c->Brush()->SetStyle(bsSolid);
    if (icon == MB_ICONEXCLAMATION) {
        // TColor holds blue, green, red from the high byte down, so this is F0 red, C8 green and
        // 20 blue.
        c->Brush()->SetColor(TColor(0x20C8F0));
        TPoint points[3] = {TPoint(x + 16, y + 1), TPoint(x + 31, y + 29), TPoint(x + 1, y + 29)};
        c->Polygon(points, 2);
        c->Brush()->SetColor(outline);
        c->Rectangle(x + 14, y + 9, x + 18, y + 21);
        c->Rectangle(x + 14, y + 23, x + 18, y + 27);
        return;
    }
    c->Brush()->SetColor(icon == MB_ICONHAND ? TColor(0x2020D0) : TColor(0xC06020));
    c->Ellipse(x, y, x + icon_size, y + icon_size);
    c->Pen()->SetColor(clWhite);
    c->Brush()->SetColor(clWhite);
    if (icon == MB_ICONHAND) {
        // Three strokes side by side, one pixel apart, make each arm of the cross thicker.
        for (int d = -1; d <= 1; ++d) {
            c->MoveTo(x + 9 + d, y + 9);
            c->LineTo(x + 23 + d, y + 23);
            c->MoveTo(x + 23 + d, y + 9);
            c->LineTo(x + 9 + d, y + 23);
        }
    } else if (icon == MB_ICONQUESTION) {
        // The question mark is built of bars: top, right side, middle, stem, and the dot below a
        // gap.
        c->Rectangle(x + 11, y + 7, x + 21, y + 10);
        c->Rectangle(x + 18, y + 7, x + 21, y + 16);
        c->Rectangle(x + 14, y + 14, x + 21, y + 17);
        c->Rectangle(x + 14, y + 14, x + 17, y + 21);
        c->Rectangle(x + 14, y + 23, x + 17, y + 26);
    } else {
        c->Rectangle(x + 14, y + 6, x + 18, y + 10);
        c->Rectangle(x + 14, y + 12, x + 18, y + 26);
    }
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
    // Escape answers with the last button unless there is a Cancel: IDNO for Yes and No, and IDOK
    // for a lone OK.
    int cancel = choices.back().id;
    for (const choice& c : choices)
        if (c.id == IDCANCEL)
            cancel = IDCANCEL;

    // Deleted on every way out, also when the modal loop throws.
    std::unique_ptr<TForm> owned_form(new TForm(Application));
    TForm* form = owned_form.get();
    form->BorderStyle = bsDialog;
    form->SetCaption(caption);
    TCanvas* canvas = form->Canvas();
    screen_extent screen = screen_size();
    // Long lines wrap at about half the screen's width, as the system's box
    // keeps its text readable.
    const int max_text_width = std::max(200, std::min(520, screen.width / 2));
    std::vector<std::string> lines = wrap_lines(split_lines(text), canvas, max_text_width);
    int text_width = 0, line_height = canvas->TextHeight("Ag");
    for (const std::string& line : lines)
        text_width = std::max(text_width, canvas->TextWidth(line.c_str()));
    const UINT icon = flags & 0xF0;
    const bool has_icon = icon == MB_ICONHAND || icon == MB_ICONQUESTION || icon == MB_ICONEXCLAMATION ||
                          icon == MB_ICONASTERISK;
    // Text starts at 64 beside an icon (16 + 32 + 16) and at 16 without one.
    const int text_left = box_margin + (has_icon ? icon_size + box_margin : 0);
    const int margin = box_margin, button_w = 80, button_h = 26, gap = 8;
    // Gaps lie only between buttons: two take 168 pixels and three take 256.
    int buttons_width = int(choices.size()) * button_w + int(choices.size() - 1) * gap;
    int width = std::max(text_left + text_width + margin, buttons_width + 2 * margin);
    // The frame shows the caption whole beside its buttons: a short message
    // does not cut its title down to an ellipsis.
    width = std::max(width, std::min(caption_room(canvas, caption), screen.width - 2 * margin));
    // The icon sets the least height: one line of 13 pixels beside it still takes 32, which makes
    // the box 106 high.
    int text_height = std::max(int(lines.size()) * line_height, has_icon ? icon_size : 0);
    int height = margin + text_height + margin + button_h + margin;
    form->SetBounds((screen.width - width) / 2, (screen.height - height) / 2, width, height);
    form->OnPaint = [form, lines, line_height, has_icon, icon, text_left](TObject*) {
        TCanvas* c = form->Canvas();
        if (has_icon)
            draw_icon(c, icon, box_margin, box_margin);
        c->Brush()->SetStyle(bsClear);
        int y = box_margin;
        for (const std::string& line : lines) {
            c->TextOut(text_left, y, line.c_str());
            y += line_height;
        }
    };
    int x = (width - buttons_width) / 2;
    for (const choice& c : choices) {
        // The form owns the buttons and deletes them with itself, so none is freed here.
        auto* button = new box_button(form, form, c.label, c.id);
        button->SetBounds(x, height - margin - button_h, button_w, button_h);
        button->SetParent(form);
        x += button_w + gap;
    }
    int first = choices.front().id;
    // Lets the form see Enter and Escape before whichever control has the focus.
    form->KeyPreview = true;
    form->OnKeyDown = [form, first, cancel](TObject*, WORD& key, TShiftState) {
        if (key == VK_RETURN)
            form->ModalResult = first;
        else if (key == VK_ESCAPE)
            form->ModalResult = cancel;
    };
    int result = form->ShowModal();
    // The modal loop can end with mrCancel though no Cancel was offered, as when the window is
    // closed; the caller then gets the ID that Escape would give.
    if (result == mrCancel && cancel != IDCANCEL)
        result = cancel;
    return result;
}

}  // namespace platform
