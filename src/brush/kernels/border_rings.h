// The border kernel's second pass on the vector paths: over the cells the
// row's normal kernel drew (coverage level above 0), the outer coverage
// builds up in the cell's outer flag byte, and the alpha becomes the ring
// (outer over inner) times the border opacity b on top of the interior,
// capped at interior_cap.
#pragma once

#include <cstdint>

#include "brush/kernels/dab_span.h"

namespace paint {

// Sixteen cells at a time (processors with AVX-512 only) and eight (with
// AVX2); the same values as the cell-by-cell pass of dab_kernels.cpp.
void border_rings_avx512(dab_span_context& span, std::uint32_t b, std::uint32_t interior_cap);
void border_rings_avx2(dab_span_context& span, std::uint32_t b, std::uint32_t interior_cap);
// Eight cells at a time in 16-bit lanes (every x86-64 processor).
void border_rings_sse2(dab_span_context& span, std::uint32_t b, std::uint32_t interior_cap);

}  // namespace paint
