// The window group of commands (0x8D..): tool windows, the tool box, the
// interface, layouts and the image windows' pages; and the tool box's
// option rows.
#pragma once

class TMenuItem;

namespace paint {

bool is_window_command(int id);
bool window_command_enabled(int id);
void execute_window_command(int id);
// The window menu's check mark of the command.
bool window_command_checked(int id);
// The window menu's refresh: every item (and every item of its submenus)
// marked by window_command_checked; the panel window 1 sections keep their
// mark while that window does not exist.
void refresh_window_menu(TMenuItem* menu);

// The option rows this file serves: the tool box width (cmd::tool_box_wider,
// cmd::tool_box_narrower) and the transparent-colour switch (cmd::transparent_color).
bool is_tool_box_option_command(int id);
void execute_tool_box_option_command(int id);

}  // namespace paint
