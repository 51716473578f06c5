/*
 * Moves input from the layer rows into the current layer and brings the layer's state back to the
 * controls. A change handler looks up the active picture, opens a command with begin_command,
 * calls the layer operations and finishes with begin_command(0). In the other direction the idle
 * handlers read the layer's fields, so an edit made elsewhere reaches the controls without any
 * notification. The blend list and the popup menu are filled from the shared captions and the
 * entry table, and the menu code addresses its items by their place in that table.
 */
#include "panels/layer_rows.h"

#include "app/accessors.h"
#include "app/app_registry.h"
#include "app/command_dispatch.h"
#include "app/paint_app.h"
#include "foundation/app_globals.h"
#include "foundation/command_ids.h"
#include "image/blend/blend_func_data.h"
#include "image/document/pic.h"
#include "image/layer/layer.h"
#include "image/layer/layer_ops.h"
#include "ui/gdi_utils.h"

// The flag is read on each call, so a caption stored by a constructor has the language that was
// set at that moment.
AnsiString layer_ui_text(const char* english, const char* japanese) { return english_ui_flag ? english : japanese; }

namespace {

AnsiString ui_text(const char* english, const char* japanese) { return layer_ui_text(english, japanese); }

struct blend_name {
    const char* english;
    const char* japanese;
};
// The Japanese name is also the key that recognises a registered blend function repeating a
// built-in mode; the English name serves only as a caption.
const blend_name builtin_blends[] = {{"normal", "通常"}, {"multi", "乗算"}, {"screen", "スクリーン"}, {"add", "加算"}};

// A null picture gives a null layer, so handlers can pass in get_current_pic() directly and test
// the result once.
paint::Layer* current_layer(paint::Pic* pic) { return pic ? pic->current_layer() : nullptr; }

// Runs op on the active picture's current layer inside the command.
template <class Op>
void edit_current_layer(int command, Op op)
{
    paint::Pic* pic = paint::get_current_pic();
    paint::Layer* layer = current_layer(pic);
    paint::c_layer_ops* ops = paint::get_layer_ops(pic);
    // Tested before the command opens, so input without a layer or its operations leaves no empty
    // command behind.
    if (!layer || !ops)
        return;
    pic->begin_command(command, nullptr);
    op(ops, layer);
    pic->begin_command(0, nullptr);
}

}  // namespace

// The order is fixed: TLayerPopupButton::on_menu_popup enables items by index, so moving an entry
// here means changing the indices there. Command 0 marks an entry that gets no click handler.
const layer_menu_entry layer_menu_entries[8] = {
    {"new layer", "新規ﾚｲﾔｰ", cmd::new_layer},
    {"new vector layer", "新規ﾍﾞｸﾀﾚｲﾔｰ(test)", cmd::new_vector_layer},
    {"duplicate layer", "ﾚｲﾔｰを複製", cmd::duplicate_layer},
    {"duplicate folder", "フォルダを複製", cmd::duplicate_folder},
    {"duplicate folder(visible layer only)", "フォルダを複製(表示ﾚｲﾔｰのみ)", cmd::duplicate_folder_visible_only},
    {"delete layer", "ﾚｲﾔｰを削除", cmd::delete_layer},
    {"merge down", "下のﾚｲﾔｰと結合", cmd::merge_down},
    {"-", "-", 0},
};

AnsiString pass_through_caption() { return ui_text("pass", "通過"); }

// Both languages are accepted whatever the interface flag says, so a caption is recognised without
// knowing which language produced it.
bool is_pass_through_caption(const AnsiString& caption) { return caption == "通過" || caption == "pass"; }

std::vector<AnsiString> layer_blend_captions()
{
    std::vector<AnsiString> captions{pass_through_caption()};
    for (const blend_name& b : builtin_blends)
        captions.push_back(ui_text(b.english, b.japanese));
    if (paint::c_paint_app* app = paint::get_app())
        for (paint::c_blend_func_data* func : app->blend_funcs) {
            bool builtin = false;
            // Compared with the Japanese names even in the English interface: a function named
            // "乗算" is left out because "multi" already stands for it.
            for (const blend_name& b : builtin_blends)
                builtin |= func->name == b.japanese;
            if (!builtin)
                captions.push_back(func->name);
        }
    return captions;
}

// Pass-through outranks a blend function, and a blend function outranks the key, so the key's name
// appears only when neither of the others is set. The layer must not be null.
AnsiString layer_blend_text(paint::Layer* layer)
{
    if (layer->pass_through)
        return pass_through_caption();
    if (layer->blend_func)
        return layer->blend_func->name;
    return paint::blend_key_name(layer->blend_key);
}

