/*
 * Moves the preferences between the settings and one form, in both directions. fill() loads the
 * controls, and show() refreshes two of them, runs the dialog and stores the values when the
 * result is 1; run_preferences() calls them in that order on a new object. Two tables drive
 * loading and storing alike: flag_rows pairs a check box with a bool setting, and fold_rows pairs
 * one with a tool window's name.
 */
#include "dialogs/option_form.h"

#include "app/app_chain.h"
#include "app/tool_window_access.h"
#include "foundation/app_globals.h"
#include "foundation/services.h"
#include "foundation/settings/config_file.h"
#include "foundation/settings/setting_ids.h"
#include "foundation/settings/setting_values.h"
#include "ui/setting_binders.h"

namespace paint {

namespace {

// The box is found through a function, not a pointer to member, because some boxes are elements of
// the FoldCustomBoxes array and two belong to the dialog itself instead of its form object. A
// pointer to member of the form class could name neither kind.
struct fold_row {
    sgui::TFPCheckBox* (*box)(c_option_form&);
    const char* window;
    // Windows the dialog creates when they are missing; the brush-set and
    // tool-option windows always exist, the custom ones only when made.
    bool create;
};

#define FOLD_BOX(field) [](c_option_form& d) { return d.form_object->field; }
const fold_row fold_rows[] = {
    {FOLD_BOX(FoldLayerBox), "layer", true},
    {FOLD_BOX(FoldColorBox), "color", true},
    {FOLD_BOX(FoldBrushBox), "brush", true},
    {FOLD_BOX(FoldBrushSetBox), "brush_set", false},
    {FOLD_BOX(FoldNaviBox), "navi", true},
    {FOLD_BOX(FoldToolOptionBox), "tool_option", false},
    {[](c_option_form& d) { return d.panel1_box; }, "panel1", true},
    {[](c_option_form& d) { return d.panel2_box; }, "panel2", true},
    {FOLD_BOX(FoldCustomBoxes[0]), "custom1", false},
    {FOLD_BOX(FoldCustomBoxes[1]), "custom2", false},
    {FOLD_BOX(FoldCustomBoxes[2]), "custom3", false},
    {FOLD_BOX(FoldCustomBoxes[3]), "custom4", false},
};
#undef FOLD_BOX

// Setting-backed boxes, in the order OK stores them.
struct flag_row {
    // A pointer to member is resolved against a form object at each use, so the table can be
    // constant while every dialog builds its own form.
    sgui::TFPCheckBox* TOptionFormObjectBase::*box;
    bool* setting;
};
const flag_row flag_rows[] = {
    {&TOptionFormObjectBase::TabletBox, &use_tablet_coordinates},
    {&TOptionFormObjectBase::CacheBox, &use_cache},
    {&TOptionFormObjectBase::CompressOthersBox, &compress_other_layers},
    {&TOptionFormObjectBase::CompressActiveBox, &compress_active_layer},
    {&TOptionFormObjectBase::CompressUndoBox, &compress_undo},
    {&TOptionFormObjectBase::CanvasInMainBox, &menu_in_image_windows},
    {&TOptionFormObjectBase::NaviZoomBox, &navigator_zoom},
    {&TOptionFormObjectBase::NaviRotateBox, &navigator_rotate},
};

void int_slider(sgui::TFPSlider* slider, const char* caption, int min, int max, int value)
{
    slider->caption = caption;
    slider->set_int_range(min, max);
    slider->set_value(value);
}

sgui::TFPCheckBox* added_box(TWinControl* parent, const char* caption, int left, int top)
{
    auto* box = new sgui::TFPCheckBox(nullptr);
    box->SetParent(parent);
    box->SetBounds(left, top, 100, 20);
    sgui::set_caption(box, caption);
    return box;
}

}  // namespace

c_option_form::c_option_form() : c_gene_form("preference_dialog"), form_object(std::make_unique<TOptionFormObject>())
{
    TOptionFormObject& o = *form_object;
    // The added height equals the offset of the two new boxes below the last existing ones. The
    // three 30s belong together: changing one alone would cut the new row off or leave a gap.
    o.FoldGroup->SetHeight(o.FoldGroup->Height() + 30);
    panel1_box = added_box(o.FoldGroup, "パネル1", o.FoldNaviBox->Left(), o.FoldNaviBox->Top() + 30);
    panel2_box = added_box(o.FoldGroup, "パネル2", o.FoldCustomBoxes[3]->Left(), o.FoldCustomBoxes[3]->Top() + 30);
    o.CanvasInMainBox->SetTop(280);
}

c_option_form::~c_option_form() = default;

void c_option_form::fill()
{
    TOptionFormObject& o = *form_object;
    o.FoldGroup->SetCaption("折りたたみ");
    int_slider(o.UndoSlider, "取り消し回数", 5, 100, undo_count);
    int_slider(o.RecentSlider, "ファイルの履歴数", 0, 20, recent_file_count());
    int_slider(o.BrushSetSlider, "ブラシ数(要再起動)", 10, 30, brush_set_count);
    // The maximum brush size writes its setting whenever the user moves it.
    sgui::bind_param(o.BrushSizeSlider, setting::max_brush_size);
    for (const flag_row& row : flag_rows)
        sgui::set_checked(o.*row.box, *row.setting);
    // Without tool window access, the loop still runs and leaves every fold box unchecked.
    i_tool_window_access* windows = tool_window_access();
    for (const fold_row& row : fold_rows) {
        if (windows && row.create)
            windows->create_window_if_missing(row.window);
        // The order of the tests matters: auto_fold is asked only about a window known to exist. A
        // custom window that was never made therefore shows as unchecked.
        const bool shown = windows && windows->window_exists(row.window) && windows->auto_fold(row.window);
        sgui::set_checked(row.box(*this), shown);
    }
}

int c_option_form::show()
{
    TOptionFormObject& o = *form_object;
    // These two controls are read from their settings again at each show, so a change made after
    // fill() is still seen. The other controls keep what fill() gave them.
    sgui::set_checked(o.CacheBox, use_cache);
    o.BrushSetSlider->set_value(brush_set_count);
    const int result = show_modal(o.Form);
    if (result != 1)
        return result;
    undo_count = int(o.UndoSlider->value);
    for (const flag_row& row : flag_rows)
        *row.setting = sgui::is_checked(o.*row.box);
    config_set_int(get_main_config(), "r010253", int(o.RecentSlider->value));
    if (i_tool_window_access* windows = tool_window_access())
        for (const fold_row& row : fold_rows) {
            // Repeats the creation done in fill(), so that a window missing by now can still
            // receive its flag. Rows with create false are stored only if their window exists;
            // otherwise the box's state is dropped.
            if (row.create)
                windows->create_window_if_missing(row.window);
            if (windows->window_exists(row.window))
                windows->set_auto_fold(row.window, sgui::is_checked(row.box(*this)));
        }
    brush_set_count = int(o.BrushSetSlider->value);
    return result;
}

void run_preferences()
{
    // Declared before the dialog, so the modal scope is still in force while the dialog and its
    // form are destroyed.
    c_modal_topmost scope;
    c_option_form dialog;
    dialog.fill();
    dialog.show();
}

}  // namespace paint
