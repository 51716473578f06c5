/*
 * Runs three modal dialogs that each load their controls, wait, and write back only on a result of
 * 1. They differ in where the values live: global settings for the colour window, a per-owner key
 * in the layout configuration for the layer thumbnails, and the caller's own strings for the
 * custom grid. Only the colour dialog publishes its controls in a field, because its separate
 * fill() has to reach them.
 */
#include "dialogs/panel_dialogs.h"

#include <memory>

#include "foundation/app_globals.h"
#include "foundation/settings/config_file.h"
#include "foundation/settings/setting_values.h"

namespace paint {

namespace {

// One row serves both directions: fill() takes the caption, range and current value from it, and
// show() stores the slider through the same setting pointer.
struct slider_row {
    sgui::TFPSlider* TColorConfigObjectBase::*slider;
    const char* english;
    const char* japanese;
    int min, max;
    int* setting;
};

// The colour window's sliders and the settings they edit (swatch_columns
// to hsv_control_size).
const slider_row color_rows[] = {
    {&TColorConfigObjectBase::XCountSlider, "x count", "横個数", 8, 16, &swatch_columns},
    {&TColorConfigObjectBase::YCountSlider, "y count", "縦個数", 8, 16, &swatch_rows},
    {&TColorConfigObjectBase::CellWidthSlider, "cell width", "マス目 幅", 8, 32, &swatch_cell_width},
    {&TColorConfigObjectBase::CellHeightSlider, "cell height", "マス目 高さ", 8, 32, &swatch_cell_height},
    {&TColorConfigObjectBase::HsvSizeSlider, "HSV size", "HSV サイズ", 120, 360, &hsv_control_size},
};

void set_int_slider(sgui::TFPSlider* slider, const char* caption, int min, int max, int value)
{
    slider->caption = caption;
    slider->set_int_range(min, max);
    slider->set_value(value);
}

}  // namespace

// Does nothing while no dialog is shown, since form_object is set only for the length of show().
void c_color_config_form::fill()
{
    if (!form_object)
        return;
    form_object->SwatchGroup->SetCaption(english_ui_flag ? "swatch" : "パレット");
    for (const slider_row& row : color_rows)
        set_int_slider(form_object->*row.slider, english_ui_flag ? row.english : row.japanese, row.min, row.max,
                       *row.setting);
}

int c_color_config_form::show()
{
    auto object = std::make_unique<TColorConfigObject>();
    form_object = object.get();
    // Clears the field on every way out of show(), before object frees the controls, so that a
    // later fill() finds null and not a dangling pointer.
    struct forget {
        TColorConfigObject*& field;
        ~forget() { field = nullptr; }
    } forget_on_exit{form_object};
    object->Form->SetCaption(english_ui_flag ? "color window option" : "色ウィンドウ 設定");
    fill();
    const int result = show_modal(object->Form);
    if (result == 1)
        for (const slider_row& row : color_rows)
            *row.setting = int((object.get()->*row.slider)->value);
    return result;
}

// Gives each owner its own entry: the owner "left" yields "left.layer_thumbnail_size", an empty
// owner plain "layer_thumbnail_size".
AnsiString c_layer_pal_option_form::size_key(const AnsiString& owner_name)
{
    return (owner_name.IsEmpty() ? AnsiString() : owner_name + ".") + "layer_thumbnail_size";
}

int c_layer_pal_option_form::show(const AnsiString& owner_name)
{
    // The key and the configuration are fetched once, so the size is read from and written to the
    // same entry.
    const AnsiString key = size_key(owner_name);
    c_config_file* layout = get_layout_config();
    auto object = std::make_unique<TLayerPalOptionFormObject>();
    set_int_slider(object->SizeSlider, "サムネイルサイズ", 20, 100, config_get_int(layout, key, 40));
    object->OkButton->SetDefault(true);
    object->CancelButton->Cancel = true;
    const int result = show_modal(object->Form);
    if (result == 1)
        config_set_int(layout, key, int(object->SizeSlider->value));
    return result;
}

int c_custom_grid_form::show(AnsiString& divisions1, AnsiString& divisions2)
{
    auto object = std::make_unique<TCustomGridFormObject>();
    object->Division1Memo->SetText(divisions1);
    object->Division2Memo->SetText(divisions2);
    const int result = show_modal(object->Form);
    if (result == 1) {
        // The texts go back as typed; this dialog does not parse the divisions.
        divisions1 = object->Division1Memo->Text();
        divisions2 = object->Division2Memo->Text();
    }
    return result;
}

}  // namespace paint
