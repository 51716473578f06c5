// The SSE2 paths of the dab kernels (the lane code is dab_kernel_lanes.h).
#include "brush/kernels/dab_kernel_lanes.h"

namespace paint {

void dab_normal_sse2(dab_span_context& span) { normal_lanes(span); }
void dab_erase_sse2(dab_span_context& span) { erase_lanes(span); }
void dab_alpha_add_sse2(dab_span_context& span) { alpha_add_lanes(span); }
void dab_pressure_erase_sse2(dab_span_context& span, int e, int s) { pressure_erase_lanes(span, e, s); }
dab_kernel dab_blend_kernel_sse2(dab_kernel_id id) { return blend_lanes_kernel(id); }

}  // namespace paint
