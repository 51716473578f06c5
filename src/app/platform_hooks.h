// Connects the application's dialog, popup and sound hooks to the class
// library: TOpenDialog / TSaveDialog, popup menus and PlaySound, which run
// on whatever backend is installed (the desktop's GTK chooser, popup
// window and audio; the headless backend's queued answers and sound log).
#pragma once

namespace paint {

void install_platform_hooks();

}  // namespace paint
