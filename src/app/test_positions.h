// A hook for the desktop tests, which drive the running program with the
// pointer: with FP_TEST_POSITIONS set in the environment, the idle pass
// writes the screen rectangle of every control that a registered namer
// names to test_positions.txt in the program folder, every 200 ms at most.
// One line per control: its name and state (the namer's text), then left,
// top, width and height on the screen. Nothing happens without the
// variable, whose value is not used.
#pragma once

#include <functional>

#include "platform/core/ansi_string.h"

class TControl;

namespace paint {

// Gives a control's name and state ("tool_panel.7 down=1"), or "" for a
// control the namer does not know.
using control_namer = std::function<AnsiString(TControl* control)>;
void add_control_namer(control_namer namer);

// Writes the file when the hook is on and the time has come.
void write_test_positions();

}  // namespace paint
