// c_set_cursor: a scope that shows the busy cursor only when an operation
// takes long. The operation calls update from time to time; once more than
// the delay has passed the hourglass appears, and it comes back if
// something else changes the cursor. Inside a c_busy_window scope, update
// also lets the windows answer (foundation/busy_window.h). The destructor restores the cursor
// that was shown at construction.
#pragma once

#include <cstdint>

#include "platform/core/screen_cursor.h"

class c_set_cursor {
public:
    explicit c_set_cursor(int delay_ms);
    virtual ~c_set_cursor();
    c_set_cursor(const c_set_cursor&) = delete;
    c_set_cursor& operator=(const c_set_cursor&) = delete;

    void update();

    int delay;
    std::uint32_t start_time;
    platform::cursor_id saved_cursor;
    unsigned char switched;
};
