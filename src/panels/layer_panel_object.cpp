/*
 * Drives a layer panel for the active picture: blend menu, opacity slider, two check boxes,
 * command buttons, a popup menu and an embedded layer list. An application listener passes the
 * active picture to set_picture, which moves a picture listener onto it; that listener sends layer
 * changes back to the controls. In the other direction, the control handlers edit the current
 * layer through the picture's layer operations or run application commands. Enabled states are
 * refreshed at idle time and when a menu opens, and the thumbnail size is copied between the live
 * layout settings and a given file.
 */
#include "panels/layer_panel_object.h"

#include <algorithm>
#include <cstring>

#include "app/accessors.h"
#include "app/app_registry.h"
#include "app/command_dispatch.h"
#include "app/option_dialog_hooks.h"
#include "app/paint_app.h"
#include "foundation/app_globals.h"
#include "foundation/command_ids.h"
#include "foundation/services.h"
#include "foundation/settings/config_file.h"
#include "foundation/settings/settings_registry.h"
#include "image/blend/blend_func_data.h"
#include "image/document/pic.h"
#include "image/layer/layer.h"
#include "image/layer/layer_ops.h"
#include "panels/layer_glyphs.h"
#include "panels/layer_list.h"
#include "panels/layer_rows.h"

namespace {

AnsiString ui_text(const char* english, const char* japanese) { return layer_ui_text(english, japanese); }

// Compares first because idle_update calls this again and again: an unconditional Invalidate would
// repaint the controls on each idle pass.
void set_enabled_if_changed(TControl* control, bool enabled)
{
    if (control->Enabled() != enabled) {
        control->SetEnabled(enabled);
        control->Invalidate();
    }
}

}  // namespace

TLayerCtrl1Object::TLayerCtrl1Object(const AnsiString& owner_name) : owner_name(owner_name)
{
    Slider1->caption = ui_text("opacity", "不透明度");
    Slider1->set_range(0, 255);
    Slider1->set_value(255);
    // Attached after the range and starting value are set, so that setup cannot reach
    // on_opacity_changed.
    Slider1->on_change = [this](sgui::TFPSlider*) { on_opacity_changed(); };

    // Must be set before the items are added: add_blend_item ticks the item whose caption equals
    // this text.
    MenuList1->text = ui_text("normal", "通常");
    MenuList1->menu->AutoHotkeys = maManual;
    for (const AnsiString& caption : layer_blend_captions())
        add_blend_item(caption);
    MenuList1->menu->OnPopup = [this](TObject*) { on_blend_menu_popup(); };
    MenuList1->on_change = [this](sgui::TMenuList* list) { on_blend_chosen(list->text); };

    popup_menu_ = std::make_unique<TPopupMenu>();
    popup_menu = popup_menu_.get();
    auto add_item = [this](const char* english, const char* japanese, int command) {
        auto* item = new TMenuItem(nullptr);
        item->Caption = ui_text(english, japanese);
        // Command 0 means no click handler here; the option item uses it and gets its own handler
        // below.
        if (command)
            item->OnClick = [command](TObject*) { paint::exec_cmd(command); };
        popup_menu->Items->Add(item);
        return item;
    };
    TMenuItem* items[8];
    for (int i = 0; i < 8; ++i)
        items[i] = add_item(layer_menu_entries[i].english, layer_menu_entries[i].japanese, layer_menu_entries[i].command);
    // The items are picked by position, so the order of layer_menu_entries is part of the
    // contract: inserting an entry in the middle would shift the enabling rules in
    // on_popup_menu_popup onto the wrong commands. The eighth entry is added to the menu but needs
    // no pointer, as its state is not changed here.
    new_layer_item = items[0];
    new_vector_layer_item = items[1];
    duplicate_layer_item = items[2];
    duplicate_folder_item = items[3];
    duplicate_folder_visible_item = items[4];
    delete_layer_item = items[5];
    merge_down_item = items[6];
    option_item = add_item("option", "ﾊﾟﾚｯﾄｵﾌﾟｼｮﾝ", 0);
    option_item->OnClick = [this](TObject*) { show_option_dialog(); };
    popup_menu->OnPopup = [this](TObject*) { on_popup_menu_popup(); };
    PopupButton1->menu = popup_menu;

    for (TPanel* panel : {Panel, SubPanel1, SubPanel2}) {
        panel->SetBevelInner(bvNone);
        panel->SetBevelOuter(bvNone);
    }
    CheckBox2->on_change = [this](sgui::TFPCheckBox*) { on_group_changed(); };
    CheckBox1->on_change = [this](sgui::TFPCheckBox*) { on_protect_changed(); };
    // Registers a member of this object, so the destructor has to take it out again before the
    // object goes.
    paint::add_app_listener(&app_ui);

    layer_list = new TLayerCtrls(Panel);
    // Named before it gets a parent, so that any layout from then on reads the thumbnail size
    // under this panel's own key.
    layer_list->owner_name = owner_name;
    layer_list->SetParent(Panel);
    layer_list->SetAlign(alClient);

    set_layer_glyph(SpeedButton1, "new_layer");
    set_layer_glyph(SpeedButton2, "del_layer");
    set_layer_glyph(SpeedButton3, "new_folder");
    SpeedButton1->OnClick = [](TObject*) { paint::exec_cmd(cmd::new_layer); };
    SpeedButton2->OnClick = [](TObject*) { paint::exec_cmd(cmd::delete_layer); };
    SpeedButton3->OnClick = [](TObject*) { paint::exec_cmd(cmd::new_folder); };
    Panel->OnResize = [this](TObject*) { layout_controls(); };
    if (english_ui_flag) {
        CheckBox1->set_caption("lock alpha");
        CheckBox2->set_caption("group");
    }
}

