// Command objects: the commands that are classes of their own, each with a
// fixed name, a rule that says when it can run, and its work. The command
// set maps identifiers to them; identifiers without an object belong to the
// range executors of the dispatcher (command_dispatch.h).
#pragma once

#include "platform/core/ansi_string.h"

namespace paint {

class Pic;

// A stateless command: all context comes from the application at the
// moment of the call.
class Command {
public:
    virtual ~Command() = default;
    virtual AnsiString name() const = 0;
    virtual void execute() = 0;
    virtual bool enabled() const = 0;
};

// The one set of the process, filled on the first lookup and kept until
// the process ends.
class AppCommandSet {
public:
    // The object registered for the identifier, or null.
    static Command* find(int id);
};

// The predicates the command rules share.
// The left button is held on the active canvas view (a stroke is drawn).
bool is_left_button_held_on_current_view();
// Where a new layer or folder goes: inside the current layer when it is an
// open folder (its top member), else directly above the current layer.
int new_layer_insert_index(Pic* picture);

}  // namespace paint
