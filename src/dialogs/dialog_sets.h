// The dialog sets that the commands run (app/dialog_registry.h): the dialog
// objects the application keeps for the run, and the work after OK.
#pragma once

#include "app/dialog_registry.h"
#include "dialogs/amount_forms.h"
#include "dialogs/new_form.h"
#include "dialogs/tone_curve_form.h"

namespace paint {

// New image: the dialog inside a modal scope, then the picture from the
// settings new_image_width, new_image_height and new_image_resolution and
// the name. The name stays for the run.
class new_image_set : public dialog_set {
public:
    void execute(int command) override;
    AnsiString text(const AnsiString& key) const override;

    c_new_form form;
};

// Canvas size, expand and shrink selection, for the active picture; the
// dialogs keep their amounts.
class amount_set : public dialog_set {
public:
    void execute(int command) override;

    c_canvas_size_form canvas;
    c_select_expand_form selection;
};

// Tone curve and HSV curve over a filter of the current layer, which
// previews in idle time while the dialog is open and is committed (one undo
// step) on OK or undone otherwise.
class tone_curve_set : public dialog_set {
public:
    void execute(int command) override;

    c_tone_curve_form form;
};

// Save for web: a fresh dialog for the active picture on every run.
class save_web_set : public dialog_set {
public:
    void execute(int command) override;
};

// Preferences and the custom tool window: a local dialog for every run.
class preferences_set : public dialog_set {
public:
    void execute(int command) override;
};

class custom_window_set : public dialog_set {
public:
    void execute(int command) override;
};

}  // namespace paint
