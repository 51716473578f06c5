// The allocation failure of the painting bitmaps (tips, scratches, stamp and
// colour buffers): a std::bad_alloc the engine's callers can tell apart.
#pragma once

#include <new>

namespace paint {

class fp_bad_alloc : public std::bad_alloc {
public:
    const char* what() const noexcept override { return "fp_bad_alloc"; }
};

}  // namespace paint
