// A plain bitmap of 32-bit values with one spare row before row 0: the
// scratch of the tip resampler, which sums weighted pixels in it.
#pragma once

#include <cstdint>

namespace paint {

// The bitmaps of 8-, 16- and 32-bit values share one template name; each
// element type is its own specialisation.
template <class T>
class c_bitmap;

template <>
class c_bitmap<unsigned int> {
public:
    // A w x h bitmap; the values are not cleared. Raises fp_bad_alloc.
    c_bitmap(int w, int h);
    virtual ~c_bitmap();
    c_bitmap(const c_bitmap&) = delete;
    c_bitmap& operator=(const c_bitmap&) = delete;

    unsigned int* row(int y) { return origin + static_cast<std::intptr_t>(y) * stride; }
    const unsigned int* row(int y) const { return origin + static_cast<std::intptr_t>(y) * stride; }

    unsigned int* block = nullptr;   // owned: width x (height + 1) values
    unsigned int* origin = nullptr;  // row 0: block + width
    int width = 0;
    int height = 0;
    int stride = 0;
    int width2 = 0;
};

}  // namespace paint
