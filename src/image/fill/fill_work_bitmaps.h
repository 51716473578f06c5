// The document-sized 8-bit bitmaps a fill works in (the result mask, its
// spare and the visited marks), its span stack's block and the block of its
// bit marks, kept between clicks. A fresh zeroed bitmap
// of a large picture costs a page fault for every page the fill writes,
// which on a full picture is most of a click; a kept one is already in
// memory and only the rows the last fill wrote need clearing.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "image/bitmap/bitmap.h"

namespace paint {

// Columns left..right-1 of rows top..bottom-1 of a bitmap.
struct fill_bitmap_box {
    int left = 0, top = 0, right = 0, bottom = 0;
};

class fill_work_bitmaps {
public:
    // Up to this many bitmaps wait between fills: the result's mask and
    // spare, the visited marks, the walls and the two working bitmaps of the
    // gap-closing fill, and the shape fill's mask, which has a border and so
    // another size.
    static constexpr int kept = 7;

    using box = fill_bitmap_box;
    // A bitmap of width x height whose every value is 0: a kept one when one
    // of that size waits (of several, the one the system holds the most
    // memory of), else a new zeroed one. For a bitmap the caller
    // means to write most of (provide), a large one has its memory provided
    // by the system first, on the workers: written on this thread, its every
    // new large page would wait on the system in turn. Inside written, which
    // the caller writes whole before it reads any of it, a kept bitmap may
    // hold anything: the shape fill writes every row of its mask's
    // rectangle, and clearing it first was as much again.
    std::unique_ptr<c_bitmap<unsigned char>> take(int width, int height, bool provide = false, box written = {});
    // Takes a bitmap back. Only the rectangle left..right-1, top..bottom-1
    // may hold values other than 0; grown to the 64 x 64 blocks that cover
    // it, it is cleared when the bitmap is next taken, less what the taker
    // writes whole (pages outside it stay untouched). When every place is
    // taken, it replaces a kept bitmap of another size, if any.
    void give_back(std::unique_ptr<c_bitmap<unsigned char>> bitmap, int left, int top, int right, int bottom);
    // The kept span block (from malloc) and its size in bytes, or null and
    // 0; the caller owns it until it is given back.
    void* take_block(std::size_t& bytes);
    // Keeps a malloc block for the next fill (the larger one when one
    // already waits); blocks above the limit are freed.
    void give_back_block(void* block, std::size_t bytes);
    static constexpr std::size_t largest_kept_block = std::size_t(64) << 20;
    // A block of at least wanted bytes whose every byte is 0: the kept one
    // when it is large enough, else a new one whose pages take memory only
    // as a fill writes them (a large one a mapping of its own in whole huge
    // pages); bytes is its size. Null when that fails.
    void* take_zeroed_block(std::size_t wanted, std::size_t& bytes);
    // Keeps a block from take_zeroed_block, with the size it gave, whose
    // every byte is 0 again for the next fill (the larger one when one
    // already waits); blocks above the limit are freed.
    void give_back_zeroed_block(void* block, std::size_t bytes);
    // Frees every kept bitmap and block.
    void release();

private:
    std::mutex lock_;  // the fills run on the interface thread; a test may run one on another
    // A kept bitmap, the blocks of it that are still to be cleared and the
    // bytes of it the system holds memory for, at least (the most any
    // holder wrote or had provided). A fill takes its bitmaps in the order
    // it writes the most of them: the mask, then the spare, then the visited
    // marks, which a contiguous fill never writes. Handed out in the order
    // they came back, the second click on a large picture took the last
    // one's untouched memory for its mask, and the system zeroed a third
    // bitmap's worth of new pages for it.
    struct waiting {
        std::unique_ptr<c_bitmap<unsigned char>> bitmap;
        box dirty;
        std::size_t held = 0;
    };
    waiting waiting_[kept];
    // Bitmaps out with their holders and the bytes of each held when taken.
    struct lent {
        const c_bitmap<unsigned char>* bitmap;
        std::size_t held;
    };
    std::vector<lent> lent_;
    static constexpr std::size_t most_lent = 32;
    void* block_ = nullptr;
    std::size_t block_bytes_ = 0;
    void* zeroed_block_ = nullptr;
    std::size_t zeroed_bytes_ = 0;
};

// The fills' shared set (the fills run on the user-interface thread).
fill_work_bitmaps& fill_bitmaps();

// Has the system provide, on the workers, the memory of rows top..bottom-1
// of a bitmap taken from fill_work_bitmaps without provide, before they are
// first written (a large bitmap only; no byte changes): for a bitmap of which
// a fill writes only the rows of its result.
void provide_bitmap_rows(c_bitmap<unsigned char>& bitmap, int top, int bottom);

// A bitmap from fill_bitmaps(), given back when the holder goes. Until the
// holder is told where it was written, all of it counts as written. provide:
// as fill_work_bitmaps::take.
class fill_bitmap_lease {
public:
    fill_bitmap_lease(int width, int height, bool provide = false)
        : bitmap_(fill_bitmaps().take(width, height, provide)), right_(width), bottom_(height)
    {
    }
    ~fill_bitmap_lease() { fill_bitmaps().give_back(std::move(bitmap_), left_, top_, right_, bottom_); }
    fill_bitmap_lease(const fill_bitmap_lease&) = delete;
    fill_bitmap_lease& operator=(const fill_bitmap_lease&) = delete;

    c_bitmap<unsigned char>* get() const { return bitmap_.get(); }
    c_bitmap<unsigned char>& operator*() const { return *bitmap_; }
    c_bitmap<unsigned char>* operator->() const { return bitmap_.get(); }
    // The rectangle left..right-1, top..bottom-1 is all that may have been
    // written.
    void written(int left, int top, int right, int bottom) { left_ = left, top_ = top, right_ = right, bottom_ = bottom; }

private:
    std::unique_ptr<c_bitmap<unsigned char>> bitmap_;
    int left_ = 0, top_ = 0, right_, bottom_;
};

}  // namespace paint
