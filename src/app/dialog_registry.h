// The modal dialogs that commands show. The dialogs library registers them
// at start-up, before the application starts (src/main.cpp calls its one
// registration function); the application never names them.
//
// A dialog set serves one or more commands and holds the dialog objects
// that live as long as the application (the new-image dialog keeps its
// name, the canvas-size and selection-amount dialogs their amounts). The
// application makes each registered set on first use and deletes it at
// teardown; without an application nothing runs.
#pragma once

#include <initializer_list>
#include <memory>

#include "platform/core/ansi_string.h"

namespace paint {

class dialog_set {
public:
    virtual ~dialog_set() = default;
    // Shows the command's dialog and acts on the answer.
    virtual void execute(int command) = 0;
    // A text the set keeps by key (the new-image dialog: "image name");
    // empty when it keeps none.
    virtual AnsiString text(const AnsiString& key) const
    {
        (void)key;
        return AnsiString();
    }
};

using dialog_set_factory = std::unique_ptr<dialog_set> (*)();

// Registers the factory for the commands; a command registered again goes
// to the newer factory.
void register_dialog_set(std::initializer_list<int> commands, dialog_set_factory make);
// Forgets every registration (tests).
void clear_dialog_registry();
bool has_dialog_command(int command);
// Runs the command through the application's set; a command nothing
// registered raises ENotBuilt. The caller's error handling applies to what
// the dialog raises.
void run_dialog_command(int command);
// The text of the set that serves the command (empty without one, or
// without an application).
AnsiString dialog_set_text(int command, const AnsiString& key);

// The name the new-image dialog keeps for the next image (the notebook
// names its pages with it).
AnsiString last_new_image_name();

}  // namespace paint
