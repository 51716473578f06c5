// The keyboard and mouse-button state as the messages taken from the queue
// left it (the window system keeps it up to date as it hands out input).
// TODO: GetKeyState with its setter arrives in platform/core; this table
// then feeds it instead of standing alone.
#pragma once

namespace platform {

void set_user_key_down(unsigned vk, bool down);
bool user_key_down(unsigned vk);
// The toggle bit (Caps Lock and the like): flips on every press.
bool user_key_toggled(unsigned vk);
void clear_user_key_state();

}  // namespace platform
