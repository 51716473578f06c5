// The picture view: one picture shown in a window control at its own zoom,
// rotation, mirroring and centre. Two 24-bit back buffers of the client size
// hold the rendered picture (render buffer) and the picture with its outline
// overlays (blit buffer, the only source of window output). The client area
// is cut into 64 x 64 screen tiles with redraw flags; the view follows the
// picture's per-tile change counters and re-renders only what changed.
//
// The editing view, the navigator, the panel views and the free-transform
// preview derive from it.
#pragma once

#include <memory>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "foundation/geometry/geometry.h"
#include "image/document/pic_listener.h"
#include "platform/gdi/gdi_types.h"
#include "tools/canvas_ui.h"
#include "views/view_kernels.h"

class TCanvas;
class TControl;
class c_dib24;
class c_dib24_base;

namespace paint {

class Path;
class Pic;
class SubPath;

// The redraw flags of one 64 x 64 screen tile.
struct screen_tile {
    std::uint8_t dirty = 0;      // render from the picture
    std::uint8_t show = 0;       // copy to the blit buffer and the window as it is
    std::uint8_t unrefined = 0;  // rendered without the smoothing pass, or waiting for it
    std::uint8_t rendered = 0;   // rendered since last shown
    // Dirty only within [left, right) x [top, bottom) of the tile: the
    // footprints of changed picture tiles at 100 % and no turn, where each
    // view pixel copies one picture pixel and a part renders as the whole
    // tile would there. The rest of the tile still shows the picture, so
    // the part alone is rendered, copied and shown (a picture tile's
    // footprint straddles up to four screen tiles, and a stroke's few
    // changed tiles dirtied whole screen tiles around them).
    std::uint8_t part = 0;
    std::uint8_t left = 0, top = 0, right = 64, bottom = 64;
};

class PicView : public PicListener, public CCanvasUI, public canvas_tool_flags {
public:
    // Both back buffers are made at the control's client size when the
    // control has a parent window; then the picture is shown (null allowed).
    PicView(TControl* control, TCanvas* canvas, Pic* pic);
    ~PicView() override;

    // ---- picture listener ----
    void on_picture_updated() override;
    void on_canvas_resized(Pic* pic) override;
    void on_message(AnsiString text) override;

    // ---- the view's own slots ----
    virtual bool is_navigator() const { return false; }
    virtual void set_picture(Pic* new_pic);
    virtual void resize(int w, int h);
    void notify_view_changed() override;
    void invalidate() override;
    virtual void paint();
    virtual void update_changed_tiles();
    virtual void repaint() { invalidate(); }
    // Runs on the blit buffer after the tiles are copied, before the
    // outline overlays; the editing view draws its own marks here.
    virtual void draw_overlays(c_dib24_base* /*buffer*/) {}
    virtual void render_idle(int* budget, bool* done) { render_step(1, budget, done); }
    void clear_path_overlay() override;
    void add_path_overlay(SubPath* sub_path) override;
    const Path* path_overlay() const override { return overlay_path.get(); }
    void redraw_all() override;
    // The picture's current path: every sub path filled with the brush
    // (opacity 255, antialiased, no pattern), or drawn with it.
    void fill_path();
    void stroke_path();

    // ---- transform ----
    // Zoom clamped to 1/16..16, angle normalised; a non-finite value
    // changes nothing.
    void set_view(double cx, double cy, double z, double a) override;
    // A zoom that is not finite or not above 0 changes nothing. Otherwise
    // a new zoom marks every tile for render; either way the application
    // hears of it and the time is stamped. The idle render draws it.
    void set_zoom(double z);
    void set_angle(double rad, bool redraw) override;
    void set_angle_rad(double rad, bool redraw);
    void set_angle_tenths(int tenths);
    void set_mirror_h(bool on);
    void set_mirror_v(bool on);
    // Change a mirror flag, the zoom or the angle keeping the picture point
    // under view point (vx, vy) where it is.
    void set_mirror_h_at(bool on, double vx, double vy);
    void set_mirror_v_at(bool on, double vx, double vy);
    void zoom_at(double z, double vx, double vy) override;
    // A positive delta turns the picture clockwise on screen.
    void rotate_at(double delta, double vx, double vy) override;
    void rotate_by(double delta);
    void fit_picture();
    void fit_picture_rotated();
    bool is_fit() const;
    bool is_fit_rotated() const;
    void fit_to_control();
    // Pans by a content delta: moves the window's pixels and renders only
    // the uncovered 32 x 32 blocks. The centre is not clamped.
    void scroll_by(double dx, double dy) override;
    // Pans keeping the centre on the picture; shifts the render buffer.
    void scroll_by_clamped(double dx, double dy);

