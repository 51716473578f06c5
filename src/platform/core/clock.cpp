#include "platform/core/clock.h"

#include <chrono>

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

}  // namespace

namespace platform {

void set_clock(std::function<std::uint32_t()> clock) { installed_clock() = std::move(clock); }

}  // namespace platform

std::uint32_t timeGetTime()
{
    auto& clock = installed_clock();
    return clock ? clock() : real_clock();
}
