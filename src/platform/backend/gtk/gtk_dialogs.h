// The desktop's file dialog: GTK's file chooser, one filter per description
// and patterns pair. GTK's own overwrite question stays off: the class
// library asks it about the name with its default extension.
#pragma once

#include "platform/backend/backend.h"

namespace platform::gtk {

bool run_file_chooser(file_dialog_request& request);

}  // namespace platform::gtk