// Detaches whatever could still call back into this object: both listeners are unregistered first,
// then their owner pointers are cleared so that a late notification does nothing.
TLayerCtrl1Object::~TLayerCtrl1Object()
{
    paint::remove_app_listener(&app_ui);
    if (picture)
        picture->remove_listener(&form_ui);
    picture = nullptr;
    app_ui.owner = nullptr;
    form_ui.owner = nullptr;
    if (Panel)
        Panel->OnResize = nullptr;
    PopupButton1->menu = nullptr;
}

paint::Layer* TLayerCtrl1Object::current_layer() const { return picture ? picture->current_layer() : nullptr; }

// An owner named "left" gives "left.layer_thumbnail_size", so several panels can keep separate
// sizes; an empty owner name uses the bare key.
AnsiString TLayerCtrl1Object::thumbnail_size_key() const
{
    return owner_name.IsEmpty() ? AnsiString("layer_thumbnail_size") : owner_name + ".layer_thumbnail_size";
}

// Null detaches the panel. The previous picture must still be alive here, because the listener is
// removed through its pointer; setting the same picture again does nothing, so the listener is not
// added twice.
void TLayerCtrl1Object::set_picture(paint::Pic* pic)
{
    if (pic == picture)
        return;
    if (picture)
        picture->remove_listener(&form_ui);
    picture = pic;
    if (pic)
        pic->add_listener(&form_ui);
    show_layer(pic ? pic->current_layer() : nullptr);
}

// Loads the controls from the layer. With null it returns after disabling three of them, so they
// keep showing the previous layer's values.
void TLayerCtrl1Object::show_layer(paint::Layer* layer)
{
    CheckBox1->SetEnabled(layer != nullptr);
    MenuList1->SetEnabled(layer != nullptr);
    CheckBox2->SetEnabled(layer != nullptr);
    if (!layer)
        return;
    CheckBox1->set_checked(layer->protect != 0);
    Slider1->set_value(layer->opacity);
    Slider1->Invalidate();
    MenuList1->set_text(layer_blend_text(layer));
    CheckBox2->set_checked(layer->clipping != 0);
}

// Changes to layers other than the current one are ignored, and the code selects the single
// control to refresh, so an opacity change leaves the blend menu and check boxes alone.
void TLayerCtrl1Object::on_layer_changed(paint::Layer* layer, int code)
{
    if (!layer || layer != current_layer())
        return;
    switch (code) {
    case paint::layer_changed_blend:
        // A layer without a blend function shows the name of its stored key instead.
        MenuList1->set_text(layer->blend_func ? layer->blend_func->name : paint::blend_key_name(layer->blend_key));
        break;
    case paint::layer_changed_opacity:
        Slider1->set_value(layer->opacity);
        Slider1->Invalidate();
        break;
    case paint::layer_changed_clipping:
        CheckBox2->set_checked(layer->clipping != 0);
        break;
    case paint::layer_changed_protect:
        CheckBox1->set_checked(layer->protect != 0);
        break;
    default:
        break;
    }
}

void TLayerCtrl1Object::add_blend_item(const AnsiString& caption)
{
    // Manual mode stops the menu from inserting "&" accelerators into captions, which would break
    // the comparisons by caption text.
    MenuList1->menu->AutoHotkeys = maManual;
    TMenuItem* item = MenuList1->add_item(caption, 0);
    item->Checked = caption == MenuList1->text;
    if (is_pass_through_caption(caption))
        pass_item = item;
}

