/*
 * Edits entries of live_app->key_presets in place. A key press picks one entry by the modifiers
 * held at that moment and keeps its address in selected; the check boxes and buttons then write
 * straight through that pointer, so a change takes effect without a confirm step. While selected
 * is null those handlers do nothing. The pointer leads into a vector, so it must not be used after
 * the tables are rebuilt or cleared. The window's own place and visibility go through a separate
 * pair of methods that work on a config file.
 */
#include "app/key_form.h"

#include <climits>

#include "app/accessors.h"
#include "app/app_chain.h"
#include "app/key_presets.h"
#include "foundation/app_globals.h"
#include "foundation/settings/config_file.h"
#include "image/document/picture.h"
#include "image/layer/layer.h"
#include "platform/vcl/buttons.h"
#include "platform/vcl/label.h"
#include "ui/check_box.h"

namespace paint {

TKeyForm* key_form = nullptr;

namespace {

constexpr int vk_back = 8, vk_tab = 9, vk_return = 13, vk_shift = 16, vk_control = 17, vk_menu = 18;
constexpr int vk_prior = 0x21, vk_next = 0x22, vk_end = 0x23, vk_home = 0x24, vk_left = 0x25, vk_up = 0x26,
              vk_right = 0x27, vk_down = 0x28, vk_insert = 0x2D, vk_delete = 0x2E;
constexpr int vk_numpad0 = 0x60, vk_multiply = 0x6A, vk_add = 0x6B, vk_subtract = 0x6D, vk_decimal = 0x6E,
              vk_divide = 0x6F, vk_f1 = 0x70;

struct key_name {
    int key;
    const char* text;
};

// Keys whose code is not the character they type. Without its entry, 188 (0xBC) would fall through
// to code_character and show as "¼" instead of a comma.
const key_name key_names[] = {
    {vk_tab, "Tab;"},       {vk_back, "Backspace"}, {vk_decimal, "."},     {188, ","},
    {190, "."},             {191, "/"},             {226, "\\"},           {187, ";"},
    {186, ":"},             {221, "]"},             {192, "@"},            {219, "["},
    {189, "-"},             {222, "^"},             {220, "\\"},           {vk_up, "↑"},
    {vk_left, "←"},         {vk_right, "→"},        {vk_down, "↓"},        {vk_insert, "Insert"},
    {vk_delete, "Delete"},  {vk_home, "Home"},      {vk_end, "End"},       {vk_prior, "PageUp"},
    {vk_next, "PageDown"},  {vk_return, "Enter"},   {vk_add, "+"},         {vk_subtract, "-"},
    {vk_multiply, "*"},     {vk_divide, "/"},
};

// The character of that code, as UTF-8.
AnsiString code_character(int code)
{
    const unsigned c = unsigned(code);
    std::string s;
    if (c < 0x80) {
        s += char(c);
    } else if (c < 0x800) {
        // Two bytes carry 11 bits: 0xE9 gives 0xC3 0xA9.
        s += char(0xC0 | c >> 6);
        s += char(0x80 | (c & 0x3F));
    } else {
        // Three bytes carry 16 bits: 0x3042 gives 0xE3 0x81 0x82. The masks drop anything above
        // 0xFFFF.
        s += char(0xE0 | (c >> 12 & 0x0F));
        s += char(0x80 | (c >> 6 & 0x3F));
        s += char(0x80 | (c & 0x3F));
    }
    return AnsiString(s);
}

sgui::TFPCheckBox* make_box(TKeyForm* form, const char* caption, int left, int top)
{
    auto* box = new sgui::TFPCheckBox(form);
    box->SetBounds(left, top, 100, 20);
    box->set_caption(caption);
    box->SetParent(form);
    return box;
}

// An empty hint also turns ShowHint off, as for the layer button. The hint is dereferenced, so
// pass "" rather than null.
TSpeedButton* make_button(TKeyForm* form, const char* caption, const char* hint, int left, int top, int width)
{
    auto* button = new TSpeedButton(form);
    button->SetBounds(left, top, width, 22);
    button->SetCaption(caption);
    button->Hint = hint;
    button->ShowHint = *hint != 0;
    button->SetParent(form);
    return button;
}

}  // namespace

// Tries the two computed ranges, then the table, then takes the code itself as a character: 0x65
// gives "num5", 0x7B gives "F12" and 65 gives "A", since letter and digit keys have their ASCII
// codes.
AnsiString key_caption_name(int key)
{
    if (key >= vk_numpad0 && key <= vk_numpad0 + 9)
        return AnsiString("num") + AnsiString(key - vk_numpad0);
    if (key >= vk_f1 && key <= vk_f1 + 11)
        return AnsiString("F") + AnsiString(key - vk_f1 + 1);
    for (const key_name& name : key_names)
        if (name.key == key)
            return name.text;
    return code_character(key);
}

TKeyForm::TKeyForm(TComponent* owner) : TForm(owner)
{
    FormStyle = fsStayOnTop;
    BorderStyle = bsToolWindow;
    Font()->SetName("Tahoma");
    Font()->SetSize(8);
    SetClientWidth(273);
    SetClientHeight(99);
    SetCaption("キー設定2 設定するキーを押してください");
    Label1 = new TLabel(this);
    Label1->SetCaption("");
    Label1->SetTop(20);
    Label1->SetParent(this);
    set_brush_btn = make_button(this, "ブラシ", "ブラシを設定", 8, 69, 41);
    set_color_btn = make_button(this, "色", "色を設定", 55, 69, 33);
    set_layer_btn = make_button(this, "ﾚｲﾔｰ", "", 94, 69, 43);
    set_brush_btn->OnClick = [this](TObject*) { set_brush_btnClick(); };
    set_color_btn->OnClick = [this](TObject*) { set_color_btnClick(); };
    set_layer_btn->OnClick = [this](TObject*) { set_layer_btnClick(); };
    enabled_box = make_box(this, "有効", 10, 20);
    temporary_box = make_box(this, "一時的に変更", 60, 20);
    brush_box = make_box(this, "ブラシ", 10, 40);
    color_box = make_box(this, "色", 60, 40);
    layer_box = make_box(this, "ﾚｲﾔｰ", 100, 40);
    // One handler serves all five boxes and tells them apart by the sender's address, so a new box
    // needs a branch in on_box_changed as well as a place in this list.
    for (sgui::TFPCheckBox* box : {enabled_box, temporary_box, brush_box, color_box, layer_box})
        box->on_change = [this](TObject* sender) { on_box_changed(sender); };
    OnKeyDown = [this](TObject*, WORD& key, TShiftState) { FormKeyDown(key); };
    OnKeyUp = [this](TObject*, WORD& key, TShiftState) { FormKeyUp(key); };
    // Comes last because it may show the window, which needs its controls and handlers in place by
    // then.
    load_position(get_layout_config());
}

// Modifier keys only set their held flags. Other keys, except Space, which is_preset_key refuses,
// choose an entry: with Ctrl held, B selects entry 66 of table 1. Space changes neither the
// selection nor the flags.
void TKeyForm::FormKeyDown(WORD key)
{
    if (is_preset_key(key)) {
        // Copied rather than read later, so letting go of the modifier does not change which
        // preset is being edited or what the caption says.
        selected_alt = alt_held, selected_shift = shift_held, selected_ctrl = ctrl_held;
        selected_key = key;
        // Cleared first, so that a key without an entry does not leave the boxes writing into the
        // preset chosen before.
        selected = nullptr;
        if (key < key_preset_key_count && live_app) {
            int table = key_table_plain;
            if (selected_ctrl)
                table = key_table_ctrl;
            else if (selected_shift)
                table = key_table_shift;
            else if (selected_alt)
                table = key_table_alt;
            // save_key_presets leaves the tables empty, hence the size check before an address is
            // taken.
            key_preset_table& presets = live_app->key_presets[std::size_t(table)];
            if (std::size_t(key) < presets.size())
                selected = &presets[std::size_t(key)];
        }
        if (selected)
            show_selected_flags();
    } else if (key == vk_menu) {
        alt_held = true;
    } else if (key == vk_control) {
        ctrl_held = true;
    } else if (key == vk_shift) {
        shift_held = true;
    }
    // Must test the modifiers in the same order as the table choice above, or the caption would
    // name a different table from the one being edited.
    const char* prefix = selected_ctrl ? "ctrl + " : selected_shift ? "shift + " : selected_alt ? "alt + " : "";
    SetCaption(AnsiString(prefix) + key_caption_name(selected_key));
}

// Changes the held flags only; the selection made on key down stays until the next preset key.
void TKeyForm::FormKeyUp(WORD key)
{
    if (key == vk_menu)
        alt_held = false;
    else if (key == vk_control)
        ctrl_held = false;
    else if (key == vk_shift)
        shift_held = false;
}

// Requires a selected preset; the callers check that. Should set_checked call on_change,
// on_box_changed would merely store the value that was just read from the same field.
void TKeyForm::show_selected_flags()
{
    enabled_box->set_checked(selected->enabled);
    brush_box->set_checked(selected->apply_brush);
    color_box->set_checked(selected->apply_color);
    temporary_box->set_checked(selected->temporary);
    layer_box->set_checked(selected->apply_layer);
}

void TKeyForm::on_box_changed(TObject* sender)
{
    if (!selected)
        return;
    auto* box = static_cast<sgui::TFPCheckBox*>(sender);
    const std::uint8_t value = box->is_checked() ? 1 : 0;
    if (box == enabled_box)
        selected->enabled = value;
    else if (box == temporary_box)
        selected->temporary = value;
    else if (box == brush_box)
        selected->apply_brush = value;
    else if (box == color_box)
        selected->apply_color = value;
    else if (box == layer_box)
        selected->apply_layer = value;
}

// Takes a snapshot: later brush changes do not reach the preset. Both flags are needed for it to
// work, since get_key_preset passes over an entry that is not enabled and activate_key_preset
// applies the brush only with apply_brush set.
void TKeyForm::set_brush_btnClick()
{
    if (!selected)
        return;
    selected->brush_text = current_brush_as_text();
    selected->enabled = selected->apply_brush = 1;
    show_selected_flags();
}

void TKeyForm::set_color_btnClick()
{
    if (!selected)
        return;
    // Fills the preset's three colour bytes in place. The background colour has no control in this
    // window.
    current_fore_color(selected->color);
    selected->enabled = selected->apply_color = 1;
    show_selected_flags();
}

// Stores the name and not a handle, so the preset works in whatever picture is active when its key
// is pressed, provided that picture has a layer of that name. Without a picture or a current layer
// nothing changes.
void TKeyForm::set_layer_btnClick()
{
    CPicture* picture = get_active_picture();
    Layer* layer = picture ? picture->current_layer() : nullptr;
    if (!selected || !layer)
        return;
    selected->layer_name = layer->name;
    selected->enabled = selected->apply_layer = 1;
    show_selected_flags();
}

void TKeyForm::load_position(c_config_file* file)
{
    if (!file)
        return;
    // Without a place of its own the window opens where the program puts new
    // windows, clear of the image window's menu bar and panels.
    constexpr int none = INT_MIN;
    // INT_MIN marks a missing key; 0 or a negative number could not, because both are real
    // positions, for instance on a monitor to the left of the main one.
    if (config_get_int(file, "key2_form.form_left", none) == none)
        Position = poDefaultPosOnly;
    else
        Position = poDesigned;
    // Each missing key falls back to the present value, so without stored sizes the constructor's
    // size stays.
    SetBounds(config_get_int(file, "key2_form.form_left", Left()), config_get_int(file, "key2_form.form_top", Top()),
              config_get_int(file, "key2_form.form_width", Width()),
              config_get_int(file, "key2_form.form_height", Height()));
    // Shown only after the bounds are set, so it does not appear in one place and then jump.
    // Without the key it stays hidden.
    SetVisible(config_get_int(file, "key2_form.visible", 0) != 0);
}

void TKeyForm::save_position(c_config_file* file)
{
    if (!file)
        return;
    // Once this key is stored, the next load_position uses the saved place instead of the default
    // one.
    config_set_int(file, "key2_form.form_left", Left());
    config_set_int(file, "key2_form.form_top", Top());
    config_set_int(file, "key2_form.form_width", Width());
    config_set_int(file, "key2_form.form_height", Height());
    config_set_int(file, "key2_form.visible", Visible() ? 1 : 0);
}

}  // namespace paint
