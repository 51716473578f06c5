/*
 * Allocates and frees a 32-bit bitmap as one block, its spare row lying before origin.
 */
#include "brush/tip/bitmap32.h"

#include <cstddef>
#include <new>

#include "brush/tip/fp_bad_alloc.h"
#include "foundation/task_mgr.h"

namespace paint {

c_bitmap<unsigned int>::c_bitmap(int w, int h)
{
    if (w < 0 || h < 0)
        throw fp_bad_alloc();
    // Widened before multiplying, so the product is not formed in int; 4 x 3 gives 16 values, with
    // origin at index 4.
    std::size_t count = static_cast<std::size_t>(w) * (static_cast<std::size_t>(h) + 1);
    // Bitmaps may be made and dropped inside worker tasks.
    block = static_cast<unsigned int*>(task_safe_alloc(count * sizeof(unsigned int)));
    if (!block)
        throw fp_bad_alloc();
    origin = block + w;
    width = w;
    height = h;
    stride = w;
    width2 = w;
}

c_bitmap<unsigned int>::~c_bitmap() { task_safe_free(block); }

}  // namespace paint
