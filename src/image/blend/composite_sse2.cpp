// The SSE2 paths of the composite kernels, four pixels at a time (the lane
// code is composite_lanes.h).
#include "image/blend/pixel_lanes_sse2.h"
#include "image/blend/composite_lanes.h"

namespace paint {

// Binds the SSE2 lane type and one blend operation to a shared row template for each mode, so no
// pixel arithmetic is written here. The scalar row of the same mode goes along as the last
// argument and has to match the operation named in the template list. The mode functions take
// weights w with a stride, while the two opacity functions take a single opacity for the row; the
// onto form also reads its backdrop from below, apart from d.
void blend_row_normal_sse2(unsigned char* d, const unsigned char* s, const unsigned char* w, int stride, int count)
{
    composite_row<lanes_sse2, normal_op>(d, s, w, stride, count, blend_row_normal_scalar);
}

void blend_row_multiply_sse2(unsigned char* d, const unsigned char* s, const unsigned char* w, int stride, int count)
{
    composite_row<lanes_sse2, multiply_op>(d, s, w, stride, count, blend_row_multiply_scalar);
}

void blend_row_screen_sse2(unsigned char* d, const unsigned char* s, const unsigned char* w, int stride, int count)
{
    composite_row<lanes_sse2, screen_op>(d, s, w, stride, count, blend_row_screen_scalar);
}

void blend_row_overlay_sse2(unsigned char* d, const unsigned char* s, const unsigned char* w, int stride, int count)
{
    composite_row<lanes_sse2, overlay_op>(d, s, w, stride, count, blend_row_overlay_scalar);
}

void blend_row_add_sse2(unsigned char* d, const unsigned char* s, const unsigned char* w, int stride, int count)
{
    composite_row<lanes_sse2, add_op>(d, s, w, stride, count, blend_row_add_scalar);
}

void blend_row_normal_opacity_sse2(unsigned char* d, const unsigned char* s, int opacity, int count)
{
    normal_opacity_row<lanes_sse2>(d, s, opacity, count, blend_row_normal_scalar);
}

void blend_row_normal_onto_sse2(
    unsigned char* d, const unsigned char* below, const unsigned char* s, int opacity, int count)
{
    normal_onto_row<lanes_sse2>(d, below, s, opacity, count, blend_row_normal_scalar);
}

}  // namespace paint
