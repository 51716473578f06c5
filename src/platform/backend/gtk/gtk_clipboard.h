// The X clipboard (the CLIPBOARD selection) through GTK, for the desktop
// backend. Nothing of GTK appears here.
#pragma once

#include <memory>

#include "platform/backend/backend.h"

namespace platform::gtk {

// Follows the selection's owner changes from the moment it is made; lives
// while the display is open.
std::unique_ptr<system_clipboard> make_x_clipboard();

}  // namespace platform::gtk
