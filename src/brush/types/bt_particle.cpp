#include "brush/types/bt_particle.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "brush/brush.h"
#include "brush/engine/brush_engine.h"
#include "brush/params/brush_param_table.h"
#include "brush/types/brush_random.h"

namespace paint {

namespace {

constexpr double pi = std::numbers::pi;
// A p3 walk stops before a cell whose reference value is above this.
constexpr int line_reference = 50;

}  // namespace

rgb16 darken_value(const rgb16& colour)
{
    c_hsv hsv;
    rgb_to_hsv(hsv, RGB(colour.r >> 8, colour.g >> 8, colour.b >> 8));
    hsv.v = static_cast<BYTE>(std::max(0, hsv.v - 5));
    Rgb out;
    hsv_to_rgb(out, hsv);
    return rgb_to_rgb16(out);
}

void c_bt_particle::setup_span(dab_span_context& span, const rgb16& colour)
{
    c_brush_type::setup_span(span, colour);
    if (current)
        span.color = current->colour;
}

void c_bt_particle::begin_stroke()
{
    c_brush_type::begin_stroke();
    current = nullptr;
}

void c_bt_particle::end_stroke() { c_brush_type::end_stroke(); }

void c_bt_particle::keep_stroke_state(stroke_state_store& store)
{
    c_brush_type::keep_stroke_state(store);
    std::size_t count = particles.size();
    store.keep(count);
    if (store.restoring()) {
        // Particles born while the tail was drawn go with it.
        particles.resize(std::min(count, particles.size()));
        while (particles.size() < count)
            particles.push_back(std::make_unique<c_particle>());
    }
    std::ptrdiff_t current_index = -1;
    for (std::size_t i = 0; i < particles.size(); ++i)
        if (particles[i].get() == current)
            current_index = std::ptrdiff_t(i);
    store.keep(current_index);
    for (const auto& particle : particles) {
        c_particle& p = *particle;
        store.keep(p.offset);
        store.keep(p.velocity_y);
        store.keep(p.target_x);
        store.keep(p.target_y);
        store.keep(p.x);
        store.keep(p.y);
        store.keep(p.size);
        store.keep(p.respawn);
        store.keep(p.colour);
        store.keep(p.tag);
    }
    if (store.restoring())
        current = current_index >= 0 && std::size_t(current_index) < particles.size()
                      ? particles[std::size_t(current_index)].get()
                      : nullptr;
}

std::uint16_t* c_bt_particle::stroke_color() { return current ? current->colour : c_brush_type::stroke_color(); }

void c_bt_particle::set_start_colour(c_particle& particle, const rgb16& colour) const
{
    std::uint32_t s = 256;
    if (stroke_brush)
        s = std::min<std::uint32_t>(stroke_brush->uparam(bp_supplement_s), 256);
    const std::uint16_t* k = engine ? engine->stroke_color : particle.colour;
    const std::uint32_t dab[3] = {colour.b, colour.g, colour.r};
    std::uint16_t mixed[4];
    for (int c = 0; c < 3; ++c)
        mixed[c] = static_cast<std::uint16_t>((dab[c] * s + k[c] * (256 - s)) >> 8);
    mixed[3] = engine ? engine->stroke_color[3] : particle.colour[3];
    std::copy(mixed, mixed + 4, particle.colour);
}

c_particle* c_bt_particle::add_particle(const rgb16& colour)
{
    particles.push_back(std::make_unique<c_particle>());
    c_particle* particle = particles.back().get();
    set_start_colour(*particle, colour);
    return particle;
}

Pos2d c_bt_particle::across() const
{
    return Pos2d(std::cos(pi / 2 - travel_direction), std::sin(pi / 2 - travel_direction));
}

void c_bt_particle::dab_particle(c_brush_canvas* buffer, c_particle& particle, double rad, const rgb16& colour)
{
    particle.size = rad;
    current = &particle;
    dab_symmetric(buffer, particle.x, particle.y, rad, colour);
}

void c_bt_p1::step_dab(c_brush_canvas* buffer, double x, double y, double rad, const rgb16& colour)
{
    if (particles.empty())
        for (int i = 0; i < 3; ++i)
            for (int sign : {1, -1})
                add_particle(colour)->offset = sign * i;
    Pos2d a = across();
    for (const auto& particle : particles) {
        particle->x = x + particle->offset * rad * a.x;
        particle->y = y + particle->offset * rad * a.y;
        dab_particle(buffer, *particle, rad, colour);
    }
}

void c_bt_p1b::step_dab(c_brush_canvas* buffer, double x, double y, double rad, const rgb16& colour)
{
    if (particles.empty()) {
        add_particle(colour)->tag = 0;
        for (double offset : {1.5, -1.5}) {
            c_particle* side = add_particle(colour);
            side->offset = offset;
            side->tag = 1;
        }
    }
    Pos2d a = across();
    for (const auto& particle : particles) {
        particle->x = x + particle->offset * rad * a.x;
        particle->y = y + particle->offset * rad * a.y;
        dab_particle(buffer, *particle, rad, particle->tag == 0 ? darken_value(colour) : colour);
    }
}

void c_bt_p2::spawn(c_particle& particle, double x, double y, double rad, const rgb16& colour)
{
    particle.x = x;
    particle.y = y;
    particle.size = rad;
    double theta = brush_rand15() * 2 * pi / 32767;
    particle.offset = rad * std::cos(theta);
    particle.velocity_y = rad * std::sin(theta);
    set_start_colour(particle, colour);
}

void c_bt_p2::step_dab(c_brush_canvas* buffer, double x, double y, double rad, const rgb16& colour)
{
    if (particles.size() < max_particles)
        spawn(*add_particle(colour), x, y, rad, colour);
    for (const auto& particle : particles) {
        particle->x += particle->offset;
        particle->y += particle->velocity_y;
        double dx = particle->x - x;
        double dy = particle->y - y;
        if (dab_counter == 0 || dx * dx + dy * dy > 64 * rad * rad)
            spawn(*particle, x, y, rad, colour);
        dab_particle(buffer, *particle, rad, colour);
    }
    ++dab_counter;
}

void c_bt_p3::begin_stroke()
{
    c_bt_particle::begin_stroke();
    for (const auto& particle : particles)
        particle->respawn = 1;
}

void c_bt_p3::step_dab(c_brush_canvas* buffer, double x, double y, double rad, const rgb16& colour)
{
    if (particles.empty())
        for (int i = 0; i < 10; ++i)
            for (int sign : {1, -1}) {
                c_particle* particle = add_particle(colour);
                particle->offset = sign * i;
                particle->x = x;
                particle->y = y;
                particle->size = rad;
                particle->respawn = 1;
            }
    Pos2d a = across();
    for (const auto& particle : particles) {
        particle->target_x = x + particle->offset * rad * a.x;
        particle->target_y = y + particle->offset * rad * a.y;
        if (particle->respawn) {
            particle->x = x;
            particle->y = y;
            particle->respawn = 0;
        } else {
            walk_to_target(*particle);
        }
        dab_particle(buffer, *particle, rad, colour);
    }
}

void c_bt_p3::walk_to_target(c_particle& particle)
{
    double s = particle.size;
    double cx = particle.x - s;
    double cy = particle.y - s;
    double dx = particle.target_x - particle.x;
    double dy = particle.target_y - particle.y;
    double length = std::sqrt(dx * dx + dy * dy);
    // A distance beyond any picture is not walked step by step.
    if (!std::isfinite(length) || length > 1e6) {
        particle.x = particle.target_x;
        particle.y = particle.target_y;
        return;
    }
    int n = std::max(1, static_cast<int>(length) * 4);
    double sx = dx / n;
    double sy = dy / n;
    c_brush_canvas* buffer = work_buffer();
    bool cells = buffer && buffer->paper.rows && buffer->width() > 0 && buffer->height() > 0;
    for (int i = 0; i < n; ++i) {
        if (cells) {
            auto ix = static_cast<int>(std::trunc(cx + 1 + sx));
            auto iy = static_cast<int>(std::trunc(cy + 1 + sy));
            // Tagging strokes write their tags over the reference byte, so
            // the walk asks for the reference layer's alpha itself.
            const bool inside = buffer->inside(ix, iy);
            if (buffer->reference_at(inside ? ix : 0, inside ? iy : 0) > line_reference)
                break;
        }
        cx += sx;
        cy += sy;
    }
    particle.x = cx + s;
    particle.y = cy + s;
}

}  // namespace paint
