// The kinds of a generated layout's controls as one line of short names, in
// creation order ("L E B1 B2 G[L CB]"): what the layout tests compare with
// the layouts as described. Header only, for test programs that link the
// window shell.
#pragma once

#include <string>

#include "platform/vcl/buttons.h"
#include "platform/vcl/combo_box.h"
#include "platform/vcl/edit.h"
#include "platform/vcl/label.h"
#include "platform/vcl/panel.h"
#include "platform/vcl/std_controls.h"
#include "ui/check_box.h"
#include "ui/menu_list.h"
#include "ui/slider.h"
#include "ui/spline_ctrl.h"

namespace test {

inline std::string control_kind(TControl* c)
{
    if (dynamic_cast<TComboBox*>(c)) return "CB";
    if (dynamic_cast<TMemo*>(c)) return "MM";
    if (dynamic_cast<TEdit*>(c)) return "E";
    if (dynamic_cast<TButton*>(c)) return "B";
    if (dynamic_cast<TGroupBox*>(c)) return "G";
    if (dynamic_cast<TLabel*>(c)) return "L";
    if (dynamic_cast<sgui::TFPSlider2*>(c)) return "S2";
    if (dynamic_cast<sgui::TFPSlider*>(c)) return "S";
    if (dynamic_cast<sgui::TSplineCtrl*>(c)) return "SP";
    if (dynamic_cast<sgui::TFPCheckBox*>(c)) return "C";
    if (dynamic_cast<sgui::TMenuList*>(c)) return "M";
    if (dynamic_cast<sgui::TPopupButton*>(c)) return "PB";
    if (dynamic_cast<TSpeedButton*>(c)) return "SB";
    if (dynamic_cast<TPanel*>(c)) return "P";
    return "?";
}

// A button adds its modal result; a group box's or sub-panel's children
// follow it in brackets.
inline std::string layout_shape(TWinControl* parent)
{
    std::string out;
    for (int i = 0; i < parent->ControlCount(); ++i) {
        TControl* c = parent->Controls(i);
        out += (out.empty() ? "" : " ") + control_kind(c);
        if (auto* b = dynamic_cast<TButton*>(c))
            out += std::to_string(b->ModalResult);
        if (dynamic_cast<TGroupBox*>(c) || dynamic_cast<TPanel*>(c))
            out += "[" + layout_shape(static_cast<TWinControl*>(c)) + "]";
    }
    return out;
}

}  // namespace test
