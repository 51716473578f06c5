/*
 * Steps a view's angle along the grid of 150 tenths and passes zoom and angle requests on to the
 * view. The two step functions only compute; the rotate pair reads the angle and mirror flags,
 * picks one of them and writes its result back. A null view makes each call that takes one a
 * no-op.
 */
#include "views/view_steps.h"

#include "views/pic_view.h"

namespace paint {

int next_angle_step(int tenths)
{
    // Both ends are the same full turn. Read as -3600, 3600 steps to -3450; otherwise the search
    // would find nothing above it and return -3600, the same picture again.
    if (tenths == 3600)
        tenths = -3600;
    for (int s = -3600; s <= 3450; s += 150)
        if (s > tenths)
            return s;
    return -3600;
}

int prev_angle_step(int tenths)
{
    if (tenths == -3600)
        tenths = 3600;
    for (int s = 3600; s >= -3450; s -= 150)
        if (s < tenths)
            return s;
    return 3600;
}

void rotate_view_step_forward(PicView* view)
{
    if (!view)
        return;
    int t = view->get_angle_tenths();
    view->set_angle_tenths(view->get_mirror_h() != view->get_mirror_v() ? next_angle_step(t) : prev_angle_step(t));
}

void rotate_view_step_back(PicView* view)
{
    if (!view)
        return;
    int t = view->get_angle_tenths();
    view->set_angle_tenths(view->get_mirror_h() != view->get_mirror_v() ? prev_angle_step(t) : next_angle_step(t));
}

void pic_view_set_angle(PicView* view, double radians)
{
    if (view)
        view->set_angle(radians, true);
}

void pic_view_set_angle_tenths(PicView* view, int tenths)
{
    if (view)
        view->set_angle_tenths(tenths);
}

void pic_view_zoom_in(PicView* view)
{
    if (view)
        view->zoom_in();
}

void pic_view_zoom_out(PicView* view)
{
    if (view)
        view->zoom_out();
}

void pic_view_set_zoom(PicView* view, double zoom)
{
    if (view)
        view->set_zoom(zoom);
}

}  // namespace paint
