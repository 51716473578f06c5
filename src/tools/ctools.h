// The tool set of one canvas view: the per-view state of the canvas tools
// and their press, drag, release, hover and key handlers. The view picks a
// handler from the effective tool and its sub-mode at each press; tools
// whose press, drag and release belong together are sub-tools, one of which
// may be active from one press to the next. Multi-click paths collect their
// nodes in the picture's work path B and register the tool set's pending
// command, which finishes them when another command begins.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/command_ids.h"
#include "foundation/geometry/geometry.h"
#include "foundation/ptrvector.h"
#include "image/document/pending_command.h"
#include "image/path/sub_path.h"

class TCanvas;

namespace paint {

class CCanvasUI;
class Pic;
class SubPath;
class c_airbrush_timer;
class c_pen_tail_timer;
class c_conv_vec;
class c_ctools;
class c_koma_guide_data;
class c_path_item;
class c_pen_point;
class c_pen_points;

// The command ids the canvas tools open on the picture.
enum ctools_command : int {
    command_freehand = cmd::brush_freehand,
    command_line = cmd::brush_line,
    command_polyline = cmd::brush_polyline,
    command_curve = cmd::brush_curve,
    command_ellipse = cmd::brush_ellipse,
    command_rectangle = cmd::brush_rectangle,
    command_bezier = cmd::brush_bezier,
    command_move = cmd::move_tool,
};

// The multi-click path commands, after which a pending path stays.
bool is_path_command(int id);

// The pending path of a tool set.
class c_curve_command : public c_command {
public:
    c_curve_command(CCanvasUI* view, Pic* pic) : view(view), pic(pic) {}
    // Finishes the path unless the next command is a path command.
    void on_next_command(int id) override;
    // Commits the picture's stroke sub path: stroked with the brush, filled,
    // selected, made a vector object or kept as the ruler curve.
    void finish();

    CCanvasUI* view;
    Pic* pic;
    std::uint8_t ruler_mode = 0;
    c_ctools* owner = nullptr;
};

// A sub-tool: press, drag, release and hover in view coordinates.
class c_ctool {
public:
    c_ctool() = default;
    virtual ~c_ctool() = default;
    c_ctool(const c_ctool&) = delete;
    c_ctool& operator=(const c_ctool&) = delete;

    virtual void down(int /*x*/, int /*y*/, int /*extra*/) {}
    virtual void move(int /*x*/, int /*y*/, int /*extra*/) {}
    virtual void up(int /*x*/, int /*y*/, int /*extra*/) {}
    virtual void hover(int /*x*/, int /*y*/, int /*extra*/) {}
    virtual void finish() {}

    TCanvas* canvas = nullptr;
    CCanvasUI* view = nullptr;
    c_ctools* owner = nullptr;
};

class c_curve_tool : public c_ctool {
public:
    void down(int x, int y, int extra) override;
    void move(int x, int y, int extra) override;
    void up(int x, int y, int extra) override;
    void finish() override;
};

class c_vec_curve_tool : public c_ctool {
public:
    void down(int x, int y, int extra) override;
};

class c_vec_freehand_tool : public c_ctool {
public:
    void down(int x, int y, int extra) override;
    void move(int x, int y, int extra) override;
    void up(int x, int y, int extra) override;
};

class c_circle_tool : public c_ctool {
public:
    void down(int x, int y, int extra) override;
    void move(int x, int y, int extra) override;
    void up(int x, int y, int extra) override;
};

class c_rect_tool : public c_ctool {
public:
    void down(int x, int y, int extra) override;
    void move(int x, int y, int extra) override;
    void up(int x, int y, int extra) override;
};

class c_rect2_tool : public c_ctool {
public:
    void down(int x, int y, int extra) override;
    void hover(int x, int y, int extra) override;
};

class c_poly_tool : public c_ctool {
public:
    void down(int x, int y, int extra) override;
    void move(int x, int y, int extra) override;
    void up(int x, int y, int extra) override;
    void finish() override;
};

class c_vec_brush_move : public c_ctool {
public:
    void down(int x, int y, int extra) override;
    void move(int x, int y, int extra) override;
    void up(int x, int y, int extra) override;
    int mode = 0;  // 0 the grabbed point follows the pen, 1 it stays
};

class c_vec_trace_tool : public c_ctool {
public:
    void down(int x, int y, int extra) override;
    void move(int x, int y, int extra) override;
    void up(int x, int y, int extra) override;
};

class c_freehand_tool : public c_ctool {
public:
    void down(int x, int y, int extra) override;
    void move(int x, int y, int extra) override;
    void up(int x, int y, int extra) override;
};

class c_ctools {
public:
    // The tool set of a view: its picture and canvas, the pending command,
    // the ten sub-tools, the converter and the panel-layout guide.
    explicit c_ctools(CCanvasUI* view);
    // Drops the picture's pending command when it is this tool set's.
    virtual ~c_ctools();
    c_ctools(const c_ctools&) = delete;
    c_ctools& operator=(const c_ctools&) = delete;