// The caption is resolved twice, to a key and to a registered function, and the layer operations
// receive both; the function is null when there is no application object. The picture is used at
// once, so callers must check it first.
void set_layer_blend_by_caption(paint::Pic* pic, paint::Layer* layer, const AnsiString& caption)
{
    paint::c_paint_app* app = paint::get_app();
    pic->begin_command(cmd::layer_blend, nullptr);
    if (paint::c_layer_ops* ops = paint::get_layer_ops(pic))
        ops->set_layer_blend_mode(
            layer, paint::blend_name_key(caption), app ? app->find_blend_func_by_name(caption) : nullptr);
    pic->begin_command(0, nullptr);
}

// ---- blend list ----

TLayerBlendModeList::TLayerBlendModeList(TComponent* owner) : TMenuList(owner)
{
    SetHeight(18);
    text = ui_text("normal", "通常");
    for (const AnsiString& caption : layer_blend_captions()) {
        TMenuItem* item = add_item(caption, 0);
        if (is_pass_through_caption(caption))
            pass_item = item;
    }
    paint::register_win_control(this);
}

TLayerBlendModeList::~TLayerBlendModeList() { paint::unregister_win_control(this); }

void TLayerBlendModeList::on_select()
{
    paint::Pic* pic = paint::get_current_pic();
    if (!pic)
        return;
    // A copy, so the check marks below compare with the picked caption even if the text is
    // rewritten while the command runs.
    const AnsiString chosen = text;
    set_layer_blend_by_caption(pic, pic->current_layer(), chosen);
    for (TMenuItem* item : items)
        item->Checked = item->Caption == chosen;
}

// Pass-through is offered only on folders. Without a current layer the item keeps the visibility
// it had at the last popup.
void TLayerBlendModeList::before_popup()
{
    paint::Layer* layer = current_layer(paint::get_current_pic());
    if (layer && pass_item)
        pass_item->Visible = layer->is_folder();
}

// Without a layer the last text stays, but the list is disabled.
void TLayerBlendModeList::on_idle()
{
    paint::Layer* layer = current_layer(paint::get_current_pic());
    if (layer)
        set_text(layer_blend_text(layer));
    sgui::set_control_enabled(this, layer != nullptr);
}

// ---- opacity ----

TLayerOpacitySlider::TLayerOpacitySlider(TComponent* owner) : TFPSlider(owner)
{
    caption = ui_text("opacity", "不透明度");
    SetHeight(20);
    set_range(0, 255);
    set_value(255);
    paint::register_graphic_control(this);
}

TLayerOpacitySlider::~TLayerOpacitySlider() { paint::unregister_graphic_control(this); }

void TLayerOpacitySlider::on_changed()
{
    // The cast drops any fraction: a slider value of 127.6 is sent to the layer as 127, and the
    // next idle pass then moves the slider to the value the layer holds.
    const int opacity = int(value);
    edit_current_layer(cmd::layer_opacity, [opacity](paint::c_layer_ops* ops, paint::Layer* layer) {
        ops->set_layer_opacity(layer, opacity);
    });
}

void TLayerOpacitySlider::on_idle()
{
    paint::Pic* pic = paint::get_current_pic();
    // The comparison keeps the idle pass from repainting the slider when nothing has changed.
    if (paint::Layer* layer = current_layer(pic); layer && value != layer->opacity) {
        set_value(layer->opacity);
        Invalidate();
    }
    // Depends on the picture alone, so the slider can be enabled with no current layer;
    // edit_current_layer then ignores the input.
    sgui::set_control_enabled(this, pic != nullptr);
}

// ---- check boxes ----

void TPreserveTransparencyCheckBox::on_changed()
{
    // Protection needs a layer: without a current one nothing changes.
    const bool checked = is_checked();
    edit_current_layer(cmd::layer_protect, [checked](paint::c_layer_ops* ops, paint::Layer* layer) {
        ops->set_layer_protect(layer, checked ? 1 : 0);
    });
}

// The layer stores an integer, so any non-zero value counts as checked, and the box is touched
// only when the two states differ.
void TPreserveTransparencyCheckBox::on_idle()
{
    paint::Pic* pic = paint::get_current_pic();
    if (paint::Layer* layer = current_layer(pic); layer && is_checked() != (layer->protect != 0))
        set_checked(layer->protect != 0);
    sgui::set_control_enabled(this, pic != nullptr);
}

// Same route as the protection box, but under its own command id and on the layer's clipping
// field.
void TGroupPrevCheckBox::on_changed()
{
    const bool checked = is_checked();
    edit_current_layer(cmd::layer_clipping, [checked](paint::c_layer_ops* ops, paint::Layer* layer) {
        ops->set_layer_clipping(layer, checked ? 1 : 0);
    });
}

void TGroupPrevCheckBox::on_idle()
{
    paint::Pic* pic = paint::get_current_pic();
    if (paint::Layer* layer = current_layer(pic); layer && is_checked() != (layer->clipping != 0))
        set_checked(layer->clipping != 0);
    sgui::set_control_enabled(this, pic != nullptr);
}

