// The other brush types: a stamp of the paper under the first dab (s1), a
// fan of fixed dab chains (p4), a spray cone aimed by the pen's tilt (a1),
// random erasing dabs (t1), parallel copies drawn at the stroke's end (t3),
// rows of dabs across the stroke (t4), a ring of dabs (t5) and dabs that
// move to the least covered spot nearby (t6).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "brush/tip/brush_bitmap.h"
#include "brush/types/brush_type.h"
#include "foundation/dib.h"

namespace paint {

// The stamp: the first dab of a stroke is drawn, then the coverage of the
// paper around it becomes the tip of every dab until the stroke ends.
class c_bt_s1 : public c_brush_type {
public:
    static constexpr int id = 5;
    // Dabs the captured tip is handed out for: the rest of any stroke.
    static constexpr int capture_tip_count = 1000000;
    c_bt_s1() { type_id = id; }
    ~c_bt_s1() override;

    void begin_stroke() override;
    void step_dab(c_brush_canvas* buffer, double x, double y, double rad, const rgb16& colour) override;
    // Ends the captured tip (the pixel pen's pending pixel is not drawn).
    void end_stroke() override;
    void keep_stroke_state(stroke_state_store& store) override;

    std::unique_ptr<c_dib24> capture_bitmap;
    std::unique_ptr<BrushBitmap> capture_tip;
    std::uint8_t first_position = 1;

private:
    void capture(c_brush_canvas* buffer, double x, double y);
};

// One node of a p4 chain.
struct c_ki {
    double x = 0, y = 0;
    double radius = 0;
};

// Five chains of eleven nodes fanning out downward from the first dab of a
// stroke; every dab redraws all 55 nodes with the dab radius.
class c_bt_p4 : public c_brush_type {
public:
    static constexpr int id = 13;
    static constexpr int chain_count = 5;
    static constexpr int chain_nodes = 11;
    // Sideways and downward distance between nodes, in pixels.
    static constexpr double node_step = 10;
    c_bt_p4();

    void begin_stroke() override;
    void step_dab(c_brush_canvas* buffer, double x, double y, double rad, const rgb16& colour) override;
    void keep_stroke_state(stroke_state_store& store) override;

    std::array<std::array<c_ki, chain_nodes>, chain_count> chains;
    std::uint8_t first_position = 1;
};

// A spray of dots in a cone the pen's tilt points; the active view's
// rotation and mirroring turn the tilt like they turn the picture.
class c_bt_a1 : public c_brush_type {
public:
    static constexpr int id = 51;
    // The radius of one sprayed dot.
    static constexpr double dot_radius = 1.2;
    c_bt_a1() { type_id = id; }

    void step_dab(c_brush_canvas* buffer, double x, double y, double rad, const rgb16& colour) override;
    // One dab 3 r away along the cone direction.
    virtual void dab_at_cone(c_brush_canvas* buffer, double x, double y, double r, double dx, double dy, double dz,
                             double radius, const rgb16& colour);
    // Dots of radius d on a grid of n steps around the cone's centre, drawn
    // less often the farther they lie from the pen.
    virtual void spray_cone(c_brush_canvas* buffer, double x, double y, double rad, double dx, double dy, double dz,
                            double d, int n, const rgb16& colour);
};

// Random erasing dabs: the lighter the pressure, the more dabs erase and the
// stronger; from pressure 999 on none do.
class c_bt_t1 : public c_brush_type {
public:
    static constexpr int id = 201;
    c_bt_t1() { type_id = id; }
    void step_dab(c_brush_canvas* buffer, double x, double y, double rad, const rgb16& colour) override;
};

struct c_bt_point {
    double x = 0, y = 0, radius = 0, opacity = 0;
};

// The stroke, and at its end six parallel copies 0.7 brush sizes apart
// across the line from its first to its last dab.
class c_bt_t3 : public c_brush_type {
public:
    static constexpr int id = 203;
    // Copies on each side of the stroke.
    static constexpr int copies_per_side = 3;
    static constexpr double copy_spacing = 0.7;
    c_bt_t3() { type_id = id; }

    void step_dab(c_brush_canvas* buffer, double x, double y, double rad, const rgb16& colour) override;
    void end_stroke() override;
    void keep_stroke_state(stroke_state_store& store) override;

    rgb16 colour_of_stroke;
    c_brush_canvas* stroke_buffer = nullptr;  // not owned
    std::vector<c_bt_point> points;
};

// Thirteen dabs in a row across the direction of travel, 0.4 radii apart,
// each drawn twice; the first position of a stroke only sets the direction.
class c_bt_t4 : public c_brush_type {
public:
    static constexpr int id = 204;
    static constexpr int row_half = 6;
    static constexpr double row_spacing = 0.4;
    c_bt_t4() { type_id = id; }

    void begin_stroke() override;
    void step_dab(c_brush_canvas* buffer, double x, double y, double rad, const rgb16& colour) override;
    void keep_stroke_state(stroke_state_store& store) override;

    std::uint8_t first_position = 1;
    double previous_x = 0, previous_y = 0;
};

// Thirteen dabs of the brush size on a circle of the brush size, 30 degrees
// apart from the direction the pen came from.
class c_bt_t5 : public c_brush_type {
public:
    static constexpr int id = 205;
    static constexpr int ring_dabs = 13;
    c_bt_t5() { type_id = id; }

    void begin_stroke() override;
    void step_dab(c_brush_canvas* buffer, double x, double y, double rad, const rgb16& colour) override;
    void keep_stroke_state(stroke_state_store& store) override;

    std::uint8_t first_position = 1;
    double previous_x = 0, previous_y = 0;
};

// A dab a fifth of the radius that moves, within the radius, to the spot
// where squared distance plus coverage is least.
class c_bt_t6 : public c_brush_type {
public:
    static constexpr int id = 206;
    c_bt_t6() { type_id = id; }
    void step_dab(c_brush_canvas* buffer, double x, double y, double rad, const rgb16& colour) override;
};

}  // namespace paint
