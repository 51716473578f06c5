// The one millisecond clock of the program: timeGetTime, message times and
// timers all read it. The desktop uses a monotonic clock; tests install a
// virtual one.
#pragma once

#include <cstdint>
#include <functional>

namespace platform {

// Replaces the clock (an empty function restores the real one).
void set_clock(std::function<std::uint32_t()> clock);

}  // namespace platform

std::uint32_t timeGetTime();
