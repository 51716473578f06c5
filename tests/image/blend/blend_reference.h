// Plain per-channel formulas of the blend kernels, written from their
// definitions for the tests to compare against: d destination (lower), s
// source (upper), w weight, a and b the lower and upper alpha after their
// tables. Integer division truncates; everything is 32-bit.
#pragma once

#include <algorithm>

namespace ref {

inline int normal_scalar(int d, int s, int w) { return d + (((s - d) * w * 257 + 256) >> 16); }
inline int normal_vector(int d, int s, int w) { return std::clamp(((d * (255 - w) + s * w) * 257 + 256) >> 16, 0, 255); }
inline int multiply(int d, int s, int w) { return (((d * w * s) / 255 + (255 - w) * d) * 257 + 255) >> 16; }
inline int screen(int d, int s, int w)
{
    const int dd = 255 - d, ss = 255 - s;
    return 255 - ((((w * dd * ss) / 255 + (255 - w) * dd) * 257 + 255) >> 16);
}
inline int overlay(int d, int s, int w)
{
    const int b = d < 128 ? (2 * d * s) / 255 : 255 - (2 * (255 - d) * (255 - s)) / 255;
    return (((255 - w) * d + b * w) * 257 + 255) >> 16;
}
inline int add(int d, int s, int w) { return std::min(255, d + ((s * w * 257 + 255) >> 16)); }

// Merge formulas for b > 0.
inline int merge_cover(int a, int b) { return (a + b) * 255 - a * b; }
inline int merge_alpha(int a, int b) { return (merge_cover(a, b) * 257 + 255) >> 16; }
inline int merge_normal(int a, int b, int d, int s) { return (b * s * 255 + a * d * 255 - a * b * d) / merge_cover(a, b); }
inline int merge_multiply(int a, int b, int d, int s)
{
    const int m = (a * s * 257 + 255) >> 16;
    return (b * ((255 - a) * s + m * d) + d * (a * 255 - a * b)) / merge_cover(a, b);
}
inline int merge_screen(int a, int b, int d, int s)
{
    const int k = 255 - (((255 - s) * (255 - d) * 257 + 255) >> 16);
    return (b * (a * k + (255 - a) * s) + d * (a * 255 - a * b)) / merge_cover(a, b);
}
inline int merge_add(int a, int b, int d, int s) { return std::min(255, (b * 256 * s + a * 256 * d) / ((a + b) * 256 - a * b)); }
inline int merge_add_alpha(int a, int b) { return ((a + b) * 256 - a * b) >> 8; }

}  // namespace ref
