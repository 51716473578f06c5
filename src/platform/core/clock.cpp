/*
 * Supplies the millisecond and microsecond clocks and the local date and time, each through a
 * replaceable function held in a static. An empty function selects the real source.
 */
#include "platform/core/clock.h"

#include <chrono>
#include <ctime>

namespace {

std::function<std::uint32_t()>& installed_clock()
{
    static std::function<std::uint32_t()> clock;
    return clock;
}

std::function<std::uint64_t()>& installed_clock_us()
{
    static std::function<std::uint64_t()> clock;
    return clock;
}

std::uint64_t real_clock_us()
{
    using namespace std::chrono;
    // Time counts from the first call, and steady_clock keeps it from jumping when the system date
    // is changed.
    static const auto start = steady_clock::now();
    return static_cast<std::uint64_t>(duration_cast<microseconds>(steady_clock::now() - start).count());
}

// The 32-bit value wraps to 0 after about 49.7 days.
std::uint32_t real_clock() { return static_cast<std::uint32_t>(real_clock_us() / 1000); }

std::function<platform::local_date_time()>& installed_local_clock()
{
    static std::function<platform::local_date_time()> clock;
    return clock;
}

}  // namespace

namespace platform {

void set_clock(std::function<std::uint32_t()> clock, std::function<std::uint64_t()> clock_us)
{
    // Both are replaced on each call, so passing only a millisecond clock also removes an earlier
    // microsecond one.
    installed_clock() = std::move(clock);
    installed_clock_us() = std::move(clock_us);
}

std::uint64_t clock_us()
{
    if (auto& clock = installed_clock_us())
        return clock();
    if (auto& clock = installed_clock())
        return std::uint64_t(clock()) * 1000;
    return real_clock_us();
}

local_date_time local_now()
{
    if (auto& clock = installed_local_clock())
        return clock();
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    // tm counts years from 1900 and months from 0, so 100 and 0 become 2000 and 1.
    return local_date_time{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
                           parts.tm_hour,        parts.tm_min,     parts.tm_sec};
}

void set_local_clock(std::function<local_date_time()> clock) { installed_local_clock() = std::move(clock); }

}  // namespace platform

std::uint32_t timeGetTime()
{
    auto& clock = installed_clock();
    return clock ? clock() : real_clock();
}
