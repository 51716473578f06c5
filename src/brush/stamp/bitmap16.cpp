/*
 * Allocates and frees the storage of a 16-bit bitmap, raising fp_bad_alloc for negative sizes or a
 * failed allocation.
 */
#include "brush/stamp/bitmap16.h"

#include <cstddef>
#include <new>

#include "brush/tip/fp_bad_alloc.h"

namespace paint {

c_bitmap<unsigned short>::c_bitmap(int w, int h)
{
    if (w < 0 || h < 0)
        throw fp_bad_alloc();
    std::size_t count = static_cast<std::size_t>(w) * (static_cast<std::size_t>(h) + 1);
    block = new (std::nothrow) unsigned short[count > 0 ? count : 1];
    if (!block)
        throw fp_bad_alloc();
    // One spare row lies before origin: w 4, h 3 allocates 16 values.
    origin = block + w;
    width = w;
    height = h;
    stride = w;
    width2 = w;
}

c_bitmap<unsigned short>::~c_bitmap() { delete[] block; }

}  // namespace paint
