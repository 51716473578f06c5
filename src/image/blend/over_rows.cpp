#include "image/blend/over_rows.h"

#include "image/blend/composite_kernels.h"

namespace paint {

void over_rows_scalar(unsigned char* out, const unsigned char* bottom, const unsigned char* top, int count)
{
    for (int i = 0; i < count; ++i, out += 4, bottom += 4, top += 4) {
        const int b = top[3];
        const int c = bottom[3];
        if (b == 0) {
            if (out != bottom)
                for (int k = 0; k < 4; ++k)
                    out[k] = bottom[k];
            continue;
        }
        const int a = (b + c) * 256 - b * c;
        int px[3];
        for (int k = 0; k < 3; ++k)
            px[k] = (top[k] * b * 256 + bottom[k] * c * 256 - c * b * bottom[k]) / a;
        out[0] = static_cast<unsigned char>(px[0]);
        out[1] = static_cast<unsigned char>(px[1]);
        out[2] = static_cast<unsigned char>(px[2]);
        out[3] = static_cast<unsigned char>(a >> 8);
    }
}

void over_rows(unsigned char* out, const unsigned char* bottom, const unsigned char* top, int count)
{
    const auto kernel = !simd_kernels_enabled() ? over_rows_scalar
                        : avx512_available()    ? over_rows_avx512
                        : avx2_available()      ? over_rows_avx2
                                                : over_rows_sse2;
    kernel(out, bottom, top, count);
}

}  // namespace paint
