// The base of every modal dialog: a configuration name, and the modal
// showing of a generated form where the user last left it.
//
// The common pattern of a dialog class (each dialog names its deviations):
//   1. refuse a missing subject with 2 before creating anything;
//   2. create the form object (its builder lays out the controls);
//   3. set the texts that differ from the generated ones, fill the
//      controls, set the default and cancel buttons, wire the handlers;
//   4. show_modal;
//   5. on 1, read the controls back (strict conversions: a non-number
//      raises the conversion error, and the fields read before it keep
//      their new values);
//   6. delete the form object on every path;
//   7. return the modal result.
// The caller opens a paint::c_modal_topmost scope around the call and acts
// on the dialog's results only after 1.
#pragma once

#include "platform/core/ansi_string.h"

class TForm;

namespace paint {

class c_gene_form {
public:
    explicit c_gene_form(const AnsiString& name) : name(name) {}
    virtual ~c_gene_form() = default;
    c_gene_form(const c_gene_form&) = delete;
    c_gene_form& operator=(const c_gene_form&) = delete;

    // Shows the form modally and returns its modal result (1 OK, 2 Cancel or
    // the close box; a null form gives 2 and shows nothing). The form opens
    // at the place stored in layout.cfg under name + ".form_left" and
    // ".form_top", centred when there is none, or when that place would
    // leave less than 32 × 32 pixels of the form on the screen; afterwards
    // the place it was left at is stored there, whatever the result.
    // Without layout.cfg it opens centred and stores nothing.
    int show_modal(TForm* form);

    const AnsiString name;
};

// The stored left/top that means "no place" (the largest 32-bit int).
constexpr int no_stored_place = 2147483647;

}  // namespace paint
