// The screen cursor as the class library keeps it: one stored number that
// the window system shows over every window of the program. The program's
// own cursors are small positive numbers; 0 is the default cursor and the
// stock system cursors are negative, as in the class library.
#pragma once

namespace platform {

using cursor_id = int;

constexpr cursor_id cursor_default = 0;
constexpr cursor_id cursor_arrow = -2;
constexpr cursor_id cursor_hourglass = -11;
constexpr cursor_id cursor_drag = -12;

cursor_id screen_cursor();
void set_screen_cursor(cursor_id cursor);

}  // namespace platform
