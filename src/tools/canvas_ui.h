// What a tool may ask of the canvas view it works on: its transform and
// coordinates, its outline overlays, the flags the tools raise while they
// drag, and the pen input of the view. Tools hold their view only through
// this interface; the views implement it.
//
// The operations of the first group carry the picture view's own names and
// signatures, so a picture view implements them as it stands. The second
// group is the canvas view's state; every view answers it explicitly, so a
// view that forgets one does not compile (a view that hosts no tools says
// so by raising "not built"). The flags the tools raise come as one struct,
// canvas_tool_flags.
#pragma once

#include <cstdint>

#include "foundation/geometry/geometry.h"
#include "platform/gdi/gdi_types.h"

class TCanvas;

namespace paint {

class Path;
class Pic;
class SubPath;
class c_pen_points;
class c_tablet;

// The state the tools share with the view they work on: the flags a tool
// raises while it drags and the tool that owns the press. Every flag is 0
// while no tool holds the view, but the pen's proximity, which the tablet
// sets.
struct canvas_tool_flags {
    // Navigation runs: the view renders quickly, without the smoothing pass.
    std::uint8_t fast_draw = 0;
    // A pan runs: no brush cursor.
    std::uint8_t hand_scrolling = 0;
    // A rubber band or the layer popup is on screen: the selection outline
    // pauses.
    std::uint8_t popup_shown = 0;
    // A freehand stroke runs: the pen feed paints it, and a press is refused.
    std::uint8_t freehand_active = 0;
    // The pen is in the tablet's proximity.
    std::uint8_t pen_in_proximity = 0;
    // The tool that owns the current press (0 when none or refused). The
    // canvas view keeps a right-button ruler drag's mode here too.
    std::uint16_t stroke_tool = 0;

    // No tool holds the view: no press is owned and no tool's flag is up.
    bool tools_idle() const
    {
        return stroke_tool == 0 && !freehand_active && !popup_shown && !fast_draw && !hand_scrolling;
    }
};

class CCanvasUI {
public:
    // Editors that show this view's strokes forget it.
    virtual ~CCanvasUI();

    // ---- overlays ----
    // Drops the general outline overlay.
    virtual void clear_path_overlay() = 0;
    // Adds a sub path to the general outline overlay, which takes it over.
    virtual void add_path_overlay(SubPath* sub_path) = 0;
    // Shows every screen tile again with the current overlays.
    virtual void redraw_all() = 0;
    virtual void clear_guide_overlay() = 0;
    virtual void add_guide_overlay(SubPath* sub_path) = 0;

    // ---- transform and coordinates (the picture view's own) ----
    // Centre in picture coordinates, zoom clamped to 1/16..16, angle
    // wrapped to 0..2 pi.
    virtual void set_view(double cx, double cy, double z, double a) = 0;
    virtual void set_angle(double rad, bool redraw) = 0;
    virtual void zoom_at(double z, double vx, double vy) = 0;
    // One step of the zoom list in or out, keeping the view point still.
    virtual void zoom_in_at(double vx, double vy) = 0;
    virtual void zoom_out_at(double vx, double vy) = 0;
    // A positive delta turns the picture clockwise on screen.
    virtual void rotate_at(double delta, double vx, double vy) = 0;
    virtual void scroll_by(double dx, double dy) = 0;
    virtual Pos2d view_to_pic(double vx, double vy) = 0;
    virtual Pos2d pic_to_view(double px, double py) const = 0;
    virtual double to_view_length(double l) const = 0;
    virtual double to_pic_length(double l) const = 0;
    virtual double get_zoom() const = 0;
    virtual bool get_mirror_h() const = 0;
    virtual bool get_mirror_v() const = 0;
    virtual void mark_all_tiles_dirty() = 0;
    // Flags a screen rectangle for the next blit.
    virtual void mark_blit_rect(int x, int y, int w, int h) = 0;
    virtual void invalidate() = 0;
    virtual void notify_view_changed() = 0;
    // The picture point under a view point for another angle and zoom.
    virtual Pos2d view_to_pic_with(double vx, double vy, double a, double z) const = 0;
    // The ruler overlay: the rulers, the curve ruler being edited and the
    // perspective grid's lines.
    virtual void clear_ruler_overlay() = 0;
    virtual void add_ruler_overlay(SubPath* sub_path) = 0;
    // The general outline overlay's sub paths (null when there are none).
    virtual const Path* path_overlay() const = 0;

    // ---- the canvas view's state ----
    // The picture shown (null allowed).
    virtual Pic* get_picture() = 0;
    // The pointer an edit opened for this view carries as its owner: the
    // view's own object pointer, which differs from this interface's.
    virtual void* edit_owner() = 0;
    // The angle in radians (0..2 pi), the centre in picture coordinates and
    // the client size in pixels.
    virtual double view_angle() const = 0;
    virtual Pos2d view_center() const = 0;
    virtual int client_width() const = 0;
    virtual int client_height() const = 0;
    // The screen position of the client area's top left corner.
    virtual POINT client_origin() const = 0;
    // The canvas of the view's control, on which rubber bands are drawn.
    virtual TCanvas* get_canvas() = 0;
    // The flags the tools raise and read, handed over as one.
    virtual canvas_tool_flags& tool_flags() = 0;
    // Each flag by itself, as the tools name them.
    std::uint8_t& fast_draw_flag() { return tool_flags().fast_draw; }
    std::uint8_t& hand_scrolling_flag() { return tool_flags().hand_scrolling; }
    std::uint8_t& popup_shown_flag() { return tool_flags().popup_shown; }
    std::uint8_t& freehand_active_flag() { return tool_flags().freehand_active; }
    std::uint8_t& pen_in_proximity_flag() { return tool_flags().pen_in_proximity; }
    std::uint16_t& stroke_tool_ref() { return tool_flags().stroke_tool; }
    // The pen tablet of the view, made on first use.
    virtual c_tablet* get_tablet() = 0;
    // Turns the tablet's pending packets into picture points through the
    // stabiliser and hands them to the engine's pen_move.
    virtual void feed_pen_points() = 0;
    // The pen stroke shown under the pointer for the vector trace (null when
    // none); the view's pen input sets it. Users check that it is still a
    // stroke of the picture before they follow it.
    virtual c_pen_points*& highlighted_stroke_ref() { return highlighted_stroke_; }
    // One step of the idle redraw within the budget (ms); the picture view
    // implements it.
    virtual void render_step(int /*flag*/, int* /*budget*/, bool* done) { *done = true; }
    // A key as the canvas view handles it; nothing in views that host no
    // tools.
    virtual void key_down(int /*key*/) {}

private:
    c_pen_points* highlighted_stroke_ = nullptr;
};

}  // namespace paint
