/*
 * Both kinds of random number are masked from one shared Mersenne Twister that starts from seed 1,
 * so a draw of either kind moves the other's sequence on too.
 */
#include "brush/types/brush_random.h"

#include <random>

namespace paint {

std::mt19937& brush_random_generator()
{
    static std::mt19937 g(1);
    return g;
}

namespace {

std::mt19937& generator() { return brush_random_generator(); }

}  // namespace

int brush_rand15() { return static_cast<int>(generator()() & 0x7FFF); }

std::int32_t brush_rand31() { return static_cast<std::int32_t>(generator()() & 0x7FFFFFFF); }

void seed_brush_random(std::uint32_t seed) { generator().seed(seed); }

}  // namespace paint
