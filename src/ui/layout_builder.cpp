#include "ui/layout_builder.h"

#include "platform/vcl/forms.h"
#include "platform/vcl/panel.h"
#include "platform/vcl/std_controls.h"

namespace sgui {

TForm* build_layout_form(const layout_table& table, int left, int top)
{
    auto* form = new TForm(nullptr);
    form->SetBounds(left, top, table.width, table.height);
    form->SetCaption(table.caption ? table.caption : "");
    form->BorderStyle = bsDialog;
    return form;
}

TPanel* build_layout_panel(const layout_table& table)
{
    auto* panel = new TPanel(nullptr);
    panel->SetBounds(0, 0, table.width, table.height);
    return panel;
}

std::vector<TControl*> build_layout_controls(TWinControl* root, const layout_table& table)
{
    std::vector<TControl*> made;
    made.reserve(table.controls.size());
    for (const layout_control& row : table.controls) {
        TControl* control = row.make(row.text);
        made.push_back(control);
        TWinControl* parent = root;
        if (row.parent != on_root)
            parent = dynamic_cast<TWinControl*>(made.at(std::size_t(row.parent)));
        control->SetParent(parent ? parent : root);
        control->SetBounds(row.left, row.top, row.width, row.height);
        if (auto* button = dynamic_cast<TButton*>(control)) {
            const AnsiString text = row.text ? row.text : "";
            button->ModalResult = row.modal_result != modal_from_text ? row.modal_result
                                  : text == "OK"                      ? mrOk
                                  : text == "Cancel"                  ? mrCancel
                                                                      : mrNone;
        }
    }
    // Sub-panels take their alignment once their children stand on them.
    for (std::size_t i = 0; i < made.size(); ++i)
        if (table.controls[i].align != alNone)
            made[i]->SetAlign(table.controls[i].align);
    return made;
}

}  // namespace sgui
