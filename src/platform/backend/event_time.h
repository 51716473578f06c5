// Input events carry the moment they happened on the program's clock.
//
// The desktop stamps its events with its own device clock (the X server's
// milliseconds). This maps those stamps onto our clock: the offset between
// the two is the smallest difference seen between arrival and stamp, so
// events of one burst keep their spacing. Display-free.
#pragma once

#include <cstdint>

namespace platform {

class event_time_map {
public:
    // The local time of an event stamped device_ms that arrives at now_ms.
    // Results never go backwards and never lie after now_ms; a stamp of 0
    // (the device did not say) gives now_ms.
    std::uint32_t to_local(std::uint32_t device_ms, std::uint32_t now_ms);

private:
    bool synced_ = false;
    std::int32_t offset_ = 0;  // local - device
    std::uint32_t last_ = 0;
    bool any_ = false;
};

}  // namespace platform
