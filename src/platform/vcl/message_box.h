// The message box drawn by our own controls, for backends that show it.
#pragma once

#include "platform/core/win_types.h"

namespace platform {

// Shows text and the buttons the MB_ flags ask for in a modal form and
// returns the ID of the button chosen (Escape and closing: IDCANCEL when
// there is a Cancel button, else the last button).
int run_message_box(const char* text, const char* caption, UINT flags);

}  // namespace platform
