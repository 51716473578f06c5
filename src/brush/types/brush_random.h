// The two random generators of the brush types: r15 uniform in 0..32767 and
// r31 uniform in 0..2^31 - 1. Used on the user-interface thread only.
#pragma once

#include <cstdint>

namespace paint {

int brush_rand15();
std::int32_t brush_rand31();
// Restarts both sequences (tests compare runs).
void seed_brush_random(std::uint32_t seed);

}  // namespace paint
