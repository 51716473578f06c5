#include "image/paper/be_bitmap.h"

#include <cstdlib>

#include <new>
#include "platform/core/exception.h"

namespace paint {

be_bitmap::be_bitmap(int w, int h)
{
    if (w < 0 || h < 0)
        throw Exception("error");
    width = w;
    height = h;
    row_count = h + 2;
    cells_per_row = w + 2;
    allocations = static_cast<paper_cell**>(std::calloc(std::size_t(row_count), sizeof(paper_cell*)));
    row_starts = static_cast<paper_cell**>(std::calloc(std::size_t(row_count), sizeof(paper_cell*)));
    if (!allocations || !row_starts) {
        std::free(allocations);
        std::free(row_starts);
        throw std::bad_alloc();
    }
    for (int i = 0; i < row_count; ++i) {
        allocations[i] = static_cast<paper_cell*>(std::malloc(std::size_t(cells_per_row) * sizeof(paper_cell)));
        if (!allocations[i]) {
            for (int j = 0; j < i; ++j)
                std::free(allocations[j]);
            std::free(allocations);
            std::free(row_starts);
            throw std::bad_alloc();
        }
        row_starts[i] = allocations[i] + 1;
    }
    rows = row_starts + 1;
}

be_bitmap::~be_bitmap()
{
    for (int i = 0; i < row_count; ++i)
        std::free(allocations[i]);
    std::free(allocations);
    std::free(row_starts);
}

}  // namespace paint