    // One vector-trace state.
    class vec_trace_data {
    public:
        vec_trace_data() = default;
        virtual ~vec_trace_data();
        vec_trace_data(const vec_trace_data&) = delete;
        vec_trace_data& operator=(const vec_trace_data&) = delete;
        c_pen_points* stroke = nullptr;  // not owned
        c_pen_point* point = nullptr;    // not owned
        c_pen_points* run_stroke = nullptr;
        int run_first = 0;
        int run_last = 0;
        Pos2d last_pos;
        // The outline as the step found it, held as what differs from the
        // step saved before it (a drag saves a step at every move, and the
        // outline only grows at its end): the first shared_items nodes are
        // that step's, the rest are own_items. Saved states only.
        int sub_path_flag = 1;
        int shared_items = 0;
        std::vector<c_path_item> own_items;
    };

    // Makes a sub-tool active and gives it the press.
    void activate(c_ctool* tool, int x, int y, int extra);

    // ---- freehand stroke and airbrush ----
    void freehand_down(int x, int y, int keys);
    void freehand_move(int x, int y, int keys);
    // A mouse position that came before the move being handled: added to
    // the stroke's points for that move's feed to take along.
    void freehand_merged_point(int x, int y);
    void freehand_up(int x, int y, int keys);
    void vec_freehand_down(int x, int y, int keys);
    void vec_freehand_move(int x, int y, int keys);
    void vec_freehand_feed();
    void vec_freehand_up(int x, int y, int keys);

    // ---- navigation and move ----
    void hand_down(int x, int y, int keys);
    void hand_move(int x, int y, int keys);
    void hand_up(int x, int y, int keys);
    void move_down(int x, int y, int keys);
    void move_move(int x, int y, int keys);
    void zoom_down(int x, int y, int keys);
    void zoom_move(int x, int y, int keys);
    void rotate_down(int x, int y, int keys);
    void rotate_move(int x, int y, int keys);
    void rotate_up(int x, int y, int keys);
    void rotate_to_line_down(int x, int y, int keys);
    void rotate_to_line_move(int x, int y, int keys);
    void rotate_to_line_up(int x, int y, int keys);
    void centre_view_down(int x, int y, int keys);
    void zoom_rect_down(int x, int y, int keys);
    void zoom_rect_move(int x, int y, int keys);
    void zoom_rect_up(int x, int y, int keys);
    void zoom_out_down(int x, int y, int keys);
    void begin_drag_track(int x, int y);
    void track_drag(int x, int y);
    bool is_click() const;
    void end_view_drag();
    // Whether a message of the given time lags the clock by 100 ms or more.
    bool is_stale(std::uint32_t message_time) const;

