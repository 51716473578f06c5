/*
 * Keeps a channel list and six command buttons in step with the active picture. One listener,
 * registered with the application, passes picture changes to set_picture, which moves the second
 * listener from the old picture to the new one and hands the new one to the list. That picture's
 * channel events then arrive through the second listener and lead to a redraw or rebuild of the
 * list. Button presses run commands and do not touch the list directly.
 */
#include "panels/channel_panel_object.h"

#include "app/accessors.h"
#include "app/app_registry.h"
#include "app/command_dispatch.h"
#include "foundation/command_ids.h"
#include "image/document/pic.h"
#include "panels/channel_list.h"
#include "panels/layer_glyphs.h"
#include "ui/gdi_utils.h"

namespace {

// The buttons' commands in field order: load selection, save selection,
// new channel, delete channel, add channel to selection, add selection to
// channel.
constexpr int channel_commands[6] = {cmd::channel_to_selection, cmd::selection_to_channel, cmd::new_channel, cmd::delete_channel, cmd::add_channel_to_selection, cmd::add_selection_to_channel};

}  // namespace

TChannelCtrl1Object::TChannelCtrl1Object()
{
    channel_list = new TChannelCtrls(Panel);
    channel_list->SetParent(Panel);
    channel_list->SetAlign(alClient);
    Panel->SetBevelInner(bvNone);
    Panel->SetBevelOuter(bvNone);
    paint::add_app_listener(&app_ui);
    set_layer_glyph(SpeedButton3, "new_layer");
    set_layer_glyph(SpeedButton4, "del_layer");
    SpeedButton1->SetCaption("S");
    SpeedButton2->SetCaption("α");
    SpeedButton5->SetCaption("S+");
    SpeedButton6->SetCaption("α+");
    for (TSpeedButton* button : {SpeedButton1, SpeedButton2, SpeedButton3, SpeedButton4, SpeedButton5, SpeedButton6})
        button->OnClick = [this](TObject* sender) {
            if (const int command = command_of(sender))
                paint::exec_cmd(command);
        };
    // A new panel shows the active picture at once, so that its own buttons
    // act on the picture it shows.
    set_picture(paint::get_active_pic());
}

TChannelCtrl1Object::~TChannelCtrl1Object()
{
    // Both listeners are members of this object, so they have to be unregistered before it goes;
    // otherwise the application or the picture would call into freed memory.
    paint::remove_app_listener(&app_ui);
    if (picture)
        picture->remove_listener(&channel_ui);
    picture = nullptr;
    app_ui.owner = nullptr;
    channel_ui.owner = nullptr;
    channel_list = nullptr;  // deleted with the root panel
}

int TChannelCtrl1Object::command_of(TObject* button) const
{
    // The order has to match channel_commands, since the index found here picks the command there:
    // SpeedButton3 is index 2 and gives cmd::new_channel.
    const TSpeedButton* buttons[6] = {SpeedButton1, SpeedButton2, SpeedButton3, SpeedButton4, SpeedButton5,
        SpeedButton6};
    for (int i = 0; i < 6; ++i)
        if (button == buttons[i])
            return channel_commands[i];
    return 0;
}

void TChannelCtrl1Object::set_picture(paint::Pic* pic)
{
    // Without this return the same picture would lose and regain its listener and the list would
    // be rebuilt for nothing.
    if (pic == picture)
        return;
    // The old picture is known only through this member, so its listener goes before the member
    // changes.
    if (picture)
        picture->remove_listener(&channel_ui);
    picture = pic;
    if (pic)
        pic->add_listener(&channel_ui);
    if (channel_list)
        channel_list->set_picture(pic);
}

void TChannelCtrl1Object::channel_selected(paint::AlphaChannel* now, paint::AlphaChannel* before)
{
    if (channel_list)
        channel_list->on_current_channel_changed(now, before);
}

void TChannelCtrl1Object::channel_added()
{
    if (channel_list)
        channel_list->on_channel_added();
}

void TChannelCtrl1Object::channel_deleted()
{
    if (channel_list)
        channel_list->on_channel_deleted();
}

void TChannelCtrl1Object::channel_changed()
{
    if (!channel_list)
        return;
    // This object's own set_picture would return early for the same picture, so the list is called
    // directly; null first empties its rows.
    paint::Pic* pic = channel_list->picture;
    channel_list->set_picture(nullptr);
    channel_list->set_picture(pic);
}

void TChannelCtrl1Object::idle_update(int*, bool*)
{
    TSpeedButton* buttons[6] = {SpeedButton1, SpeedButton2, SpeedButton3, SpeedButton4, SpeedButton5, SpeedButton6};
    // The enabled state is polled from the commands on each idle call, so no event has to report
    // it.
    for (int i = 0; i < 6; ++i)
        sgui::set_control_enabled(buttons[i], paint::is_cmd_enabled(channel_commands[i]));
}

void TChannelCtrl1Object::c_channel_ui::on_current_channel_changed(paint::AlphaChannel* now, paint::AlphaChannel* before)
{
    if (owner)
        owner->channel_selected(now, before);
}
void TChannelCtrl1Object::c_channel_ui::on_channel_added(paint::AlphaChannel*)
{
    if (owner)
        owner->channel_added();
}
void TChannelCtrl1Object::c_channel_ui::on_channel_deleted(paint::AlphaChannel*)
{
    if (owner)
        owner->channel_deleted();
}
void TChannelCtrl1Object::c_channel_ui::on_channel_renamed(paint::AlphaChannel*)
{
    if (owner)
        owner->channel_changed();
}
void TChannelCtrl1Object::c_channel_app_ui::on_active_picture_changed(paint::CPicture* picture)
{
    // The cast gives null for no picture or one that is not a Pic; set_picture then drops the old
    // listener and empties the list.
    if (owner)
        owner->set_picture(dynamic_cast<paint::Pic*>(picture));
}
