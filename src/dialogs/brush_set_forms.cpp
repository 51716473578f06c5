/*
 * Fills a modal dialog from a brush set or one of its entries and writes the edited texts back
 * when it closes with 1. The run functions open a topmost scope and call show on a form kept for
 * the program's lifetime, while the dialog object with its controls is made anew in each show.
 * With another result the set or entry keeps its old texts.
 */
#include "dialogs/brush_set_forms.h"

#include "app/accessors.h"
#include "brush/brush.h"
#include "brush/brush_set.h"
#include "brush/color_mgr.h"
#include "foundation/services.h"
#include "image/document/picture.h"
#include "image/layer/layer.h"

namespace paint {

namespace {

// OK on Enter, Cancel on Escape, the typing in the name edit.
template <class Object>
void prepare(Object& object)
{
    object.OkButton->SetDefault(true);
    object.CancelButton->Cancel = true;
    TEdit* name = object.NameEdit;
    // Focus waits for OnShow because a control can't take it before its window is visible.
    object.Form->OnShow = [name](TObject*) { name->SetFocus(); };
}

}  // namespace

int c_brush_set_form::show(c_brush_set* set)
{
    // 2 is also the usual Cancel result, so callers can treat a null set like a cancelled dialog.
    if (!set)
        return 2;
    TBrushSetFormObject object;
    object.ToolBox->SetText(set->tool);
    object.NameEdit->SetText(set->name);
    prepare(object);
    const int result = show_modal(object.Form);
    if (result == 1) {
        set->name = object.NameEdit->Text();
        set->tool = object.ToolBox->Text();
    }
    return result;
}

int c_custom_brush_form::show(c_custom_brush* entry, const AnsiString& default_name)
{
    if (!entry)
        return 2;
    TCustomBrushFormObject object;
    object.LayerBox->Items()->Clear();
    if (CPicture* picture = get_active_picture())
        for (int i = picture->layer_count() - 1; i >= 0; --i)
            if (Layer* layer = picture->layer_at(i); layer && !layer->is_folder_end())
                object.LayerBox->Items()->Add(layer->name);
    object.LayerBox->SetText(entry->layer);
    const Rgb rgb = get_select_color_bytes();
    object.ColorBox->Items()->Clear();
    // The int casts give decimal text, so r 255, g 128, b 0 is listed as "255,128,0".
    object.ColorBox->Items()->Add(AnsiString(int(rgb.r)) + "," + AnsiString(int(rgb.g)) + "," + AnsiString(int(rgb.b)));
    object.ColorBox->SetText(entry->color);
    object.ToolBox->SetText(entry->tool);
    // A proposed default is stored like typed text: OK without an edit gives the unnamed entry
    // that name.
    object.NameEdit->SetText(entry->name.IsEmpty() ? default_name : entry->name);
    prepare(object);
    const int result = show_modal(object.Form);
    if (result == 1) {
        entry->name = object.NameEdit->Text();
        entry->tool = object.ToolBox->Text();
        entry->layer = object.LayerBox->Text();
        entry->color = object.ColorBox->Text();
    }
    return result;
}

int run_brush_set_dialog(c_brush_set* set)
{
    static c_brush_set_form form;
    c_modal_topmost scope;
    return form.show(set);
}

int run_custom_brush_dialog(c_custom_brush* entry, const AnsiString& default_name)
{
    static c_custom_brush_form form;
    c_modal_topmost scope;
    return form.show(entry, default_name);
}

}  // namespace paint