    // ---- pen-tilt and multi-touch style navigation ----
    void tablet_rotate_down(int x, int y, int keys);
    void tablet_rotate_move(int x, int y, int keys);
    void tablet_rotate_up(int x, int y, int keys);
    void tablet_zoom_down(int x, int y, int keys);
    void tablet_zoom_move(int x, int y, int keys);
    void tablet_zoom_up(int x, int y, int keys);
    void tablet_rotate_zoom_down(int x, int y, int keys);
    void tablet_rotate_zoom_move(int x, int y, int keys);
    void tablet_rotate_zoom_up(int x, int y, int keys);
    void pivot_rotate_down(int x, int y, int keys);
    void pivot_rotate_move(int x, int y, int keys);
    void pivot_rotate_up(int x, int y, int keys);
    void pivot_rotate_pen(int x, int y, int keys);
    void hand_pivot_down(int x, int y, int keys);
    void hand_pivot_move(int x, int y, int keys);
    void hand_pivot_up(int x, int y, int keys);
    // One step of a multi-touch style drag at the pointer: turn and zoom
    // about the pivot, or pan carrying the pivot along.
    void pivot_step(int x, int y, bool rotate_and_zoom);

    // ---- straight line, polyline, quadrilateral and path ----
    void line_down(int x, int y, int keys);
    void line_move(int x, int y, int keys);
    void line_up(int x, int y, int keys);
    void polyline_down(int x, int y, int keys);
    void polyline_move(int x, int y, int keys);
    void polyline_up(int x, int y, int keys);
    void polyline_pen(int x, int y, int keys);
    void polyline_key_down(int key);
    void quad_down(int x, int y, int keys);
    void quad_hover(int x, int y, int keys);
    void path_down(int x, int y, int keys);
    void path_move(int x, int y, int keys);
    void path_up(int x, int y, int keys);
    void path_key_down(int key);

    // ---- shapes ----
    void rect_down(int x, int y, int keys);
    void rect_move(int x, int y, int keys);
    void rect_up(int x, int y, int keys);
    void ellipse_down(int x, int y, int keys);
    void ellipse_move(int x, int y, int keys);
    void ellipse_up(int x, int y, int keys);
    void poly_down(int x, int y, int keys);
    void poly_move(int x, int y, int keys);
    void poly_up(int x, int y, int keys);
    void poly_key_down(int key);
    void poly_right_down(int x, int y, int keys);
    // The press, drag and release shared by the rectangle and the ellipse.
    void shape_press(int command_id, int x, int y);
    void shape_drag(bool ellipse, int& x, int& y);
    // The drag's rubber band between the view positions of S and E.
    void show_rubber_shape(bool ellipse);
    void shape_release(bool ellipse, int x, int y);
    // Fills, erases or selects the closed outline (shape tool) or makes it
    // a vector object (vector tool), by the tool's mode.
    void commit_shape(bool ellipse, SubPath& outline);
    void erase_rubber_ellipse();

    // ---- bezier nodes, trace bezier, curves ----
    void bezier_down(int x, int y, int keys);
    void bezier_move(int x, int y, int keys);
    void bezier_up(int x, int y, int keys);
    void trace_bezier_down(int x, int y, int keys);
    void trace_bezier_move(int x, int y, int keys);
    void trace_bezier_key_down(int key);
    // The remembered trace click nearest to p; null when there is none.
    const Pos2d* nearest_trace_point(const Pos2d& p) const;
    // A copy of the working sub path with every segment's handles fitted to
    // the dark lines under it.
    std::unique_ptr<SubPath> fit_trace_path(const SubPath& working);
    // Fits segment a -> b, writing the handles into result_a and result_b;
    // the first handle may turn by up to range degrees each way.
    void fit_trace_segment(const c_path_item& a, const c_path_item& b, c_path_item& result_a,
        c_path_item& result_b, int range);
    // Makes the sub path the picture's stroke sub path and draws it.
    void show_trace_path(std::unique_ptr<SubPath> sub_path);
    // Pen pressure (0..1 of the shape pressure) from the darkness under the
    // brush at a picture point.
    double trace_pressure_at(double x, double y) const;
    void curve_down(int x, int y, int keys);
    void curve_move(int x, int y, int keys);
    void curve_up(int x, int y, int keys);
    void curve_key_down(int key);
    void curve_pen_hover(int x, int y, int keys);
    void curve_ruler_down(int x, int y, int keys);
    void curve_ruler_move(int x, int y, int keys);
    void curve_ruler_up(int x, int y, int keys);
    void curve_ruler_hover(int x, int y, int keys);
    void curve_ruler_key_up(int key);
    void vec_curve_down(int x, int y, int keys);
    // Refits segment i toward the pointer (view point) and draws it; with
    // the erase flag the old segment is erased first.
    void smooth_segment(SubPath* sub_path, int i, int x, int y, bool erase);
    // Bends the last segment as if the next node lay at the pointer; the
    // path overlay, or the ruler overlay for the curve ruler, shows it.
    void smooth_last_segment(SubPath* sub_path, int x, int y, bool erase);
    void ruler_smooth_last_segment(SubPath* sub_path, int x, int y, bool erase);

