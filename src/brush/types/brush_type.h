// The brush type base: turns the stream of pen points (x, y, pressure, time)
// of a stroke into dabs. Points are joined by a smooth curve (brush
// parameter 12) or straight segments; dabs are placed along them at a
// spacing that follows the dab radius (or, for spray brushes, at a rate in
// time); each dab position passes the lattice, the pixel pen, the symmetry
// copies and the canvas division before it is stamped through the dab
// kernels, row by row.
//
// Pressures run 0..4096, times are milliseconds, coordinates picture pixels.
// Every operation runs on the user-interface thread; only the rows of one
// dab go to worker threads, and stamp_dab returns when all are drawn.
#pragma once

#include <cstdint>
#include <optional>
#include <random>

#include "brush/kernels/dab_kernel_table.h"
#include "brush/kernels/dab_span.h"
#include "brush/types/brush_canvas.h"
#include "brush/types/stroke_state.h"
#include "foundation/geometry/color.h"
#include "foundation/geometry/geometry.h"

namespace paint {

class BrushEngine;
class c_brush;
class BrushBitmap;
struct dab_row_chain;

using kernel_override = std::optional<dab_kernel_id>;

class c_brush_type {
public:
    c_brush_type() = default;
    virtual ~c_brush_type() = default;
    c_brush_type(const c_brush_type&) = delete;
    c_brush_type& operator=(const c_brush_type&) = delete;

    // The foreground colour as three bytes.
    virtual Rgb stroke_rgb();
    // Fills a row's span context with the dab colour through the engine.
    virtual void setup_span(dab_span_context& span, const rgb16& colour);
    // Draws one dab: jitter, rotation, tip, colour, stamp, rows, blur.
    virtual void stamp_dab(c_brush_canvas* buffer, double x, double y, double rad, const rgb16& colour,
                           kernel_override override_kernel);
    // One dab repeated by the canvas division mode (with the border inner
    // dab first).
    virtual void dab_at(c_brush_canvas* buffer, double x, double y, double rad, const rgb16& colour);
    // One dab and its rotational and mirror symmetry copies.
    virtual void dab_symmetric(c_brush_canvas* buffer, double x, double y, double rad, const rgb16& colour);
    // Every dab position: the lattice, the pixel pen, else dab_symmetric.
    virtual void step_dab(c_brush_canvas* buffer, double x, double y, double rad, const rgb16& colour);
    // A straight segment with pressures and times at both ends; false when
    // the work buffer could not be prepared.
    virtual bool draw_segment(double x0, double y0, double p0, double x1, double y1, double p1, double t0,
                              double t1);
    // Takes the next point into the curve history and draws the curve
    // segment it completes.
    virtual void draw_segment_curved(double x, double y, double pressure, double time);
    virtual void pen_down(double x, double y, double pressure, double time);
    virtual void pen_move(double x, double y, double pressure, double time);
    virtual void pen_up(double x, double y, double pressure, double time);
    // The closing curve segment without ending the stroke.
    virtual void pen_flush(double x, double y, double pressure, double time);
    // Takes the stroke brush and kernel; resets the per-stroke flags.
    virtual void begin_stroke();
    // Draws the pending pixel of the pixel pen.
    virtual void end_stroke();
    // The three 16-bit channels (blue, green, red) the kernels read.
    virtual std::uint16_t* stroke_color();
    // The engine's airbrush timer.
    virtual void on_timer() {}

    // Draws the cubic bezier q0 .. q3 with the pressure running from pa to
    // pb and the time from ta to tb, cut into chords under half a pixel.
    virtual void subdivide_bezier(const Pos2d& q0, const Pos2d& q1, const Pos2d& q2, const Pos2d& q3, double pa,
                                  double pb, double ta, double tb);
    // A straight line whose dab size runs from size0 to size1.
    bool draw_line(double x0, double y0, double size0, double x1, double y1, double size1);
    // Makes the work buffer ready for a rectangle; while a snapshot is held
    // every tile it touches is saved once.
    bool prepare_area(int left, int top, int width, int height);

