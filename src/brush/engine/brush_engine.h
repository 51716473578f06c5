// The brush engine: the one object that turns pen input into paint on a
// document. It owns the tip factory, the stamp and colour buffers, the brush
// types and the five pressure tables with their caches, and keeps the stroke
// state (brush, colour, counter) that the brush types and kernels read.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "brush/engine/pic_canvas.h"
#include "brush/engine/pressure_table.h"
#include "brush/kernels/dab_kernel_table.h"
#include "brush/kernels/dab_kernels.h"
#include "brush/kernels/dab_span.h"
#include "brush/stamp/brush_color_data.h"
#include "brush/stamp/brush_data.h"
#include "brush/stamp/dab_views.h"
#include "brush/tip/brush_bitmap_factory.h"
#include "brush/types/brush_type.h"
#include "foundation/geometry/geometry.h"
#include "foundation/ptrvector.h"
#include "foundation/tasks/running_average.h"
#include "image/bitmap/bitmap.h"
#include "image/vector/brush_engine_base.h"
#include "platform/core/ansi_string.h"
#include "platform/core/win_types.h"

namespace paint {

class Pic;
class c_brush;
class c_pen_points;
class ImageObject;
class c_draw_bitmap2;

// The pressure tables in order, each built from brush parameter 201 + index.
enum pressure_table_index : int {
    table_size = 0,
    table_opacity = 1,
    table_supplement = 2,
    table_supplement_back = 3,
    table_erase = 4,
    pressure_table_count = 5,
};

class BrushEngine : public CBrushEngine {
public:
    // Builds the engine for the maximum brush size of the settings (read
    // once; a change applies at the next start). Raises fp_bad_alloc.
    BrushEngine();
    ~BrushEngine() override;

    // Replays the stroke's points as a paint with undo on the picture's
    // current layer, inside command cmd::brush_freehand; the stroke brush is null after.
    void draw_pen_points(Pic* picture, void* owner, c_pen_points* stroke) override;
    // Renders the stroke's path into the current layer without an undo
    // record and returns the new attached object holding the layer's base
    // pixels. The select colour (with the transparent flag) and the current
    // brush are as before the call, also when it throws; a throw leaves the
    // document's edit closed and its layer as it was.
    ImageObject* draw_pen_path(Pic* picture, void* owner, c_pen_points* stroke) override;

    // ---- the stroke interface ----
    // Opens an edit with its undo record on the picture for the tool id and
    // prepares the stroke. A refused edit ("error" from the document)
    // changes nothing but the stroke-ending flag; a later failure closes the
    // edit again (without a record) before it passes on.
    void begin_paint(Pic* picture_arg, void* owner, std::int16_t tool) override;
    // Ends the stroke, commits and recomposites, closes the edit (pushing its
    // record); the picture field is null after.
    void end_paint() override;
    // The points of one stroke (picture pixels, pressure 0..4096, time in
    // milliseconds), constrained to the ruler, recorded on a vector layer and
    // handed to the current brush type.
    void pen_down(double x, double y, double pressure, double time) override;
    void pen_move(double x, double y, double pressure, double time) override;
    void pen_up(double x, double y, double pressure, double time) override;
    // Commits the paper and recomposites, when a picture is set.
    void update_picture();
    // The tentative tail, forwarded to the current type.
    void save_stroke_state();
    void restore_stroke_state();
    void restore_saved_tiles();
    // Puts the tail's start back on the paper when restore_saved_tiles left
    // it due (see c_brush_type::put_back_due_tiles); everything here that
    // draws or reads the paper calls it first, but pen_move for a settled
    // point, whose dabs put back what they prepare.
    void put_back_due_tiles();
    // The take-back of a tail another one follows from the same start (see
    // c_brush_type::restore_saved_tiles_for_next_tail).
    void restore_saved_tiles_for_next_tail();
    // The tail drawn last becomes part of the stroke (see
    // c_brush_type::keep_stroke_changes).
    void keep_tail();
    // Whether a tail's state may stay in the type once drawn, until the pen
    // feed takes it back or keeps it: with a type that needs no closing of
    // the tail, and while neither a vector stroke nor the anime log
    // records the stroke (the tail's points are not recorded as the
    // stroke's own).
    bool tail_can_be_kept() const;
    // The same for a tail that is left open: a curved stroke's last segment
    // waits for the next point or the release, as the finished stroke's
    // does, so that a curved stroke's tail may stay too.
    bool tail_can_stay_open() const;
    // Whether a tail may hold checkpoints partway along (see
    // c_brush_type::hold_tail_checkpoint): also a curved stroke's, whose
    // closing curve is drawn after the checkpoints and taken back with the
    // tail; not while a recording takes every point fed.
    bool tail_can_hold_checkpoints() const;
    // A checkpoint partway along a tail that stays in the type, and the way
    // back to it (see c_brush_type::hold_tail_checkpoint); false without a
    // type or when the type holds none.
    bool hold_tail_checkpoint(int slot);
    bool restore_tail_checkpoint(int slot);
    bool holds_tail_checkpoint(int slot) const;
    void drop_tail_checkpoint(int slot);
    void drop_tail_checkpoints();
    // The stroke takes a checkpoint as its own once the tail is taken back
    // (see c_brush_type::settle_at_tail_checkpoint); false without a type.
    bool settle_at_tail_checkpoint(int slot);
    // The current type's straight line; false without a type.
    bool draw_line(double x0, double y0, double size0, double x1, double y1, double size1);
    // The airbrush timer of the freehand tool.
    void on_timer();
    // Ends the vector stroke and the type's stroke; counts the stroke.
    void finish_stroke();
    // Mix mode 5: the colour buffers pick up the paper around (x, y).
    void pickup_color_at(double x, double y);
    // Pulls (x, y) onto the ruler while the picture shows it.
    void constrain_to_ruler(double& x, double& y) const;
    // Recording of a brush stroke on a vector layer.
    void begin_vector_stroke(std::int16_t tool);
    void record_pen_point(double x, double y, double pressure, double time);
    void end_vector_stroke();

