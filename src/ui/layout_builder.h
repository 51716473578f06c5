// The generic builder behind the generated layout classes (fp_object.h
// describes the pattern). A layout is one table: the root's size and
// caption, then one row per control in creation order with its kind, its
// designed text and bounds, and where it stands. layout_binding creates the
// controls from the table; the layout class then copies them into its typed
// fields through it, and each copy checks that the row holds a control of
// exactly the field's type, so a row inserted into a table fails at once
// instead of miscasting every later control.
#pragma once

#include <span>
#include <typeinfo>
#include <vector>

#include "platform/vcl/controls.h"
#include "platform/vcl/edit.h"
#include "ui/check_box.h"
#include "ui/setting_binders.h"
#include "ui/slider.h"

class TForm;
class TPanel;

namespace sgui {

// Designed text of a control of each kind: captions for most, the text of
// a text box, the caption field of a slider.
inline void set_layout_text(TControl* control, const char* text) { control->SetCaption(text); }
inline void set_layout_text(TCustomEdit* edit, const char* text) { edit->SetText(text); }
inline void set_layout_text(TFPSlider* slider, const char* text) { slider->caption = text; }
inline void set_layout_text(TFPCheckBox* box, const char* text) { set_caption(box, text); }

template <class T>
TControl* make_layout_control(const char* text)
{
    auto* control = new T(nullptr);
    if (text && *text)
        set_layout_text(control, text);
    return control;
}

// Where a control stands: on the root, or on an earlier control of the
// table (a group box or a sub-panel) given by its row.
constexpr int on_root = -1;
// A button's modal result taken from its text: "OK" mrOk, "Cancel"
// mrCancel, others none.
constexpr int modal_from_text = -1;

struct layout_control {
    TControl* (*make)(const char* text);
    const char* text;
    int left, top, width, height;
    int parent = on_root;
    int modal_result = modal_from_text;  // buttons only
    TAlign align = alNone;               // sub-panels: aligned after their children
};

struct layout_table {
    int width, height;
    const char* caption;  // forms only
    std::span<const layout_control> controls;
};

// A form without an owner, at its designed bounds with its caption.
TForm* build_layout_form(const layout_table& table, int left, int top);
// A panel without an owner, of the designed size.
TPanel* build_layout_panel(const layout_table& table);
// Creates the table's controls in order under root and returns them in
// table order.
std::vector<TControl*> build_layout_controls(TWinControl* root, const layout_table& table);

// The controls of one built layout, handed out by row to the layout class's
// typed fields.
class layout_binding {
public:
    // Builds the table's controls under root; name (the layout class) is
    // what a failed binding reports.
    layout_binding(const char* name, TWinControl* root, const layout_table& table);

    // The control of the row, which must be exactly a T; anything else
    // raises "error" with a message naming the layout, the row, the type
    // wanted and the type built.
    template <class T>
    T* at(int row) const
    {
        TControl* control = checked_row(row, typeid(T));
        return static_cast<T*>(control);
    }

private:
    TControl* checked_row(int row, const std::type_info& wanted) const;

    const char* name_;
    std::vector<TControl*> made_;
};

}  // namespace sgui
