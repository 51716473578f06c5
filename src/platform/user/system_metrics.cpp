#include "platform/user/system_metrics.h"

#include "platform/backend/backend.h"
#include "platform/core/screen_size.h"
#include "platform/user/window.h"

namespace {

platform::rect_i virtual_screen()
{
    if (platform::backend* b = platform::current_backend())
        return b->virtual_screen();
    platform::screen_extent s = platform::screen_size();
    return platform::rect_i{0, 0, s.width, s.height};
}

}  // namespace

int GetSystemMetrics(int index)
{
    switch (index) {
    case SM_CXSCREEN:
        return platform::screen_size().width;
    case SM_CYSCREEN:
        return platform::screen_size().height;
    case SM_XVIRTUALSCREEN:
        return virtual_screen().left;
    case SM_YVIRTUALSCREEN:
        return virtual_screen().top;
    case SM_CXVIRTUALSCREEN:
        return virtual_screen().width();
    case SM_CYVIRTUALSCREEN:
        return virtual_screen().height();
    default:
        return 0;
    }
}

COLORREF read_screen_pixel(int x, int y)
{
    // Drawing reaches the screen at once, as it does on the window system
    // the program was made for: what is waiting is shown first.
    platform::present_screen_point(x, y);
    std::uint32_t colour = 0;
    if (platform::backend* b = platform::current_backend())
        if (!b->read_screen_pixel(x, y, colour))
            colour = 0;
    return COLORREF(colour & 0xFFFFFF);
}
