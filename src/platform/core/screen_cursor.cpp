/*
 * Keeps the cursor number in one atomic, so threads share it without a lock.
 */
#include "platform/core/screen_cursor.h"

#include <atomic>

namespace platform {

namespace {
std::atomic<cursor_id> current{cursor_default};
}

cursor_id screen_cursor() { return current.load(); }

void set_screen_cursor(cursor_id cursor) { current.store(cursor); }

}  // namespace platform