// ---- popup button ----

TLayerPopupButton::TLayerPopupButton(TComponent* owner) : TPopupButton(owner), popup(std::make_unique<TPopupMenu>())
{
    for (int i = 0; i < 8; ++i) {
        const layer_menu_entry& entry = layer_menu_entries[i];
        auto* item = new TMenuItem(nullptr);
        item->Caption = ui_text(entry.english, entry.japanese);
        // The number is captured by value, so the handler does not depend on the loop's variables
        // once the constructor has returned.
        if (const int command = entry.command)
            item->OnClick = [command](TObject*) { paint::exec_cmd(command); };
        popup->Items->Add(item);
        items[i] = item;
    }
    popup->OnPopup = [this](TObject*) { on_menu_popup(); };
    // The base class gets a plain pointer; ownership stays with popup.
    menu = popup.get();
    paint::register_win_control(this);
}

TLayerPopupButton::~TLayerPopupButton()
{
    paint::unregister_win_control(this);
    // Members of this class are destroyed before the base destructor runs, so without this the
    // base would still hold a pointer to the deleted popup menu.
    menu = nullptr;
}

// Runs at each opening, so the states are current without idle polling. The vector layer item and
// the separator are not touched and keep their state.
void TLayerPopupButton::on_menu_popup()
{
    paint::Pic* pic = paint::get_current_pic();
    paint::c_layer_ops* ops = paint::get_layer_ops(pic);
    paint::Layer* layer = current_layer(pic);
    items[0]->Enabled = pic != nullptr;
    items[2]->Enabled = pic != nullptr;
    // The folder items ask the rule the layer menu asks: on a plain layer
    // they would duplicate a folder that is not there.
    items[3]->Enabled = paint::is_cmd_enabled(cmd::duplicate_folder);
    items[4]->Enabled = paint::is_cmd_enabled(cmd::duplicate_folder_visible_only);
    items[5]->Enabled = ops && ops->can_delete_layer(layer);
    items[6]->Enabled = ops && ops->can_merge_down(layer);
}

void TLayerPopupButton::on_idle() { sgui::set_control_enabled(this, paint::get_current_pic() != nullptr); }

// ---- rows ----

TLayerPanel1::TLayerPanel1(TComponent* owner) : TWinControl2(owner)
{
    focus_on_click = false;
    SetHeight(20);
    blend_list = new TLayerBlendModeList(this);
    opacity_slider = new TLayerOpacitySlider(this);
    protect_box = new TPreserveTransparencyCheckBox();
    group_box = new TGroupPrevCheckBox();
    popup_button = new TLayerPopupButton(this);
    // The pointers have different types, so the list must name TControl* as its element type for
    // the loop to compile.
    for (TControl* control : std::initializer_list<TControl*>{blend_list, opacity_slider, protect_box, group_box,
             popup_button})
        control->SetParent(this);
    // The boxes were made without an owner: the row deletes them with its
    // children.
}

// Stacks the controls from their own heights and then sets the row's height to match. With a width
// of 200, a list 18 high and a slider 20 high, the slider sits at y 23, the boxes at y 45, and the
// row becomes 65 high.
void TLayerPanel1::fit_width(int width)
{
    blend_list->SetBounds(2, 3, width - 24, blend_list->Height());
    popup_button->SetBounds(width - 20, 4, 16, 16);
    int y = blend_list->Height() + 5;
    opacity_slider->SetBounds(2, y, width - 4, opacity_slider->Height());
    y += opacity_slider->Height() + 2;
    const int half = (width - 4) / 2;
    protect_box->SetBounds(4, y, half, 18);
    group_box->SetBounds(half + 2, y, half, 18);
    SetBounds(Left(), Top(), width, y + 20);
}

TLayerPanel2::TLayerPanel2(TComponent* owner) : TWinControl2(owner)
{
    focus_on_click = false;
    // Each button is both owned by and parented to the row, and does its work through command_id,
    // so no click handler is set here.
    auto make = [this](int command, const char* icon) {
        auto* button = new TCommandButton(this);
        button->SetParent(this);
        button->command_id = command;
        TFPSpeedButton::load_icon(button, icon);
        return button;
    };
    new_folder_button = make(cmd::new_folder, "new_folder.bmp");
    new_layer_button = make(cmd::new_layer, "new_layer.bmp");
    delete_button = make(cmd::delete_layer, "del_layer.bmp");
    SetHeight(22);
}

// Everything is measured from the right edge: at width 200 the buttons start at 130, 158 and 178,
// which sets the folder button apart from the other two.
void TLayerPanel2::fit_width(int width)
{
    new_folder_button->SetBounds(width - 70, 2, 18, 18);
    new_layer_button->SetBounds(width - 42, 2, 18, 18);
    delete_button->SetBounds(width - 22, 2, 18, 18);
    SetBounds(Left(), Top(), width, 22);
}
