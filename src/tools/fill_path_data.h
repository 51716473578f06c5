// The shape-fill rasteriser: closed outlines (sub paths of cubic segments)
// become an 8-bit coverage mask the size of the picture, by the even-odd
// rule, with an optional antialiased edge; the mask then paints with the
// brush, erases, adds to or subtracts from the selection, or writes fresh
// tiles of a tile grid.
//
// One is built on the stack for one operation: construct on a view, add one
// or more sub paths, call one fill operation, destroy. Where two added
// outlines overlap, the overlap is outside.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/geometry/geometry.h"
#include "image/bitmap/bitmap.h"
#include "image/tiles/tile_grid.h"
#include "platform/core/ansi_string.h"
#include "platform/core/win_types.h"

namespace paint {

class CCanvasUI;
class Pic;
class SubPath;

// A cell: the samples of one run that fall into one pixel.
struct c_fill_path_point {
    double sum_x = 0;
    double sum_y = 0;
    int count = 0;
    int x = 0;
};

// A run: consecutive outline samples on one row. A crossing when the rows
// before and after it differ, a touch when they are equal.
struct c_fill_path_points {
    // Its cells inside the picture's columns, consecutive in the
    // rasteriser's cell list (a run's samples come one after another).
    int first_cell = 0;
    int cell_count = 0;
    int prev_row = -10000;
    int next_row = -10000;
    int first_x = 0;
    int row = 0;
    int min_x = 0;  // over the first x and every cell's x, kept also for the
    int max_x = 0;  // cells outside the columns that are not stored
    bool is_crossing() const { return prev_row != next_row; }
};

// The runs of one row, by index into the rasteriser's run list.
struct c_fill_path_line {
    std::vector<std::int32_t> runs;
    void clear() { runs.clear(); }
};

class c_fill_path_data {
public:
    // Empty rows and bounding box over the view's picture (none allowed).
    explicit c_fill_path_data(CCanvasUI* view);
    virtual ~c_fill_path_data();
    c_fill_path_data(const c_fill_path_data&) = delete;
    c_fill_path_data& operator=(const c_fill_path_data&) = delete;

    // Adds the outline of the sub path, closed from its last node back to its
    // first, and grows the bounding box. A sub path with a point that is not
    // finite adds nothing; null adds nothing.
    void add_sub_path(const SubPath* sub_path);
    // Writes the coverage of all added outlines into the mask window (the
    // picture's size, with a one-pixel border around it in its bitmap).
    void rasterize(c_bitmap_shift<unsigned char>& mask, bool antialias);

    // Paints the mask with the brush (engine tool 33), opacity 0..256.
    void fill_with_brush(int opacity, bool antialias, const AnsiString& pattern);
    // Erases through the mask (engine tool 3).
    void erase_area(int opacity, bool antialias, const AnsiString& pattern);
    // Adds the mask to the selection, or replaces the selection with it.
    void select_area(int opacity, bool antialias, const AnsiString& pattern, bool replace);
    // Subtracts the mask from the selection.
    void deselect_area(int opacity, bool antialias, const AnsiString& pattern);
    // Fresh tiles of the grid wherever the mask has data: transparent black
    // with the colour (0x00BBGGRR) at alpha (opacity x mask) div 256.
    void fill_into_tiles(t_tiles<64, 4>& tiles, COLORREF colour, int opacity, bool antialias);

    // The mask of the picture's size with its border, from the zeroed
    // allocation, rasterised and modulated by the pattern; null without a
    // picture.
    std::unique_ptr<c_bitmap_shift<unsigned char>> make_mask(bool antialias, const AnsiString& pattern,
                                                             bool modulate = true);

    CCanvasUI* view;
    Pic* pic;
    int width = 0;
    int height = 0;
    double top_bound = -1.0;
    double bottom_bound = 0;
    int min_x = 0, min_y = 0, max_x = -10000, max_y = -10000;
    std::vector<c_fill_path_line> lines;  // rows -1 .. height
    std::vector<c_fill_path_points> runs;
    std::vector<c_fill_path_point> cells;

    // The number of samples taken (for the benchmarks).
    std::int64_t sample_count = 0;

private:
    // The columns x0..x1 of rows y0..y1 (inclusive ends, the border
    // included) that rasterize writes whole, every value 0 or a coverage,
    // in a mask window of w x h; none when x1 < x0 or y1 < y0.
    struct written_rows {
        int x0, x1, y0, y1;
    };
    written_rows rows_written(int w, int h) const;
    void add_bezier(Pos2d p0, Pos2d p1, Pos2d p2, Pos2d p3);
    void add_sample(double x, double y);
    void new_run(int row, int column);
    void add_cell(int column);
    c_fill_path_line& line(int row) { return lines[std::size_t(row + 1)]; }
    void grow_box(const Pos2d& p);

    int first_run = -1;
    int current_run = -1;
    int last_row = 0;
    int last_column = 0;
};

// The pattern name that asks for the brush texture.
extern const char* const brush_texture_pattern_name;

}  // namespace paint
