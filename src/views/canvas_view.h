// The editing view: a picture view that interprets the user's input. Its
// canvas control hands it presses, drags, releases and hovers; the image
// window hands it keys. A left press goes to a script waiting for a click,
// to an active ui mode, to the vector-layer editor on a vector layer, or to
// the tool set under the effective tool number; the handler that took the
// press keeps every move and the release of that press.
//
// Around the painting the view draws the brush cursor, the size circle and
// the layer popup, and shows the brush-size slider while the brush-tool key
// is held (canvas_marks.h, key_down_ctrls.h).
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "foundation/ptrvector.h"
#include "views/canvas_marks.h"
#include "views/drag_repaint.h"
#include "views/key_down_ctrls.h"
#include "views/pic_view.h"

namespace vec {
class Path;
class c_path_item;
}  // namespace vec

namespace paint {

class TCUI;
class c_ctool;
class c_ctools;
class c_pen_points;
class c_tablet;
class c_view;
class SubPath;

class CanvasView;

// A click-and-drag mode that takes the mouse from the tools until its own
// release ends it (symmetry centre, mirror axis).
class c_ui_mode {
public:
    explicit c_ui_mode(CanvasView* view) : view(view) {}
    virtual ~c_ui_mode() = default;
    c_ui_mode(const c_ui_mode&) = delete;
    c_ui_mode& operator=(const c_ui_mode&) = delete;
    virtual void left_down(int /*x*/, int /*y*/, int /*keys*/) {}
    virtual void left_move(int /*x*/, int /*y*/, int /*keys*/) {}
    virtual void left_up(int /*x*/, int /*y*/, int /*keys*/) {}
    virtual void right_down(int /*x*/, int /*y*/, int /*keys*/) {}
    virtual void right_move(int /*x*/, int /*y*/, int /*keys*/) {}
    virtual void right_up(int /*x*/, int /*y*/, int /*keys*/) {}
    virtual AnsiString hint_text() const { return ""; }

    CanvasView* view;
};

// Sets the view's centre of rotational symmetry: a press and drag place
// it, the release ends the mode, a right release resets it to the picture's
// centre.
class c_ui_mode_set_rot_center : public c_ui_mode {
public:
    using c_ui_mode::c_ui_mode;
    void left_down(int x, int y, int keys) override;
    void left_move(int x, int y, int keys) override;
    void left_up(int x, int y, int keys) override;
    void right_up(int x, int y, int keys) override;
    AnsiString hint_text() const override;
};

// Sets the mirror axis: the press places its point, the release's
// direction from there gives its angle (0 vertical, pi/2 horizontal); a
// click without movement keeps the angle. A right release resets it.
class c_ui_mode_set_mirror : public c_ui_mode {
public:
    using c_ui_mode::c_ui_mode;
    void left_down(int x, int y, int keys) override;
    void left_up(int x, int y, int keys) override;
    void right_up(int x, int y, int keys) override;
    AnsiString hint_text() const override;

    Pos2d axis_point;  // picture coordinates
    Pos2d drag_end;
    double axis_angle = 0;  // radians from the picture's vertical
};

// Where the press that is held went, decided once at the press.
// A press that no handler took (a refused one) has none.
enum class press_route : std::uint8_t { none, tools, vector_editor, script, ui_mode, ruler };

// The presses the view holds, from a button's down to its up: the buttons
// held, where the left press went, and what a press took at its start. The
// tool that owns the press is in the tools' flags (canvas_tool_flags).
struct canvas_press_state {
    std::uint8_t left_held = 0;
    std::uint8_t right_held = 0;
    press_route route = press_route::none;
    // The ui mode that took the held left press; set exactly while the
    // route is ui_mode.
    c_ui_mode* press_mode = nullptr;
    // The brush sub-mode the press took.
    std::uint8_t stroke_sub_mode = 0;
    AnsiString stroke_plugin;       // the plug-in that claimed the stroke's tool
    AnsiString stroke_plugin_tool;  // that tool's plug-in name
    // The last pointer position (screen) and time the left press or drag
    // handed to the tool.
    std::int32_t handed_pointer_x = 0, handed_pointer_y = 0;
    std::uint32_t handed_pointer_time = 0;
    // The right press's point, then the last point a ruler drag stepped from.
    std::int32_t right_x = 0, right_y = 0;

