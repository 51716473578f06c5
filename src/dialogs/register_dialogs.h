// The one registration function of the dialogs library: src/main.cpp calls
// it before the application starts, and it fills the application's dialog
// registry (app/dialog_registry.h) with every command that shows a dialog.
#pragma once

namespace paint {

void register_dialogs();

}  // namespace paint