// Decided each time the menu opens, because the current layer may have changed: the pass-through
// entry shows for folders only. Without a current layer it keeps its last visibility.
void TLayerCtrl1Object::on_blend_menu_popup()
{
    paint::Layer* layer = current_layer();
    if (layer && pass_item)
        pass_item->Visible = layer->is_folder();
}

void TLayerCtrl1Object::on_blend_chosen(const AnsiString& caption)
{
    if (!picture)
        return;
    set_layer_blend_by_caption(picture, current_layer(), caption);
    MenuList1->set_text(caption);
    // Ticks are worked out from the caption for the whole menu, so the earlier choice loses its
    // tick in the same pass.
    for (TMenuItem* item : MenuList1->items)
        item->Checked = item->Caption == caption;
}

void TLayerCtrl1Object::on_popup_menu_popup()
{
    const bool has_picture = picture != nullptr;
    new_layer_item->Enabled = has_picture;
    duplicate_layer_item->Enabled = has_picture;
    duplicate_folder_item->Enabled = paint::is_cmd_enabled(cmd::duplicate_folder);
    duplicate_folder_visible_item->Enabled = paint::is_cmd_enabled(cmd::duplicate_folder_visible_only);
    // Stays null without a picture, and the && below then disables delete and merge without
    // calling through it.
    paint::c_layer_ops* ops = has_picture ? paint::get_layer_ops(picture) : nullptr;
    delete_layer_item->Enabled = ops && ops->can_delete_layer(current_layer());
    merge_down_item->Enabled = ops && ops->can_merge_down(current_layer());
    new_vector_layer_item->Enabled = true;
    option_item->Enabled = true;
}

// The edit is bracketed by begin_command with the command id and then with 0. The closing call
// must run even when there are no layer operations, so do not return between the two.
void TLayerCtrl1Object::on_opacity_changed()
{
    paint::Layer* layer = current_layer();
    if (!layer)
        return;
    picture->begin_command(cmd::layer_opacity, nullptr);
    if (paint::c_layer_ops* ops = paint::get_layer_ops(picture))
        ops->set_layer_opacity(layer, int(Slider1->value));
    picture->begin_command(0, nullptr);
}

// Uses the same begin_command bracket as the opacity handler, and turns the check state into the 1
// or 0 that the clipping value takes.
void TLayerCtrl1Object::on_group_changed()
{
    paint::Layer* layer = current_layer();
    if (!layer)
        return;
    picture->begin_command(cmd::layer_clipping, nullptr);
    if (paint::c_layer_ops* ops = paint::get_layer_ops(picture))
        ops->set_layer_clipping(layer, CheckBox2->is_checked() ? 1 : 0);
    picture->begin_command(0, nullptr);
}

void TLayerCtrl1Object::on_protect_changed()
{
    paint::Layer* layer = current_layer();
    if (!layer)
        return;
    picture->begin_command(cmd::layer_protect, nullptr);
    if (paint::c_layer_ops* ops = paint::get_layer_ops(picture))
        ops->set_layer_protect(layer, CheckBox1->is_checked() ? 1 : 0);
    picture->begin_command(0, nullptr);
}

// The dialog is a hook that may be unset, in which case nothing happens. Only a result of 1 lays
// the list out again.
void TLayerCtrl1Object::show_option_dialog()
{
    if (!paint::layer_palette_option_dialog)
        return;
    const int result = paint::layer_palette_option_dialog(owner_name);
    if (result == 1 && layer_list)
        layer_list->layout_rows();
}

void TLayerCtrl1Object::idle_update(int*, bool*)
{
    const bool has_picture = picture != nullptr;
    for (TControl* control : std::initializer_list<TControl*>{PopupButton1, MenuList1, Slider1, CheckBox1,
             CheckBox2, SpeedButton1})
        set_enabled_if_changed(control, has_picture);
    // These two follow the state of their commands rather than the mere presence of a picture, so
    // they can be disabled while the other controls are enabled.
    set_enabled_if_changed(SpeedButton2, paint::is_cmd_enabled(cmd::delete_layer));
    set_enabled_if_changed(SpeedButton3, paint::is_cmd_enabled(cmd::new_folder));
}

// Reads the size from the live layout settings, not from the list, and writes it to the given
// file. A missing key, missing settings or a read that throws all end as 40.
void TLayerCtrl1Object::save_layout(paint::c_config_file* file)
{
    paint::c_config_file* layout = get_layout_config();
    const AnsiString key = thumbnail_size_key();
    int size = 40;
    try {
        size = layout ? layout->get_int(key, 40) : 40;
    } catch (const Exception&) {
        size = 40;
    }
    if (file)
        file->set_value(key, AnsiString(std::to_string(size).c_str()));
}

