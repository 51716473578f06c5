// The step operations that panels, tools and commands run on a picture view:
// zoom steps along the zoom list, rotation in 15-degree steps.
#pragma once

namespace paint {

class PicView;

// The smallest multiple of 150 tenths in -3600..3450 above t (t = 3600 read
// as -3600); -3600 when there is none.
int next_angle_step(int tenths);
// The largest multiple of 150 in -3450..3600 below t (t = -3600 read as
// 3600); 3600 when there is none.
int prev_angle_step(int tenths);
// One step on; with exactly one mirror flag set the picture turns the other
// way, so the step direction follows what the user sees.
void rotate_view_step_forward(PicView* view);
void rotate_view_step_back(PicView* view);

void pic_view_set_angle(PicView* view, double radians);
void pic_view_set_angle_tenths(PicView* view, int tenths);
void pic_view_zoom_in(PicView* view);
void pic_view_zoom_out(PicView* view);
void pic_view_set_zoom(PicView* view, double zoom);

}  // namespace paint
