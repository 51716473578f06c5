// The custom tool-window dialog: the user picks one of the four custom
// windows and ticks the panels it is to hold. The result is a keyword list,
// the form in which a tool window keeps its panels.
#pragma once

#include <memory>

#include "dialogs/dialog_layouts.h"
#include "dialogs/gene_form.h"

class TCreateCustomFormObject : public TCreateCustomFormObjectBase {};

namespace paint {

class c_create_custom_form : public c_gene_form {
public:
    // The "ページ" box shows only in notebook mode; English captions with
    // the English interface.
    c_create_custom_form();
    ~c_create_custom_form() override;

    // On 1 keywords and window_name hold the result: every ticked box's
    // keyword followed by one space, in the keyword table's order.
    int show();
    // Ticks each box whose keyword occurs in the list (as a substring) and
    // clears the others.
    void tick_panels(const AnsiString& list);
    // The window list changed: the boxes follow that window's panels, or
    // clear when it does not exist.
    void on_window_change();

    std::unique_ptr<TCreateCustomFormObject> form_object;
    AnsiString keywords;
    AnsiString window_name;
    AnsiString panels[4];
};

// The custom-window command: the dialog inside a modal scope, then the
// chosen window rebuilt from the keywords (or closed when none).
void run_custom_window();

}  // namespace paint
