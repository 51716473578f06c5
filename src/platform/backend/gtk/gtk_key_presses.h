// platform::gtk::key_press_log: every key press on the X server, wherever
// the keyboard focus is, heard on a connection of its own (the input
// extension's raw key events). A script holds the event loop, so a key
// pressed and released between two looks at the key map leaves no trace in
// it; this log still has the press.
#pragma once

#include <functional>
#include <memory>

namespace platform::gtk {

class key_press_log {
public:
    // keycode_to_vk translates an X key code to a virtual-key code (0: none).
    explicit key_press_log(std::function<unsigned(unsigned)> keycode_to_vk);
    ~key_press_log();
    key_press_log(const key_press_log&) = delete;
    key_press_log& operator=(const key_press_log&) = delete;

    // Whether the key went down since the last ask about it; the ask forgets
    // the press. False without the input extension.
    bool pressed(unsigned vk);

private:
    struct state;
    std::unique_ptr<state> state_;
};

}  // namespace platform::gtk
