// The brush sets' two dialogs: a set's name and tool text, and an entry's
// name, tool, layer and colour texts. Both store the texts exactly as
// entered; what they do when an entry is applied is the brush-set panel's
// business. The caller opens a c_modal_topmost scope around show.
#pragma once

#include "dialogs/dialog_layouts.h"
#include "dialogs/gene_form.h"

class TBrushSetFormObject : public TBrushSetFormObjectBase {};
class TCustomBrushFormObject : public TCustomBrushFormObjectBase {};

namespace paint {

class c_brush_set;
class c_custom_brush;

class c_brush_set_form : public c_gene_form {
public:
    c_brush_set_form() : c_gene_form("brush_set_dialog") {}
    // Null gives 2 without a form; on 1 the set's name and tool hold the
    // entered texts.
    int show(c_brush_set* set);
};

class c_custom_brush_form : public c_gene_form {
public:
    c_custom_brush_form() : c_gene_form("custom_brush_dialog") {}
    // Null gives 2 without a form. The layer box lists the active
    // picture's layers from the top (folders, not their end markers), the
    // colour box the select colour as "r,g,b"; the name edit shows the
    // entry's name, default_name when it has none. On 1 the entry's name,
    // tool, layer and colour hold the texts shown.
    int show(c_custom_brush* entry, const AnsiString& default_name);
};

// The dialogs as the brush-set controls open them: inside a
// c_modal_topmost scope, through the application's one form of each kind.
int run_brush_set_dialog(c_brush_set* set);
int run_custom_brush_dialog(c_custom_brush* entry, const AnsiString& default_name);

}  // namespace paint