    // No button is held and no left press has a route.
    bool press_idle() const { return !left_held && !right_held && route == press_route::none && !press_mode; }
    // The ui mode is known exactly while the press goes to it.
    bool press_consistent() const { return (route == press_route::ui_mode) == (press_mode != nullptr); }
};

// What the pen's last packet said, for the tool switching by pen: the
// proximity itself is in the tools' flags (canvas_tool_flags).
struct canvas_pen_state {
    std::uint8_t pen_inverted = 0;  // the pen's eraser end is down
    std::int32_t pen_altitude = 0;  // the pen's tilt in its last packet
};

// A script waiting for a click on the view: the prompt it shows, the
// picture point of the press, and the status it reads when it goes on (1:
// clicked, 0: cancelled by Escape).
struct script_click_state {
    std::uint8_t mouse_input_mode = 0;  // 1 while a script waits for a click
    Pos2d mouse_input_point;
    AnsiString mouse_input_prompt;
    std::int32_t mouse_input_status = 0;
};

// The ruler being placed and edited: its construction points, the drag
// of a line, circle or ellipse, and the clicks of a perspective grid.
struct ruler_edit_state {
    Pos2d ruler_points[4];  // A, B, C, D
    std::uint8_t ruler_dragging = 0;
    std::int32_t grid_clicks = 0;
    // The right-button ruler drags (stroke_tool 23 rotate, 24 move, 25 scale).
    std::unique_ptr<SubPath> ruler_copy;
    double ruler_angle = 0;
    Pos2d ruler_press_point;
};

// The vector-layer editor's state (vector_edit.cpp): the mode (1 draw, 2
// edit), the selected strokes and the drag on one of their nodes, the
// stroke a new one may join, and the stroke the pointer highlights.
struct vector_edit_state {
    // What a press on a selected stroke's outline took hold of.
    struct vector_grab {
        c_pen_points* stroke = nullptr;
        vec::Path* path = nullptr;
        vec::c_path_item* node = nullptr;
        bool in_handle = false;
        bool out_handle = false;
        bool anchor = false;
    };
    // The drag an edit-mode press started on a grabbed node: its outline
    // (anchor or handle) or its pressure.
    enum vector_drag_kind : std::uint8_t { drag_none = 0, drag_outline = 3, drag_pressure = 4 };

