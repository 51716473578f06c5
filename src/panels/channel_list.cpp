/*
 * Shows a picture's alpha channels in a pool of reusable rows and turns presses on them into
 * channel changes. set_picture grows the pool, clears the rows' channels and lets layout_rows bind
 * rows to channels, counting from the end of the picture's list. The rows hold plain pointers to
 * channels the picture lists, so this list has to be told when a channel is added or deleted in
 * order to bind them afresh.
 */
#include "panels/channel_list.h"

#include "app/accessors.h"
#include "app/app_registry.h"
#include "app/command_dispatch.h"
#include "app/group_executors.h"
#include "foundation/command_ids.h"
#include "image/document/pic.h"
#include "image/mask/alpha_channel.h"
#include "app/option_dialog_hooks.h"

// ---- title ----

TChannelTitle::TChannelTitle(TChannelCtrl* row) : TGraphicControl2(nullptr), row(row) { SetParent(row); }

void TChannelTitle::on_left_down(int, int, int)
{
    paint::Pic* pic = row->list->picture;
    // The row's pointer can outlive its channel, so it is looked up in the picture's list before
    // it is used.
    if (pic && row->channel && row->list->has_channel(row->channel))
        pic->set_current_channel(row->channel);
}

void TChannelTitle::on_left_double_click(int, int, int)
{
    paint::Pic* pic = row->list->picture;
    if (paint::get_app() && pic && row->channel && paint::channel_option_dialog)
        paint::channel_option_dialog(pic, row->channel);
}

void TChannelTitle::on_paint()
{
    paint::Pic* pic = row->list->picture;
    if (!pic || !row->list->has_channel(row->channel))
        return;
    TCanvas* canvas = Canvas();
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(pic->current_alpha == row->channel ? TColor(RGB(130, 130, 190)) : TColor(clWhite));
    canvas->FillRect(TRect(0, 0, Width(), Height()));
    const AnsiString& name = row->channel->name;
    // A clear brush keeps TextOut from painting a box over the fill; solid is put back afterwards.
    canvas->Brush()->SetStyle(bsClear);
    canvas->TextOut(3, (Height() - canvas->TextHeight(name)) / 2, name);
    canvas->Brush()->SetStyle(bsSolid);
}

// ---- row ----

TChannelCtrl::TChannelCtrl(TChannelCtrls* list) : TWinControl2(list), list(list)
{
    focus_on_click = false;
    SetParent(list);
    button = new TSpeedButton(this);
    button->SetParent(this);
    button->Font()->SetSize(8);
    button->OnClick = [this](TObject*) { load_channel_as_selection(); };
    // The title makes the row its parent in its own constructor, so no SetParent follows.
    title = new TChannelTitle(this);
}

void TChannelCtrl::layout_parts()
{
    const int h = Height(), w = Width();
    // A row 200 by 20 gets an 18 by 18 button at (1, 1) and a title from x = 19, 181 wide and 18
    // high.
    button->SetBounds(1, 1, h - 2, h - 2);
    const int left = button->Width() + 1;
    title->SetBounds(left, 1, w - left, h - 2);
}

void TChannelCtrl::on_paint()
{
    TCanvas* canvas = Canvas();
    const int w = Width(), h = Height();
    canvas->Pen()->SetWidth(1);
    canvas->Pen()->SetColor(TColor(RGB(20, 20, 20)));
    canvas->MoveTo(0, h - 1);
    canvas->LineTo(0, 0);
    canvas->LineTo(w - 1, 0);
    // The pen goes on from the top right corner, where the dark left and top edges ended, so the
    // order of the strokes matters.
    canvas->Pen()->SetColor(TColor(RGB(240, 240, 240)));
    canvas->LineTo(w - 1, h - 1);
    canvas->LineTo(0, h - 1);
}

void TChannelCtrl::load_channel_as_selection()
{
    paint::Pic* pic = list->picture;
    if (!pic || !list->has_channel(channel))
        return;
    // The command loads the handed channel, so the load is undone, enabled
    // and told to the plug-ins as every other command is.
    paint::hand_over_channel(pic, channel);
    paint::exec_cmd(cmd::listed_channel_to_selection);
}

// ---- list ----

TChannelCtrls::TChannelCtrls(TComponent* owner) : TScrollBox2(owner)
{
    OnMouseDown = [](TObject*, TMouseButton, TShiftState, int, int) {};
}

bool TChannelCtrls::has_channel(paint::AlphaChannel* channel) const
{
    return picture && channel && picture->alpha_channels.contains(channel);
}

void TChannelCtrls::set_picture(paint::Pic* pic)
{
    picture = pic;
    if (!pic) {
        for (TChannelCtrl* row : rows) {
            row->channel = nullptr;
            row->Hide();
        }
        return;
    }
    const int n = pic->alpha_channels.size();
    // The pool only grows: going from five channels to three keeps five rows, and the last loop
    // hides rows 3 and 4.
    while (rows.size() < n)
        rows.push_back(new TChannelCtrl(this));
    for (TChannelCtrl* row : rows)
        row->channel = nullptr;
    layout_rows();
    for (int i = n; i < rows.size(); ++i) {
        rows[unsigned(i)]->channel = nullptr;
        rows[unsigned(i)]->Hide();
    }
}

void TChannelCtrls::layout_rows()
{
    if (!picture)
        return;
    const int n = picture->alpha_channels.size();
    const int width = ClientWidth();
    for (int b = 0; b < n && b < rows.size(); ++b) {
        TChannelCtrl* row = rows[unsigned(b)];
        // With three channels, row 0 shows channel 2 and row 2 shows channel 0.
        row->channel = picture->alpha_channels[unsigned(n - 1 - b)];
        const int top = b * channel_row_height;
        if (row->Left() != 0 || row->Top() != top || row->Width() != width || row->Height() != channel_row_height)
            row->SetBounds(0, top, width, channel_row_height);
        row->layout_parts();
        row->Show();
        row->Invalidate();
        row->title->Invalidate();
    }
}

void TChannelCtrls::on_channel_added()
{
    // Kept aside because set_picture(nullptr) clears the member.
    paint::Pic* pic = picture;
    set_picture(nullptr);
    set_picture(pic);
}

void TChannelCtrls::on_channel_deleted() { on_channel_added(); }

void TChannelCtrls::on_current_channel_changed(paint::AlphaChannel* a, paint::AlphaChannel* b)
{
    // Testing row->channel first keeps a null a or b from matching the spare rows, whose channel
    // is null.
    for (TChannelCtrl* row : rows)
        if (row->channel && (row->channel == a || row->channel == b)) {
            row->title->Invalidate();
            // Update paints at once instead of waiting for the next paint message.
            row->title->Update();
        }
}

TChannelCtrl* TChannelCtrls::row_of_channel(paint::AlphaChannel* channel) const
{
    for (TChannelCtrl* row : rows)
        if (channel && row->channel == channel)
            return row;
    return nullptr;
}
