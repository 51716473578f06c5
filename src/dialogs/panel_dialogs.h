// Three small dialogs that side panels open: the colour window's layout
// (swatch grid and HSV control sizes), one layer panel's thumbnail size and
// the custom grid's two division lists. The caller opens a
// c_modal_topmost scope and acts after a result of 1.
#pragma once

#include "dialogs/dialog_layouts.h"
#include "dialogs/gene_form.h"

class TColorConfigObject : public TColorConfigObjectBase {};
class TLayerPalOptionFormObject : public TLayerPalOptionFormObjectBase {};
class TCustomGridFormObject : public TCustomGridFormObjectBase {};

namespace paint {

class c_color_config_form : public c_gene_form {
public:
    c_color_config_form() : c_gene_form("color_preference_dialog") {}
    // On 1 the settings swatch_columns to hsv_control_size hold the sliders'
    // values.
    int show();
    // Captions in the current language, ranges (narrower than the settings'
    // own for the grid counts) and the settings' values.
    void fill();

    TColorConfigObject* form_object = nullptr;  // while shown
};

class c_layer_pal_option_form : public c_gene_form {
public:
    c_layer_pal_option_form() : c_gene_form("layer_pal_option_dialog") {}
    // The thumbnail size of the layer panel of that owner (layout.cfg:
    // owner + "." + "layer_thumbnail_size", no prefix for an empty owner;
    // 40 when missing), 20 to 100; on 1 the key holds the new size.
    int show(const AnsiString& owner_name);
    static AnsiString size_key(const AnsiString& owner_name);
};

class c_custom_grid_form : public c_gene_form {
public:
    c_custom_grid_form() : c_gene_form("custom_grid_form") {}
    // The two division lists of the custom grid (relative widths separated
    // by blanks); on 1 both hold the memos' texts, else both stay.
    int show(AnsiString& divisions1, AnsiString& divisions2);
};

}  // namespace paint
