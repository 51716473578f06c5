/*
 * Renders a 64 x 64 screen tile and copies it from the view's render buffer to its blit buffer.
 * The tile's flags link the two: rendering sets rendered, which is one of the reasons for the copy
 * to run, so a tile's render has to come first.
 */
#include "views/view_tasks.h"

#include "foundation/dib.h"
#include "views/pic_view.h"

namespace paint {

void c_blt_rot_aa::run()
{
    if (!view || column < 0 || row < 0 || column >= view->tiles_x || row >= view->tiles_y)
        return;
    screen_tile& t = view->tiles[std::size_t(row) * view->tiles_x + column];
    if (!(t.dirty || (t.unrefined && smooth)))
        return;
    // Only the direct pass may draw just the part rectangle. Smoothing takes the whole tile, as
    // clearing unrefined speaks for all of it.
    if (t.part && t.dirty && !smooth) {
        view->render_rect(column * 64 + t.left, row * 64 + t.top, t.right - t.left, t.bottom - t.top, false);
    } else {
        view->render_rect(column * 64, row * 64, 64, 64, smooth);
        t.part = 0;
    }
    if (smooth)
        t.unrefined = 0;
    t.rendered = 1;
}

void c_blt_rot_1to2::run()
{
    if (!view || !view->blit_buffer || !view->render_buffer || column < 0 || row < 0 || column >= view->tiles_x ||
        row >= view->tiles_y)
        return;
    const screen_tile& t = view->tiles[std::size_t(row) * view->tiles_x + column];
    if (t.dirty || t.show || t.rendered)
        view->blit_buffer->copy_rect_from(*view->render_buffer, column * 64, row * 64, 64, 64);
}

}  // namespace paint
