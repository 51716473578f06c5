// One dab: the line-eraser pick, jitter, random size, rotation, tip, colour,
// stamp, rows and blur.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "brush/brush.h"
#include "brush/color_mgr.h"
#include "brush/engine/brush_engine.h"
#include "brush/kernels/stroke_tags.h"
#include "brush/stamp/paint_cells.h"
#include "brush/types/border_blur.h"
#include "brush/types/brush_random.h"
#include "brush/types/brush_type.h"
#include "foundation/services.h"
#include "foundation/tool_kinds.h"

namespace paint {

namespace {

// Paints a single dab, from its final place and shape to its colour and the blur after it.
// stamp_dab runs the steps in order: it shifts and resizes the dab, turns the tip, has the cells
// under it prepared, lets mix_dab_color update the stroke colour from texture, layer and paper,
// and then draws the rows. Cells must be prepared before they are probed or mixed from. Rotation
// phases, the spin angle and the eraser's chosen tag are kept in members, so one dab affects the
// next, symmetry copies included.
constexpr double pi = std::numbers::pi;

// Spreads value evenly by half of amount to either side: value 100 with amount 20 runs from 90,
// for a draw of 0, to 110, for a draw of 32767. The caller has to wrap or clamp the result. Amount
// 0 returns value but still uses up a draw.
int jitter_channel(int value, int amount)
{
    return static_cast<int>(brush_rand15() / 32767.0 * amount + value - amount / 2.0);
}

}  // namespace

// The cap of 256 matters to the mixing, which computes 256 - s unsigned. With the pressure option,
// 200 at a pressure value of 2048 becomes 100.
int c_brush_type::supplement_amount() const
{
    int s = static_cast<int>(std::min<std::uint32_t>(stroke_brush->uparam(bp_supplement), 256));
    if (stroke_brush->iparam(bp_pressure_supplement) && engine)
        s = static_cast<int>(s * engine->pressure_value(table_supplement, dab_pressure) / 4096.0);
    return s;
}

// Points outside the canvas count neither in the sum nor in the count, so they do not thin the
// average.
void c_brush_type::sum_coverage(c_brush_canvas* buffer, int x, int y, int& sum, int& count) const
{
    if (!buffer || !buffer->inside(x, y))
        return;
    sum += buffer->paper.at(x, y).a;
    count += 1;
}

// Returns -1 for an empty or outside cell, and also once a target is set, so a search cannot
// replace an earlier choice.
int c_brush_type::probe_stroke_tag(c_brush_canvas* buffer, int x, int y) const
{
    if (line_erase_target != -1 || !buffer || !buffer->inside(x, y))
        return -1;
    const paper_cell& cell = buffer->paper.at(x, y);
    return cell.a > 0 ? cell.reference : -1;
}

// Takes the first tag found: the dab's own point, then eight neighbours at distance d, then the
// rings. When nothing is found the target stays -1 and the next dab searches again.
void c_brush_type::pick_stroke_tag(c_brush_canvas* buffer, double x, double y)
{
    double d = std::max(1.0, services().active_view_zoom());
    // The probes reach d and 14 pixels from the dab, which may lie beyond
    // every rectangle prepared so far: those cells are prepared first, so
    // memory the paper never loaded does not choose the stroke.
    if (std::isfinite(x) && std::isfinite(y)) {
        const int reach = static_cast<int>(std::ceil(std::min(std::max(d, 14.0), 32768.0))) + 1;
        // The clamp keeps the casts and the sums with reach within int range.
        const double cx = std::clamp(std::floor(x), -1e9, 1e9);
        const double cy = std::clamp(std::floor(y), -1e9, 1e9);
        prepare_area(static_cast<int>(cx) - reach, static_cast<int>(cy) - reach, 2 * reach + 1, 2 * reach + 1);
    }
    const double near[9][2] = {{0, 0}, {-d, 0}, {d, 0}, {0, -d}, {0, d}, {-d, -d}, {-d, d}, {d, -d}, {d, d}};
    for (const auto& o : near) {
        int tag = probe_stroke_tag(buffer, static_cast<int>(x + o[0]), static_cast<int>(y + o[1]));
        if (tag >= 0) {
            line_erase_target = tag;
            return;
        }
    }
    // Rings of twelve points, nearest first, out to radius 14.
    for (int radius = 1; radius <= 14; ++radius) {
        for (int k = 0; k < 12; ++k) {
            double theta = k * pi / 6;
            int tag = probe_stroke_tag(buffer, static_cast<int>(x + radius * std::cos(theta)),
                                       static_cast<int>(y + radius * std::sin(theta)));
            if (tag >= 0) {
                line_erase_target = tag;
                return;
            }
        }
    }
}

void c_brush_type::stamp_dab(c_brush_canvas* buffer, double x, double y, double rad, const rgb16& colour_in,
                             kernel_override override_kernel)
{
    if (!engine || !stroke_brush || !buffer)
        return;
    const c_brush& brush = *stroke_brush;
    rgb16 colour = colour_in;
    update_running_average(engine->alpha_average);
    if (line_erase_target == -1)
        pick_stroke_tag(buffer, x, y);
    // A radius of exactly 0 counts as 1, so it does not end at the minimum radius test further
    // down.
    if (rad == 0)
        rad = 1;

    // Jitter.
    double j = brush.dparam(bp_jitter);
    if (brush.iparam(bp_pressure_jitter))
        j = j * dab_pressure / 4096;
    if (brush.iparam(bp_layer_opacity_jitter)) {
        auto h = static_cast<int>(rad * 0.5);
        auto ix = static_cast<int>(x);
        auto iy = static_cast<int>(y);
        // A type may place the dab beyond the rectangles prepared so far
        // (the spray's dots, a fan's chains): the probed cells are prepared
        // first, as the dab's own are below.
        if (ix - h < prepared_left || prepared_right < ix + h + 1 || iy - h < prepared_top ||
            prepared_bottom < iy + h + 1)
            prepare_area(ix - h, iy - h, 2 * h + 1, 2 * h + 1);
        // The jitter shrinks with the mean coverage at the centre and four points half a radius
        // away: a mean of 32768 halves it. With no point on the canvas it stays unscaled.
        int sum = 0, count = 0;
        sum_coverage(buffer, ix, iy, sum, count);
        sum_coverage(buffer, ix - h, iy, sum, count);
        sum_coverage(buffer, ix + h, iy, sum, count);
        sum_coverage(buffer, ix, iy - h, sum, count);
        sum_coverage(buffer, ix, iy + h, sum, count);
        if (count > 0)
            j = j * (sum / count) / 65536;
    }
    double dx = 0, dy = 0;
    if (j != 0) {
        auto draw = [&] {
            double u = 32768 - (brush_rand31() % 65536);
            double v = 32768 - (brush_rand31() % 65536);
            dx = 2 * rad * j * u / 65536;
            dy = 2 * rad * j * v / 65536;
        };
        draw();
        // Offsets are drawn in a square and redrawn while they fall outside the circle of radius
        // rad * j. After ten redraws the last one stands, so the loop ends but a corner offset
        // remains possible.
        double limit = (rad * j) * (rad * j);
        for (int redraws = 0; dx * dx + dy * dy > limit && redraws < 10; ++redraws)
            draw();
    }
    double cx = x + dx;
    double cy = y + dy;
    double random_size = brush.dparam(bp_random_min_size);
    // A setting of 100 turns this off and uses no draw. With rad 20 and a setting of 50, v 0.5
    // gives radius 15. The jitter above has already used the unreduced radius.
    if (random_size != 100) {
        double m = rad * random_size * 0.01;
        double v = (brush_rand31() % 65536) / 65536.0;
        rad = std::max(0.5, (1 - v) * m + rad * v);
    }
    // The corner splits into a whole pixel and a fraction for the tip. Floor keeps the fraction
    // positive left of the canvas: -0.2 gives left -1 and fx 0.8.
    auto left = static_cast<int>(std::floor(cx - rad));
    auto top = static_cast<int>(std::floor(cy - rad));
    double fx = cx - rad - left;
    double fy = cy - rad - top;

    // Rotation.
    int mode = brush.iparam(bp_rotation_mode);
    bool rotates = mode != 0;
    double w = rotates ? brush.dparam(bp_rotation) * pi / 180 : 0;
    if (mode == 1)
        w = travel_direction + w;
    else if (mode == 2)
        w = w - travel_direction;
    double ws = brush.dparam(bp_rotation_sin);
    double wc = brush.dparam(bp_rotation_cos);
    // The angle matters only to a turning tip; the waves' phases move on
    // with every dab all the same.
    if (rotates)
        w += (std::sin(sin_phase) - std::sin(sin_phase - ws)) * pi * brush.dparam(bp_rotation_sin_amp) +
             (std::cos(cos_phase) - std::cos(cos_phase - wc)) * pi * brush.dparam(bp_rotation_cos_amp);
    sin_phase += ws;
    cos_phase += wc;
    double spin = brush.dparam(bp_rotation_point);
    // The angle is used before it advances, and a changed setting restarts it. After a change to
    // 10 degrees, the following dabs turn by 0, 10 and 20.
    w += spin_angle;
    spin_angle += spin * pi / 180;
    if (spin_step != spin) {
        spin_angle = 0;
        spin_step = spin;
    }
    double random_rotation = brush.dparam(bp_random_rotation);
    // A setting of 90 turns the tip by up to 45 degrees either way.
    if (rotates && random_rotation != 0)
        w += (0.5 - (brush_rand31() % 65536) / 65536.0) * random_rotation * 2 * pi / 360;
    // Mode 4 replaces the angle built so far, waves, spin and random part included. pen_data2
    // counts tenths of a degree: 900 turns by -90 degrees before the fixed rotation is added.
    if (mode == 4) {
        w = engine->pen_data2 * (-2 * pi / 3600) + brush.dparam(bp_rotation) * pi / 180;
        if (services().active_view_mirror_h())
            w = 2 * pi - w;
    }
    w -= services().active_view_angle();

    // Tip.
    BrushBitmap* tip = nullptr;
    double d = 2 * rad;
    bool antialias = brush.antialias != 0;
    if (antialias || rad > 0.5) {
        if (antialias && rad <= 0.001)
            return;
        if (rotates) {
            BrushBitmap* output = engine->tip_factory.next_factory()->work();
            int margin = 0;
            tip = engine->tip_factory.next_factory()->get_rotated_tip(d, fx, fy, w, output, margin);
            // The rotated tip reports a margin around the plain one; moving the corner by it keeps
            // the dab centred.
            left -= margin;
            top -= margin;
        } else {
            tip = engine->tip_factory.next_factory()->get_tip(d, fx, fy);
        }
    } else if (brush.pressure_target & pressure_size_bit) {
        tip = engine->tip_factory.next_factory()->get_tip(1, fx, fy);
    } else {
        tip = engine->tip_factory.next_factory()->get_tip(1, 0, 0);
        // fx makes up for the floored corner, so the pixel falls on the position itself: cx 10
        // with rad 0.3 has fx 0.7, and 10.2 truncates to 10.
        left = static_cast<int>(cx - 0.5 + fx);
        top = static_cast<int>(cy - 0.5 + fy);
    }
    if (!tip)
        return;

    int s = tip->size;
    // The border blur reads the cells around the dab as well: they must hold
    // the picture, not whatever an unprepared tile kept.
    const int m = brush.iparam(bp_blur) > 0 ? 1 : 0;
    // The right and bottom bounds are exclusive. This has to come before mix_dab_color, which
    // reads the paper under the dab.
    if (left - m < prepared_left || prepared_right < left + s + m || top - m < prepared_top ||
        prepared_bottom < top + s + m)
        prepare_area(left - m, top - m, s + 2 * m, s + 2 * m);
    mix_dab_color(buffer, static_cast<int>(cx), static_cast<int>(cy), colour);
    engine->color_data.set_dab_size(s);
    int tool = buffer->picture.edit_tool_id;
    bool selection_tool = tool == tool_selection_brush || tool == tool_selection_eraser;
    // The selection tools are not confined by an existing selection, and they skip the blur below.
    bool use_selection = buffer->selection_exists && !selection_tool;
    engine->stamp.prepare_dab(tip, buffer->picture, left, top, static_cast<int>(dab_opacity * opacity_factor), brush,
                              use_selection);
    draw_dab_rows(buffer, left, top, colour, override_kernel, s);
    if (!selection_tool)
        blur_dab(buffer, left, top);
}

// Works on the stroke colour in place, ordered blue, green, red, and each stage starts from what
// the one before left there. The colour argument serves as the brush's own colour; only the
// texture stage changes it.
void c_brush_type::mix_dab_color(c_brush_canvas* buffer, int ix, int iy, rgb16& colour)
{
    const c_brush& brush = *stroke_brush;
    std::uint16_t* c = stroke_color();
    if (!c)
        return;

    // Texture colour.
    if (brush.iparam(bp_texture_effect) == texture_effect_colour) {
        texture_plane_view plane = brush_texture_plane(brush);
        ColorMgr* colours = get_color_mgr();
        if (!plane.empty() && colours) {
            int tx = ix % plane.width;
            int ty = iy % plane.height;
            // A negative position leaves a negative remainder, so dabs left of or above the canvas
            // keep their colour instead of indexing outside the plane.
            if (tx >= 0 && ty >= 0) {
                std::uint32_t t = plane.row(ty)[tx];
                // Strength 256 gives k equal to t, strength 0 gives 255. With t 55 and strength
                // 128, k is 155.
                std::uint32_t k = 255 - (((255 - t) * std::min<std::uint32_t>(brush.uparam(bp_texture_strength),
                                                                               256)) >> 8);
                colour = colours->gradient[k];
            }
        }
    }

    // Mix layer: the sample's red, green, blue, alpha paired with the stroke
    // colour's blue, green, red by name.
    std::uint32_t a = std::min<std::uint32_t>(brush.uparam(bp_mix_layer), 256);
    std::uint8_t rgba[4];
    if (a >= 1 && buffer && buffer->sample_layer_pixel(ix, iy, rgba)) {
        // Scales alpha by the setting to 0..255: alpha 255 gives 255 at setting 256 and 128 at
        // setting 128.
        std::uint32_t f = (rgba[3] * a * 257 + 255) >> 16;
        const std::uint32_t sample[3] = {rgba[2], rgba[1], rgba[0]};
        for (int k = 0; k < 3; ++k)
            c[k] = static_cast<std::uint16_t>((c[k] * (255 - f) + sample[k] * 256 * f) >> 8);
    }

    // Mix modes rough, rough2 and its twin.
    int mode = brush.mix_mode;
    if ((mode == mix_mode_rough || mode == mix_mode_rough2 || mode == mix_mode_rough2b) && buffer && buffer->inside(ix, iy)) {
        const paper_cell& p = buffer->paper.at(ix, iy);
        // The starting mix applies to the first dab that gets here, so a stroke begun outside the
        // canvas still uses it on entering.
        std::uint32_t mix = std::min<std::uint32_t>(brush.uparam(first_dab ? bp_mix_s : bp_mix), 256);
        first_dab = 0;
        // The paper's share out of 256, scaled by its coverage: an empty cell contributes nothing.
        std::uint32_t wgt = (p.a * mix) >> 16;
        auto s = static_cast<std::uint32_t>(supplement_amount());
        const std::uint32_t dab[3] = {colour.b, colour.g, colour.r};
        const std::uint32_t cell[3] = {p.b, p.g, p.r};
        if (mode == mix_mode_rough) {
            for (int k = 0; k < 3; ++k) {
                // The brush colour flows back in first, then the paper is picked up. With c 40000,
                // dab 20000 and s 64, v is 35000; a cell of 15000 at wgt 128 then gives 25000.
                std::uint32_t v = (c[k] * (256 - s) + dab[k] * s) >> 8;
                c[k] = static_cast<std::uint16_t>((cell[k] * wgt + v * (256 - wgt)) >> 8);
            }
        } else {
            const std::uint32_t refill[4] = {dab[0], dab[1], dab[2], 0x7F00};
            const std::uint32_t pick[4] = {cell[0], cell[1], cell[2], p.flags16()};
            // Here the old stroke colour is no input: the result comes from paint_cells, refill
            // and pick, and replaces c.
            std::uint16_t out[3];
            mix_paint_cells(paint_cells, refill, pick, s, wgt, out);
            for (int k = 0; k < 3; ++k)
                c[k] = out[k];
        }
    }

    // HSV jitter.
    int jh = static_cast<int>(brush.uparam(bp_jitter_h));
    int js = static_cast<int>(brush.uparam(bp_jitter_s));
    int jv = static_cast<int>(brush.uparam(bp_jitter_v));
    if (jh > 0 || js > 0 || jv > 0) {
        c_hsv hsv;
        rgb_to_hsv(hsv, RGB(c[2] >> 8, c[1] >> 8, c[0] >> 8));
        // Hue is circular, so 365 becomes 5 and -5 becomes 355, while saturation and value stop at
        // their ends. One amount above 0 sends all three channels through 8 bits.
        int h = jitter_channel(hsv.h, jh);
        if (h < 0)
            h += 360;
        if (h >= 360)
            h -= 360;
        int sat = std::clamp(jitter_channel(hsv.s, js), 0, 255);
        int val = std::clamp(jitter_channel(hsv.v, jv), 0, 255);
        Rgb out;
        hsv_to_rgb(out, c_hsv(h, static_cast<BYTE>(sat), static_cast<BYTE>(val)));
        rgb16 jittered = rgb_to_rgb16(out);
        c[0] = jittered.b;
        c[1] = jittered.g;
        c[2] = jittered.r;
    }
}

// Uses the coverage and size left in the stamp by prepare_dab, so it must follow the drawing of
// the same dab, with the same corner. Strength 0 leaves the paper untouched.
void c_brush_type::blur_dab(c_brush_canvas* buffer, int left, int top)
{
    auto a = static_cast<std::uint32_t>(std::clamp(stroke_brush->iparam(bp_blur), 0, 256));
    if (a == 0 || !buffer)
        return;
    const border_blur_area area{buffer->paper, buffer->width(), buffer->height(),
                                buffer->tile_rows() * c_brush_canvas::tile_size};
    blur_dab_cells(area, engine->stamp.coverage, engine->stamp.dab_size(), left, top, a);
}

}  // namespace paint
