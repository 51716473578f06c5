/*
 * Builds the mask by comparing squared distances from the centre, so no square root is taken.
 */
#include "foundation/geometry/disc_mask.h"

#include <cstddef>

namespace paint {

void fill_disc(unsigned char* rows, int stride, int radius)
{
    if (!rows || radius < 0)
        return;
    const long long r2 = static_cast<long long>(radius) * radius;
    const int size = 2 * radius + 1;
    for (int i = 0; i < size; ++i) {
        unsigned char* row = rows + static_cast<std::ptrdiff_t>(i) * stride;
        const long long di = i - radius;
        for (int j = 0; j < size; ++j) {
            const long long dj = j - radius;
            // With radius 1 the corners have 2 > 1 and stay 0, leaving a plus shape.
            row[j] = r2 >= dj * dj + di * di ? 1 : 0;
        }
    }
}

}  // namespace paint
