// The order in which a blur of a few rows a cell at a time takes the cells
// (border_blur_sse2.cpp): the rows side by side, row l's column x right
// after row l - 1's column x + 1. Its left neighbour the step before took,
// and its upper neighbour too; its right and lower neighbours no step has
// taken yet. So each cell reads its neighbours as the row-by-row blur does,
// while the cells of different rows, which do not wait on each other,
// overlap in the processor.
#pragma once

#include <algorithm>

namespace paint {

// Calls cell(l, x) for the columns [first[l], end[l]) of rows l < rows, in
// that order.
template <typename Cell>
inline void blur_cells_by_steps(int rows, const int* first, const int* end, Cell&& cell)
{
    int s0 = 0, s_end = 0;
    bool any = false;
    for (int l = 0; l < rows; ++l) {
        if (first[l] >= end[l])
            continue;
        s0 = any ? std::min(s0, first[l] + l) : first[l] + l;
        s_end = any ? std::max(s_end, end[l] + l) : end[l] + l;
        any = true;
    }
    // Step s takes column s - l of row l.
    for (int s = s0; s < s_end; ++s)
        for (int l = 0; l < rows; ++l) {
            const int x = s - l;
            if (x >= first[l] && x < end[l])
                cell(l, x);
        }
}

}  // namespace paint
