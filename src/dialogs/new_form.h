// The new-image dialog: name, width, height and resolution of the next new
// image, with a drop-down list of preset sizes from
// config/preset_sizes.txt (made with two lines when missing). Width,
// height and resolution are the settings new_image_width, new_image_height
// and new_image_resolution, so the dialog opens with the last image's
// values, also after a restart; the name lives in the dialog object, which
// the application keeps for the run.
#pragma once

#include <memory>

#include "dialogs/dialog_layouts.h"
#include "dialogs/gene_form.h"

class TNewFormObject : public TNewFormObjectBase {};

namespace paint {

class c_new_form : public c_gene_form {
public:
    c_new_form() : c_gene_form("new_dialog") {}

    // On 1 the image name and the new-image size and resolution settings hold
    // the new values (not clamped: the new-image command checks the size).
    int show();
    // The preset box changed: its first two free-standing digit runs go to
    // the width and height boxes as they stand, when both are above 0.
    void on_preset_change();
    // The preset file's path under the program folder.
    static AnsiString preset_file_path();

    AnsiString image_name;
    TNewFormObject* form_object = nullptr;  // while shown
};

}  // namespace paint
