// What the vector paths of the view kernels share, kept in plain code so a
// path built for any processor may call it.
#pragma once

#include <cstdint>

#include "views/view_kernels.h"

namespace paint {

// The tint of one destination row of a supersampling call, from each
// pixel's last sub-sample as the scalar reference takes it; x, y are the
// row's first sub-sample and n the sub-samples across and down.
void tint_supersampled_row(const view_job& j, const view_image& s, BYTE* d, std::int64_t x, std::int64_t y, int n);

}  // namespace paint