    // ---- vector tracing, node editing and pen strokes ----
    void trace_down(int x, int y, int keys);
    void trace_move(int x, int y, int keys);
    void trace_key_down(int key);
    void vector_point_edit_down(int x, int y, int keys);
    // Vector mode 6, Shift with no curve pending: a node into the selected
    // object's outline.
    void vector_insert_node_down(int x, int y, int keys);
    // Appends the points of the stroke from one point to the other, in
    // either direction, as nodes; nothing when either point is not the
    // stroke's.
    void append_stroke_run(SubPath* sub_path, c_pen_points* stroke, c_pen_point* from, c_pen_point* to);
    void stroke_move_down(int x, int y, int keys);
    void stroke_move_move(int x, int y, int keys);
    void stroke_move_up(int x, int y, int keys);
    void stroke_move_key_up(int key);
    void pick_stroke_down(int x, int y, int keys);
    // Applies the queued pen packets to the picked stroke's copy.
    void stroke_move_feed();
    // One pull of the copy toward t (picture point) at pen pressure p,
    // strongest at the grabbed point (mode 1) or at the stroke point nearest
    // to t (mode 0).
    void deform_stroke(const c_pen_points& stroke, c_pen_points& copy, const Pos2d& t, int p, int grabbed);

    // ---- lasso, gradation, panel-layout guide ----
    void lasso_down(int x, int y, int keys);
    void lasso_move(int x, int y, int keys);
    void lasso_up(int x, int y, int keys);
    // Appends a view point to the lasso's outline (once it has a node).
    void lasso_add_point(double x, double y);
    void gradation_down(int x, int y, int keys);
    void gradation_move(int x, int y, int keys);
    void gradation_up(int x, int y, int keys);
    void koma_guide_down(int x, int y, int keys);
    void koma_guide_move(int x, int y, int keys);
    void koma_guide_up(int x, int y, int keys);
    // Adds a guide line (picture points) to the guide and its overlay.
    void add_koma_guide_line(const Pos2d& p0, const Pos2d& p1);

    // ---- shared ----
    // Moves a view point onto the nearest snap point of the guide.
    void snap_to_guide(int& x, int& y);
    void notify_last_segment(SubPath* sub_path, int mode, std::uint8_t flag);
    // Shows a copy of the stroke sub path as the view's path overlay.
    void refresh_path_overlay();
    void clear_koma_guide();
    // Erases the rubber band when it is shown.
    void erase_rubber_rect();
    // Draws the rubber-band line from the view position of rubber_start to
    // that of rubber_end and marks it shown.
    void show_rubber_line();
    // Removes the shown rubber-band line (the same line drawn again) and
    // clears the shown flag.
    void erase_rubber_line();
    // Registers the pending command on the picture with the id.
    void register_pending(int id);
    // Registers the pending command and returns the picture's stroke sub
    // path, started when there is none.
    SubPath* open_stroke_sub_path(int id);
    // Appends a clicked vertex (shape pressure, width 2) to the stroke sub
    // path, draws its segment and refreshes the path overlay.
    void add_vertex(SubPath* sub_path, const Pos2d& p);

