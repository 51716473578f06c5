// The document-sized 8-bit bitmaps a fill works in (the result mask, its
// spare and the visited marks), kept between clicks. A fresh zeroed bitmap
// of a large picture costs a page fault for every page the fill writes,
// which on a full picture is most of a click; a kept one is already in
// memory and only the rows the last fill wrote need clearing.
#pragma once

#include <memory>

#include "image/bitmap/bitmap.h"

namespace paint {

class fill_work_bitmaps {
public:
    // Up to this many bitmaps wait between fills (mask, spare, visited).
    static constexpr int kept = 3;

    // A bitmap of width x height whose every value is 0: a kept one when one
    // of that size waits, else a new zeroed one.
    std::unique_ptr<c_bitmap<unsigned char>> take(int width, int height);
    // Takes a bitmap back. Only rows top..bottom-1 may hold values other
    // than 0; they are cleared, whole 64-row blocks at a time. A bitmap of
    // another size than the kept ones replaces them.
    void give_back(std::unique_ptr<c_bitmap<unsigned char>> bitmap, int top, int bottom);
    // Frees every kept bitmap.
    void release();

private:
    std::unique_ptr<c_bitmap<unsigned char>> waiting_[kept];
};

// The fills' shared set (the fills run on the user-interface thread).
fill_work_bitmaps& fill_bitmaps();

// A bitmap from fill_bitmaps(), given back when the holder goes. Until the
// holder is told which rows were written, every row counts as written.
class fill_bitmap_lease {
public:
    fill_bitmap_lease(int width, int height) : bitmap_(fill_bitmaps().take(width, height)), bottom_(height) {}
    ~fill_bitmap_lease() { fill_bitmaps().give_back(std::move(bitmap_), top_, bottom_); }
    fill_bitmap_lease(const fill_bitmap_lease&) = delete;
    fill_bitmap_lease& operator=(const fill_bitmap_lease&) = delete;

    c_bitmap<unsigned char>* get() const { return bitmap_.get(); }
    c_bitmap<unsigned char>& operator*() const { return *bitmap_; }
    c_bitmap<unsigned char>* operator->() const { return bitmap_.get(); }
    // Rows top..bottom-1 are all that may have been written.
    void written_rows(int top, int bottom) { top_ = top, bottom_ = bottom; }

private:
    std::unique_ptr<c_bitmap<unsigned char>> bitmap_;
    int top_ = 0, bottom_;
};

}  // namespace paint
