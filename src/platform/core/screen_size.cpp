/*
 * Takes the fixed size first, then the backend's answer, then the default. Either of the first two
 * counts only when both sides are positive, so fixing 800 x 0 fixes nothing.
 */
#include "platform/core/screen_size.h"

#include "platform/backend/backend.h"

namespace platform {

namespace {
screen_extent fixed;
}

screen_extent screen_size()
{
    if (fixed.width > 0 && fixed.height > 0)
        return fixed;
    if (backend* b = current_backend()) {
        screen_extent e;
        b->screen_size(e.width, e.height);
        if (e.width > 0 && e.height > 0)
            return e;
    }
    return {default_screen_width, default_screen_height};
}

void set_screen_size(int width, int height) { fixed = {width, height}; }

}  // namespace platform
