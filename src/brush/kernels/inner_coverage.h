// The border brush's inner dab (dab_inner_coverage, dab_kernels.h) on the
// wider paths: the same flag bytes, the cells' other bytes untouched.
#pragma once

#include "brush/kernels/dab_span.h"

namespace paint {

// One cell after another: the reference the wider paths match.
void dab_inner_coverage_scalar(dab_span_context& span);

// Sixteen cells at a time; call only where the processor has AVX-512
// (foundation and byte/word).
void dab_inner_coverage_avx512(dab_span_context& span);
// Eight cells at a time; call only where the processor has AVX2.
void dab_inner_coverage_avx2(dab_span_context& span);

}  // namespace paint
