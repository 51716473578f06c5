// The generic builder behind the generated layout classes (fp_object.h
// describes the pattern). A layout is one table: the root's size and
// caption, then one row per control in creation order with its kind, its
// designed text and bounds, and where it stands. A row that names a field
// of the layout class (field<&Class::Member>) takes its kind from the
// field's type and hands the control to that field when the layout is
// bound, so one row creates, types and binds a control, and moving or
// removing a row cannot bind another one. Rows without a field (a caption
// the owner never touches) give only their kind.
#pragma once

#include <cstddef>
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
// table (a group box or a sub-panel), named by its field (in<&Class::Member>)
// or, in a table without fields, given by its row.
constexpr int on_root = -1;
// A button's modal result taken from its text: "OK" mrOk, "Cancel"
// mrCancel, others none.
constexpr int modal_from_text = -1;

// What a row makes, and for a row that names a field, which layout class
// the field belongs to and how the control is stored into it.
struct layout_kind {
    constexpr layout_kind(TControl* (*make_)(const char*)) : make(make_) {}
    constexpr layout_kind(TControl* (*make_)(const char*), const std::type_info* owner_,
                          void (*store_)(void*, TControl*))
        : make(make_), owner(owner_), store(store_)
    {
    }
    TControl* (*make)(const char* text);
    const std::type_info* owner = nullptr;
    void (*store)(void* owner, TControl* control) = nullptr;
};

// The layout class and control type of a field: a pointer member, or one
// element of an array of them.
template <class M>
struct layout_field;
template <class Owner, class T>
struct layout_field<T* Owner::*> {
    using owner = Owner;
    using control = T;
};
template <class Owner, class T, std::size_t N>
struct layout_field<T* (Owner::*)[N]> {
    using owner = Owner;
    using control = T;
    static constexpr std::size_t count = N;
};

template <auto Member>
void store_layout_field(void* owner, TControl* control)
{
    using f = layout_field<decltype(Member)>;
    static_cast<typename f::owner*>(owner)->*Member = static_cast<typename f::control*>(control);
}

template <auto Member, std::size_t Index>
void store_layout_element(void* owner, TControl* control)
{
    using f = layout_field<decltype(Member)>;
    static_assert(Index < f::count, "the field has no such element");
    (static_cast<typename f::owner*>(owner)->*Member)[Index] = static_cast<typename f::control*>(control);
}

// A row's kind naming the field that keeps its control.
template <auto Member>
constexpr layout_kind field{make_layout_control<typename layout_field<decltype(Member)>::control>,
                            &typeid(typename layout_field<decltype(Member)>::owner), store_layout_field<Member>};
// The same for one element of an array field.
template <auto Member, std::size_t Index>
constexpr layout_kind element{make_layout_control<typename layout_field<decltype(Member)>::control>,
                              &typeid(typename layout_field<decltype(Member)>::owner),
                              store_layout_element<Member, Index>};

struct layout_parent {
    constexpr layout_parent(int row_ = on_root) : row(row_) {}
    constexpr explicit layout_parent(void (*field_)(void*, TControl*)) : field(field_) {}
    int row = on_root;
    void (*field)(void*, TControl*) = nullptr;  // the store of the parent row's field
};

template <auto Member>
constexpr layout_parent in{store_layout_field<Member>};

struct layout_control {
    layout_kind kind;
    const char* text;
    int left, top, width, height;
    layout_parent parent = on_root;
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

// Builds the table's controls under root and stores each named row's
// control into its field of owner. A row naming a field of another class
// raises "error" with a message naming the layout class and the row, before
// any field is set.
void bind_layout_rows(void* owner, const std::type_info& owner_type, TWinControl* root, const layout_table& table);

template <class Owner>
void bind_layout(Owner* owner, TWinControl* root, const layout_table& table)
{
    bind_layout_rows(owner, typeid(Owner), root, table);
}

}  // namespace sgui
