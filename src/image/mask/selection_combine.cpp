/*
 * Applies an 8-bit mask to the document's selection tile by tile, adding, subtracting or
 * replacing. The add and subtract entry points that take a rectangle all end in one general loop,
 * with a whole bitmap first wrapped as a window; subtracting a whole bitmap at full strength has
 * its own shorter loop. Both loops skip tiles with nothing to apply, then set selection_exists and
 * back up the tile before its first pixel is written, an order that undo depends on.
 */
#include "image/mask/selection_combine.h"

#include <algorithm>

#include "foundation/busy_window.h"
#include "image/document/pic.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace paint {

namespace {

unsigned char combined(int v, int mv, int opacity, bool subtract, bool replace)
{
    // Subtract is tested first, so it wins if replace is also set. For v = 100, mv = 200 and
    // opacity 128 the scaled mask is 128 * 200 / 256 = 100, giving 0 for subtract, 100 for replace
    // and 200 for add.
    if (subtract)
        v = opacity == 256 ? std::max(0, v - mv) : std::max(0, v - opacity * mv / 256);
    else if (replace)
        v = opacity == 256 ? mv : (opacity * mv) >> 8;
    else
        v = opacity == 256 ? std::min(255, v + mv) : std::min(255, v + opacity * mv / 256);
    return static_cast<unsigned char>(std::clamp(v, 0, 255));
}

// The wand's usual case, adding at full strength: the sum held at 255,
// sixteen pixels at a time where there is SSE2.
void add_row(unsigned char* s, const unsigned char* m, int x, int end)
{
#if defined(__SSE2__)
    // The saturating byte add gives the same result as min(255, s + m). Only full groups of
    // sixteen are loaded, so nothing past end is touched: 40 pixels from x = 0 take two passes,
    // and the loop below does the last eight.
    for (; x + 16 <= end; x += 16) {
        auto* at = reinterpret_cast<__m128i*>(s + x);
        _mm_storeu_si128(at, _mm_adds_epu8(_mm_loadu_si128(at), _mm_loadu_si128(reinterpret_cast<const __m128i*>(m + x))));
    }
#endif
    for (; x < end; ++x)
        s[x] = combined(s[x], m[x], 256, false, false);
}

}  // namespace

void selection_combine(Pic* doc, const c_bitmap_shift<unsigned char>& mask, int x0, int y0, int x1, int y1,
    int opacity, bool subtract, bool replace)
{
    c_bitmap_shift<unsigned char>* sel = doc->selection_bitmap();
    if (!sel)
        return;
    // Replacing must also reach the selection outside the mask, so the caller's rectangle is
    // ignored.
    if (replace) {
        x0 = 0;
        y0 = 0;
        x1 = doc->width;
        y1 = doc->height;
    } else {
        x0 = std::max(0, x0);
        y0 = std::max(0, y0);
        x1 = std::min(x1, doc->width);
        y1 = std::min(y1, doc->height);
    }
    if (x0 >= x1 || y0 >= y1)
        return;
    const int c1 = std::min(x1 / 64 + 1, doc->tile_columns);
    const int r1 = std::min(y1 / 64 + 1, doc->tile_rows);
    for (int row = y0 / 64; row < r1; ++row, answer_windows())
        for (int column = x0 / 64; column < c1; ++column) {
            // An empty mask tile changes nothing when adding or subtracting, but with replace it
            // must still clear whatever the selection holds there.
            if (!mask_tile_has_data(mask, column, row) && !(replace && doc->tile_has_selection(column, row)))
                continue;
            doc->selection_exists = 1;
            doc->backup_selection_tile(column, row);
            // The tile's pixels inside the rectangle, the mask and the
            // selection.
            const int px0 = std::max(x0, column * 64), px1 = std::min({x1, column * 64 + 64, sel->width});
            const int py0 = std::max(y0, row * 64), py1 = std::min({y1, row * 64 + 64, sel->height});
            for (int y = py0; y < py1; ++y) {
                unsigned char* s = sel->row(y);
                const unsigned char* m = y < mask.height ? mask.row(y) : nullptr;
                // Beyond the mask it reads 0.
                const int mx1 = m ? std::clamp(int(mask.width), px0, px1) : px0;
                // Adding 0 leaves a pixel as it is, so this path can stop at mx1, while the
                // general loop runs on to px1 because replace has to write zeros there.
                if (!subtract && !replace && opacity == 256) {
                    add_row(s, m, px0, mx1);
                    continue;
                }
                for (int x = px0; x < px1; ++x)
                    s[x] = combined(s[x], x < mx1 ? m[x] : 0, opacity, subtract, replace);
            }
        }
}

void selection_combine_bitmap(Pic* doc, c_bitmap<unsigned char>* mask, int x0, int y0, int x1, int y1, int opacity,
    bool subtract, bool replace)
{
    // The mask is dereferenced here and must not be null, unlike in selection_subtract_bitmap,
    // which returns quietly.
    const c_bitmap_shift<unsigned char> view = whole_bitmap_view(*mask);
    selection_combine(doc, view, x0, y0, x1, y1, opacity, subtract, replace);
}

void selection_add_bitmap(Pic* doc, c_bitmap<unsigned char>* mask, int x0, int y0, int x1, int y1, int opacity,
    bool replace)
{
    selection_combine_bitmap(doc, mask, x0, y0, x1, y1, opacity, false, replace);
}

void selection_add_mask(Pic* doc, const c_bitmap_shift<unsigned char>& mask, int x0, int y0, int x1, int y1,
    int opacity, bool replace)
{
    selection_combine(doc, mask, x0, y0, x1, y1, opacity, false, replace);
}

void selection_subtract_mask(Pic* doc, const c_bitmap_shift<unsigned char>& mask, int x0, int y0, int x1, int y1,
    int opacity)
{
    selection_combine(doc, mask, x0, y0, x1, y1, opacity, true, false);
}

void selection_subtract_bitmap(Pic* doc, c_bitmap<unsigned char>* mask)
{
    c_bitmap_shift<unsigned char>* sel = doc->selection_bitmap();
    if (!sel || !mask)
        return;
    for (int row = 0; row < doc->tile_rows; ++row, answer_windows())
        for (int column = 0; column < doc->tile_columns; ++column) {
            if (mask->tile_is_clear(column, row))
                continue;
            doc->selection_exists = 1;
            doc->backup_selection_tile(column, row);
            // The right and bottom ends are held to both bitmaps, so a mask smaller than the
            // selection leaves the remaining pixels of the tile unchanged.
            const int px1 = std::min({int(mask->width), column * 64 + 64, sel->width});
            const int py1 = std::min({mask->height, row * 64 + 64, sel->height});
            for (int y = row * 64; y < py1; ++y) {
                unsigned char* s = sel->row(y);
                const unsigned char* m = mask->row(y);
                for (int x = column * 64; x < px1; ++x)
                    s[x] = static_cast<unsigned char>(std::max(0, s[x] - m[x]));
            }
        }
}

}  // namespace paint
