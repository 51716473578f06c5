// The wet normal kernel (dab_wet_normal, dab_kernels.h) on the widest path.
#pragma once

#include "brush/kernels/dab_span.h"

namespace paint {

// Sixteen cells at a time with colour entries of step 4 and a brush (other
// rows take the scalar reference); call only where the processor has
// AVX-512 (foundation and byte/word).
void dab_wet_normal_avx512(dab_span_context& span);

}  // namespace paint
