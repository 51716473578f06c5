// The seed fill behind the magic wand and the bucket: from a seed pixel it
// grows the area whose pixels are not walls, either straight into the
// document's selection or into an 8-bit result mask that the caller turns
// into selection or paint.
//
// A pixel is a wall when its colour lies outside a box of +-tolerance around
// the seed colour, or when a prepared wall mask holds a non-zero byte there.
// The area is the seed's 4-connected part of the non-wall pixels, found by
// sweeping scanline runs row after row (spans where the area turns back wait
// on a growable stack of their own; no recursion), or, with contiguous off,
// every non-wall pixel of the search region. Every object here lives for one
// fill on the user-interface thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "image/bitmap/bitmap.h"
#include "image/fill/fill_work_bitmaps.h"
#include "image/paper/be_bitmap.h"
#include "platform/core/cpu.h"

class c_set_cursor;
class c_dib24_base;

namespace paint {

class Pic;
class Layer;
class AlphaChannel;
class be_bitmap;

// The options of one mask fill; the fill writes region and result.
// Rectangles are left, right, top, bottom; right and bottom exclusive.
struct c_fill_settings {
    int expand = 0;         // 0..16, dilation of the result at the end
    int tolerance = 32;     // 0..255, half-width of the colour box; also the selection and channel threshold
    bool all_layers = false;
    bool antialias = false;
    bool use_size = false;  // limit the search to a square around the seed
    int size = 30;          // 1..3600, half side of that square
    bool contiguous = true;
    bool close_gaps = false;
    int gap_size = 10;      // 1..20, radius of the closing disc
    int target = 0;         // 0 layer, 1 alpha channel
    bool use_selection = false;
    int region[4] = {0, 0, 0, 0};
    int result[4] = {0, 0, 0, 0};
};

// ---- what is searched and how a wall is told ----

// The document's 24-bit composite image: picture pixel (x, y) is image pixel
// (x + 1, y + 1), blue, green, red.
class c_src_dib24 {
public:
    c_src_dib24(const c_dib24_base* image, int width, int height);
    // Called for every pixel a fill looks at, so the row walk is kept here.
    const unsigned char* pixel(int x, int y) const { return origin + std::ptrdiff_t(y) * row_step + 3 * x; }

    const c_dib24_base* image;
    int width, height;
    static constexpr int x_offset = 1, y_offset = 1;
    const unsigned char* origin = nullptr;  // picture pixel (0, 0)
    std::ptrdiff_t row_step = 0;            // bytes from one picture row to the next

    // Walls: any of blue, green, red outside [c - t, c + t] of the seed.
    class bound_check_col_range {
    public:
        // Seed colour as R | G << 8 | B << 16 (alpha ignored).
        bound_check_col_range(const c_src_dib24& source, std::uint32_t seed, int tolerance);
        bool is_wall(int x, int y) const
        {
            const unsigned char* p = source->pixel(x, y);
            return p[0] < min_b || p[0] > max_b || p[1] < min_g || p[1] > max_g || p[2] < min_r || p[2] > max_r;
        }
        // Bit i set when pixel (x + i, y) is not a wall; count <= 64. Whole
        // words take SSE2 here (see wide_check_col_range).
        std::uint64_t open_bits(int x, int count, int y) const;
        // The same on the kernels of one instruction set, which this
        // processor must run; whole words take the vector forms.
        std::uint64_t open_bits_on(instruction_set set, int x, int count, int y) const;
        // Whether the kernels' set when made has a wider whole-word test
        // (AVX2, AVX-512), and that test of the word at (x, y).
        bool has_wide() const { return wide_ != nullptr; }
        std::uint64_t wide_bits(int x, int y) const { return wide_(source->pixel(x, y), lo_lane_, hi_lane_); }
        const c_src_dib24* source;
        int min_b, max_b, min_g, max_g, min_r, max_r;

    private:
        // The bounds of 16 pixels' 48 bytes: blue, green, red repeated.
        alignas(16) unsigned char lo_bytes_[48];
        alignas(16) unsigned char hi_bytes_[48];
        // The bounds of one pixel in a 32-bit lane: blue, green, red, 0.
        std::uint32_t lo_lane_, hi_lane_;
        std::uint64_t (*wide_)(const unsigned char* p, std::uint32_t lo, std::uint32_t hi);
    };
    // The same walls with whole words on the wider test; only where
    // has_wide(). A fill chooses between the two once, so that the SSE2
    // form does not ask at every word.
    class wide_check_col_range : public bound_check_col_range {
    public:
        explicit wide_check_col_range(const bound_check_col_range& walls) : bound_check_col_range(walls) {}
        std::uint64_t open_bits(int x, int count, int y) const
        {
            return count == 64 ? wide_bits(x, y) : bound_check_col_range::open_bits(x, count, y);
        }
    };
};

// The document's 16-bit paper; a transparent cell reads alpha 0 with the
// three colours 0xFFFF.
class c_src_color_bitmap {
public:
    c_src_color_bitmap(const be_bitmap* bitmap, int width, int height);

