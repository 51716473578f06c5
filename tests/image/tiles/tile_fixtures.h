// Tile contents shared by the tile tests: photographic-like, flat line-art,
// noise and solid tiles, built from a seed so failures repeat.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

namespace tile_fixture {

constexpr int tile_bytes4 = 64 * 64 * 4;

// Every byte independent.
inline std::vector<unsigned char> noise(int bytes, unsigned seed)
{
    std::mt19937 rng(seed);
    std::vector<unsigned char> v(bytes);
    for (auto& b : v)
        b = static_cast<unsigned char>(rng());
    return v;
}

// One colour, one alpha.
inline std::vector<unsigned char> solid(unsigned char b, unsigned char g, unsigned char r, unsigned char a)
{
    std::vector<unsigned char> v(tile_bytes4);
    for (int i = 0; i < 64 * 64; ++i) {
        v[4 * i] = b;
        v[4 * i + 1] = g;
        v[4 * i + 2] = r;
        v[4 * i + 3] = a;
    }
    return v;
}

// Line art: transparent paper with a few black strokes of anti-aliased
// edges and a flat fill, as an inked and flatted comic panel looks.
inline std::vector<unsigned char> line_art(unsigned seed)
{
    std::mt19937 rng(seed);
    std::vector<unsigned char> v(tile_bytes4, 0);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            unsigned char* p = &v[(y * 64 + x) * 4];
            if (x > 40 && y > 20) { // flat fill
                p[0] = 200, p[1] = 150, p[2] = 120, p[3] = 255;
            }
            const int dist = std::abs((x - 10) - (y / 2));
            if (dist < 3) { // an ink line with soft edges
                p[0] = p[1] = p[2] = 0;
                p[3] = dist == 0 ? 255 : static_cast<unsigned char>(160 - 40 * dist + (rng() & 7));
            }
        }
    return v;
}

// Photographic: smooth gradients with sensor noise, opaque.
inline std::vector<unsigned char> photo(unsigned seed)
{
    std::mt19937 rng(seed);
    std::vector<unsigned char> v(tile_bytes4);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            unsigned char* p = &v[(y * 64 + x) * 4];
            const int n = static_cast<int>(rng() % 5) - 2;
            p[0] = static_cast<unsigned char>(std::clamp(60 + x + n, 0, 255));
            p[1] = static_cast<unsigned char>(std::clamp(90 + y + x / 2 + n, 0, 255));
            p[2] = static_cast<unsigned char>(std::clamp(140 + y / 3 + n, 0, 255));
            p[3] = 255;
        }
    return v;
}

}  // namespace tile_fixture