    // The first type with this id; null when none has it.
    c_brush_type* find_brush_type(int type_id) const;
    // Takes ownership of a brush type, appended to the list.
    void add_brush_type(c_brush_type* type);

    // Rebuilds every table whose curve text of the stroke brush changed.
    void update_pressure_tables();
    // The idle reload of edited curves.
    void reload_pressure_curves() { update_pressure_tables(); }
    // Table k's amount at a pressure (0..4096, truncated; outside values and
    // NaN are limited to the table).
    int pressure_value(int k, double pressure) const;

    // The image every dab tip is made from (nothing for null).
    void set_tip_source(BrushBitmap* tip);
    // The next count tip requests are served by this tip.
    void set_tip_override(BrushBitmap* tip, int count);

    // Stroke colour := a packed 0x00BBGGRR colour, each channel x 256.
    void set_color(COLORREF colour);
    // The stroke brush, else the brush manager's current brush.
    c_brush* get_stroke_brush() const;
    // A span context for one dab row: no rows yet, count 0, the paint colour
    // and the engine's stroke colour as the only colour entry.
    void setup_span_context(dab_span_context& span, const rgb16& colour);

    // The stroke state of a new paint on the picture (Pic, owner and tool id
    // as the edit was opened with): stroke brush, brush type, stroke colour
    // mixed by supplement S, colour buffers, stroke tag, pressure tables;
    // then the type's begin_stroke.
    // With record_vector off no vector stroke is recorded (a path render).
    void prepare_stroke(Pic* picture_arg, void* owner, std::int16_t tool, bool record_vector = true);
    // The kernel of the running stroke: the erase or line-erase kernel for
    // the eraser and transparent painting (which then leave no stroke tags),
    // else the stroke brush's own, normal in place of multiply and screen
    // below full stroke opacity.
    dab_kernel_id get_stroke_kernel();

    // The bezier segment to the current type, nothing without one.
    void draw_bezier_segment(const Pos2d& p0, const Pos2d& c1, const Pos2d& c2, const Pos2d& p3, double pa,
                             double pb, double ta, double tb);
    // The cubic split at its middle, each half with its own pressure ramp.
    void draw_bezier_halves(const Pos2d& p0, const Pos2d& p1, const Pos2d& p2, const Pos2d& p3, double pa,
                            double pb, double pc);
    // The cubic as four quarters with the five pressures at their ends.
    void draw_bezier_quarters(const Pos2d& p0, const Pos2d& p1, const Pos2d& p2, const Pos2d& p3, double q0,
                              double q1, double q2, double q3, double q4);

    // ---- gradients and area fills, inside begin_paint / end_paint ----
    // The gradation tool's gradients from (x1, y1) to (x2, y2): straight
    // across the line, or circular around (x1, y1) out to (x2, y2).
    void fill_linear_gradient(double x1, double y1, double x2, double y2);
    void fill_radial_gradient(double x1, double y1, double x2, double y2);
    // The selection (or everything) in the foreground colour.
    void fill_selection();
    // The textured area fill of a mask over the rectangle, coloured from
    // the colour manager's gradient table through the texture plane.
    void fill_mask_tile(const c_bitmap_shift<unsigned char>& mask, int left, int top, int right, int bottom,
                        int value, const texture_plane_view& texture, dab_kernel_id kernel);
    // Normal, multiply or screen by setting::gradation_blend_index.
    dab_kernel_id gradient_kernel() const;

