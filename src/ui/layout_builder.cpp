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

namespace {

// The row of each row's parent, on_root for the root. A parent named by its
// field must be an earlier row of the table, else "error" is raised before
// anything is built.
std::vector<int> parent_rows(const layout_table& table)
{
    std::vector<int> parents(table.controls.size(), on_root);
    for (std::size_t i = 0; i < parents.size(); ++i) {
        const layout_parent& parent = table.controls[i].parent;
        if (!parent.field) {
            parents[i] = parent.row;
            continue;
        }
        std::size_t at = 0;
        while (at < i && table.controls[at].kind.store != parent.field)
            ++at;
        if (at == i)
            throw Exception(("layout row " + std::to_string(i) + ": its parent's field names no earlier row").c_str(),
                            "layout_binding.parent_missing");
        parents[i] = int(at);
    }
    return parents;
}

}  // namespace

std::vector<TControl*> build_layout_controls(TWinControl* root, const layout_table& table)
{
    const std::vector<int> parents = parent_rows(table);
    std::vector<TControl*> made;
    made.reserve(table.controls.size());
    for (const layout_control& row : table.controls) {
        TControl* control = row.kind.make(row.text);
        TWinControl* parent = root;
        if (const int at = parents[made.size()]; at != on_root)
            parent = dynamic_cast<TWinControl*>(made.at(std::size_t(at)));
        made.push_back(control);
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

void bind_layout_rows(void* owner, const std::type_info& owner_type, TWinControl* root, const layout_table& table)
{
    for (std::size_t i = 0; i < table.controls.size(); ++i) {
        const layout_kind& kind = table.controls[i].kind;
        if (kind.store && *kind.owner != owner_type)
            throw Exception(("layout " + type_name(owner_type) + " row " + std::to_string(i) + ": a field of " +
                             type_name(*kind.owner))
                                .c_str(),
                            "layout_binding.other_class");
    }
    const std::vector<TControl*> made = build_layout_controls(root, table);
    for (std::size_t i = 0; i < made.size(); ++i)
        if (const layout_kind& kind = table.controls[i].kind; kind.store)
            kind.store(owner, made[i]);
}

}  // namespace sgui
