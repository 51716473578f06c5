// A plain bitmap of 16-bit values with one spare row before row 0: the
// stamp and colour buffers of the brush engine keep their colour entries in
// it (four values per pixel).
#pragma once

#include <cstdint>

#include "brush/tip/bitmap32.h"

namespace paint {

template <>
class c_bitmap<unsigned short> {
public:
    // A w x h bitmap; the values are not cleared. Raises fp_bad_alloc.
    c_bitmap(int w, int h);
    virtual ~c_bitmap();
    c_bitmap(const c_bitmap&) = delete;
    c_bitmap& operator=(const c_bitmap&) = delete;

    unsigned short* row(int y) { return origin + static_cast<std::intptr_t>(y) * stride; }
    const unsigned short* row(int y) const { return origin + static_cast<std::intptr_t>(y) * stride; }

    unsigned short* block = nullptr;   // owned: width x (height + 1) values
    unsigned short* origin = nullptr;  // row 0: block + width
    int width = 0;
    int height = 0;
    int stride = 0;
    int width2 = 0;
};

}  // namespace paint
