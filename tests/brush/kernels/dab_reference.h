// Plain per-pixel formulas of the dab kernels, written from their
// definitions for the tests to compare against: 64-bit signed arithmetic
// (every true value fits, so nothing wraps), one channel at a time, s the
// source value, d (or x) the cell value, c the coverage, a the cell alpha.
#pragma once

#include <algorithm>
#include <cstdint>

namespace dab_ref {

using i64 = std::int64_t;

constexpr i64 full = 65280;

// The 8-bit level of a 16-bit value, and x / 65280 as the kernels round it.
inline i64 level(i64 v) { return (v * 257 + 127) / 65536; }
inline i64 f(i64 x) { return ((x / 256) * 257 + 255) / 65536; }

// Normal compositing of one channel where both levels are non-zero and the
// new alpha is not 0.
inline i64 normal_channel(i64 s, i64 x, i64 c, i64 a)
{
    const i64 k = level(c), m = level(a);
    const i64 w = (m * k * 257 + 128) / 256;
    return (k * 256 * s + x * m * 256 - x * w + 65534) / ((m + k) * 256 - w);
}
inline i64 normal_alpha(i64 a, i64 c) { return (a * 65536 + c * 65536 - a * c) / 65536; }

// The blend functions of the separable kernels.
inline i64 multiply(i64 s, i64 d) { return (((s / 256) * (d / 256) * 257 + 255) / 65536) * 256; }
inline i64 screen(i64 s, i64 d) { return full - f((full - s) * (full - d)); }
inline i64 linear_burn(i64 s, i64 d) { return std::max<i64>(0, s + d - full); }
inline i64 add(i64 s, i64 d) { return std::min(full, s + d); }
inline i64 overlay(i64 s, i64 d) { return d < 32640 ? 2 * f(d * s) : full - 2 * f((full - d) * (full - s)); }
inline i64 hard_light(i64 s, i64 d) { return s < 32640 ? 2 * f(d * s) : full - 2 * f((full - d) * (full - s)); }
inline i64 linear_light(i64 s, i64 d)
{
    if (s < 32640)
        return d < full - 2 * s ? 0 : 2 * s + d - full;
    return d < 130560 - 2 * s ? 2 * s + d - full : full;
}
inline i64 pin_light(i64 s, i64 d)
{
    if (s < 32640)
        return 2 * s < d ? 2 * s : d;
    return d <= 2 * s - full ? 2 * s - full : d;
}
inline i64 darken(i64 s, i64 d) { return std::min(s, d); }
inline i64 lighten(i64 s, i64 d) { return std::max(s, d); }
inline i64 difference(i64 s, i64 d) { return d > s ? d - s : s - d; }

// A separable kernel's new alpha and, for a > 0 (alpha read at most 65280),
// one channel.
inline i64 separable_alpha(i64 a, i64 c)
{
    a = std::min(a, full);
    return f(a * full + c * full - a * c);
}
inline i64 separable_channel(i64 (*blend)(i64, i64), i64 s, i64 d, i64 c, i64 a)
{
    a = std::min(a, full);
    const i64 q = f(a * c);
    const i64 y = f(blend(s, d) * a + s * (full - a) + full);
    return (c * y - q * d + a * d) / (c + a - q);
}

}  // namespace dab_ref
