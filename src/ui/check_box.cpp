#include "ui/check_box.h"

#include "foundation/app_globals.h"
#include "foundation/settings/settings_registry.h"
#include "platform/core/ui_colors.h"

namespace sgui {

namespace {

const TColor disabled_grey = TColor(RGB(128, 128, 128));

// The tick, eight rows of eight pixels.
const char* const tick_rows[8] = {"00000000", "00000011", "00000111", "01001110",
                                  "11111100", "01111000", "00110000", "00000000"};

}  // namespace

void draw_bit_row(TCanvas* canvas, int x, int y, const char* pattern, bool enabled)
{
    for (int i = 0; pattern[i]; ++i) {
        if (pattern[i] == '1')
            canvas->SetPixel(x + i, y, enabled ? clBlack : disabled_grey);
        else if (pattern[i] == '2')
            canvas->SetPixel(x + i, y, clWhite);
    }
}

void draw_tick(TCanvas* canvas, int x, int y, bool enabled)
{
    for (int i = 0; i < 8; ++i) draw_bit_row(canvas, x, y + i, tick_rows[i], enabled);
}

TFPCheckBox::TFPCheckBox(TComponent* owner) : TGraphicControl2(owner)
{
    font_size = get_ui_int("check_box_font_size", 9);
    font_name = get_ui_string("check_box_font_name", "MSゴシック");
    SetHeight(get_ui_int("check_box_height", 17));
}

void TFPCheckBox::on_changed()
{
    if (Tag != 0 && settings_registry) settings_registry->set_bool_setting(Tag, ticked);
    if (on_change) on_change(this);
}

void TFPCheckBox::on_left_down(int, int, int)
{
    ticked = !ticked;
    on_changed();
    Invalidate();
}

void TFPCheckBox::set_checked(bool checked)
{
    ticked = checked;
    repaint_on_parent();
}

void TFPCheckBox::set_caption(const AnsiString& text)
{
    caption = text;
    repaint_on_parent();
}

// The box draws its caption on the parent's background without filling it:
// drawn again over itself, a smoothed caption thickens at every repaint and a
// shorter one leaves the old one's end. So the parent paints the box's
// rectangle again at once, its background first, as for any control without
// a background of its own.
void TFPCheckBox::repaint_on_parent()
{
    if (Visible() && Parent() && Parent()->HandleAllocated())
        Repaint();
}

void TFPCheckBox::on_paint() { paint_at(Canvas(), 0, 0); }

void TFPCheckBox::paint_at(TCanvas* canvas, int x, int y)
{
    const bool enabled = Enabled();
    canvas->Font()->SetSize(font_size);
    canvas->Font()->SetName(font_name);
    const int y0 = y + (Height() - canvas->TextHeight(caption)) / 2;
    canvas->Pen()->SetWidth(1);
    canvas->Pen()->SetColor(enabled ? clBlack : disabled_grey);
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(enabled ? TColor(clWhite) : TColor(clBtnFace));
    canvas->RoundRect(x, y0, x + 12, y0 + 12, 2, 2);
    canvas->Brush()->SetStyle(bsClear);
    if (show_caption) {
        canvas->Font()->SetColor(enabled ? font_color : disabled_grey);
        canvas->TextOut(x + 16, y0 - 2, caption);
    }
    if (ticked) draw_tick(canvas, x + 2, y0 + 2, enabled);
}

}  // namespace sgui
