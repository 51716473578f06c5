// The state of the keyboard as GetKeyState reports it. The window system
// records every key going down or up (platform::set_key_state); tests set
// keys directly.
#pragma once

// Virtual-key state: the high bit (the value is negative) while the key is
// down, bit 0 when its toggle is on (Caps Lock and the like flip it on every
// press).
short GetKeyState(int vk);

namespace platform {

// Records a key going down or up. Each press (up to down) flips the key's
// toggle bit (Caps Lock and the other lock keys read it).
void set_key_state(int vk, bool down);
// Sets the toggle bit directly.
void set_key_toggle(int vk, bool on);
// Every key up, every toggle off.
void clear_key_states();

}  // namespace platform
