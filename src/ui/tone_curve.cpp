/*
 * Starts the curve as the identity, a straight spline plus a 256-entry table; reset refills the
 * table but leaves the spline alone.
 */
#include "ui/tone_curve.h"

c_tone_curve::c_tone_curve() : spline(std::make_unique<c_spline>())
{
    spline->add_point(0, 0);
    spline->add_point(1, 1);
    spline->solve();
    reset(256, -1);
}

void c_tone_curve::reset(int n, int r)
{
    count = n < 0 ? 0 : n;
    levels = r == -1 ? count : r;
    table.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) table[static_cast<size_t>(i)] = i;
}
