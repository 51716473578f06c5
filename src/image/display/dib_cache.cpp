/*
 * Keeps a half, quarter or eighth size copy of a picture in a framed 24-bit image, averaging 2 x 2
 * pixels into one. The constructor makes the image and a grid of change counts, and later calls
 * redo a tile's block only if its count moved. Both update methods share that grid, so a tile
 * refreshed by one is skipped by the other. The smaller levels read another level's image as it
 * stands, so that level's tile has to be updated first.
 */
#include "image/display/dib_cache.h"

#include <algorithm>

#include "foundation/dib.h"
#include "image/display/display_kernels.h"
#include "image/document/pic.h"
#include "image/tiles/tile_prop.h"
#include "image/transfer/dib_transfer.h"
#include "platform/core/exception.h"

namespace paint {

std::unique_ptr<c_dib24> make_framed_dib(int w, int h)
{
    auto dib = std::make_unique<c_dib24>();
    if (w <= 0 || h <= 0 || !dib->create(w, h))
        throw Exception("error", "dib_cache.create_failed");
    dib->fill(255, 255, 255);
    const COLORREF grey = RGB(display_frame_grey, display_frame_grey, display_frame_grey);
    // For a side of 1, w - 2 is -1, which the test below leaves out.
    for (int x : {0, w - 1, w - 2})
        if (x >= 0)
            fill_dib_column(dib.get(), x, grey);
    for (int y : {0, h - 1, h - 2})
        if (y >= 0)
            fill_dib_row(dib.get(), y, grey);
    return dib;
}

void fill_dib_row(c_dib24_base* dib, int y, COLORREF color)
{
    if (y < 0 || y >= dib_rows(dib))
        return;
    unsigned char* p = dib_row(dib, y);
    for (int x = 0; x < dib->width; ++x, p += 3) {
        // Pixels are stored blue, green, red, the reverse of the COLORREF's byte order: RGB(10,
        // 20, 30) is written as 30, 20, 10.
        p[0] = static_cast<unsigned char>(color >> 16);
        p[1] = static_cast<unsigned char>(color >> 8);
        p[2] = static_cast<unsigned char>(color);
    }
}

void fill_dib_column(c_dib24_base* dib, int x, COLORREF color)
{
    if (x < 0 || x >= dib->width)
        return;
    for (int y = 0; y < dib_rows(dib); ++y) {
        unsigned char* p = dib_row(dib, y) + 3 * x;
        p[0] = static_cast<unsigned char>(color >> 16);
        p[1] = static_cast<unsigned char>(color >> 8);
        p[2] = static_cast<unsigned char>(color);
    }
}

namespace {

bool valid_divisor(int d) { return d == 2 || d == 4 || d == 8; }

}  // namespace

c_dib_cache::c_dib_cache(Pic* doc, int width, int height, int divisor)
    : doc(doc)
    , divisor(divisor)
{
    if (!doc || width < 0 || height < 0)
        throw Exception("error", "dib_cache.bad_arguments");
    if (!valid_divisor(divisor))
        throw Exception("error", "dib_cache.bad_divisor");
    // No tile with a count of 0 or more matches -1, so its first update does the reduction.
    versions = std::make_unique<TileProp>(doc->tile_columns, doc->tile_rows);
    versions->fill(-1);
    // One frame pixel goes before the picture and up to two after it. At 1/2, widths 100 and 101
    // both give 53 columns: 100 fills columns 1 to 50, while 101 fills 1 to 51 and paints over the
    // inner grey one.
    image = make_framed_dib(width / divisor + 3, height / divisor + 3);
}

// Defined here, where the types held by the unique_ptr members are complete; the header only
// declares them.
c_dib_cache::~c_dib_cache() = default;

void c_dib_cache::check_size(int width, int height) const
{
    if (image->width != width / divisor + 3 || dib_rows(image) != height / divisor + 3)
        throw Exception("error", "dib_cache.size_mismatch");
}

int c_dib_cache::output_extent(int n) const
{
    // Rounds up, so a partly filled last block still gets a pixel: 9 pixels give 5, 3 and 2 at the
    // three levels.
    switch (divisor) {
    case 2: return (n + 1) / 2;
    case 4: return (n + 3) / 4;
    // From the 1/4 image's extent, so that its last column (or row) is
    // always taken into the 1/8 image.
    case 8: return ((n + 3) / 4 + 1) / 2;
    default: throw Exception("error", "dib_cache.bad_divisor");
    }
}

void c_dib_cache::update_tile(int column, int row)
{
    if (column < 0 || row < 0 || column >= doc->tile_columns || row >= doc->tile_rows)
        return;
    const int count = doc->tile_change_count(column, row);
    if (versions->get(column, row) == count)
        return;
    versions->set(column, row, count);

    const c_dib24_base* source = nullptr;
    // Each level halves the image twice its size.
    switch (divisor) {
    case 2: source = doc->composite.get(); break;
    case 4: source = doc->reduced[0] ? doc->reduced[0]->image.get() : nullptr; break;
    case 8: source = doc->reduced[1] ? doc->reduced[1]->image.get() : nullptr; break;
    default: throw Exception("error", "dib_cache.bad_divisor");
    }
    if (!source)
        throw Exception("error", "dib_cache.no_source");
    // A tile covers 64 picture pixels a side, hence 32, 16 or 8 here. With a width of 101 at 1/2,
    // column 1 runs from 32 to 51, not 64.
    const int block = 64 / divisor;
    const int x0 = column * block, x1 = std::min(output_extent(doc->width), x0 + block);
    const int y0 = row * block, y1 = std::min(output_extent(doc->height), y0 + block);
    if (x1 <= x0 || y1 <= y0)
        return;
    // Never read or write outside either image, whatever their sizes.
    if (x1 + 1 > image->width || y1 + 1 > dib_rows(image) || 2 * x1 + 1 > source->width
        || 2 * y1 + 1 > dib_rows(source))
        throw Exception("error", "dib_cache.reduce_outside");
    const reduce_kernel reduce = reduce_row_path();  // chosen once for the tile's rows
    // The + 1 terms step over the frame in both images. Output pixel 50 reads source columns 101
    // and 102; for a picture 101 wide, 102 is already frame, so grey is averaged into the edge.
    for (int y = y0; y < y1; ++y)
        reduce(dib_row(image, y + 1) + 3 * (x0 + 1), dib_row(source, 2 * y + 1) + 3 * (2 * x0 + 1),
            dib_row(source, 2 * y + 2) + 3 * (2 * x0 + 1), x1 - x0);
}

bool c_dib_cache::update_tile_from_pixels(int column, int row, const unsigned char* pixels)
{
    if (divisor != 2 || column < 0 || row < 0 || column >= doc->tile_columns || row >= doc->tile_rows)
        return false;
    const int x0 = column * 32, x1 = std::min(output_extent(doc->width), x0 + 32);
    const int y0 = row * 32, y1 = std::min(output_extent(doc->height), y0 + 32);
    // Output pixel x reads picture columns 2x and 2x + 1: those of the tile
    // up to the picture's edge, and one past an odd edge (the frame).
    if (2 * x1 > doc->width || 2 * y1 > doc->height)
        return false;
    // Looked up only after the edge test, so a false return leaves the grid untouched and
    // update_tile can still do the tile.
    const int count = doc->tile_change_count(column, row);
    if (versions->get(column, row) == count)
        return true;
    versions->set(column, row, count);
    if (x1 <= x0 || y1 <= y0)
        return true;
    if (x1 + 1 > image->width || y1 + 1 > dib_rows(image))
        throw Exception("error", "dib_cache.reduce_outside");
    const reduce_kernel reduce = reduce_row_rgba_path();  // chosen once for the tile's rows
    unsigned char* const first = dib_row(image, y0 + 1) + 3 * (x0 + 1);
    // Signed byte distance between rows, which holds whichever way they lie in memory. A
    // single-row block needs none, and the row after it may not exist.
    const std::ptrdiff_t step = y1 - y0 > 1 ? dib_row(image, y0 + 2) - dib_row(image, y0 + 1) : 0;
    constexpr int row_bytes = 4 * 64;
    for (int y = 0; y < y1 - y0; ++y) {
        const unsigned char* top = pixels + std::size_t(2 * y) * row_bytes;
        reduce(first + step * y, top, top + row_bytes, x1 - x0);
    }
    return true;
}

}  // namespace paint