    // The tentative tail of a stabilised stroke: save_stroke_state keeps
    // everything later dabs depend on (the type's fields, the engine's
    // stroke colour, colour buffers, running average, tip turn and the
    // brush random generator) and holds the picture's tiles as they are;
    // restore_stroke_state closes the tail's curve and puts the state back,
    // restore_saved_tiles the tiles.
    void save_stroke_state();
    void restore_stroke_state();
    void restore_saved_tiles();
    // While a tail checkpoint is held, restore_saved_tiles leaves the tiles
    // due back until going back to a checkpoint makes that needless, or
    // until this: the engine calls it before anything that draws or reads
    // the paper but a settled point (whose dabs put back the blocks they
    // prepare, put_back_due_blocks), and the type before a tail's dabs
    // prepare an area. When the take-back was one for the next tail
    // (restore_saved_tiles_for_next_tail), only the tiles the tail wrote go
    // back and every copy stays, as that take-back leaves them without a
    // checkpoint.
    void put_back_due_tiles();
    // Those of the tiles' blocks the rectangle reaches alone; the rest stay
    // due.
    void put_back_due_blocks(int left, int top, int width, int height);
    // The take-back of a tail after which the stroke goes on and draws
    // another: only the tiles the tail wrote go back, and every copy stays
    // for the next tail's start (save_stroke_state), which needs no new copy
    // of a tile it touches again. Settled points laid before it drop the
    // blocks they prepare from the copies, whose start changes; anything
    // else the engine does drops them all (drop_kept_tiles). With a
    // checkpoint held, or reuse_tail_tiles off: restore_saved_tiles.
    void restore_saved_tiles_for_next_tail();
    void drop_kept_tiles();
    static bool reuse_tail_tiles;
    // The tail becomes part of the stroke: its pixels, the state it left and
    // the colour buffers stay, the saved copies are dropped.
    void keep_stroke_changes();
    // Checkpoints partway along a tail, each in a slot of its own
    // (0 .. tail_checkpoint_slots - 1): the stroke state, the colour buffers
    // and the paper as they are at the hold, kept across the tail's
    // take-back, so that a later tail that starts with the same points goes
    // back to one instead of laying them again. A curved stroke's closing
    // curve, drawn after them, is taken back with the tail. False (and
    // nothing held in the slot) when no tail is held. A new checkpoint in a
    // slot drops the slot's last.
    static constexpr int tail_checkpoint_slots = c_brush_canvas::checkpoint_slots;
    bool hold_tail_checkpoint(int slot);
    // Back to the slot's checkpoint, inside a tail begun since: its tiles
    // are saved for the tail's take-back first. The other slots stay valid
    // for the moments they hold. False when the slot holds none.
    bool restore_tail_checkpoint(int slot);
    void drop_tail_checkpoint(int slot);
    // Outside a tail (once it is taken back): the stroke takes the slot's
    // checkpoint as its own, the paper, the state and the colour buffers as
    // they were at its hold, as laying the points before it on the stroke
    // gives them when the stroke is where that tail started. The other
    // slots stay valid; the copies of the tail's start go. False (nothing
    // changed) when the slot holds none or a tail is held.
    bool settle_at_tail_checkpoint(int slot);
    // Every slot; free_blocks: the memory kept for the next ones goes too.
    void drop_tail_checkpoints(bool free_blocks = false);
    // Whether the tail's state may stay in the type until it is taken back:
    // a curved stroke's tail is closed on the picture by the restore.
    bool tail_state_can_stay() const { return !curve_flag; }
    // Writes or reads back (by the store's direction) the fields drawing
    // changes; a type with fields of its own adds them after the base's.
    virtual void keep_stroke_state(stroke_state_store& store);

    // Dab colour (Part of stamp_dab, public for the types and tests).
    void mix_dab_color(c_brush_canvas* buffer, int ix, int iy, rgb16& colour);
    int supplement_amount() const;
    void blur_dab(c_brush_canvas* buffer, int left, int top);
    void sum_coverage(c_brush_canvas* buffer, int x, int y, int& sum, int& count) const;
    int probe_stroke_tag(c_brush_canvas* buffer, int x, int y) const;

