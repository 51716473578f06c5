// The single entry for running commands and for asking whether one can
// run. Menus, keys, tool-box and panel buttons and scripts all come here.
// A command runs either as a command object (commands.h) or through the
// executor of its identifier's range; every failure ends in one "Unknown
// Error" box.
#pragma once

#include "platform/core/ansi_string.h"

namespace paint {

// Runs the command when it is enabled; never throws.
void exec_cmd(int id);
bool is_cmd_enabled(int id);
// Whether the command runs inside a picture command bracket with its own
// identifier (view, window and option commands do not, except cmd::crop_to_division).
bool is_recorded_cmd(int id);
// The command's event sound; identifiers without one play nothing.
void play_command_sound(int id);
// The sound name of a command, empty when it has none.
const char* command_sound_name(int id);

// The tool group: selects tools and the brush's sub-modes; enabled
// whenever the canvas is not busy.
bool tool_command_enabled(int id);
void execute_tool_command(int id);
// The tool a tool command selects (0 for a brush sub-mode command or an
// identifier outside the group) and the sub-mode it sets (0 for none).
short tool_of_command(int id);
int brush_mode_of_command(int id);

}  // namespace paint
