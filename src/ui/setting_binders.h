// Binding controls to numbered settings, and the check box's stored state.
//
// A bound slider keeps the setting's id in its Tag and writes the setting
// each time the user changes it (TFPSlider::on_changed); its caption,
// range, display maximum and value come from the setting's registration.
#pragma once

#include "platform/core/ansi_string.h"

namespace sgui {

class TFPSlider;
class TFPCheckBox;
class TMenuList;

// Tag := id. An int setting gives steps of 1, its name, range, display
// maximum and current value; a double setting its name, range, display
// maximum and value. An id not registered changes nothing else; without a
// slider or a settings registry nothing is done.
void bind_param(TFPSlider* slider, int id);
// Tag := id; a boolean setting gives the box its name and value.
void bind_param(TFPCheckBox* box, int id);
// Tag := id; a string setting selects the item captioned with its text.
void bind_param(TMenuList* list, int id);

// The slider's value.
double get_value(const TFPSlider* slider);

// Store and paint at once.
void set_caption(TFPCheckBox* box, const AnsiString& text);
void set_checked(TFPCheckBox* box, bool checked);
bool is_checked(const TFPCheckBox* box);

}  // namespace sgui
