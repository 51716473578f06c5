#include "image/fill/fill_work_bitmaps.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "image/paper/paper_tasks.h"
#include "platform/core/reserved_memory.h"

namespace paint {

namespace {

// Bitmaps from this size on take huge pages.
constexpr std::size_t huge_fill_bitmap_bytes = std::size_t(8) << 20;
// Zeroed blocks from this size on (a fill's marks, one bit a pixel, from a
// picture of some 6000 x 6000) take huge pages.
constexpr std::size_t huge_zeroed_block_bytes = std::size_t(4) << 20;

// Every value of columns left..right-1 of rows top..bottom-1 := 0 (the
// rectangle lies inside the bitmap).
void clear_box(c_bitmap<unsigned char>& bitmap, int left, int top, int right, int bottom)
{
    if (left >= right || top >= bottom)
        return;
    if (left == 0 && right == int(bitmap.width))
        std::memset(bitmap.row(top), 0, std::size_t(bottom - top) * std::size_t(bitmap.stride));
    else
        for (int y = top; y < bottom; ++y)
            std::memset(bitmap.row(y) + left, 0, std::size_t(right - left));
}

}  // namespace

std::unique_ptr<c_bitmap<unsigned char>> fill_work_bitmaps::take(int width, int height, bool provide, box written)
{
    std::unique_ptr<c_bitmap<unsigned char>> bitmap;
    box dirty;
    std::size_t held = 0;
    {
        std::lock_guard<std::mutex> hold(lock_);
        waiting* best = nullptr;
        for (auto& w : waiting_)
            if (w.bitmap && int(w.bitmap->width) == width && w.bitmap->height == height &&
                (!best || w.held > best->held))
                best = &w;
        if (best) {
            bitmap = std::move(best->bitmap);
            dirty = best->dirty;
            held = best->held;
            *best = {};
        }
    }
    if (bitmap) {
        // What the last holder wrote, less the taker's rectangle: the rows
        // above and below it whole, beside it the columns left and right.
        const int top = std::clamp(written.top, dirty.top, dirty.bottom);
        const int bottom = std::clamp(written.bottom, top, dirty.bottom);
        const bool beside = written.left < written.right && top < bottom;
        clear_box(*bitmap, dirty.left, dirty.top, dirty.right, beside ? top : dirty.bottom);
        if (beside) {
            clear_box(*bitmap, dirty.left, top, std::min(dirty.right, written.left), bottom);
            clear_box(*bitmap, std::max(dirty.left, written.right), top, dirty.right, bottom);
            clear_box(*bitmap, dirty.left, bottom, dirty.right, dirty.bottom);
        }
    }
    const std::size_t bytes = std::size_t(std::max(width, 0)) * std::size_t(std::max(height, 0));
    // A large new bitmap comes from the system zeroed and untouched; a fill
    // over a whole large picture then faulted it in 4 KiB at a time (the
    // first click on a new 8000 x 8000 picture spent a quarter of a second
    // in those faults). With huge pages a fill's first write to each 2 MiB
    // costs one fault.
    if (!bitmap)
        bitmap = std::make_unique<c_bitmap<unsigned char>>(width, height, c_bitmap<unsigned char>::zeroed_large_pages);
    // A kept bitmap may hold memory only where its last holder wrote (a
    // fill's visited marks, a small fill's mask): pages held already cost
    // the system a look.
    if (provide && bytes >= huge_fill_bitmap_bytes) {
        provide_memory_on_workers(
            {{reinterpret_cast<unsigned char*>(bitmap->data), std::size_t(bitmap->stride) * std::size_t(height)}});
        held = bytes;
    }
    std::lock_guard<std::mutex> hold(lock_);
    // A bitmap never given back leaves its entry: the oldest go first.
    if (lent_.size() >= most_lent)
        lent_.erase(lent_.begin());
    lent_.push_back({bitmap.get(), held});
    return bitmap;
}

void fill_work_bitmaps::give_back(std::unique_ptr<c_bitmap<unsigned char>> bitmap, int left, int top, int right,
                                  int bottom)
{
    if (!bitmap)
        return;
    // Whole blocks: the mask steps after the fill write the 64 x 64 blocks
    // that cover their rectangle.
    left = std::max(0, left) / 64 * 64;
    top = std::max(0, top) / 64 * 64;
    right = std::min(int(bitmap->width), (std::max(0, right) + 63) / 64 * 64);
    bottom = std::min(bitmap->height, (std::max(0, bottom) + 63) / 64 * 64);
    box dirty;
    std::size_t held = 0;
    if (left < right && top < bottom) {
        dirty = {left, top, right, bottom};
        held = std::size_t(right - left) * std::size_t(bottom - top);
    }
    std::lock_guard<std::mutex> hold(lock_);
    for (auto l = lent_.begin(); l != lent_.end(); ++l)
        if (l->bitmap == bitmap.get()) {
            held = std::max(held, l->held);
            lent_.erase(l);
            break;
        }
    for (auto& w : waiting_)
        if (!w.bitmap) {
            w = {std::move(bitmap), dirty, held};
            return;
        }
    for (auto& w : waiting_)
        if (int(w.bitmap->width) != int(bitmap->width) || w.bitmap->height != bitmap->height) {
            w = {std::move(bitmap), dirty, held};
            return;
        }
}

void* fill_work_bitmaps::take_block(std::size_t& bytes)
{
    std::lock_guard<std::mutex> hold(lock_);
    void* block = block_;
    bytes = block_bytes_;
    block_ = nullptr;
    block_bytes_ = 0;
    return block;
}

namespace {

// Keeps the larger of the kept block and the one given back, within the
// limit, and frees the other through release.
void keep_larger(void*& kept, std::size_t& kept_bytes, void* block, std::size_t bytes,
                 void (*release)(void*, std::size_t))
{
    if (bytes > fill_work_bitmaps::largest_kept_block || bytes <= kept_bytes) {
        release(block, bytes);
        return;
    }
    if (kept)
        release(kept, kept_bytes);
    kept = block;
    kept_bytes = bytes;
}

void free_block(void* block, std::size_t) { std::free(block); }

// A zeroed block of bytes from huge_zeroed_block_bytes on is a mapping of
// its own in whole large pages (so that its first and last rows take them
// too); a smaller one comes from calloc.
std::size_t mapped_zeroed_bytes(std::size_t bytes)
{
    constexpr std::size_t large_page = std::size_t(2) << 20;
    return (bytes + large_page - 1) / large_page * large_page;
}

void free_zeroed_block(void* block, std::size_t bytes)
{
    if (bytes >= huge_zeroed_block_bytes)
        platform::free_reserved(block, mapped_zeroed_bytes(bytes));
    else
        std::free(block);
}

}  // namespace

void fill_work_bitmaps::give_back_block(void* block, std::size_t bytes)
{
    if (!block)
        return;
    std::lock_guard<std::mutex> hold(lock_);
    keep_larger(block_, block_bytes_, block, bytes, free_block);
}

void* fill_work_bitmaps::take_zeroed_block(std::size_t wanted, std::size_t& bytes)
{
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (zeroed_block_ && zeroed_bytes_ >= wanted) {
            void* block = zeroed_block_;
            bytes = zeroed_bytes_;
            zeroed_block_ = nullptr;
            zeroed_bytes_ = 0;
            return block;
        }
    }
    // A fill over a large picture writes its marks a row at a time on this
    // thread, each new 4 KiB page a fault (some two thousand on the first
    // click on an 8000 x 8000 picture); with huge pages each 2 MiB written
    // costs one.
    void* block = wanted >= huge_zeroed_block_bytes ? platform::map_large_zeroed(mapped_zeroed_bytes(wanted))
                                                    : std::calloc(std::max<std::size_t>(wanted, 1), 1);
    bytes = block ? wanted : 0;
    return block;
}

