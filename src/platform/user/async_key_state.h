// GetAsyncKeyState: whether a key is down at the moment of the call. Unlike
// GetKeyState it does not wait for the key's message to be handled, so a
// loop that holds the event loop (a running script) still sees the key.
#pragma once

// The high bit (the value is negative) while the key is down; the low bit
// when the key went down since the previous call for it, so a short tap
// between two calls is seen too. 0 without a window system.
short GetAsyncKeyState(int vk);