    // ---- the step operations of panels, tools and commands ----
    void zoom_in();
    void zoom_out();
    void zoom_in_at(double vx, double vy) override;
    void zoom_out_at(double vx, double vy) override;
    void zoom_in_at_cursor(POINT cursor);
    void zoom_out_at_cursor(POINT cursor);
    int get_angle_tenths() const { return angle_tenths; }
    double get_zoom() const override { return zoom; }
    bool get_mirror_h() const override { return mirror_h != 0; }
    bool get_mirror_v() const override { return mirror_v != 0; }

    // ---- coordinates ----
    Pos2d view_to_pic(double vx, double vy) override;
    Pos2d pic_to_view(double px, double py) const override;
    Pos2d view_to_pic_with(double vx, double vy, double a, double z) const override;
    double to_view_length(double l) const override { return l * zoom; }
    double to_pic_length(double l) const override { return l / zoom; }
    Pos2d get_cursor_client_pos() const;

    // ---- drawing ----
    void mark_all_tiles_dirty() override;
    void change_render_option(std::uint8_t& option, bool on);
    void mark_render_rect(int x, int y, int w, int h);
    void mark_blit_rect(int x, int y, int w, int h) override;
    void draw_rect(int x, int y, int w, int h, int budget_ms);
    void render_visible();
    void render_step(int flag, int* budget, bool* done) override;
    bool is_fully_drawn() const;
    bool shows_selection_outline() const;
    void render_next_rows(int phase);
    void render_rows(int x, int y, int w, int h);
    // Renders the rectangle of the render buffer from the picture. The
    // reduced copy it reads must be up to date (prepare_levels).
    virtual void render_rect(double x, double y, int w, int h, bool smooth);
    // How render_rect samples at the view's zoom and angle in a smoothing
    // pass or a direct one: the level of its steps (1 the composite, 2, 4
    // or 8 a reduced copy), the finer level of the supersampling kernels,
    // the supersampling kind (0 none), the step in level pixels, whether
    // pixels are copied, and the level whose pixels are read.
    struct render_levels {
        int g = 1, finer = 0, kind = 0;
        double s = 1.0;
        bool axis_aligned = false;
        int read = 1;
    };
    render_levels levels_for(bool smooth_pass) const;
    // Brings the reduced copies render_rect reads in either pass up to date
    // over the visible picture tiles; called on this thread before tiles
    // are rendered (the workers only read them).
    void prepare_levels();

    // ---- the eyedropper ----
    // Picks the colour at a view point by the pick target: the picture's
    // composite, the current layer, the screen, or the document's exact
    // colour where the screen shows it within 3 per channel.
    void pick_color(int x, int y);
    // The current layer's pixel, when not transparent, becomes the select
    // or the back colour.
    void pick_layer_color_fg(int x, int y);
    void pick_layer_color_bg(int x, int y);

    // ---- options ----
    void set_show_flag1(bool on);  // smooth
    void set_show_flag2(bool on);  // supersample
    void set_show_flag3(bool on);  // refine
    void set_tool(short t);

    // ---- overlay paths ----
    void clear_guide_overlay() override;
    void add_guide_overlay(SubPath* sub_path) override;
    void clear_ruler_overlay() override;
    void add_ruler_overlay(SubPath* sub_path) override;
    void clear_brush_cursor_overlay();
    void add_brush_cursor_overlay(SubPath* sub_path);

    // ---- what the tools ask of the view hosting them ----
    // A plain picture view hosts no tools: each of these raises "not built".
    // The canvas view answers them all.
    Pic* get_picture() override;
    void* edit_owner() override;
    double view_angle() const override;
    Pos2d view_center() const override;
    int client_width() const override;
    int client_height() const override;
    POINT client_origin() const override;
    TCanvas* get_canvas() override;
    canvas_tool_flags& tool_flags() override;
    c_tablet* get_tablet() override;
    void feed_pen_points() override;

