// The desktop backend: GTK 3 on its X11 backend shows the window system's
// top-level surfaces and brings mouse, keyboard, pen and input-method input.
// Every pixel is drawn by the window system; GTK only shows them.
//
// Nothing of GTK or X11 appears here. Cursor numbers are the class
// library's (0 the default arrow, negative the standard shapes such as -11
// the hourglass, positive the program's own from define_cursor). Expose
// events carry the rectangle to present again in x, y, width, height.
#pragma once

#include "platform/backend/backend.h"

#include <memory>
#include <string>

namespace platform {

// Opens the X display (DISPLAY) through GTK. Returns null and the reason
// when there is none. Only one desktop backend can be open at a time. The
// backend's clock becomes the program clock (timeGetTime) while it lives.
std::unique_ptr<backend> open_gtk_backend(std::string& why);

}  // namespace platform
