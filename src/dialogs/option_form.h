// The preferences dialog: undo count, recent-file count, maximum brush
// size, number of brush sets, tablet coordinates, cache, memory
// compression, where the canvas lives, the navigator's zoom and rotation,
// and which tool windows fold by themselves. Every change takes effect on
// OK, except the maximum brush size, whose slider writes its setting as it
// moves. The texts are Japanese in both interface languages.
#pragma once

#include <memory>

#include "dialogs/dialog_layouts.h"
#include "dialogs/gene_form.h"

class TOptionFormObject : public TOptionFormObjectBase {};

namespace paint {

class c_option_form : public c_gene_form {
public:
    // Builds the form: the fold group grows by 30 for the panel-1 and
    // panel-2 boxes, and the canvas box moves up to 280.
    c_option_form();
    ~c_option_form() override;

    // The current values into the controls (creating the tool windows whose
    // fold flag the dialog shows and that may be missing).
    void fill();
    // On OK stores every value; returns the modal result.
    int show();

    std::unique_ptr<TOptionFormObject> form_object;
    sgui::TFPCheckBox* panel1_box = nullptr;
    sgui::TFPCheckBox* panel2_box = nullptr;
};

// The preferences command: constructor, fill, show, inside a modal scope.
void run_preferences();

}  // namespace paint