void fill_work_bitmaps::give_back_zeroed_block(void* block, std::size_t bytes)
{
    if (!block)
        return;
    std::lock_guard<std::mutex> hold(lock_);
    keep_larger(zeroed_block_, zeroed_bytes_, block, bytes, free_zeroed_block);
}

void fill_work_bitmaps::release()
{
    std::lock_guard<std::mutex> hold(lock_);
    for (auto& w : waiting_)
        w = {};
    lent_.clear();
    std::free(block_);
    block_ = nullptr;
    block_bytes_ = 0;
    if (zeroed_block_)
        free_zeroed_block(zeroed_block_, zeroed_bytes_);
    zeroed_block_ = nullptr;
    zeroed_bytes_ = 0;
}

void provide_bitmap_rows(c_bitmap<unsigned char>& bitmap, int top, int bottom)
{
    top = std::max(top, 0), bottom = std::min(bottom, bitmap.height);
    const std::size_t whole = std::size_t(std::max(int(bitmap.width), 0)) * std::size_t(std::max(bitmap.height, 0));
    if (top >= bottom || whole < huge_fill_bitmap_bytes)
        return;
    provide_memory_on_workers({{reinterpret_cast<unsigned char*>(bitmap.row(top)),
                                std::size_t(bitmap.stride) * std::size_t(bottom - top)}});
}

fill_work_bitmaps& fill_bitmaps()
{
    static fill_work_bitmaps bitmaps;
    return bitmaps;
}

}  // namespace paint
