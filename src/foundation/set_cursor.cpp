#include "foundation/set_cursor.h"

#include "foundation/busy_window.h"
#include "platform/core/clock.h"

c_set_cursor::c_set_cursor(int delay_ms)
    : delay(delay_ms), start_time(timeGetTime()), saved_cursor(platform::screen_cursor()), switched(0)
{
}

c_set_cursor::~c_set_cursor() { platform::set_screen_cursor(saved_cursor); }

void c_set_cursor::update()
{
    // The operation has reached the end of a part.
    answer_windows();
    if (!switched) {
        // Unsigned difference: right across the tick counter's wrap.
        const std::uint32_t elapsed = timeGetTime() - start_time;
        if (delay < 0 || elapsed > static_cast<std::uint32_t>(delay)) {
            platform::set_screen_cursor(platform::cursor_hourglass);
            switched = 1;
        }
    } else if (platform::screen_cursor() != platform::cursor_hourglass) {
        platform::set_screen_cursor(platform::cursor_hourglass);
    }
}
