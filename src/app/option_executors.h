// The executors of the help, option and brush-preset groups: the option
// switches the menus and keys toggle, the brush opacity steps, the
// division crop and the two sample brushes.
#pragma once

namespace paint {

bool option_command_known(int id);
bool option_command_enabled(int id);
void execute_option_command(int id);

// The canvas division (0 none, 1 2 x 2, 2 4 x 4, 3 4 x 4 B) and the
// stamp-like brush flag the options set and the brush types read.
extern int canvas_division_mode;
extern bool stamp_style_brush;

}  // namespace paint
