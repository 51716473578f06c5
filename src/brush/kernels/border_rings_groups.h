// The ring passes' walk along a span, eight cells a group (border_rings_sse2.cpp,
// border_rings_avx2.cpp): whole groups in place, the row's last few cells
// through a copy padded with uncovered cells, which no pass draws. Each pass
// includes this inside its processor target, so that the walk is built for
// its set and the pass's group inlines into it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "brush/kernels/dab_span.h"
#include "image/paper/paper_cell.h"

namespace paint {
namespace {

// eight(cells, coverage) for each group of eight cells of the span.
template <typename Eight>
inline void for_each_ring_group(dab_span_context& span, Eight&& eight)
{
    const int whole = span.count & ~7;
    for (int i = 0; i < whole; i += 8)
        eight(span.cells + i, span.coverage + i);
    if (whole < span.count) {
        const int n = span.count - whole;
        paper_cell rest[8] = {};
        std::uint16_t cover[8] = {};
        std::memcpy(rest, span.cells + whole, sizeof(paper_cell) * std::size_t(n));
        std::memcpy(cover, span.coverage + whole, sizeof(std::uint16_t) * std::size_t(n));
        eight(rest, cover);
        std::memcpy(span.cells + whole, rest, sizeof(paper_cell) * std::size_t(n));
    }
}

}  // namespace
}  // namespace paint
