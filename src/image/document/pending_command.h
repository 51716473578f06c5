// An object a picture keeps as its pending command: a multi-click tool
// whose work is finished only when another command begins on the picture.
// The tools derive from it; the picture only calls it.
#pragma once

namespace paint {

class c_command {
public:
    c_command() = default;
    virtual ~c_command() = default;
    c_command(const c_command&) = delete;
    c_command& operator=(const c_command&) = delete;

    // Another command (id) begins while this one is pending; the base does
    // nothing.
    virtual void on_next_command(int /*id*/) {}
};

}  // namespace paint
