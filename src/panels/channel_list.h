// The alpha-channel list: one 20-pixel row per extra alpha channel of a
// picture, the last channel of the picture's list on top. A title press
// makes its channel current, a double click renames it, and the row's
// button loads the channel as the selection. The channel panel object
// hears the picture's channel events and calls the list.
#pragma once

#include "foundation/ptrvector.h"
#include "platform/vcl/buttons.h"
#include "ui/control_bases.h"
#include "ui/plain_panels.h"

namespace paint {
class AlphaChannel;
class Pic;
}  // namespace paint

class TChannelCtrl;
class TChannelCtrls;

constexpr int channel_row_height = 20;

class TChannelTitle : public sgui::TGraphicControl2 {
public:
    explicit TChannelTitle(TChannelCtrl* row);
    void on_left_down(int x, int y, int keys) override;
    void on_left_double_click(int x, int y, int keys) override;
    void on_paint() override;
    TChannelCtrl* row;
};

class TChannelCtrl : public sgui::TWinControl2 {
public:
    explicit TChannelCtrl(TChannelCtrls* list);
    void layout_parts();
    void on_paint() override;
    // Loads the row's channel as the selection inside command cmd::listed_channel_to_selection.
    void load_channel_as_selection();

    TSpeedButton* button;
    TChannelTitle* title;
    TChannelCtrls* list;
    paint::AlphaChannel* channel = nullptr;
};

class TChannelCtrls : public TScrollBox2 {
public:
    explicit TChannelCtrls(TComponent* owner);

    void set_picture(paint::Pic* pic);
    void layout_rows();
    void on_channel_added();
    void on_channel_deleted();
    void on_current_channel_changed(paint::AlphaChannel* a, paint::AlphaChannel* b);
    TChannelCtrl* row_of_channel(paint::AlphaChannel* channel) const;
    // Whether the channel is still one of the picture's.
    bool has_channel(paint::AlphaChannel* channel) const;

    paint::Pic* picture = nullptr;
    ptrvector<TChannelCtrl> rows;
};