    // ---- state ----
    std::int32_t weight_table[256] = {};
    Pic* pic = nullptr;
    c_dib24* render_buffer = nullptr;  // owned
    c_dib24* blit_buffer = nullptr;    // owned
    std::uint8_t mirror_h = 0;
    std::uint8_t mirror_v = 0;
    TControl* control = nullptr;
    std::int32_t width = 0;
    std::int32_t height = 0;
    TCanvas* canvas = nullptr;
    double zoom = 1.0;
    double angle = 0.0;
    std::int32_t angle_tenths = 0;
    double center_x = 0.0;
    double center_y = 0.0;
    double cos_a = 1.0;
    double sin_a = 0.0;
    double cos_neg_a = 1.0;
    double sin_neg_a = 0.0;
    std::uint32_t last_change_time = 0;
    // When an edit's change last showed on the screen (on_picture_updated).
    std::uint32_t picture_shown_at = 0;
    double rot_center_x = 0.0;
    double rot_center_y = 0.0;
    std::int32_t next_update_row = 0;
    // Where in next_update_row the idle update goes on: a row of a big
    // picture's tiles can take longer than a whole idle step.
    std::int32_t next_update_column = 0;
    std::uint8_t smooth = 1;
    std::uint8_t supersample = 1;
    std::uint8_t refine = 1;
    std::int32_t ants_phase = 0;
    std::int32_t ants_row = 0;
    std::int16_t tool = 0;
    std::vector<std::int32_t> pic_tile_counts;
    std::vector<screen_tile> tiles;
    std::int32_t tiles_x = 0;
    std::int32_t tiles_y = 0;
    std::uint8_t show_paper = 0;
    std::unique_ptr<Path> guide_path;
    std::unique_ptr<Path> ruler_path;
    std::unique_ptr<Path> overlay_path;
    std::unique_ptr<Path> cursor_path;
    std::uint8_t key_ctrl_shown = 0;
    PicView* linked_view = nullptr;

    // The supersampling kernels' per-column sums, one entry per render
    // buffer column; resized with the buffers.
    std::vector<view_accumulator> accumulator;
    // Counts render_rect calls (tests and benchmarks watch the pipeline).
    std::atomic<std::uint64_t> render_rect_calls{0};
    // Whether the tiles of a row go to the task manager's workers (each
    // tile to one thread, with its own accumulator; the pixels are the
    // same): the smoothing pass's rows, and the direct pass's full rows
    // after a view change. On: a full redraw is a few hundred milliseconds
    // of sampling on one core, and the cores share it.
    bool use_workers = true;
    // The thread that made the view: it uses the view's own accumulator.
    std::thread::id owner_thread = std::this_thread::get_id();

protected:
    void rebuild_weight_table();
    void update_trig();
    // Everything a redraw after a transform change does.
    void redraw_after_change();
    // A mirror flag changed: every tile is rendered again.
    void change_mirror(std::uint8_t& flag, bool on);
    // After a transform change, moves the centre so that the picture point
    // p0 is under view point (vx, vy) again; redraws either way.
    void keep_point_under(Pos2d p0, double vx, double vy);
    screen_tile* tile_at(int column, int row);
    // Picture tile (column, row): when its change counter moved, remember
    // it and mark its footprint on screen for render.
    void check_pic_tile(int column, int row);
    // The footprint of the tile's pixels [left, right) x [top, bottom).
    void mark_pic_tile_footprint(int column, int row, int left = 0, int top = 0, int right = 64, int bottom = 64);
    // The picture tiles that can be visible, [c0, c1) x [r0, r1).
    void visible_pic_tiles(int& c0, int& r0, int& c1, int& r1);
    // Window output: blits a rectangle of the blit buffer to the window.
    void blit_to_window(HDC memory_dc, int x, int y, int w, int h);
    // Counts the blits to the window: marks drawn straight on the window
    // know when a render has painted over them.
    std::uint32_t window_blits = 0;
    // Draws the outline overlays of the picture and the view into a buffer.
    void draw_overlay_paths(c_dib24_base* buffer);
    void delete_buffers();
    void render_paper_rect(int e, int f, int w, int h);
    void draw_selection_outline(c_dib24_base* buffer, int e, int f, int w, int h, int phase);
    void pick_layer_color(int x, int y, bool back);
};

// The screen pixel at a screen point becomes the select or the back colour.
void pick_screen_color_fg(int x, int y);
void pick_screen_color_bg(int x, int y);

}  // namespace paint
