#include "platform/user/async_key_state.h"

#include "platform/backend/backend.h"

short GetAsyncKeyState(int vk)
{
    platform::backend* backend = platform::current_backend();
    if (!backend || vk < 0 || vk > 255)
        return 0;
    return backend->async_key_down(unsigned(vk)) ? short(0x8000) : short(0);
}
