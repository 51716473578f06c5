// The script functions for canvas views: zoom, rotation and centre, the
// panel guide, waiting for a click, and drawing, filling and selecting with
// the current brush. A handle that names no live canvas view makes a
// function do nothing and answer its neutral value.
//
// The engine follows only coordinates it can split: every drawing, filling,
// selecting and guide function does nothing for a coordinate or pressure
// that is not finite, or a coordinate beyond ±max_script_coordinate.
//
// A split stroke (begin_draw_line_, draw_line_prs_, end_draw_line_) is one
// stroke on one canvas: while it is open the other drawing, filling and
// selecting functions do nothing, and the host ends it when the script
// suspends or its run ends, so no edit stays open outside a running script.
#pragma once

#include <string>

#include "script/script_types.h"

namespace paint {
class CanvasView;
}

namespace paint::fas {

class c_angel_script;

constexpr double max_script_coordinate = 1e6;

// Registers every function below with its script declaration.
void register_canvas_api(c_angel_script& script);

// The live canvas view of a handle, or null.
CanvasView* canvas_view_of(fp_canvas canvas);

// Ends the split stroke that is open (one undo step); nothing when none is.
void end_open_stroke();
// The canvas a split stroke is open on; −1 when none is.
int open_stroke_canvas();

fp_canvas get_active_canvas();
void add_koma_guide_line_points(fp_canvas canvas, fp_point p0, fp_point p1);
void add_koma_guide_line(fp_canvas canvas, double x0, double y0, double x1, double y1);
// 0, a negative factor and one that is not finite leave the zoom.
void set_scale(fp_canvas canvas, double scale);
double get_scale(fp_canvas canvas);
void set_rotate(fp_canvas canvas, double radians);
double get_rotate(fp_canvas canvas);
void set_origin(fp_canvas canvas, fp_point centre);
fp_point get_origin(fp_canvas canvas);
int get_canvas_width(fp_canvas canvas);
int get_canvas_height(fp_canvas canvas);

// Waits for a click on the canvas: only the host's running script waits,
// and a call from anywhere else (a global initialiser during a build) sets
// nothing.
void read_mouse_input(fp_canvas canvas);
void read_mouse_input_prompt(fp_canvas canvas, std::string prompt);
fp_point get_mouse_point(fp_canvas canvas);
int get_mouse_input_status(fp_canvas canvas);

void draw_line_points(fp_canvas canvas, fp_point p0, fp_point p1);
void draw_line(fp_canvas canvas, double x0, double y0, double x1, double y1);
void draw_line_prs(fp_canvas canvas, fp_point p0, double a, fp_point p1, double b);
void begin_draw_line_(fp_canvas canvas);
void draw_line_prs_(fp_canvas canvas, fp_point p0, double a, fp_point p1, double b);
void end_draw_line_(fp_canvas canvas);
void draw_rect(fp_canvas canvas, double x0, double y0, double x1, double y1);
void fill_rect(fp_canvas canvas, double x0, double y0, double x1, double y1);
void select_rect(fp_canvas canvas, double x0, double y0, double x1, double y1);
void draw_ellipse(fp_canvas canvas, double x0, double y0, double x1, double y1);
void fill_ellipse(fp_canvas canvas, double x0, double y0, double x1, double y1);
void select_ellipse(fp_canvas canvas, double x0, double y0, double x1, double y1);

}  // namespace paint::fas
