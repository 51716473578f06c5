// The save-for-web dialog: the size at which a picture is written for the
// web, as a percentage or as a width or height in pixels, the three kept in
// proportion while the user types or picks.
#pragma once

#include "dialogs/dialog_layouts.h"
#include "dialogs/gene_form.h"

class TSaveWebFormObject : public TSaveWebFormObjectBase {};

namespace paint {

class Pic;

class c_save_web_form : public c_gene_form {
public:
    c_save_web_form() : c_gene_form("save_web_form") {}

    // Opens at 100 % and the picture's size. On 1 the result width and
    // height hold the size to write (0 corrected to 1); a width or height
    // that is not a whole number of at least 0 raises the conversion error.
    // Cancel reads nothing.
    int show(Pic* picture);
    // A box's text changed by the user: the other two follow.
    void on_box_change(TComboBox* box);

    TSaveWebFormObject* form_object = nullptr;  // while shown
    Pic* picture = nullptr;
    int result_width = 0;
    int result_height = 0;
};

// The save-for-web command for the active picture: the dialog, then the
// save dialog "file_dialog2", then the flattened picture resampled to the
// chosen size as JPEG or PNG. Returns what the raster writer returned (0
// when nothing was written).
int run_save_web(Pic* picture);

}  // namespace paint
