#include "ui/check_box.h"

#include "foundation/app_globals.h"
#include "foundation/settings/settings_registry.h"
#include "platform/vcl/canvas.h"

namespace sgui {

namespace {

constexpr TColor grey = 0x808080;

// The tick, eight rows from the box's top + 2.
const char* const tick_rows[] = {"00000000", "00000011", "00000111", "01001110",
                                 "11111100", "01111000", "00110000", "00000000"};

}  // namespace

TFPCheckBox::TFPCheckBox(TComponent* owner)
    : TGraphicControl2(owner),
      font_size(get_ui_int("check_box_font_size", 9)),
      font_name(get_ui_string("check_box_font_name", "MSゴシック"))
{
    SetHeight(get_ui_int("check_box_height", 17));
}

void TFPCheckBox::on_left_down(int, int, int)
{
    ticked = !ticked;
    on_changed();
    Repaint();
}

void TFPCheckBox::on_changed()
{
    if (Tag != 0 && settings_registry)
        settings_registry->set_bool_setting(Tag, ticked);
    if (on_change)
        on_change(this);
}

void TFPCheckBox::set_checked(bool checked)
{
    ticked = checked;
    paint_now();
}

void TFPCheckBox::set_caption(const AnsiString& text)
{
    caption = text;
    paint_now();
}

void TFPCheckBox::on_paint()
{
    TCanvas* canvas = Canvas();
    const bool enabled = Enabled();
    canvas->Font()->SetName(font_name);
    canvas->Font()->SetSize(font_size);
    const int y0 = (Height() - canvas->TextHeight(caption)) / 2;
    canvas->Pen()->SetWidth(1);
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(enabled ? clWhite : clBtnFace);
    canvas->Pen()->SetColor(enabled ? clBlack : grey);
    canvas->RoundRect(0, y0, 12, y0 + 12, 2, 2);
    canvas->Brush()->SetStyle(bsClear);
    if (show_caption) {
        canvas->Font()->SetColor(enabled ? font_color : grey);
        canvas->TextOut(16, y0 - 2, caption);
    }
    if (ticked)
        for (int i = 0; i < 8; ++i)
            draw_bit_row(canvas, 2, y0 + 2 + i, tick_rows[i], enabled);
}

void draw_bit_row(TCanvas* canvas, int x, int y, const char* pattern, bool enabled)
{
    for (int i = 0; pattern[i]; ++i) {
        if (pattern[i] == '1')
            canvas->SetPixel(x + i, y, enabled ? clBlack : grey);
        else if (pattern[i] == '2')
            canvas->SetPixel(x + i, y, clWhite);
    }
}

}  // namespace sgui
