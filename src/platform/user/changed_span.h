// Where a row of 32-bit pixels differs from the row it replaces: the
// present compares each row a context may have drawn on with the row the
// window's kept image holds, and shows only the span between the first and
// the last pixel that changed.
#pragma once

#include <cstdint>

namespace platform {

struct pixel_span {
    int first = 0;  // the first pixel that differs
    int end = 0;    // one past the last that differs; first == end: none
    bool empty() const { return first >= end; }
};

// The span from the first to the last of the count pixels where kept and
// fresh differ; empty when they hold the same pixels.
pixel_span changed_span(const std::uint32_t* kept, const std::uint32_t* fresh, int count);

}  // namespace platform
