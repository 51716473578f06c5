// Plain bitmaps of 16- and 32-bit values with one spare row before row 0:
// the stamp and colour buffers of the brush engine (16-bit, four values per
// pixel) and the scratch of the tip resampler, which sums weighted pixels
// in 32-bit values.
#pragma once

#include <cstddef>
#include <cstdint>

#include "brush/tip/fp_bad_alloc.h"
#include "foundation/tasks/task_mgr.h"

namespace paint {

// The bitmaps of 8-, 16- and 32-bit values share one template name; each
// element type is its own specialisation.
template <class T>
class c_bitmap;

// The layout and memory of the 16- and 32-bit bitmaps.
template <class T>
class plain_bitmap {
public:
    // A w x h bitmap; the values are not cleared, or with cleared all 0
    // (a large block then takes memory only as its pages are written).
    // Raises fp_bad_alloc.
    plain_bitmap(int w, int h, bool cleared = false)
    {
        if (w < 0 || h < 0)
            throw fp_bad_alloc();
        std::size_t count = static_cast<std::size_t>(w) * (static_cast<std::size_t>(h) + 1);
        const std::size_t bytes = (count > 0 ? count : 1) * sizeof(T);
        // Bitmaps may be made and dropped inside worker tasks.
        block = static_cast<T*>(cleared ? task_safe_calloc(bytes) : task_safe_alloc(bytes));
        if (!block)
            throw fp_bad_alloc();
        origin = block + w;
        width = w;
        height = h;
        stride = w;
        width2 = w;
    }
    virtual ~plain_bitmap() { task_safe_free(block); }
    plain_bitmap(const plain_bitmap&) = delete;
    plain_bitmap& operator=(const plain_bitmap&) = delete;

    T* row(int y) { return origin + static_cast<std::intptr_t>(y) * stride; }
    const T* row(int y) const { return origin + static_cast<std::intptr_t>(y) * stride; }

    T* block = nullptr;   // owned: width x (height + 1) values
    T* origin = nullptr;  // row 0: block + width
    int width = 0;
    int height = 0;
    int stride = 0;
    int width2 = 0;
};

template <>
class c_bitmap<unsigned int> : public plain_bitmap<unsigned int> {
public:
    using plain_bitmap::plain_bitmap;
};

template <>
class c_bitmap<unsigned short> : public plain_bitmap<unsigned short> {
public:
    using plain_bitmap::plain_bitmap;
};

}  // namespace paint
