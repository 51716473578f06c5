/*
 * Brings a panel's layer view up to date with its picture, mirror setting and main view on each
 * idle call, before the base class spends the budget on rendering.
 */
#include "views/sub_views.h"

#include <cmath>

#include "foundation/settings/setting_values.h"
#include "image/document/pic.h"

namespace paint {

c_layer_view::c_layer_view(TControl* control, TCanvas* canvas, Pic* pic) : c_sub_view(control, canvas, pic)
{
    show_paper = 1;
}

void c_layer_view::render_idle(int* budget, bool* done)
{
    Layer* current = pic ? pic->current_layer() : nullptr;
    // Only the pointers are compared; with no picture, current is null.
    if (current != shown_layer) {
        mark_all_tiles_dirty();
        shown_layer = current;
    }
    if (layer_view_mirrored != (mirror_h != 0))
        set_mirror_h(layer_view_mirrored);
    if (main_view) {
        const double own_area = double(width) * height;
        const double main_area = double(main_view->width) * main_view->height;
        // An empty view on either side would give a zero zoom or a division by zero.
        if (own_area > 0 && main_area > 0) {
            // The square root turns the area ratio into a length ratio: 200 x 150 beside 800 x 600
            // at zoom 2 gives sqrt(1/16) * 2 = 0.5.
            const double z = std::sqrt(own_area / main_area) * main_view->zoom;
            if (z != applied_zoom || main_view->angle != applied_angle || main_view->center_x != applied_center_x ||
                main_view->center_y != applied_center_y) {
                applied_zoom = z;
                applied_angle = main_view->angle;
                applied_center_x = main_view->center_x;
                applied_center_y = main_view->center_y;
                set_view(main_view->center_x, main_view->center_y, z, main_view->angle);
            }
        }
    }
    PicView::render_idle(budget, done);
}

}  // namespace paint
