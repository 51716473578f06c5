#include "ui/layout_builder.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/vcl/forms.h"
#include "platform/vcl/label.h"
#include "platform/vcl/panel.h"
#include "platform/vcl/std_controls.h"
#include "platform/core/exception.h"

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
        // A label that sizes itself keeps at least its caption's size: the
        // table's size is the designer's guess for another font, and a
        // caption cut short ("パタ" for "パターン") reads as another word.
        if (auto* label = dynamic_cast<TLabel*>(control); label && label->AutoSize) {
            TCanvas* canvas = label->Canvas();
            canvas->Font()->Assign(*label->Font());
            const TSize text = canvas->TextExtent(label->Caption());
            label->SetBounds(row.left, row.top, std::max(row.width, int(text.cx)), std::max(row.height, int(text.cy)));
        }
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

namespace {

// A type's name as written in the source (the mangled name when the
// run time cannot spell it out).
std::string type_name(const std::type_info& type)
{
    int status = 0;
    char* spelled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && spelled ? spelled : type.name();
    std::free(spelled);
    return name;
}

}  // namespace

layout_binding::layout_binding(const char* name, TWinControl* root, const layout_table& table)
    : name_(name), made_(build_layout_controls(root, table))
{
}

TControl* layout_binding::checked_row(int row, const std::type_info& wanted) const
{
    const std::string where = std::string("layout ") + name_ + " row " + std::to_string(row);
    if (row < 0 || std::size_t(row) >= made_.size())
        throw Exception((where + ": the table has " + std::to_string(made_.size()) + " rows").c_str(),
                        "layout_binding.row_missing");
    TControl* control = made_[std::size_t(row)];
    if (typeid(*control) != wanted)
        throw Exception((where + ": " + type_name(wanted) + " wanted, " + type_name(typeid(*control)) + " built").c_str(),
                        "layout_binding.wrong_kind");
    return control;
}

}  // namespace sgui
