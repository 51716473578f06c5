// The one millisecond clock of the program: timeGetTime, message times and
// timers all read it. The desktop uses a monotonic clock; tests install a
// virtual one.
#pragma once

#include <cstdint>
#include <functional>

namespace platform {

// Replaces the clock (an empty function restores the real one). The clock
// in microseconds serves clock_us; without it clock_us reads the
// millisecond clock's whole milliseconds.
void set_clock(std::function<std::uint32_t()> clock, std::function<std::uint64_t()> clock_us = {});

// The program clock in microseconds, for timing work that takes about a
// millisecond, which the millisecond clock would round to nothing or
// double: the same clock as timeGetTime, finer.
std::uint64_t clock_us();

// A local calendar date and time: year in full, month 1..12.
struct local_date_time {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};
// The local date and time now: the system's clock in its time zone, or the
// one a test set.
local_date_time local_now();
// Replaces the local clock (an empty function restores the system's).
void set_local_clock(std::function<local_date_time()> clock);

}  // namespace platform

std::uint32_t timeGetTime();
