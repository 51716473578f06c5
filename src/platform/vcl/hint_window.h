// The tooltip of controls whose ShowHint is set: once the pointer has
// rested on such a control for the hover delay, its Hint shows in a small
// borderless window below the pointer. It goes when the pointer moves to
// another control, a button is pressed, the control goes, or after a while.
#pragma once

#include "platform/core/ansi_string.h"

class TControl;

namespace platform {

// The hover delay and how long a hint stays, in milliseconds.
constexpr unsigned hint_pause_ms = 500;
constexpr unsigned hint_hide_ms = 5000;

// The pointer moved over the control (client coordinates).
void hint_pointer_moved(TControl* control, int x, int y);
// A button went down, or the control goes: no hint now.
void hint_cancel();
void hint_forget(TControl* control);
// The hint on show, empty when none.
AnsiString shown_hint();

}  // namespace platform