    std::int32_t join_countdown = 0;
    c_pen_points* join_candidate = nullptr;
    c_pen_points* join_previous = nullptr;
    std::int32_t press_x = 0, press_y = 0;
    Pos2d hover_point;
    std::uint8_t vector_edit_mode = 1;
    vector_drag_kind vector_drag = drag_none;
    std::uint8_t drag_recorded = 0;  // the held drag has pushed the stroke's former shape
    c_pen_points* highlighted_object = nullptr;
    ptrvector<c_pen_points> selected_strokes;  // not owned
    std::uint8_t handles_hidden = 0;
    vector_grab grab;
    double grab_pressure = 0;
    std::int32_t press_lag = 0;
    double select_distance = 0;  // picture pixels
    double select_bounds[4] = {0, 0, 0, 0};  // left, right, top, bottom; view pixels
};

// The view's state comes in the structs above, one per purpose, beside the
// tools' flags its picture view holds (canvas_tool_flags). The view is each
// of them, so its handlers name the state as the view's own members.
class CanvasView : public PicView,
                   public canvas_press_state,
                   public canvas_pen_state,
                   public script_click_state,
                   public ruler_edit_state,
                   public vector_edit_state {
public:
    // One timed pointer sample.
    struct c_ges_data {
        double x = 0, y = 0;
        std::uint32_t time = 0;
        std::uint8_t pen_down = 0;  // the tablet held packets
    };

    // The picture view, then the view's own state; registers with the
    // script host, makes the tool set and reads the display options.
    CanvasView(TCUI* control, TCanvas* canvas, Pic* pic);
    // The tablet is left to the holder.
    ~CanvasView() override;

    // ---- entry points of the canvas control ----
    void on_mouse_down(int button, int x, int y);
    void on_mouse_move(int x, int y);
    // A freehand stroke drawn with the mouse is given the positions the
    // queue merged into the move at (x, y) (the moves that came while the
    // previous one was painted), before the move itself: every position
    // reaches the stroke, and the move's one feed paints them together.
    void hand_merged_moves(int x, int y);
    void note_handed_pointer(int x, int y);
    void on_mouse_up(int button, int x, int y);

    // ---- forwarders of the image windows and the dispatcher ----
    static void forward_key_down(c_view* view, int key);
    static void forward_key_up(c_view* view, int key);
    static void run_view_command(c_view* view, int command_id);

    // ---- the view's slots ----
    virtual void move_tile_props(int dx, int dy);
    virtual void vector_down(int x, int y, int keys);
    virtual void vector_move(int x, int y, int keys);
    virtual void vector_up(int x, int y, int keys);
    virtual void vector_key_down(int key);
    virtual void vector_key_up(int /*key*/) {}
    virtual void vector_hover(int x, int y);
    virtual void tool_down(int x, int y, int keys);
    virtual void tool_move(int x, int y, int keys);
    virtual void tool_up(int x, int y, int keys);
    virtual void left_down(int x, int y, int keys);
    virtual void left_move(int x, int y, int keys);
    virtual void left_up(int x, int y, int keys);
    virtual void hover(int x, int y, int keys);
    void key_down(int key) override;
    virtual void key_up(int key);
    virtual void right_down(int x, int y, int keys);
    virtual void right_move(int x, int y, int keys);
    virtual void right_up(int x, int y, int keys);
    // Positive delta: one zoom step in; else one step out.
    virtual void wheel(int x, int y, int delta);
    // Every move without a button: the tablet's pending packets, the active
    // sub-tool's hover, then the pen's tool switching.
    virtual void pen_packet(int x, int y, int keys);
    virtual void view_command(int command_id);
    virtual void tool_key_down(int key);
    virtual void tool_key_up(int key);
    virtual void add_gesture_sample(double x, double y);
    // A panel-layout guide line from a script, in picture coordinates.
    void add_koma_guide_line(double x0, double y0, double x1, double y1);

    // ---- vector-layer editing (vector_edit.cpp) ----
    // The first anchor, or in-handle then out-handle, of a selected stroke's
    // node inside the view rectangle; empty when none.
    vector_grab hit_anchors(int left, int top, int right, int bottom);
    vector_grab hit_handles(int left, int top, int right, int bottom);
    // The outline's box in view pixels widened by 40: with reset, it and the
    // square of 40 around the pointer become the selection bounds; without,
    // the bounds grow by it.
    void invalidate_path_bounds(const vec::Path& path, bool reset);
    void draw_overlays(c_dib24_base* buffer) override;
    void draw_path_handles(c_dib24_base* buffer, const vec::Path& path);
    void draw_stroke_points(c_dib24_base* buffer, const c_pen_points* stroke);
    // Whether the newest stroke of the current layer continues the join
    // candidate (or the stroke before it).
    bool should_join_strokes();
    // Replaces the newest stroke and the one it continues by one stroke
    // drawn through their merged points.
    void join_strokes();
    // Splits the outline of the current layer's stroke nearest to the
    // picture point at its nearest point; nothing for a stroke without one.
    void insert_stroke_node(Pos2d p);
    // Strokes leave their layer by erasing, joining, undo and layer
    // deletion, and are freed with their records: every stroke the view
    // keeps is dropped once its layer no longer lists it.
    void forget_gone_strokes();

    void render_idle(int* budget, bool* done) override;
    void repaint() override { invalidate(); }

    // The ruler placement takes a press before the tools while the
    // picture's ruler is on.
    void default_left_down(int x, int y, int keys);
    void default_left_move(int x, int y, int keys);
    void default_left_up(int x, int y, int keys);

    // ---- rulers ----
    // Turned on again, the picture's ruler shows as it was placed.
    void on_message(AnsiString text) override;
    // The hover preview of the ruler type; nothing while the ruler is off.
    void ruler_hover(int x, int y, int keys);
    // "定規 軸変更": a line turns a quarter about its first point, a grid
    // selects its next family.
    void ruler_command();
    // The right-button drags: start (mode 23, 24 or 25) and one step.
    void start_ruler_drag(int mode, int x, int y);
    void ruler_drag(int x, int y);
    // The ruler presets 1 to 6 of the main settings file.
    void save_ruler_preset(int n);
    void load_ruler_preset(int n);
    // The enabled state of a view command (group 0x8B) on this view.
    bool is_view_command_enabled(int command_id);

    // ---- pen input ----
    // The tablet of this view, made on first use with the control's window.
    c_tablet* get_tablet() override;
    // Feeds a running freehand stroke the tablet's points.
    void feed_pen_points() override;
    // The vector trace follows the stroke the pointer highlights.
    c_pen_points*& highlighted_stroke_ref() override { return highlighted_object; }

    // ---- marks around the painting ----
    // The brush outline around the pointer when the brush's circle option
    // is on; runs first on every pointer move.
    void draw_brush_cursor(int x, int y);
    static void show_brush_size_indicator(CanvasView* view, double size, bool show);
    // Shows the circle for 300 ms.
    static void flash_brush_size_indicator(CanvasView* view, double size);

    // ---- what the tools ask of their view ----
    Pic* get_picture() override { return pic; }
    // Edits carry the picture view's own pointer, as the render checks it.
    void* edit_owner() override { return static_cast<PicView*>(this); }
    double view_angle() const override { return angle; }
    Pos2d view_center() const override { return Pos2d(center_x, center_y); }
    int client_width() const override { return width; }
    int client_height() const override { return height; }
    POINT client_origin() const override;
    TCanvas* get_canvas() override { return canvas; }
    canvas_tool_flags& tool_flags() override { return *this; }

    // A script starts waiting for a click on this view.
    void wait_for_click(const AnsiString& prompt);

    // ---- state ----
    std::int32_t script_handle = -1;
    c_tablet* tablet = nullptr;  // deleted by the holder
    std::unique_ptr<c_ctools> tools;

    // One row per tool number: what a press, a drag, a release and a pen
    // hover of the tool do on the view (null: nothing), and whether it is a
    // navigation tool, which runs on a vector layer too.
    using tool_handler = void (*)(CanvasView& view, int x, int y, int keys);
    struct tool_row {
        short tool;
        tool_handler down, move, up, hover;
        bool navigation;
    };
    static std::span<const tool_row> tool_rows();
    // The row of a tool number; null for a number no row names.
    static const tool_row* find_tool_row(int tool);
    // The sub-tool a press makes active in a mode of the shape or the vector
    // tool; a mode no row names makes none.
    struct sub_tool_row {
        int mode;
        c_ctool* (*sub_tool)(c_ctools& tools);
    };
    static std::span<const sub_tool_row> shape_sub_tools();
    static std::span<const sub_tool_row> vector_sub_tools();
    owned_ptrvector<c_ges_data> gestures;
    c_layer_popup layer_popup;
    c_size_indicator size_indicator;
    std::int32_t cursor_rect[4] = {0, 0, 0, 0};  // x, y, width, height
    c_key_down_ctrls* key_ctrl = nullptr;  // the shown key-held control
    c_key_down_ctrls key_ctrls;
    c_ui_mode* ui_mode = nullptr;
    c_ui_mode_set_rot_center rot_center_mode{this};
    c_ui_mode_set_mirror mirror_mode{this};
    c_view* holder = nullptr;  // set by the holder that owns the view
    // When a freehand drag's pointer event repaints (drag_repaint.h).
    drag_repaint_schedule drag_repaint;
    TCUI* canvas_control = nullptr;

private:
    // After a freehand drag's pointer event: the stroke's tail drawn and
    // shown now when waiting for the next event could leave the screen
    // unchanged past the schedule's budget.
    void keep_drag_on_screen(std::uint32_t event_at);
    // The ruler type's placement when it takes the press; false when the
    // press goes to the tools. The moves and release of a press it took.
    bool ruler_down(int x, int y, int keys);
    void ruler_move(int x, int y, int keys);
    void ruler_up(int x, int y, int keys);
    // Removes the current ruler sub path, its overlay and its notice.
    void clear_ruler(unsigned char flag);
    // Clears the ruler overlay, adds a clone of the current ruler, redraws.
    void show_ruler();
    void set_engine_ruler(int type, const Pos2d& p1, const Pos2d& p2);
    void place_grid_click(const Pos2d& p);
    void layer_menu(int x, int y);
    // The pen's tool switching after a hover: the tilt of a type-201 brush
    // and the eraser end; a changed effective tool shows its cursor.
    void switch_tool_by_pen(short tool_before);
    bool press_on_vector_layer() const;
    // The tool table's handlers of the view's own (canvas_tool_rows.cpp).
    // Brush family press: refusal, sub-mode, sub-tool; the drag and the
    // release by the sub-mode the press took.
    void brush_down(int x, int y, int keys);
    void brush_move(int x, int y, int keys);
    void brush_up(int x, int y, int keys);
    // The shape and vector tools: the sub-tool of their mode.
    void shape_down(int x, int y, int keys);
    void vector_tool_down(int x, int y, int keys);
    void magic_wand_down(int x, int y, int keys);
    // Refused on a hidden layer.
    void bucket_down(int x, int y, int keys);
    // Refused on a pass-through folder.
    void move_tool_down(int x, int y, int keys);
    void eyedropper_down(int x, int y, int keys);
    void layer_pick_down(int x, int y, int keys);
    void layer_pick_move(int x, int y, int keys);
    void layer_pick_up(int x, int y, int keys);
    void size_drag_down(int x, int y, int keys);
    void size_drag_move(int x, int y, int keys);
    void size_drag_up(int x, int y, int keys);
    // The hover of a mode that draws a curve or a polyline (brush family,
    // shape and vector tools): the preview of the next segment.
    void segment_hover(int x, int y, int keys);
    // A magic-wand or bucket click at a view point: the engine's fill at the
    // picture point inside the command and one paint of the tool.
    void seed_fill_click(int x, int y, int command, short tool);
    // The layer-pick tools: the layer under the point.
    Layer* picked_layer(int x, int y);
};

// The canvas view of the application's active view; null when none.
CanvasView* active_canvas_view();

// Shows or hides the picture's ruler: the engine takes the ruler type, and
// the picture's listeners hear "ruler_on" or "ruler_off".
void toggle_ruler(Pic* pic);

}  // namespace paint