    const be_bitmap* bitmap;
    int width, height;
    int x_offset = 0, y_offset = 0;

    // Walls in the 16-bit scale: colours outside [c - d, c + d] and alpha
    // outside [max(1, a - d), a + d] (d = t x 256), so that a seed with any
    // alpha never matches a fully transparent cell; a transparent seed takes
    // any colour whose alpha is at most d.
    class bound_check_col_range {
    public:
        // Seed colour as R | G << 8 | B << 16 | A << 24.
        bound_check_col_range(const c_src_color_bitmap& source, std::uint32_t seed, int tolerance);
        bool is_wall(int x, int y) const
        {
            const paper_cell& c = source->bitmap->at(x, y);
            return c.a < min_a || c.a > max_a || c.b < min_b || c.b > max_b || c.g < min_g || c.g > max_g ||
                   c.r < min_r || c.r > max_r;
        }
        // Bit i set when cell (x + i, y) is not a wall; count <= 64.
        std::uint64_t open_bits(int x, int count, int y) const;
        const c_src_color_bitmap* source;
        int min_b, max_b, min_g, max_g, min_r, max_r, min_a, max_a;

    private:
        void set_lanes();
        // The bounds of 4 cells' 24 16-bit lanes: alpha, blue, green, red,
        // then the flag and reference lanes, which any value passes.
        alignas(16) std::uint16_t lo_lanes_[24];
        alignas(16) std::uint16_t hi_lanes_[24];
    };
};

// A wall mask: any non-zero byte is a wall.
class c_src_bitmap_byte {
public:
    explicit c_src_bitmap_byte(const c_bitmap<unsigned char>* bitmap);
    const c_bitmap<unsigned char>* bitmap;
    int width, height;
};

class bound_check_bitmap {
public:
    explicit bound_check_bitmap(const c_src_bitmap_byte& source) : source(&source) {}
    bool is_wall(int x, int y) const { return source->bitmap->at(x, y) != 0; }
    // Bit i set when byte (x + i, y) is 0; count <= 64.
    std::uint64_t open_bits(int x, int count, int y) const;
    const c_src_bitmap_byte* source;
};

// ---- what a found span does ----

// Writes a value (255, or 0 to remove) into the document's selection, each
// touched selection tile saved for undo first.
class c_fill_select_obj {
public:
    c_fill_select_obj(Pic* doc, unsigned char value);
    void fill_span(int x0, int x1, int y, unsigned char* visited_row);
    // Every run of set bits (bit i of word k: pixel x + 64k + i of row y),
    // as fill_span without the visited marks, left to right.
    void fill_bits(int y, int x, const std::uint64_t* bits, int words);
    unsigned char value;
    Pic* doc;
    c_bitmap_shift<unsigned char>* selection;
};

// Writes 255 into a result mask.
class c_fill_bitmap_obj {
public:
    explicit c_fill_bitmap_obj(c_bitmap<unsigned char>* target) : target(target) {}
    void fill_span(int x0, int x1, int y, unsigned char* visited_row);
    // 255 at every pixel whose bit is set (bit i of word k: pixel
    // x + 64k + i of row y).
    void fill_bits(int y, int x, const std::uint64_t* bits, int words);
    c_bitmap<unsigned char>* target;
};

// The pending spans of a span fill, last in first out.
class seed_fill_stack {
public:
    struct span {
        std::int32_t x0, x1, y;  // x1 exclusive
    };
    // Reserves 10000 spans (none when that fails). The memory behind them
    // is the block the last fill's stack left, when one waits, so a fill
    // that needs a deep stack does not fault in a fresh block each time;
    // the capacity still starts at 10000 and doubles.
    seed_fill_stack();
    ~seed_fill_stack();
    seed_fill_stack(const seed_fill_stack&) = delete;
    seed_fill_stack& operator=(const seed_fill_stack&) = delete;

    // Doubles a full array; when that fails the span is dropped with
    // "memory alloc error" on the debug output and false comes back.
    bool push(int x0, int x1, int y)
    {
        if (count == capacity && !grow())
            return false;
        spans[count++] = {x0, x1, y};
        if (count > peak)
            peak = count;
        return true;
    }
    bool pop(span& out)
    {
        if (count == 0)
            return false;
        out = spans[--count];
        return true;
    }

