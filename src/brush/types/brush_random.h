// The two random generators of the brush types: r15 uniform in 0..32767 and
// r31 uniform in 0..2^31 - 1. Used on the user-interface thread only.
#pragma once

#include <cstdint>
#include <random>

namespace paint {

int brush_rand15();
std::int32_t brush_rand31();
// Restarts both sequences (tests compare runs).
void seed_brush_random(std::uint32_t seed);
// The generator itself, for a stroke that saves and restores its state.
std::mt19937& brush_random_generator();

}  // namespace paint