// The reverse of save_layout: the size goes from the file into the live settings. It is copied
// unclamped, as the bounds are applied where the size is used.
void TLayerCtrl1Object::load_layout(paint::c_config_file* file)
{
    const AnsiString key = thumbnail_size_key();
    int size = 40;
    try {
        size = file ? file->get_int(key, 40) : 40;
    } catch (const Exception&) {
        size = 40;
    }
    // Has to come before layout_rows, which would otherwise place the rows by the old size.
    if (paint::c_config_file* layout = get_layout_config())
        layout->set_value(key, AnsiString(std::to_string(size).c_str()));
    if (layer_list)
        layer_list->layout_rows();
}

void TLayerCtrl1Object::layout_controls()
{
    const int w = SubPanel2->ClientWidth();
    const int hm = get_ui_int("menu_list_height", 17), hs = get_ui_int("slider_height", 17),
              hc = get_ui_int("check_box_height", 17);
    // Placed from right to left, each from the Left just set for its neighbour, so this order
    // matters.
    SpeedButton2->SetLeft(w - SpeedButton2->Width() - 5);
    SpeedButton1->SetLeft(SpeedButton2->Left() - SpeedButton1->Width() - 5);
    SpeedButton3->SetLeft(SpeedButton1->Left() - SpeedButton3->Width() - 10);
    // Wide form: menu and slider share one line. For w = 200, half is 87, so the menu spans 4 to
    // 91 and the slider 93 to 180, clear of the popup button that starts at 183.
    if (w >= 170) {
        const int top = std::max(hm, hs);
        SubPanel1->SetHeight(top + hc);
        const int half = (w - 26) / 2;
        MenuList1->SetBounds(4, 2, half, hm);
        Slider1->SetBounds(half + 6, 2, half, hs);
        const int y = 2 + top;
        CheckBox1->SetBounds(6, y, w / 2 - 6, hc);
        CheckBox2->SetBounds(w / 2, y, w / 2, hc);
    } else {
        MenuList1->SetBounds(6, 4, w - 28, hm);
        Slider1->SetBounds(3, 4 + hm, w - 23, hs);
        const int y = 4 + hm + hs;
        // Narrow form: menu and slider are stacked. With all heights at 17, y is 38; at w = 150
        // the check boxes share that line and the panel is 55 high, while at w = 120 they stack
        // and it is 72.
        if (w >= 147) {
            CheckBox1->SetBounds(6, y, 73, hc);
            CheckBox2->SetBounds(80, y, 69, hc);
            SubPanel1->SetHeight(y + hc);
        } else {
            CheckBox1->SetBounds(6, y, w, hc);
            CheckBox2->SetBounds(6, y + hc, w, hc);
            SubPanel1->SetHeight(y + 2 * hc);
        }
    }
    PopupButton1->SetBounds(w - 17, 0, 17, 17);
    if (layer_list)
        layer_list->layout_rows();
}

// ---- listeners ----

void TLayerCtrl1Object::c_layer_form_ui::on_layer_changed(paint::Layer* layer, int code)
{
    if (owner)
        owner->on_layer_changed(layer, code);
}
void TLayerCtrl1Object::c_layer_form_ui::on_layer_added(paint::Layer*)
{
    if (owner)
        owner->layer_added();
}
void TLayerCtrl1Object::c_layer_form_ui::on_layer_deleted(paint::Layer*)
{
    if (owner)
        owner->layer_deleted();
}
void TLayerCtrl1Object::c_layer_form_ui::on_layer_moved(paint::Layer*)
{
    if (owner)
        owner->layer_moved();
}
void TLayerCtrl1Object::c_layer_form_ui::on_layer_thumbnail(paint::Layer*)
{
    if (owner)
        owner->layer_thumbnail_redrawn();
}
void TLayerCtrl1Object::c_layer_form_ui::on_current_layer_changed(paint::Layer* now, paint::Layer*)
{
    // Shows the layer handed over by the event rather than asking the picture for its current one.
    if (owner)
        owner->show_layer(now);
}
void TLayerCtrl1Object::c_layer_app_ui::on_active_picture_changed(paint::CPicture* picture)
{
    // The cast gives null for no picture or one that is not a Pic, and set_picture then detaches
    // the panel.
    if (owner)
        owner->set_picture(dynamic_cast<paint::Pic*>(picture));
}
