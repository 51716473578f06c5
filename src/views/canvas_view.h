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

#include "foundation/ptrvector.h"
#include "views/canvas_marks.h"
#include "views/key_down_ctrls.h"
#include "views/pic_view.h"

namespace paint {

class TCUI;
class c_ctools;
class c_pen_points;
class c_tablet;
class c_view;

// A click-and-drag mode that takes the mouse from the tools (symmetry
// centre, mirror axis).
class c_ui_mode {
public:
    virtual ~c_ui_mode() = default;
    virtual void left_down(int /*x*/, int /*y*/, int /*keys*/) {}
    virtual void left_move(int /*x*/, int /*y*/, int /*keys*/) {}
    virtual void left_up(int /*x*/, int /*y*/, int /*keys*/) {}
    virtual void right_down(int /*x*/, int /*y*/, int /*keys*/) {}
    virtual void right_move(int /*x*/, int /*y*/, int /*keys*/) {}
    virtual void right_up(int /*x*/, int /*y*/, int /*keys*/) {}
};

// Where the press that is held went, decided once at the press.
enum class press_route : std::uint8_t { none, tools, vector_editor };

class CanvasView : public PicView {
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
    // The pen picks the tool: its tilt with the brush type that erases
    // upright, its eraser end by lending the eraser.
    void switch_tool_by_pen(const c_tablet& t);
    virtual void view_command(int command_id);
    virtual void tool_key_down(int key);
    virtual void tool_key_up(int key);
    virtual void add_gesture_sample(double x, double y);
    // A panel-layout guide line from a script, in picture coordinates.
    void add_koma_guide_line(double x0, double y0, double x1, double y1);

    void render_idle(int* budget, bool* done) override;
    void repaint() override { invalidate(); }

    // The ruler placement and ui modes take a press before the tools.
    void default_left_down(int x, int y, int keys);
    void default_left_move(int x, int y, int keys);
    void default_left_up(int x, int y, int keys);

    // ---- pen input ----
    // The tablet of this view, made on first use with the control's window.
    c_tablet* get_tablet() override;
    // Feeds a running freehand stroke the tablet's points.
    void feed_pen_points() override;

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
    std::uint8_t& fast_draw_flag() override { return fast_draw; }
    std::uint8_t& hand_scrolling_flag() override { return hand_scrolling; }
    std::uint8_t& popup_shown_flag() override { return popup_shown; }
    std::uint8_t& freehand_active_flag() override { return freehand_active; }
    std::uint8_t& pen_in_proximity_flag() override { return pen_in_proximity; }
    std::uint16_t& stroke_tool_ref() override { return stroke_tool; }

    // A script starts waiting for a click on this view.
    void wait_for_click(const AnsiString& prompt);

    // ---- state ----
    std::uint8_t mouse_input_mode = 0;  // 1 while a script waits for a click
    Pos2d mouse_input_point;
    AnsiString mouse_input_prompt;
    std::int32_t mouse_input_status = 0;
    std::int32_t script_handle = -1;
    c_tablet* tablet = nullptr;  // deleted by the holder
    std::uint8_t freehand_active = 0;
    std::unique_ptr<c_ctools> tools;
    std::int32_t join_countdown = 0;
    c_pen_points* join_candidate = nullptr;
    c_pen_points* join_previous = nullptr;
    std::int32_t press_x = 0, press_y = 0;
    Pos2d hover_point;
    std::uint8_t vector_edit_mode = 1;
    std::uint8_t vector_drag = 0;
    c_pen_points* highlighted_object = nullptr;
    ptrvector<c_pen_points> selected_strokes;  // not owned
    AnsiString stroke_plugin;       // the plug-in that claimed the stroke's tool
    AnsiString stroke_plugin_tool;  // that tool's plug-in name
    owned_ptrvector<c_ges_data> gestures;
    std::uint16_t stroke_tool = 0;  // the tool that owns the held press
    std::uint8_t stroke_sub_mode = 0;
    press_route route = press_route::none;
    std::uint8_t left_held = 0;
    std::uint8_t right_held = 0;
    std::uint8_t pen_in_proximity = 0;
    std::uint8_t pen_inverted = 0;  // the pen's eraser end is down
    std::int32_t right_x = 0, right_y = 0;
    c_layer_popup layer_popup;
    c_size_indicator size_indicator;
    std::int32_t cursor_rect[4] = {0, 0, 0, 0};  // x, y, width, height
    c_key_down_ctrls* key_ctrl = nullptr;  // the shown key-held control
    c_key_down_ctrls key_ctrls;
    c_ui_mode* ui_mode = nullptr;
    // The mirror-symmetry axis: a point and an angle.
    Pos2d mirror_axis_point;
    double mirror_axis_angle = 0;
    c_view* holder = nullptr;  // set by the holder that owns the view
    TCUI* canvas_control = nullptr;

private:
    bool press_on_vector_layer() const;
    // Brush family press: refusal, sub-mode, sub-tool.
    void brush_down(int x, int y, int keys);
    // A magic-wand or bucket click at a view point: the engine's fill at the
    // picture point inside the command and one paint of the tool.
    void seed_fill_click(int x, int y, int command, short tool);
    void other_tool_down(int x, int y, int keys);
    // The layer-pick tools: the layer under the point.
    Layer* picked_layer(int x, int y);
    void size_drag_move(int x, int y);
};

// The canvas view of the application's active view; null when none.
CanvasView* active_canvas_view();

}  // namespace paint
