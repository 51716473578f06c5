/*
 * Packs the backend's down and pressed states for one key into a short; codes outside 0..255 give
 * 0.
 */
#include "platform/user/async_key_state.h"

#include "platform/backend/backend.h"

short GetAsyncKeyState(int vk)
{
    platform::backend* backend = platform::current_backend();
    if (!backend || vk < 0 || vk > 255)
        return 0;
    const bool pressed = backend->async_key_pressed(unsigned(vk));
    return short((backend->async_key_down(unsigned(vk)) ? 0x8000 : 0) | (pressed ? 1 : 0));
}
