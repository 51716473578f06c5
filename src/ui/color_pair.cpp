/*
 * Shows the colour manager's state in three child controls and turns clicks on them into changes
 * of that state. The controls keep no colour of their own: each paint asks get_color_mgr() again.
 * A click only changes the manager or runs a command, and the listener's callbacks then repaint
 * one square or restack both. Without a manager the two colour squares paint nothing and ignore
 * clicks.
 */
#include "ui/color_pair.h"

#include "foundation/command_ids.h"
#include "foundation/services.h"
#include "foundation/settings/settings_registry.h"
#include "platform/vcl/canvas.h"

namespace paint {

namespace {

// TColor keeps red in the low byte: r = 255, g = 128, b = 0 gives 0x0080FF.
TColor color_of(const Rgb& c) { return TColor(c.r | c.g << 8 | c.b << 16); }

}  // namespace

// ---- squares ----

TFBColorControl::TColorControl::TColorControl(TFBColorControl* pair, int index)
    : sgui::TGraphicControl2(pair), color_index(index)
{
}

void TFBColorControl::TColorControl::on_left_down(int, int, int)
{
    ColorMgr* colors = get_color_mgr();
    if (!colors)
        return;
    colors->set_select_index(color_index);
    // Picking a real colour while the transparent mode is on also runs the command that the
    // checkered square runs.
    if (colors->transparent)
        services().exec_cmd(cmd::transparent_color);
}

void TFBColorControl::TColorControl::on_paint()
{
    ColorMgr* colors = get_color_mgr();
    if (!colors)
        return;
    Canvas()->Brush()->SetColor(color_of(colors->get_rgb(color_index)));
    Canvas()->FillRect(TRect(0, 0, Width(), Height()));
}

TFBColorControl::TTpColorControl::TTpColorControl(TFBColorControl* pair) : sgui::TGraphicControl2(pair) {}

void TFBColorControl::TTpColorControl::on_left_down(int, int, int) { services().exec_cmd(cmd::transparent_color); }

void TFBColorControl::TTpColorControl::on_paint()
{
    TCanvas* canvas = Canvas();
    const int w = Width(), h = Height();
    canvas->Brush()->SetColor(TColor(0x808080));
    canvas->FillRect(TRect(0, 0, w, h));
    // Two white quarters on the diagonal over the grey make the checkers. With an odd size the
    // lower right quarter takes the extra pixel: a width of 11 splits into 5 and 6.
    canvas->Brush()->SetColor(TColor(0xFFFFFF));
    canvas->FillRect(TRect(0, 0, w / 2, h / 2));
    canvas->FillRect(TRect(w / 2, h / 2, w, h));
    ColorMgr* colors = get_color_mgr();
    if (colors && colors->transparent) {
        canvas->Brush()->SetColor(TColor(0x0000FF));
        canvas->FrameRect(TRect(0, 0, w, h));
    }
}

// ---- listener ----

void TFBColorControl::c_fb_color_ui::on_color_changed(c_color, int index)
{
    if (index == 0 || index == 1)
        pair_->squares[index]->paint_now();
}

void TFBColorControl::c_fb_color_ui::on_select_index_changed(c_color, int) { pair_->stack_squares(); }

void TFBColorControl::c_fb_color_ui::on_transparent_changed() { pair_->tp_square->paint_now(); }

// ---- the pair ----

TFBColorControl::TFBColorControl(TComponent* owner) : sgui::TWinControl2(owner)
{
    const int s = get_ui_int("fb_color_control_size", 40);
    SetBounds(Left(), Top(), s, s);
    squares[0] = new TColorControl(this, 0);
    squares[1] = new TColorControl(this, 1);
    tp_square = new TTpColorControl(this);
    tp_square->SetParent(this);
    stack_squares();
    // With s = 40, d = 4, e = 20 and f = 10: the squares cover 4 to 24 and 16 to 36 on both axes,
    // and the checkered one sits at (4, 26), clear of both.
    const int d = s / 10, e = s / 2, f = s / 4;
    squares[0]->SetBounds(d, d, e, e);
    squares[1]->SetBounds(e - d, e - d, e, e);
    tp_square->SetBounds(d, s - f - d, f, f);
    // Registered last, since the callbacks use all three squares without a null check.
    if (ColorMgr* colors = get_color_mgr())
        colors->add_listener(&listener_);
}

TFBColorControl::~TFBColorControl()
{
    // The manager holds a pointer to listener_, so it must drop it before the member is destroyed.
    if (ColorMgr* colors = get_color_mgr())
        colors->remove_listener(&listener_);
}

void TFBColorControl::stack_squares()
{
    ColorMgr* colors = get_color_mgr();
    const int front = colors ? colors->select_index : 0;
    // Both squares leave the parent first, so that adding them again sets their order: the later
    // one paints over the earlier. select_index has to be 0 or 1 here, as it indexes squares
    // directly.
    squares[1 - front]->SetParent(nullptr);
    squares[front]->SetParent(nullptr);
    squares[1 - front]->SetParent(this);
    squares[front]->SetParent(this);
    Invalidate();
}

void TFBColorControl::set_size(int size)
{
    SetBounds(Left(), Top(), size, size);
    stack_squares();
    // An even size gives a 4 pixel overlap: 28 makes b = 16 and v = 10, so the squares cover 0 to
    // 16 and 12 to 28, and the checkered one starts at y = 18, 2 pixels below the first square.
    const int b = size / 2 + 2, v = size / 2 - 4;
    squares[0]->SetBounds(0, 0, b, b);
    squares[1]->SetBounds(size - b, size - b, b, b);
    tp_square->SetBounds(0, size - v, v, v);
}

}  // namespace paint
