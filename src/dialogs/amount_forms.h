// Two small dialogs that ask for whole numbers of pixels before a picture
// operation: the canvas-size dialog (pixels to add at each side) and the
// selection-amount dialog (how far to grow or shrink the selection; one
// object serves both directions). The application keeps both for the run;
// the amounts stay until the next OK.
#pragma once

#include "dialogs/dialog_layouts.h"
#include "dialogs/gene_form.h"

class TCanvasSizeFormObject : public TCanvasSizeFormObjectBase {};

// Its OK button has no modal result of its own: a click sets the form's.
// So Enter in the edit does not close it (there is no default button).
class TSelectExpandFormObject : public TSelectExpandFormObjectBase {
public:
    TSelectExpandFormObject();
};

namespace paint {

class Pic;

class c_canvas_size_form : public c_gene_form {
public:
    c_canvas_size_form() : c_gene_form("canvas_size_dialog") {}
    // The edits start at "0". On 1 the amounts hold the numbers, read in the
    // order top, bottom, right, left.
    int show();

    int top = 0, bottom = 0, left = 0, right = 0;
};

class c_select_expand_form : public c_gene_form {
public:
    c_select_expand_form() : c_gene_form("select_expand_dialog") {}
    // The edit starts at "1"; on 1 the amount holds its number.
    int show_expand();
    int show_shrink();

    int amount = 0;

private:
    int show(const char* caption, const char* label);
};

// The commands' work after OK.
// Any amount not 0 resizes the canvas (one undo step); a refusal shows
// "キャンバスサイズ変更失敗".
void apply_canvas_size(Pic* picture, const c_canvas_size_form& form);
// Above 0 grows (expand) or shrinks (shrink) the selection by the amount,
// at most 50; below 0 the other way; 0 does nothing.
void apply_selection_amount(Pic* picture, int amount, bool expand);

}  // namespace paint
