// The turned 4 x 4 supersampling on processors with AVX-512 F, BW and VBMI:
// view_kernels_avx512.cpp built again with the byte permutes.
#define FP_VIEW_LANES_VBMI 1
#include "views/view_kernels_avx512.cpp"
