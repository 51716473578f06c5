// The relaxation that smooths a stroke's resampled points before the fit.
// Each pass runs forward over the inner points, every value from its just
// relaxed left neighbour and its right one as the pass found it, then
// backward the same way; the ends stay. The plain form reads like that rule;
// the vector forms give the same values to the bit (the tests compare them
// on every kind of input, numbers that are not finite included).
#pragma once

#include <cstddef>

namespace vec {

// Relaxes the x values, the y values (both with weight w) and the pressures
// (with weight wp) of count points, passes times over.
using smooth_fn = void (*)(double* xs, double* ys, double* ps, std::size_t count, double w, double wp, int passes);

void smooth_relax_scalar(double* xs, double* ys, double* ps, std::size_t count, double w, double wp, int passes);
// Only for processors with AVX2, and with AVX-512 (F).
void smooth_relax_avx2(double* xs, double* ys, double* ps, std::size_t count, double w, double wp, int passes);
void smooth_relax_avx512(double* xs, double* ys, double* ps, std::size_t count, double w, double wp, int passes);
// The widest form the kernel level setting and the processor allow.
smooth_fn smooth_relax_in_use();

}  // namespace vec
