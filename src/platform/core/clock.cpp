#include "platform/core/clock.h"

#include <chrono>
#include <ctime>

namespace {

std::function<std::uint32_t()>& installed_clock()
{
    static std::function<std::uint32_t()> clock;
    return clock;
}

std::uint32_t real_clock()
{
    using namespace std::chrono;
    static const auto start = steady_clock::now();
    return static_cast<std::uint32_t>(duration_cast<milliseconds>(steady_clock::now() - start).count());
}

std::function<platform::local_date_time()>& installed_local_clock()
{
    static std::function<platform::local_date_time()> clock;
    return clock;
}

}  // namespace

namespace platform {

void set_clock(std::function<std::uint32_t()> clock) { installed_clock() = std::move(clock); }

local_date_time local_now()
{
    if (auto& clock = installed_local_clock())
        return clock();
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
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
