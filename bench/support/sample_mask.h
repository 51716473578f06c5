// The selection-like mask the mask benchmarks work on: 40 discs with soft
// rims at seeded random places, and 2000 stray selected pixels.
#pragma once

#include <algorithm>
#include <random>

namespace paint::bench {

// Draws the sample mask of side x side pixels through at(x, y), which
// returns a reference to that mask byte; the bytes start at 0.
template <class At>
void draw_sample_mask(int side, At&& at)
{
    std::mt19937 rng(7);
    for (int k = 0; k < 40; ++k) {
        const int cx = int(rng() % side), cy = int(rng() % side), rad = 50 + int(rng() % 300);
        for (int y = std::max(0, cy - rad); y < std::min(side, cy + rad); ++y)
            for (int x = std::max(0, cx - rad); x < std::min(side, cx + rad); ++x) {
                const int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
                if (d2 <= rad * rad)
                    at(x, y) = std::max<unsigned char>(at(x, y), d2 >= (rad - 2) * (rad - 2) ? 128 : 255);
            }
    }
    for (int k = 0; k < 2000; ++k)
        at(int(rng() % side), int(rng() % side)) = 255;
}

}  // namespace paint::bench
