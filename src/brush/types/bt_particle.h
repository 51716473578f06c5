// The particle brushes: each dab is drawn not at the pen but at the
// particles the brush carries, each with its own colour. p1 draws lines
// beside the stroke, p1b three lines with a darker middle one, p2 a spray of
// particles flying away from the pen, p3 particles that walk beside the
// stroke and are held back by the lines of the reference layer.
//
// Particles are made by the first dab that finds none (p2: one per dab up to
// twenty) and live as long as the type, so they and their colours carry over
// from stroke to stroke.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "brush/types/brush_type.h"

namespace paint {

struct c_particle {
    virtual ~c_particle() = default;

    // Place across the stroke in dab radii (p1, p1b, p3); p2: the x part of
    // the velocity.
    double offset = 0;
    double velocity_y = 0;  // p2
    double target_x = 0, target_y = 0;  // p3
    double x = 0, y = 0;  // the centre of its dab
    double size = 0;      // the radius of its dab
    std::uint8_t respawn = 0;  // p3: jump to the pen at the next dab
    // Blue, green, red as the kernels read them, and the stroke's fourth
    // value.
    std::uint16_t colour[4] = {};
    std::int32_t tag = 0;  // p1b: 0 marks the centre particle
};

class c_bt_particle : public c_brush_type {
public:
    // The kernels paint the current particle's dab with its colour.
    void setup_span(dab_span_context& span, const rgb16& colour) override;
    void begin_stroke() override;
    void end_stroke() override;
    // The current particle's colour, else the engine's stroke colour.
    std::uint16_t* stroke_color() override;
    // The particles (their number, places, speeds and colours) and the
    // current one.
    void keep_stroke_state(stroke_state_store& store) override;

    std::vector<std::unique_ptr<c_particle>> particles;
    c_particle* current = nullptr;

protected:
    // A particle with its start colour: the dab colour mixed with the
    // engine's stroke colour by the stroke-start supplement.
    c_particle* add_particle(const rgb16& colour);
    void set_start_colour(c_particle& particle, const rgb16& colour) const;
    // The unit vector across the direction of travel.
    Pos2d across() const;
    // Draws the particle's dab with its colour.
    void dab_particle(c_brush_canvas* buffer, c_particle& particle, double rad, const rgb16& colour);
};

class c_bt_p1 : public c_bt_particle {
public:
    static constexpr int id = 10;
    c_bt_p1() { type_id = id; }
    void step_dab(c_brush_canvas* buffer, double x, double y, double rad, const rgb16& colour) override;
};

class c_bt_p1b : public c_bt_particle {
public:
    static constexpr int id = 100;
    c_bt_p1b() { type_id = id; }
    void step_dab(c_brush_canvas* buffer, double x, double y, double rad, const rgb16& colour) override;
};

class c_bt_p2 : public c_bt_particle {
public:
    static constexpr int id = 11;
    static constexpr std::size_t max_particles = 20;
    c_bt_p2() { type_id = id; }
    void step_dab(c_brush_canvas* buffer, double x, double y, double rad, const rgb16& colour) override;
    // Puts the particle at the pen with a random direction and a speed of
    // one radius per dab.
    void spawn(c_particle& particle, double x, double y, double rad, const rgb16& colour);
};

class c_bt_p3 : public c_bt_particle {
public:
    static constexpr int id = 12;
    c_bt_p3() { type_id = id; }
    void step_dab(c_brush_canvas* buffer, double x, double y, double rad, const rgb16& colour) override;
    // Every particle starts the stroke at the pen.
    void begin_stroke() override;
    // Walks the particle toward its target in quarter pixels, stopping
    // before a cell whose reference value is above 50.
    void walk_to_target(c_particle& particle);
};

// The colour with its HSV value lowered by 5 (the p1b centre line).
rgb16 darken_value(const rgb16& colour);

}  // namespace paint