    span* spans = nullptr;
    std::int32_t capacity = 0;
    std::int32_t count = 0;
    std::int32_t peak = 0;  // the largest count this stack reached

private:
    bool grow();
    std::size_t block_spans_ = 0;  // spans the memory block holds (at least capacity)
};

// The largest span stack any fill reached since the last reset (for the
// benchmarks).
std::int32_t seed_fill_peak_stack();
void reset_seed_fill_peak_stack();

// The span fill over one source, wall test and filler.
template <class Source, class Wall, class Filler>
class c_seed_fill {
public:
    // Borrows a cleared visited bitmap from the fills' kept ones; it goes
    // back with the rows the fill wrote.
    c_seed_fill(const Source& source, const Wall& wall, const Filler& filler, int width, int height);
    ~c_seed_fill();
    c_seed_fill(const c_seed_fill&) = delete;
    c_seed_fill& operator=(const c_seed_fill&) = delete;

    // Contiguous: the span fill from (x, y); otherwise fill_all. A seed
    // outside the image, or one that is itself a wall, fills nothing.
    void fill(int x, int y, bool use_size, int size, bool contiguous, c_set_cursor* cursor);
    void fill_all();
    int scan_left(int x, int y) const;
    int scan_right(int x, int y) const;

    Wall wall;
    Filler filler;
    // Spans of rows still to be searched, each under filled pixels of the
    // row it was found from: swept downwards (stack) and upwards (stack_up).
    seed_fill_stack stack;
    seed_fill_stack stack_up;
    const Source* source;
    int width, height;
    fill_bitmap_lease visited;  // written by fill_all only
    int region_top = 0, region_bottom = 0, region_left = 0, region_right = 0;
    int filled_left = 0, filled_right = 0, filled_top = 0, filled_bottom = 0;

private:
    // The contiguous fill works on rows of bits, one per column from column
    // 64 x first_word_ to the region's right side, words_ 64-bit words a row.
    struct open_row_cache {
        std::vector<std::uint64_t> bits;  // bit set: not a wall
        std::vector<int> row;             // the row each word was worked out for
    };
    std::uint64_t open_word(int y, int k);
    std::uint64_t* marks_row(int y) const { return marks_ + std::size_t(y - region_top) * std::size_t(words_); }
    void sweep(int x0, int x1, int y, int dir, c_set_cursor* cursor);
    bool sweep_row(int y, int dir);
    void grow_word(int y, int k, std::uint64_t seeds);
    void push_leaks(int y, int dir);
    void add_found(int k, std::uint64_t bits);

    int first_word_ = 0, words_ = 0;
    std::uint64_t* marks_ = nullptr;  // filled pixels, words_ per region row; zero again when the fill ends
    std::size_t marks_bytes_ = 0;
    open_row_cache open_[2];  // rows of even and odd numbers
    // The sweep's columns to search in its current row (the pixels it filled
    // in the row before) and the pixels it fills there, with the words that
    // hold any bit (lo > hi when none).
    std::vector<std::uint64_t> checked_, found_;
    int checked_lo_ = 0, checked_hi_ = -1, found_lo_ = 0, found_hi_ = -1;
    bool marked_bytes_ = false;
};

// ---- entry points ----

// The plain magic wand: the found area straight into the selection (0 while
// Alt is held, else 255), with the wand's settings.
void seed_fill_selection(Pic* doc, int x, int y);

// The mask fill with its finishing steps (antialias, expand); close gaps or
// Shift take the gap-closing variant. mask and spare are document-sized
// bitmaps whose every value is 0 (the spare's memory is provided for the
// result's rows when a step writes it); the one holding the result comes
// back (null when nothing could be searched or the seed lies outside the
// picture), meaningful inside settings.result; the steps write nothing
// outside the 64 x 64 blocks that cover the result.
c_bitmap<unsigned char>* seed_fill_mask(c_set_cursor* cursor, Pic* doc, int x, int y, c_bitmap<unsigned char>* mask,
                                        c_bitmap<unsigned char>* spare, c_fill_settings& settings);
// The gap-closing variant: a second fill over the walls closed by a disc
// of the gap size keeps the area from leaking through small gaps.
c_bitmap<unsigned char>* seed_fill_mask_closing(c_set_cursor* cursor, Pic* doc, int x, int y,
                                                c_bitmap<unsigned char>* mask, c_bitmap<unsigned char>* spare,
                                                c_fill_settings& settings);

// Wall masks; W arrives zeroed (a fresh bitmap of the document's size) and
// only walls are written.
void build_channel_walls(c_bitmap<unsigned char>& walls, Pic* doc, AlphaChannel* channel,
                         const c_fill_settings& settings);
void build_layer_walls(c_bitmap<unsigned char>& walls, Pic* doc, Layer* layer, std::uint32_t seed,
                       const c_fill_settings& settings);
void build_composite_walls(c_bitmap<unsigned char>& walls, Pic* doc, std::uint32_t seed,
                           const c_fill_settings& settings);

// Seed colours as R | G << 8 | B << 16 | A << 24.
std::uint32_t layer_seed_color(Layer* layer, int x, int y);
std::uint32_t composite_seed_color(const Pic* doc, int x, int y);

}  // namespace paint
