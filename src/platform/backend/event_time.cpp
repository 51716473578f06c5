#include "platform/backend/event_time.h"

namespace platform {

namespace {

// An event that seems to have waited longer than this means the device clock
// jumped back (a server that restarted its clock); take the new offset.
constexpr std::int32_t resync_after_ms = 60000;

// Differences of wrapping 32-bit millisecond counters.
std::int32_t diff(std::uint32_t a, std::uint32_t b) { return static_cast<std::int32_t>(a - b); }

}  // namespace

std::uint32_t event_time_map::to_local(std::uint32_t device_ms, std::uint32_t now_ms)
{
    std::uint32_t local = now_ms;
    if (device_ms != 0) {
        std::int32_t candidate = diff(now_ms, device_ms);
        if (!synced_ || candidate < offset_ || candidate - offset_ > resync_after_ms) {
            offset_ = candidate;
            synced_ = true;
        }
        local = device_ms + static_cast<std::uint32_t>(offset_);
    }
    if (any_ && diff(local, last_) < 0)
        local = last_;
    last_ = local;
    any_ = true;
    return local;
}

}  // namespace platform