    // ---- the magic wand, the bucket and the mask painters ----
    // One click of the wand (selection) or the bucket (paint, or erase with
    // Alt) at a picture point, inside begin_paint / end_paint.
    void magic_wand_at(int x, int y);
    void bucket_fill_at(int x, int y);
    // Paints an 8-bit mask over the rectangle (clamped to the picture) with
    // a span kernel at opacity 0..256: coverage mask x opacity, or with a
    // selection (mask x selection x opacity) >> 8. Tiles whose mask block is
    // empty (or, with a selection, whose selection tile is) are skipped and
    // never prepared for undo.
    void fill_mask_with_kernel(const c_bitmap_shift<unsigned char>& mask, int left, int top, int right, int bottom,
                               int opacity, dab_kernel kernel);
    void fill_bitmap_with_kernel(c_bitmap<unsigned char>& mask, int left, int top, int right, int bottom,
                                 int opacity, dab_kernel kernel);
    // The stroke kernel (erase while the transparent colour is selected).
    void fill_mask(c_bitmap<unsigned char>& mask, int left, int top, int right, int bottom, int opacity);
    // The whole mask erased over the whole picture at full strength.
    void erase_mask(c_bitmap<unsigned char>& mask);
    // The brush's kernel (erase while the transparent colour is selected).
    void fill_mask_with_brush(const c_bitmap_shift<unsigned char>& mask, int left, int top, int right, int bottom,
                              int opacity);
    // Coloured between the two colours by the texture plane.
    void fill_mask_textured_with_brush(const c_bitmap_shift<unsigned char>& mask, int left, int top, int right,
                                       int bottom, int opacity, const texture_plane_view& texture);
    void fill_bitmap_textured_with_kernel(c_bitmap<unsigned char>& mask, int left, int top, int right, int bottom,
                                          int opacity, const texture_plane_view& texture, dab_kernel_id kernel);
    void fill_mask_textured(c_bitmap<unsigned char>& mask, int left, int top, int right, int bottom, int opacity,
                            const texture_plane_view& texture);
    // Test hook: when set, the mask painters run it in place of the kernel
    // they chose.
    dab_kernel fill_kernel_hook = nullptr;

    // The largest dab the buffers hold: trunc(1.5 x the maximum brush size).
    int dab_limit() const { return stamp.limit(); }

    std::int32_t pen_data1 = 0;
    std::int32_t pen_data2 = 0;
    std::int32_t pen_data3 = 0;
    std::unique_ptr<c_pen_points> recorded_stroke;  // the vector stroke being recorded, if any
    std::int16_t tool_id = 0;
    std::uint8_t first_segment = 0;
    BrushBitmapFactory tip_factory;
    c_brush_data stamp;
    c_brush_color_data color_data;
    c_running_average alpha_average;
    std::vector<std::unique_ptr<c_brush_type>> brush_types;
    c_brush_type* current_type = nullptr;
    Pic* picture = nullptr;
    // The work buffer the brush types paint on: the picture's paper while a
    // paint runs (tests may set a canvas of their own).
    c_brush_canvas* canvas = nullptr;  // not owned
    // The view of the painted picture's paper that canvas points at.
    c_pic_canvas pic_canvas{this};
    // The row tasks of large dabs, kept and queued again for every dab.
    std::vector<std::unique_ptr<c_draw_bitmap2>> row_tasks;
    c_brush* stroke_brush = nullptr;  // not owned
    // Blue, green, red (each 8 bits x 256) and 65025 while painting.
    std::uint16_t stroke_color[4] = {0, 0, 0, 0};
    std::int16_t stroke_counter = 0;
    std::uint8_t stroke_ending = 0;
    std::array<AnsiString, pressure_table_count> curve_texts;
    std::array<pressure_table, pressure_table_count> tables;
    std::array<c_prs_table_cache_list, pressure_table_count> table_caches;

private:
    // Tables 0 to 2 the identity, 3 and 4 all zero.
    void init_pressure_tables();
    // The document's paper is no longer the work buffer.
    void release_canvas();
};

// The program's brush engine (the first one alive), or null.
BrushEngine* get_brush_engine();

// A cubic bezier split at t = 1/2 (de Casteljau): the first half into
// first[0..3], the second into second[0..3].
void split_bezier(const Pos2d& p0, const Pos2d& p1, const Pos2d& p2, const Pos2d& p3, Pos2d* first, Pos2d* second);

// The segment with pressures and times at both ends through the engine's
// current type; nothing for a null engine.
void draw_bezier(BrushEngine* engine, double x0, double y0, double c1x, double c1y, double c2x, double c2y,
                 double x3, double y3, double p0, double p1, double t0, double t1);

}  // namespace paint