    // ---- state ----
    std::unique_ptr<SubPath> trace_bezier_path;
    int grabbed_node = -1;
    std::uint8_t curve_ruler_edit = 0;
    std::uint8_t trace_drag = 0;
    std::uint32_t trace_press_time = 0;
    owned_ptrvector<Pos2d> trace_bezier_clicks;
    vec_trace_data trace_state;
    owned_ptrvector<vec_trace_data> saved_trace_states;
    // Saves the trace state and the picture's outline, when there is one,
    // as a step that Esc takes back.
    void save_trace_step();
    // The outline a saved trace step holds, rebuilt from it and the steps
    // before it; null for an index out of range.
    std::unique_ptr<SubPath> saved_trace_sub_path(int index) const;
    // The bytes the saved trace steps hold.
    std::size_t saved_trace_bytes() const;
    std::unique_ptr<c_airbrush_timer> airbrush_timer;
    std::unique_ptr<c_pen_tail_timer> tail_timer;
    std::unique_ptr<c_koma_guide_data> koma_guide;
    // Navigation drag state.
    Pos2d pivot;
    double start_angle = 0, reference_angle = 0, start_distance = 0;
    double reference_azimuth = 0, reference_altitude = 0;
    std::uint8_t first_move = 0;
    double nav_start_zoom = 0;
    // The multi-touch style drags: current and start pointer (view), the
    // start reference angle and the start zoom.
    Pos2d pivot_pointer, pivot_start_pointer;
    double start_reference_angle = 0;
    double pivot_start_zoom = 0;
    // Lasso.
    int lasso_x = 0, lasso_y = 0;
    std::uint8_t lasso_moved = 0;
    // Stroke move.
    c_pen_points* picked_stroke = nullptr;  // belongs to its layer
    std::unique_ptr<c_pen_points> stroke_copy;  // the reshaped copy until the release hands it on
    int grabbed_point = -1;
    Pic* pic = nullptr;
    CCanvasUI* view = nullptr;
    // Clock offset, start time, hand drag mode with its anchor, the keys
    // held at the press.
    int clock_offset = 0;
    std::uint32_t start_time = 0;
    int hand_mode = 0;  // 0 pan, 1 rotate, 2 zoom
    std::uint8_t hand_pivot = 0;  // the hand drags as the multi-touch tool
    Pos2d hand_anchor;
    std::uint8_t space_at_press = 0;
    std::uint8_t alt_at_press = 0;
    // The previous pointer of the navigation drags and the vector-mode
    // freehand's latest point and pressure.
    Pos2d last_point;
    double last_pressure = 0;
    double travelled = 0;
    // Rubber band.
    double rubber_x = 0, rubber_y = 0;
    Pos2d rubber_start;
    Pos2d rubber_end;
    std::uint8_t rubber_shown = 0;
    int rubber_drawn[4] = {0, 0, 0, 0};  // the view rectangle on screen
    TCanvas* canvas = nullptr;
    // Click test, zoom tool, move tool.
    Pos2d track_point;
    double zoom_start_distance = 0;
    double zoom_start_zoom = 0;
    int move_start_x = 0, move_start_y = 0;
    Pos2d move_start_point;
    c_curve_command command;
    std::unique_ptr<c_conv_vec> converter;
    std::unique_ptr<c_curve_tool> curve_tool;
    std::unique_ptr<c_vec_curve_tool> vec_curve_tool;
    std::unique_ptr<c_vec_freehand_tool> vec_freehand_tool;
    std::unique_ptr<c_circle_tool> circle_tool;
    std::unique_ptr<c_rect_tool> rect_tool;
    std::unique_ptr<c_rect2_tool> rect2_tool;
    std::unique_ptr<c_poly_tool> poly_tool;
    std::unique_ptr<c_vec_brush_move> vec_brush_move;
    std::unique_ptr<c_vec_trace_tool> vec_trace_tool;
    std::unique_ptr<c_freehand_tool> freehand_tool;
    c_ctool* active_tool = nullptr;  // not owned
};

// The pivot of the multi-touch style drags in view coordinates, shared by
// every view; unset while its x exceeds 10000.
extern Pos2d view_pivot;
extern std::uint8_t view_pivot_at_centre;
extern std::uint8_t view_pivot_drag;
// Unsets the pivot unless a pivot drag runs (every key release).
void reset_view_pivot_outside_drag();

// Smooth-curve refit of segment i of a sub path without drawing: nothing
// when node i + 1 is missing or not smooth; the next node, or the point
// when there is none, and the previous node, or the mirror image of the
// next one, steer the handles.
void smooth_path_segment(SubPath* sub_path, int i, const Pos2d& point);

}  // namespace paint