    // Draws the dab whose stamp lies at (left, top) with the tip size s.
    void draw_dab_rows(c_brush_canvas* buffer, int left, int top, const rgb16& colour,
                       kernel_override override_kernel, int s);
    // Notes on the work buffer that a selection-brush dab adds to the
    // selection. Called once per dab on the calling thread, before any row is
    // drawn: the rows themselves may run on the workers.
    void mark_selection_painted(c_brush_canvas* buffer) const;
    // Runs the kernel chain over one row.
    void apply_dab_kernel(dab_span_context& span, kernel_override override_kernel);
    void init_span_context(dab_span_context& span);
    // The row body: row y over columns x0 .. x1 - 1 of the dab at (left,
    // top). Safe on any thread while the dab is drawn.
    void draw_dab_row(c_brush_canvas* buffer, int y, int x0, int x1, int left, int top, const rgb16& colour,
                      kernel_override override_kernel);
    // Rows y0 .. y1 - 1 of a dab whose rows run the kernel chain and
    // nothing else, the chain taken once for the dab, on the calling thread.
    void draw_plain_rows(c_brush_canvas* buffer, const dab_row_chain& chain, int y0, int y1, int x0, int x1,
                         int left, int top, const rgb16& colour);

    // The radius of the brush at a pressure (the size table when the size
    // follows pressure).
    double radius_at(double pressure) const;
    // The work buffer of the running paint (the engine's).
    c_brush_canvas* work_buffer() const;

    // The state of the stroke, in the order the engine's types keep it.
    std::uint8_t snapshot_held = 0;
    double distance_since_dab = 0;
    double current_x = 0, current_y = 0, current_pressure = 0;
    std::int32_t prepared_left = 0, prepared_top = 0, prepared_right = 0, prepared_bottom = 0;
    std::int32_t point_count = 0;
    Pos2d p0, p1, p2;
    double time1 = 0, time2 = 0;
    double newest_pressure = 0;
    stroke_state_store snapshot;
    std::mt19937 snapshot_random;
    // Bit s: slot s holds a checkpoint.
    std::uint8_t checkpoint_held = 0;
    // The tail's start is due back on the paper (see put_back_due_tiles),
    // and whether a next tail follows it (the copies then stay).
    std::uint8_t tiles_back_due = 0;
    std::uint8_t tiles_back_for_next_tail = 0;
    // The tile copies are the paper as it is, kept for the next tail (see
    // restore_saved_tiles_for_next_tail).
    std::uint8_t tiles_kept = 0;
    stroke_state_store checkpoint[tail_checkpoint_slots];
    std::mt19937 checkpoint_random[tail_checkpoint_slots];
    double cos_phase = 0, sin_phase = 0;
    double travel_direction = 0;
    double spin_angle = 0, spin_step = 0;
    std::uint8_t curve_flag = 1;
    std::uint8_t spray_flag = 0;
    double next_spray_time = 0;
    dab_kernel_id kernel = dab_kernel_id::dab_normal;
    std::int32_t type_id = 0;
    BrushEngine* engine = nullptr;     // not owned
    c_brush* stroke_brush = nullptr;  // not owned
    double dab_pressure = 0;
    double opacity_factor = 1.0;
    std::uint8_t pixel_first = 1;
    double pixel_prev_x = 0, pixel_prev_y = 0, pixel_pending_x = 0, pixel_pending_y = 0;
    double pixel_prev_radius = 0, pixel_pending_radius = 0;
    double dab_opacity = 255.0;
    std::uint8_t first_dab = 1;
    std::int32_t dab_counter = 0;
    // Blue, green, red and the cell's flag value, carried from dab to dab by
    // mix modes 3 and 4; zero at the start.
    std::uint16_t paint_cells[8][4] = {};

private:
    void step_by_distance(double x0, double y0, double pr0, double x1, double y1, double pr1);
    void step_by_time(double x0, double y0, double pr0, double x1, double y1, double pr1, double t0, double t1);
    void step_line(double x0, double y0, double r0, double x1, double y1, double r1);
    // prepare_area without putting due tiles back.
    bool prepare_tiles(int left, int top, int width, int height);
    // The copies a held tail, its checkpoints or kept tiles take of the
    // tile's blocks before they are written.
    void keep_tile_copies(c_brush_canvas& buffer, int column, int row, c_brush_canvas::block_mask blocks);
    // The blocks written since the slot's hold, each written back from the
    // checkpoint's copy (its rectangle prepared and the copies others keep
    // taken first): the paper as it was at the hold.
    void write_back_checkpoint_blocks(c_brush_canvas& buffer, int slot);
    void dab_opacity_at(double p);
    void pick_stroke_tag(c_brush_canvas* buffer, double x, double y);
};

}  // namespace paint
