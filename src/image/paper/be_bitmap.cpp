#include "image/paper/be_bitmap.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "platform/core/exception.h"
#include "platform/core/reserved_memory.h"

namespace paint {

be_bitmap::be_bitmap(int w, int h)
{
    if (w < 0 || h < 0)
        throw Exception("error", "be_bitmap.negative_size");
    width = w;
    height = h;
    row_count = h + 2;
    cells_per_row = w + 2;
    block_bytes_ = std::size_t(row_count) * std::size_t(cells_per_row) * sizeof(paper_cell);
    block_ = static_cast<paper_cell*>(platform::reserve_zeroed(block_bytes_));
    allocations = static_cast<paper_cell**>(std::calloc(std::size_t(row_count), sizeof(paper_cell*)));
    row_starts = static_cast<paper_cell**>(std::calloc(std::size_t(row_count), sizeof(paper_cell*)));
    if (!allocations || !row_starts) {
        std::free(allocations);
        std::free(row_starts);
        platform::free_reserved(block_, block_bytes_);
        throw std::bad_alloc();
    }
    for (int i = 0; i < row_count; ++i) {
        allocations[i] = block_ + std::size_t(i) * std::size_t(cells_per_row);
        row_starts[i] = allocations[i] + 1;
    }
    rows = row_starts + 1;
}

be_bitmap::~be_bitmap()
{
    std::free(allocations);
    std::free(row_starts);
    platform::free_reserved(block_, block_bytes_);
}

std::size_t be_bitmap::release_rows(int first, int count)
{
    const int from = std::max(first, -1);
    const int to = std::min(first + count, height + 1);  // exclusive
    if (to <= from || !block_)
        return 0;
    paper_cell* start = allocations[from + 1];
    const std::size_t bytes = std::size_t(to - from) * std::size_t(cells_per_row) * sizeof(paper_cell);
    return platform::release_pages(start, bytes);
}

}  // namespace paint
