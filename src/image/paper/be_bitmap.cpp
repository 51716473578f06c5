#include "image/paper/be_bitmap.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <new>

#include "platform/core/exception.h"
#include "platform/core/reserved_memory.h"

namespace paint {

namespace {

// The block of the last paper that went, with up to kept_paper_bytes of the
// memory its pages held. The next paper, of whatever size, takes it over:
// a new document's first strokes then mostly write to memory the system
// has already handed out, instead of faulting in every page they touch
// (on a virtual machine a first write to a page costs tens of
// microseconds, most of a small dab's time).
struct kept_block {
    std::mutex lock;
    void* block = nullptr;
    std::size_t bytes = 0;
};

// Never destroyed: papers in static objects may go after it would.
kept_block& kept()
{
    static kept_block* k = new kept_block;
    return *k;
}

std::size_t whole_pages(std::size_t bytes)
{
    const std::size_t page = platform::page_bytes();
    return (bytes + page - 1) / page * page;
}

// A zeroed block of bytes (whole pages): the kept one resized and cleared
// where it holds anything, else a new reservation.
void* take_block(std::size_t bytes)
{
    void* block = nullptr;
    std::size_t had = 0;
    {
        kept_block& k = kept();
        std::lock_guard<std::mutex> hold(k.lock);
        std::swap(block, k.block);
        std::swap(had, k.bytes);
    }
    if (block) {
        try {
            block = platform::resize_reserved(block, had, bytes);
            platform::clear_held_pages(block, bytes);
            return block;
        } catch (const std::bad_alloc&) {
            platform::free_reserved(block, had);
        }
    }
    return platform::reserve_zeroed(bytes);
}

void give_block(void* block, std::size_t bytes)
{
    if (!block)
        return;
    platform::keep_held_pages(block, bytes, kept_paper_bytes);
    kept_block& k = kept();
    std::unique_lock<std::mutex> hold(k.lock);
    std::swap(block, k.block);
    std::swap(bytes, k.bytes);
    hold.unlock();
    platform::free_reserved(block, bytes);
}

}  // namespace

be_bitmap::be_bitmap(int w, int h)
{
    if (w < 0 || h < 0)
        throw Exception("error", "be_bitmap.negative_size");
    width = w;
    height = h;
    row_count = h + 2;
    cells_per_row = w + 2;
    block_bytes_ = whole_pages(std::size_t(row_count) * std::size_t(cells_per_row) * sizeof(paper_cell));
    block_ = static_cast<paper_cell*>(take_block(block_bytes_));
    allocations = static_cast<paper_cell**>(std::calloc(std::size_t(row_count), sizeof(paper_cell*)));
    row_starts = static_cast<paper_cell**>(std::calloc(std::size_t(row_count), sizeof(paper_cell*)));
    if (!allocations || !row_starts) {
        std::free(allocations);
        std::free(row_starts);
        give_block(block_, block_bytes_);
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
    give_block(block_, block_bytes_);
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
