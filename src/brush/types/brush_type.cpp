// The stroke stepping of the brush type base: points to segments, segments
// to dab positions.
#include "brush/types/brush_type.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "brush/brush.h"
#include "brush/color_mgr.h"
#include "brush/engine/brush_engine.h"
#include "brush/kernels/stroke_tags.h"
#include "brush/types/brush_random.h"
#include "brush/types/stroke_geometry.h"
#include "foundation/services.h"
#include "image/vector/pen_points.h"

namespace paint {

namespace {

constexpr double pi = std::numbers::pi;

// The share of the handle length a smooth curve gives its control points.
constexpr double handle_share = 0.3889;

bool size_follows_pressure(const c_brush& brush) { return (brush.pressure_target & pressure_size_bit) != 0; }
bool opacity_follows_pressure(const c_brush& brush) { return (brush.pressure_target & pressure_opacity_bit) != 0; }

// The angle at c from a to b, folded into 0..pi.
double turn_angle(const Pos2d& a, const Pos2d& b, const Pos2d& c)
{
    // A reflex angle is folded to its smaller side: 3/2 pi becomes pi/2. A straight run through c
    // gives pi and a sharp reversal a value near 0.
    double angle = std::fabs(angle_between(a, b, c));
    return angle > pi ? 2 * pi - angle : angle;
}

}  // namespace

Rgb c_brush_type::stroke_rgb() { return get_select_color_bytes(); }

void c_brush_type::setup_span(dab_span_context& span, const rgb16& colour)
{
    if (engine)
        engine->setup_span_context(span, colour);
    else
        span.paint_color = colour;
}

std::uint16_t* c_brush_type::stroke_color() { return engine ? engine->stroke_color : nullptr; }

// One slot number addresses the colour data and the stroke state alike, so both need the same
// count. Held slots are bits of the one-byte checkpoint_held, hence at most 8.
static_assert(c_brush_color_data::checkpoint_slots == c_brush_type::tail_checkpoint_slots &&
              c_brush_type::tail_checkpoint_slots <= 8);

// Null without an engine. prepare_tiles then reports success and the walks go on, so step_dab can
// be handed a null canvas.
c_brush_canvas* c_brush_type::work_buffer() const { return engine ? engine->canvas : nullptr; }

void c_brush_type::begin_stroke()
{
    if (engine) {
        stroke_brush = engine->get_stroke_brush();
        kernel = engine->get_stroke_kernel();
    }
    pixel_first = 1;
    first_dab = 1;
    dab_counter = 0;
    // Comes after the new brush and kernel are set and also frees the spare blocks. Once no
    // checkpoint is held, a tail's start still due goes back on the paper here, before the new
    // stroke paints.
    drop_tail_checkpoints(true);
}

// Needs stroke_brush set. Pressure passes through the engine's size table first; without an engine
// the raw pressure is used. When size ignores pressure, the result is plainly half the brush size.
double c_brush_type::radius_at(double pressure) const
{
    double r = stroke_brush->size / 2;
    if (!size_follows_pressure(*stroke_brush))
        return r;
    double v = engine ? engine->pressure_value(table_size, pressure) : pressure;
    return pressure_size(r, v, stroke_brush->dparam(bp_min_size), stroke_brush->antialias != 0);
}

void c_brush_type::pen_down(double x, double y, double pressure, double time)
{
    current_x = x;
    current_y = y;
    current_pressure = pressure;
    p0 = Pos2d(x - 1, y - 1);
    p1 = Pos2d(x, y);
    newest_pressure = pressure;
    point_count = 1;
    time1 = time;
    if (stroke_brush) {
        curve_flag = stroke_brush->iparam(bp_curve_interpolation) != 0;
        spray_flag = stroke_brush->iparam(bp_spray) != 0;
    }
    // Makes the first spray dab due at the moment of the pen-down rather than one interval later.
    next_spray_time = time;
    if (engine)
        kernel = engine->get_stroke_kernel();
}

void c_brush_type::pen_move(double x, double y, double pressure, double time)
{
    current_x = x;
    current_y = y;
    current_pressure = pressure;
    if (curve_flag) {
        draw_segment_curved(x, y, pressure, time);
        return;
    }
    draw_segment(p1.x, p1.y, newest_pressure, x, y, pressure, time1, time);
    p1 = Pos2d(x, y);
    newest_pressure = pressure;
    time1 = time;
}

// Draws one point behind the pen: the curve from p1 to p2 needs the following point n for its
// tangent at p2. The first call after pen_down only stores p2, the next makes up p0 and draws, and
// each later one draws a single curve. A point_count of 0 ignores points until the next pen_down.
void c_brush_type::draw_segment_curved(double x, double y, double pressure, double time)
{
    Pos2d n(x, y);
    if (point_count == 1) {
        if (p0.x == p1.x && p0.y == p1.y)
            return;
        p2 = n;
        time2 = time;
        point_count = 2;
        return;
    }
    if (point_count == 2) {
        p0 = mirror_point(p1.x, p1.y, p2.x, p2.y, n.x, n.y);
        point_count = 3;
    }
    if (point_count != 3)
        return;
    Pos2d d1 = pos_sub(p0, p1);
    Pos2d d2 = pos_sub(p1, p2);
    Pos2d d3 = pos_sub(p2, n);
    Pos2d u1 = vec_normalize(d1.x, d1.y);
    Pos2d u2 = vec_normalize(d2.x, d2.y);
    Pos2d u3 = vec_normalize(d3.x, d3.y);
    // The tangent at a joint is the sum of the two unit chord directions, so a long chord does not
    // pull it towards itself. The next curve computes the same tangent at its start, which keeps
    // the joint smooth.
    Pos2d t1 = vec_normalize(u1.x + u2.x, u1.y + u2.y);
    Pos2d t2 = vec_normalize(u2.x + u3.x, u2.y + u3.y);
    double a1 = turn_angle(p0, p2, p1);
    double a2 = turn_angle(n, p1, p2);
    // Each handle is limited by the shorter chord beside its point, so a short step next to a long
    // one does not overshoot. Chords of 10 and 20 give 3.889; if the angle at the point is pi/4,
    // the scaling below halves that to about 1.94.
    double h1 = std::min(vec_length(d1), vec_length(d2)) * handle_share;
    double h2 = std::min(vec_length(d2), vec_length(d3)) * handle_share;
    if (a1 > 0 && a1 < pi / 2)
        h1 = h1 * a1 / (pi / 2);
    if (a2 > 0 && a2 < pi / 2)
        h2 = h2 * a2 / (pi / 2);
    Pos2d c1(p1.x + h1 * t1.x, p1.y + h1 * t1.y);
    Pos2d c2(p2.x - h2 * t2.x, p2.y - h2 * t2.y);
    subdivide_bezier(p1, c1, c2, p2, newest_pressure, pressure, time1, time2);
    // Moves the window one point on, oldest first, since each assignment reads the value that the
    // next one overwrites.
    p0 = p1;
    p1 = p2;
    p2 = n;
    time1 = time2;
    time2 = time;
    newest_pressure = pressure;
}

// Draws the curve still pending between p1 and p2 by making up a point beyond p2, mirrored from
// the last three. Its pressure runs to 1, whatever pressure the pen reports. The straight mode has
// nothing pending, as pen_move already drew up to the last point.
void c_brush_type::pen_up(double x, double y, double pressure, double time)
{
    (void)x, (void)y, (void)pressure;
    if (!curve_flag || point_count <= 2)
        return;
    Pos2d v = mirror_point(p2.x, p2.y, p1.x, p1.y, p0.x, p0.y);
    draw_segment_curved(v.x, v.y, 1, time);
    point_count = 0;
    if (c_brush_canvas* buffer = work_buffer())
        buffer->update_picture();
}

// Closes the curve as pen_up does, but also resets point_count when there were too few points to
// draw, so that later moves draw nothing until a new pen_down.
void c_brush_type::pen_flush(double x, double y, double pressure, double time)
{
    (void)x, (void)y, (void)pressure;
    if (!curve_flag)
        return;
    if (point_count > 2) {
        Pos2d v = mirror_point(p2.x, p2.y, p1.x, p1.y, p0.x, p0.y);
        draw_segment_curved(v.x, v.y, 1, time);
        if (c_brush_canvas* buffer = work_buffer())
            buffer->update_picture();
    }
    point_count = 0;
}

// Halves the curve until its ends are less than half a pixel apart on both axes, then draws the
// chord. Pressure and time are averaged at each split, so they run evenly over the curve's
// parameter and not over its length.
void c_brush_type::subdivide_bezier(const Pos2d& q0, const Pos2d& q1, const Pos2d& q2, const Pos2d& q3, double pa,
                                    double pb, double ta, double tb)
{
    c_brush_canvas* buffer = work_buffer();
    if (!stroke_brush || !buffer)
        return;
    double s = stroke_brush->size;
    double w = buffer->width();
    double h = buffer->height();
    auto all = [&](auto test) { return test(q0) && test(q1) && test(q2) && test(q3); };
    double low = std::trunc(-s);
    // A Bezier curve stays within the hull of its four points, so it can be skipped when all four
    // lie past the same edge by more than the brush size. For size 20 on a width of 100 that means
    // every x below -20 or every x above 120. A skipped piece leaves distance_since_dab as it was.
    if (all([&](const Pos2d& q) { return q.x < low; }) || all([&](const Pos2d& q) { return q.y < low; }) ||
        all([&](const Pos2d& q) { return q.x > std::trunc(w + s); }) ||
        all([&](const Pos2d& q) { return q.y > std::trunc(h + s); }))
        return;
    if (std::fabs(q3.y - q0.y) < 0.5 && std::fabs(q3.x - q0.x) < 0.5) {
        // A vector stroke being recorded keeps the chord ends at least three
        // pixels apart.
        c_pen_points* recorded = engine ? engine->recorded_stroke.get() : nullptr;
        // Nothing is recorded while a tail is drawn: the tail's points may be taken back, and the
        // recorded list is not part of the state that keep_stroke_state gives back.
        if (recorded && !recorded->curve_points.empty() && !snapshot_held) {
            const c_pen_point* last = recorded->curve_points.back();
            double dx = q0.x - last->x;
            double dy = q0.y - last->y;
            if (dx * dx + dy * dy > 9)
                recorded->curve_points.push_back(new c_pen_point(q0.x, q0.y, pa, ta));
        }
        draw_segment(q0.x, q0.y, pa, q3.x, q3.y, pb, ta, tb);
        return;
    }
    Pos2d first[4];
    Pos2d second[4];
    split_bezier(q0, q1, q2, q3, first, second);
    double pm = (pa + pb) / 2;
    double tm = (ta + tb) / 2;
    subdivide_bezier(first[0], first[1], first[2], first[3], pa, pm, ta, tm);
    subdivide_bezier(second[0], second[1], second[2], second[3], pm, pb, tm, tb);
}

// Prepares the rectangle around both end circles, then walks the segment. False means that nothing
// was drawn, for want of a brush or because the preparation failed.
bool c_brush_type::draw_segment(double x0, double y0, double pr0, double x1, double y1, double pr1, double t0,
                                double t1)
{
    if (!stroke_brush)
        return false;
    double r = stroke_brush->size / 2;
    double rad0 = r;
    double rad1 = r;
    double min_size = stroke_brush->dparam(bp_min_size);
    bool tiny = stroke_brush->antialias != 0;
    if (size_follows_pressure(*stroke_brush)) {
        rad0 = pressure_size(r, pr0, min_size, tiny);
        rad1 = pressure_size(r, pr1, min_size, tiny);
    } else {
        rad0 = rad1 = pressure_size(r, max_pressure, min_size, tiny);
    }
    // Three spare pixels are added on each side. With both radii 5, a segment from (10, 10) to
    // (20, 10) prepares x from 2 to 28 and y from 2 to 18.
    auto left = static_cast<int>(std::min(x0 - rad0, x1 - rad1) - 3);
    auto right = static_cast<int>(std::max(x0 + rad0, x1 + rad1) + 3);
    auto top = static_cast<int>(std::min(y0 - rad0, y1 - rad1) - 3);
    auto bottom = static_cast<int>(std::max(y0 + rad0, y1 + rad1) + 3);
    double dx = x1 - x0;
    double dy = y1 - y0;
    double len = std::sqrt(dx * dx + dy * dy);
    // The y axis points down, so the sign is turned to give the usual counter-clockwise angle:
    // straight down is -pi/2, straight up pi/2. A segment without length gets 0, which avoids
    // dividing by zero.
    if (len > 0)
        travel_direction = dy >= 0 ? -std::acos(dx / len) : std::acos(dx / len);
    else
        travel_direction = 0;
    if (!prepare_area(left, top, right - left, bottom - top))
        return false;
    prepared_left = left;
    prepared_top = top;
    prepared_right = right;
    prepared_bottom = bottom;
    // A start time of 0 counts as no time at all, so even a spraying brush then steps by distance.
    if (spray_flag && t0 != 0)
        step_by_time(x0, y0, pr0, x1, y1, pr1, t0, t1);
    else
        step_by_distance(x0, y0, pr0, x1, y1, pr1);
    return true;
}

// Opacity runs to 256, and the minimum is a percentage of the brush's own cap, not of 256. With a
// cap of 200, a table value of 2048 gives 100; a minimum of 60 percent raises that to 120.
void c_brush_type::dab_opacity_at(double p)
{
    int o_max = static_cast<int>(std::min<std::uint32_t>(stroke_brush->uparam(bp_opacity), 256));
    int o = o_max;
    if (opacity_follows_pressure(*stroke_brush) && engine)
        o = std::min(o_max, o_max * engine->pressure_value(table_opacity, p) / 4095);
    dab_opacity = std::max<double>(o, o_max * stroke_brush->dparam(bp_min_opacity) * 0.01);
}

// Walks the segment in small steps and lays a dab whenever the distance since the last one reaches
// the step. That distance carries over from segment to segment, so the spacing does not restart at
// each of the many short chords of a curve.
void c_brush_type::step_by_distance(double x0, double y0, double pr0, double x1, double y1, double pr1)
{
    rgb16 fore = rgb_to_rgb16(stroke_rgb());
    rgb16 back = rgb_to_rgb16(get_back_color_bytes());
    double spacing = std::trunc(stroke_brush->dparam(bp_spacing));
    bool spacing_follows = stroke_brush->iparam(bp_pressure_spacing) != 0;
    double len = point_distance(x0, y0, x1, y1);
    if (len == 0)
        return;
    double rad = radius_at(pr0);
    double step = spacing * rad / 128;
    // A step of zero or less places no dab (and a negative one would never
    // be reached).
    if (!(step > 0))
        return;
    // A spacing of 64 at radius 16 gives a step of 8, walked in pieces of 0.25. The floor of 0.02
    // takes over below a step of 0.64 and bounds the number of pieces for tiny radii.
    double sub = std::max(0.02, step / 32);
    double dx = (x1 - x0) * sub / len;
    double dy = (y1 - y0) * sub / len;
    double dp = (pr1 - pr0) * sub / len;
    double x = x0;
    double y = y0;
    double p = pr0;
    c_brush_canvas* buffer = work_buffer();
    bool stamp_style = services().stamp_style_flag();
    // The distance walked since the last dab is kept in a register between
    // dabs and in the member across them: as the member alone, every small
    // step stored it and loaded it back, a wait of several cycles each of
    // the 32 steps a dab, which took most of this walk's time at small
    // radii. The same additions in the same order, so the same dabs.
    double distance = distance_since_dab;
    for (double walked = 0; walked < len;) {
        // Under the stamp style the stroke's first segment lays a dab at once, with the segment's
        // end pressure, however little distance has built up. Clearing first_segment keeps this to
        // one dab.
        if (stamp_style && engine && engine->first_segment) {
            distance = step;
            engine->first_segment = 0;
            p = pr1;
        }
        if (distance >= step) {
            rad = radius_at(p);
            dab_opacity_at(p);
            dab_pressure = p;
            int back_share = engine ? engine->pressure_value(table_supplement_back, p) : 0;
            rgb16 colour;
            auto mix = [&](unsigned f, unsigned b) {
                // The weights add up to 4096, so a share of 0 returns the foreground exactly. A
                // share of 1024 turns 40000 over a background of 0 into 30000. The sum is at most
                // 65535 * 4096, which fits 32 bits.
                return static_cast<unsigned short>((f * (4096u - back_share) + b * back_share) >> 12);
            };
            colour.r = mix(fore.r, back.r);
            colour.g = mix(fore.g, back.g);
            colour.b = mix(fore.b, back.b);
            distance_since_dab = distance;
            step_dab(buffer, x, y, rad, colour);
            distance = 0;
            distance_since_dab = 0;
            // The next gap follows the radius of the dab just laid, so the small step and the
            // increments built on it are worked out again. Any distance beyond the old step was
            // dropped, not carried on.
            step = spacing * rad / 128;
            if (!(step > 0))
                return;
            sub = std::max(0.02, step / 32);
            dx = (x1 - x0) * sub / len;
            dy = (y1 - y0) * sub / len;
            dp = (pr1 - pr0) * sub / len;
        }
        // With pressure spacing, distance builds up more slowly under a light pen: at half of
        // max_pressure the dabs lie twice as far apart. The last piece counts only what is left of
        // the segment: a length of 1 in pieces of 0.3 adds 0.3 three times, then 0.1.
        if (spacing_follows)
            distance += std::min(len - walked, sub * p / max_pressure);
        else
            distance += std::min(len - walked, sub);
        walked += sub;
        x += dx;
        y += dy;
        p += dp;
    }
    distance_since_dab = distance;
}

// Lays dabs by the clock, so a pen held still keeps spraying. Position and pressure move on evenly
// with each unit of time, and next_spray_time carries the rhythm over into the next segment.
void c_brush_type::step_by_time(double x0, double y0, double pr0, double x1, double y1, double pr1, double t0,
                                double t1)
{
    rgb16 colour = rgb_to_rgb16(stroke_rgb());
    double spacing = std::trunc(stroke_brush->dparam(bp_spacing));
    auto n = static_cast<long long>(t1 - t0);
    double dx = 0, dy = 0, dp = 0;
    // A segment shorter than one unit of time truncates to 0; its increments stay zero instead of
    // dividing by it.
    if (n != 0) {
        dx = (x1 - x0) / static_cast<double>(n);
        dy = (y1 - y0) / static_cast<double>(n);
        dp = (pr1 - pr0) / static_cast<double>(n);
    }
    double x = x0, y = y0, p = pr0;
    c_brush_canvas* buffer = work_buffer();
    for (double t = t0; t < t1; t += 1) {
        if (t >= next_spray_time) {
            double rad = radius_at(p);
            dab_opacity_at(p);
            dab_pressure = p;
            step_dab(buffer, x, y, rad, colour);
            // The interval grows with the radius but is at least one unit: a spacing of 50 at
            // radius 10 waits 5 units.
            next_spray_time = t + std::max(1.0, spacing * rad * 0.01);
        }
        x += dx;
        y += dy;
        p += dp;
    }
}

// Takes sizes, not pressures: s0 and s1 are diameters, halved on the way to step_line. The larger
// one sets the margin of the prepared rectangle.
bool c_brush_type::draw_line(double x0, double y0, double s0, double x1, double y1, double s1)
{
    double r = std::max(s0, s1) / 2;
    auto left = static_cast<int>(std::trunc(std::min(x0, x1)) - r - 2);
    auto right = static_cast<int>(std::trunc(std::max(x0, x1)) + 2 * r + 4);
    auto top = static_cast<int>(std::trunc(std::min(y0, y1)) - r - 2);
    auto bottom = static_cast<int>(std::trunc(std::max(y0, y1)) + 2 * r + 4);
    if (!prepare_area(left, top, right - left, bottom - top))
        return false;
    step_line(x0, y0, s0 / 2, x1, y1, s1 / 2);
    return true;
}

// The same walk as step_by_distance, but the radius runs evenly from r0 to r1 and opacity is the
// brush's cap, both without regard to pressure. dab_pressure is left as it was.
void c_brush_type::step_line(double x0, double y0, double r0, double x1, double y1, double r1)
{
    if (!stroke_brush)
        return;
    rgb16 colour = rgb_to_rgb16(stroke_rgb());
    double spacing = std::trunc(stroke_brush->dparam(bp_spacing));
    double len = point_distance(x0, y0, x1, y1);
    if (len == 0)
        return;
    double rad = r0;
    double step = spacing * rad / 128;
    if (!(step > 0))
        return;
    double sub = std::max(0.02, step / 32);
    double dx = (x1 - x0) * sub / len;
    double dy = (y1 - y0) * sub / len;
    double dr = (r1 - r0) * sub / len;
    double x = x0, y = y0;
    c_brush_canvas* buffer = work_buffer();
    for (double walked = 0; walked < len;) {
        if (distance_since_dab > step) {
            dab_opacity = std::min<std::uint32_t>(stroke_brush->uparam(bp_opacity), 256);
            step_dab(buffer, x, y, rad, colour);
            distance_since_dab = 0;
            step = spacing * rad / 128;
            if (!(step > 0))
                return;
            sub = std::max(0.02, step / 32);
            dx = (x1 - x0) * sub / len;
            dy = (y1 - y0) * sub / len;
            dr = (r1 - r0) * sub / len;
        }
        distance_since_dab += std::min(len - walked, sub);
        walked += sub;
        x += dx;
        y += dy;
        rad += dr;
    }
}

bool c_brush_type::prepare_area(int left, int top, int width, int height)
{
    // Settled points laid while the tail's start is due back put back only
    // the blocks they prepare: the next tail may go back to a checkpoint,
    // which makes the rest needless. A tail's own dabs find all of it back.
    if (tiles_back_due && !snapshot_held)
        put_back_due_blocks(left, top, width, height);
    else
        put_back_due_tiles();
    // Whatever is due goes back before the new dabs are laid; put back afterwards, the old cells
    // would cover them.
    return prepare_tiles(left, top, width, height);
}

// Puts back only the due blocks under the rectangle, clipped to the picture. tiles_back_due stays
// set, because the blocks elsewhere are still owed.
void c_brush_type::put_back_due_blocks(int left, int top, int width, int height)
{
    c_brush_canvas* buffer = work_buffer();
    if (!buffer)
        return;
    const int x0 = std::max(0, left), y0 = std::max(0, top);
    const int x1 = std::min(buffer->width(), left + width), y1 = std::min(buffer->height(), top + height);
    if (x1 <= x0 || y1 <= y0)
        return;
    constexpr int t = c_brush_canvas::tile_size;
    // The end of the range is rounded up to whole tiles: x from 60 to 70 covers columns 0 and 1,
    // as (70 + 63) / 64 is 2.
    for (int row = y0 / t; row < std::min(buffer->tile_rows(), (y1 + t - 1) / t); ++row)
        for (int column = x0 / t; column < std::min(buffer->tile_columns(), (x1 + t - 1) / t); ++column)
            if (!buffer->put_back_written_blocks(column, row, buffer->blocks_in(column, row, left, top, width, height))) {
                // A refusal means the canvas tracks no written tile, so it cannot tell which
                // blocks are owed; the whole start goes back instead.
                put_back_due_tiles();
                return;
            }
}

bool c_brush_type::prepare_tiles(int left, int top, int width, int height)
{
    c_brush_canvas* buffer = work_buffer();
    if (!buffer)
        return true;
    // Has to come before the copies below: they read the paper's cells, which hold the layer's
    // pixels only once they are prepared.
    if (!buffer->prepare_rect(left, top, width, height))
        return false;
    // A start still due needs no test of its own, since it is left due only while a checkpoint is
    // held.
    if (!snapshot_held && !checkpoint_held && !tiles_kept)
        return true;
    int x0 = std::max(0, left);
    int y0 = std::max(0, top);
    int x1 = std::min(buffer->width(), left + width);
    int y1 = std::min(buffer->height(), top + height);
    if (x1 <= x0 || y1 <= y0)
        return true;
    constexpr int t = c_brush_canvas::tile_size;
    int c1 = std::min(buffer->tile_columns(), (x1 + t - 1) / t);
    int r1 = std::min(buffer->tile_rows(), (y1 + t - 1) / t);
    // The copies take the tile's blocks the rectangle reaches: the cells
    // written next lie in it.
    for (int row = y0 / t; row < r1; ++row)
        for (int column = x0 / t; column < c1; ++column)
            keep_tile_copies(*buffer, column, row, buffer->blocks_in(column, row, left, top, width, height));
    return true;
}

void c_brush_type::keep_tile_copies(c_brush_canvas& buffer, int column, int row, c_brush_canvas::block_mask blocks)
{
    // The checkpoints' copy first: a tile touched before the tail's start
    // was put back has changed since their holds too.
    if (checkpoint_held)
        buffer.save_checkpoint_tile(column, row, blocks);
    // The copy takes only blocks it lacks, so it keeps the cells from the tail's start however
    // often they are painted. The note marks which of them the take-back has to write.
    if (snapshot_held) {
        buffer.save_tile_copy(column, row, blocks);
        buffer.note_tile_written(column, row, blocks);
    } else if (tiles_kept || tiles_back_due) {
        // Written outside a tail: the next tail's start differs from the
        // copy in these blocks (put back first when they were due).
        buffer.drop_tile_blocks(column, row, blocks);
    }
}

// A checkpoint is the paper, the colour data, the stroke state and the random generator at one
// moment, and works only inside a tail. The slot's old checkpoint goes first, even when the hold
// then fails. The slot's bit is set last, once all four parts are there.
bool c_brush_type::hold_tail_checkpoint(int slot)
{
    drop_tail_checkpoint(slot);
    put_back_due_tiles();
    c_brush_canvas* buffer = work_buffer();
    if (!snapshot_held || !buffer)
        return false;
    buffer->hold_checkpoint(slot);
    if (!buffer->checkpoint_held(slot))
        return false;
    if (engine)
        engine->color_data.hold_checkpoint(slot);
    checkpoint[slot].begin_saving();
    keep_stroke_state(checkpoint[slot]);
    checkpoint_random[slot] = brush_random_generator();
    checkpoint_held |= std::uint8_t(1u << slot);
    return true;
}

void c_brush_type::write_back_checkpoint_blocks(c_brush_canvas& buffer, int slot)
{
    for (int row = 0; row < buffer.tile_rows(); ++row)
        for (int column = 0; column < buffer.tile_columns(); ++column)
            if (const c_brush_canvas::block_mask blocks = buffer.checkpoint_blocks(slot, column, row)) {
                // The blocks are prepared; the copies take them alone.
                if (buffer.prepare_blocks(column, row, blocks))
                    keep_tile_copies(buffer, column, row, blocks);
                buffer.write_checkpoint_tile(slot, column, row);
            }
}

// Goes back within the running tail. The checkpoint stays held, so the tail can return to it
// again; false, with nothing changed, when the slot is empty or no tail is running.
bool c_brush_type::restore_tail_checkpoint(int slot)
{
    c_brush_canvas* buffer = work_buffer();
    if (!(checkpoint_held >> slot & 1) || !snapshot_held || !buffer)
        return false;
    // The tiles not changed since the hold are as the checkpoint has them,
    // also when the tail's start was due back on them: that is not needed
    // any more (its copies stay for the tail's take-back).
    tiles_back_due = 0;
    tiles_back_for_next_tail = 0;
    write_back_checkpoint_blocks(*buffer, slot);
    if (engine)
        engine->color_data.restore_checkpoint(slot);
    checkpoint[slot].begin_restoring();
    keep_stroke_state(checkpoint[slot]);
    // Gives the dabs laid from here on the same random numbers as after the hold.
    brush_random_generator() = checkpoint_random[slot];
    return true;
}

// The counterpart for use between tails: the moment of the checkpoint becomes the settled stroke,
// and the slot is used up.
bool c_brush_type::settle_at_tail_checkpoint(int slot)
{
    c_brush_canvas* buffer = work_buffer();
    if (!(checkpoint_held >> slot & 1) || snapshot_held || !buffer)
        return false;
    // Every block written since the hold has its copy in the checkpoint, so
    // writing them back gives the paper of that moment, whether the tail's
    // start is due back or not; the start's copies hold an older paper.
    tiles_back_due = 0;
    tiles_back_for_next_tail = 0;
    write_back_checkpoint_blocks(*buffer, slot);
    buffer->drop_tile_copies();
    tiles_kept = 0;
    if (engine)
        engine->color_data.settle_at_checkpoint(slot);
    checkpoint[slot].begin_restoring();
    keep_stroke_state(checkpoint[slot]);
    brush_random_generator() = checkpoint_random[slot];
    // Comes last, as the steps above read the slot. With tiles_back_due already cleared, dropping
    // the last checkpoint cannot put the older start back over the settled paper.
    drop_tail_checkpoint(slot);
    return true;
}

void c_brush_type::drop_tail_checkpoint(int slot)
{
    if (c_brush_canvas* buffer = work_buffer())
        buffer->drop_checkpoint(slot);
    if (engine)
        engine->color_data.drop_checkpoint(slot);
    checkpoint_held &= std::uint8_t(~(1u << slot));
    // The put-back was delayed only in case a checkpoint made it needless. With none left, it is
    // done now.
    if (!checkpoint_held)
        put_back_due_tiles();
}

void c_brush_type::drop_tail_checkpoints(bool free_blocks)
{
    for (int slot = 0; slot < tail_checkpoint_slots; ++slot)
        drop_tail_checkpoint(slot);
    if (free_blocks)
        if (c_brush_canvas* buffer = work_buffer())
            buffer->drop_checkpoints(true);
}

// Marks the start of a tentative tail. A second call while one is held does nothing, so the first
// start is kept.
void c_brush_type::save_stroke_state()
{
    if (snapshot_held)
        return;
    snapshot_held = 1;
    snapshot.begin_saving();
    keep_stroke_state(snapshot);
    snapshot_random = brush_random_generator();
    // Kept copies are this tail's start too.
    tiles_kept = 0;
    if (engine)
        engine->color_data.hold();
}

// Gives back the stroke's state but not the paper, on which the tail stays visible until
// restore_saved_tiles or its next-tail variant is called.
void c_brush_type::restore_stroke_state()
{
    if (!snapshot_held)
        return;
    // The curve lags behind the pen, so the last point is fed again to bring the visible tail up
    // to it. This must happen while snapshot_held is set, so that the cells it paints are copied
    // and can be taken back.
    if (curve_flag && !(engine && engine->stroke_ending))
        for (int i = 0; i < 3; ++i)
            draw_segment_curved(p2.x, p2.y, newest_pressure, time2);
    if (engine)
        engine->color_data.give_back();
    snapshot.begin_restoring();
    keep_stroke_state(snapshot);
    brush_random_generator() = snapshot_random;
    snapshot_held = 0;
}

// Makes the tail permanent: the paper stays as painted, and the copies and checkpoints that could
// undo it are dropped.
void c_brush_type::keep_stroke_changes()
{
    if (!snapshot_held)
        return;
    snapshot_held = 0;
    drop_tail_checkpoints();
    if (engine)
        engine->color_data.keep_changes();
    if (c_brush_canvas* buffer = work_buffer())
        buffer->drop_tile_copies();
}

// Saves and restores with the same calls, the store's mode deciding the direction, so both passes
// visit the fields in one order. A field that changes while dabs are laid has to be listed here,
// or a tail taken back leaves its value behind.
void c_brush_type::keep_stroke_state(stroke_state_store& store)
{
    store.keep(distance_since_dab);
    store.keep(current_x);
    store.keep(current_y);
    store.keep(current_pressure);
    store.keep(prepared_left);
    store.keep(prepared_top);
    store.keep(prepared_right);
    store.keep(prepared_bottom);
    store.keep(point_count);
    store.keep(p0);
    store.keep(p1);
    store.keep(p2);
    store.keep(time1);
    store.keep(time2);
    store.keep(newest_pressure);
    store.keep(cos_phase);
    store.keep(sin_phase);
    store.keep(travel_direction);
    store.keep(spin_angle);
    store.keep(spin_step);
    store.keep(curve_flag);
    store.keep(spray_flag);
    store.keep(next_spray_time);
    store.keep(kernel);
    store.keep(dab_pressure);
    store.keep(opacity_factor);
    store.keep(pixel_first);
    store.keep(pixel_prev_x);
    store.keep(pixel_prev_y);
    store.keep(pixel_pending_x);
    store.keep(pixel_pending_y);
    store.keep(pixel_prev_radius);
    store.keep(pixel_pending_radius);
    store.keep(dab_opacity);
    store.keep(first_dab);
    store.keep(dab_counter);
    store.keep(paint_cells);
    store.keep(line_erase_target);
    if (!engine)
        return;
    store.keep(engine->stroke_color);
    // The pen's status and angles of the last point fed: the airbrush's
    // timer dabs with them between points.
    store.keep(engine->pen_data1);
    store.keep(engine->pen_data2);
    store.keep(engine->pen_data3);
    store.keep(engine->alpha_average);
    store.keep(engine->first_segment);
    // Passed through a local because restoring has to go through set_dab_size rather than write
    // the member directly.
    std::int32_t window = engine->color_data.dab_size;
    store.keep(window);
    if (store.restoring())
        engine->color_data.set_dab_size(window);
    BrushBitmapFactory& tips = engine->tip_factory;
    store.keep(tips.counter);
    // A factory made while the tail was drawn has no override to give back.
    int factories = tips.factories.size();
    store.keep(factories);
    // When restoring, the count is the saved one. An entry is read even where its factory is gone,
    // which keeps the store in step.
    for (int i = 0; i < factories; ++i) {
        BrushBitmap_factory* factory = i < tips.factories.size() ? tips.factories[unsigned(i)] : nullptr;
        BrushBitmap* tip = factory ? factory->override_source() : nullptr;
        int count = factory ? factory->override_requests() : 0;
        store.keep(tip);
        store.keep(count);
        if (store.restoring() && factory)
            factory->set_override(tip, count);
    }
}

void c_brush_type::restore_saved_tiles()
{
    // While a checkpoint is held the next step is usually going back to
    // it, which needs only the tiles changed since its hold: the tail's
    // start goes back on the paper when something else comes first.
    tiles_back_due = 1;
    // With this flag clear, the put-back drops the copies instead of keeping them for another
    // tail.
    tiles_back_for_next_tail = 0;
    if (!checkpoint_held)
        put_back_due_tiles();
}

// Takes the tail off the paper but keeps its copies, so the next tail from the same start need not
// copy again. With a checkpoint held this is only noted for later; without one it is done at once.
// If a put-back is already due or reuse is off, the plain way is taken.
void c_brush_type::restore_saved_tiles_for_next_tail()
{
    c_brush_canvas* buffer = work_buffer();
    if (checkpoint_held && !tiles_back_due && reuse_tail_tiles && buffer) {
        tiles_back_due = 1;
        tiles_back_for_next_tail = 1;
        return;
    }
    if (checkpoint_held || tiles_back_due || !reuse_tail_tiles || !buffer) {
        restore_saved_tiles();
        return;
    }
    buffer->put_back_written_tiles();
    tiles_kept = 1;
}

void c_brush_type::drop_kept_tiles()
{
    if (!tiles_kept)
        return;
    tiles_kept = 0;
    if (c_brush_canvas* buffer = work_buffer())
        buffer->drop_tile_copies();
}

bool c_brush_type::reuse_tail_tiles = true;

void c_brush_type::put_back_due_tiles()
{
    if (!tiles_back_due)
        return;
    tiles_back_due = 0;
    c_brush_canvas* buffer = work_buffer();
    if (!buffer)
        return;
    // The copies are the paper as it is once the written tiles are back:
    // kept for the next tail, or the running one's start when one began
    // since (its take-back writes back what it writes).
    if (std::exchange(tiles_back_for_next_tail, 0) && buffer->put_back_written_tiles()) {
        // While a tail is running, the copies already serve as its start and must not be marked as
        // left over from an earlier one.
        if (!snapshot_held)
            tiles_kept = 1;
        return;
    }
    buffer->restore_tile_copies();
}

}  // namespace paint
