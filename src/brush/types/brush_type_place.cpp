// Where the dabs of a position go: the lattice, the pixel pen, the symmetry
// copies of the active view and the canvas division.
#include <cmath>
#include <numbers>

#include "brush/brush.h"
#include "brush/engine/brush_engine.h"
#include "brush/kernels/dab_kernels.h"
#include "brush/types/brush_type.h"
#include "foundation/services.h"
#include "foundation/settings/setting_values.h"

namespace paint {

namespace {

// Turns one brush position into all the dabs it causes. step_dab can pull the position towards a
// diagonal lattice, then passes it on or, for a thin brush without antialiasing, holds it as a
// pending pixel until the next position shows whether it was a corner. dab_symmetric adds the
// turned or mirrored copies, and dab_at repeats each over the canvas division through stamp_dab.
// The pending pixel lives in members between calls, so end_stroke has to follow the last position.
constexpr double pi = std::numbers::pi;

constexpr int freehand_sub_mode = 1;

}  // namespace

void c_brush_type::step_dab(c_brush_canvas* buffer, double x, double y, double rad, const rgb16& colour)
{
    if (!stroke_brush)
        return;
    // Taken before the lattice moves x and y, so the pixel pen below works on the unsnapped
    // position.
    auto ix = static_cast<int>(x);
    auto iy = static_cast<int>(y);
    auto lattice = static_cast<int>(stroke_brush->dparam(bp_lattice) * 0.5);
    if (stroke_brush->iparam(bp_pressure_lattice))
        lattice = static_cast<int>(dab_pressure / 4096 * lattice);
    // The position is turned by 45 degrees, floored to a cell of side l and turned back. With l
    // 10, (12, 3) shifts to (17, 8), falls in cell a 0, b 1 and yields (7.07, 7.07); k 1 lands
    // there, k 0 stays at (17, 8).
    if (lattice > 0) {
        double l = lattice;
        x += l / 2;
        y += l / 2;
        const double c = std::cos(pi / 4);
        const double s = std::sin(pi / 4);
        double a = std::floor((c * x - s * y) / l);
        double b = std::floor((c * y + s * x) / l);
        double lx = c * l * a + s * l * b;
        double ly = c * l * b - s * l * a;
        double k = stroke_brush->dparam(bp_lattice_snap);
        x = k * lx + (1 - k) * x;
        y = k * ly + (1 - k) * y;
    }
    if (stroke_brush->antialias || rad > 0.5) {
        dab_symmetric(buffer, x, y, rad, colour);
        // The next thin dab starts a new pixel run, and end_stroke finds nothing pending.
        pixel_first = 1;
        return;
    }
    if (pixel_first) {
        dab_symmetric(buffer, ix, iy, rad, colour);
        pixel_first = 0;
        pixel_prev_x = pixel_pending_x = ix;
        pixel_prev_y = pixel_pending_y = iy;
        pixel_prev_radius = pixel_pending_radius = rad;
        return;
    }
    if (ix == pixel_pending_x && iy == pixel_pending_y)
        return;
    // With (5, 5) painted and (6, 5) pending, a step to (6, 6) replaces the pending pixel, so the
    // line runs diagonally. The previous pixel stays, as nothing was painted.
    if (std::abs(static_cast<int>(pixel_prev_x - ix)) == 1 && std::abs(static_cast<int>(pixel_prev_y - iy)) == 1 &&
        (ix == pixel_pending_x || iy == pixel_pending_y)) {
        // The pending pixel is the corner of an L-shaped step: dropped.
        pixel_pending_x = ix;
        pixel_pending_y = iy;
        pixel_pending_radius = rad;
        return;
    }
    // The pending pixel proved to be no corner: it is painted with its own radius but this call's
    // colour.
    dab_symmetric(buffer, pixel_pending_x, pixel_pending_y, pixel_pending_radius, colour);
    pixel_prev_x = pixel_pending_x;
    pixel_prev_y = pixel_pending_y;
    pixel_prev_radius = pixel_pending_radius;
    pixel_pending_x = ix;
    pixel_pending_y = iy;
    pixel_pending_radius = rad;
}

void c_brush_type::end_stroke()
{
    // After a sized dab no pixel waits; in the freehand sub mode the waiting one is left
    // unpainted.
    if (pixel_first || services().brush_sub_mode() == freehand_sub_mode)
        return;
    dab_symmetric(work_buffer(), pixel_pending_x, pixel_pending_y, pixel_pending_radius, rgb_to_rgb16(stroke_rgb()));
}

// A rotation count above 1 takes precedence over the view's mirror line: its mirrored copies flip
// about the vertical through the rotation centre instead, which makes 2n dabs.
void c_brush_type::dab_symmetric(c_brush_canvas* buffer, double x, double y, double rad, const rgb16& colour)
{
    int n = rotational_symmetry;
    if (n > 1) {
        Pos2d centre;
        services().active_view_rot_center(centre.x, centre.y);
        for (int i = 0; i < n; ++i) {
            double theta = 2 * pi * i / n;
            double dx = x - centre.x;
            double dy = y - centre.y;
            double rx = std::cos(theta) * dx - std::sin(theta) * dy + centre.x;
            double ry = std::sin(theta) * dx + std::cos(theta) * dy + centre.y;
            dab_at(buffer, rx, ry, rad, colour);
            if (mirror_symmetry)
                dab_at(buffer, 2 * centre.x - rx, ry, rad, colour);
        }
        return;
    }
    dab_at(buffer, x, y, rad, colour);
    if (!mirror_symmetry)
        return;
    Pos2d m;
    services().active_view_mirror_point(m.x, m.y);
    double phi = services().active_view_mirror_angle();
    double dx = x - m.x;
    double dy = y - m.y;
    // The offset is turned by phi, negated along one axis and turned back. With phi 0, a dab 10
    // right of the mirror point is copied 10 left of it.
    double u = -(std::cos(phi) * dx - std::sin(phi) * dy);
    double v = std::sin(phi) * dx + std::cos(phi) * dy;
    double mx = std::cos(-phi) * u - std::sin(-phi) * v + m.x;
    double my = std::sin(-phi) * u + std::cos(-phi) * v + m.y;
    dab_at(buffer, mx, my, rad, colour);
}

void c_brush_type::dab_at(c_brush_canvas* buffer, double x, double y, double rad, const rgb16& colour)
{
    if (!buffer)
        return;
    auto dab = [&](double px, double py) {
        // The border kernel stamps twice, the smaller dab first. With rad 10, a border of 3 gives
        // it radius 7 and a border of 8 gives 4, the lower bound.
        if (kernel == dab_kernel_id::dab_border && stroke_brush) {
            double w = stroke_brush->dparam(bp_border_width);
            if (stroke_brush->iparam(bp_pressure_border_width))
                w = w * dab_pressure / 4096;
            stamp_dab(buffer, px, py, std::max(0.4 * rad, rad - w), colour, dab_kernel_id::dab_inner_coverage);
        }
        stamp_dab(buffer, px, py, rad, colour, std::nullopt);
    };
    int w = buffer->width();
    int h = buffer->height();
    switch (services().canvas_division_mode()) {
    case 1: {
        int cw = w / 2;
        int ch = h / 2;
        // A canvas too small to divide gets the plain dab after the switch; a cell size of 0 would
        // keep the loops below from ending.
        if (cw <= 0 || ch <= 0)
            break;
        while (x > 0 && x > cw)
            x -= cw;
        while (y > 0 && y > ch)
            y -= ch;
        for (int i = 0; i < 2; ++i) {
            for (int j = 0; j < 2; ++j) {
                double px = i * cw + x;
                if (px > w)
                    px -= w;
                dab(px, j * ch + y);
            }
        }
        return;
    }
    case 2: {
        int cw = w / 4;
        int ch = h / 4;
        if (cw <= 0 || ch <= 0)
            break;
        while (x > 0 && x > cw)
            x -= cw;
        // Rows are staggered by half a cell, so each row folded away also shifts x. On an 800 by
        // 800 canvas (250, 250) folds to (150, 50), and row j 1 paints at 250 again.
        while (y > 0 && y > ch) {
            y -= ch;
            x -= static_cast<int>(cw / 2);
        }
        while (x < 0)
            x += cw;
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j) {
                double px = static_cast<int>(j * cw / 2) + i * cw + x;
                if (px > w)
                    px -= w;
                dab(px, j * ch + y);
            }
        }
        return;
    }
    case 3: {
        int cw = w / 4;
        int ch = h / 4;
        if (cw <= 0 || ch <= 0)
            break;
        int kx = 0;
        int ky = 0;
        while (x > 0 && x > cw) {
            x -= cw;
            ++kx;
        }
        while (y > 0 && y > ch) {
            y -= ch;
            ++ky;
        }
        while (x < 0)
            x += cw;
        while (y < 0)
            y += ch;
        // A dab in an odd column is reflected first. At width 800, x 250 folds to 50, becomes 550
        // here and ends as copies at 550, 650, 150 and 250.
        if (kx % 2)
            x = cw + (2.0 * cw - x);
        if (ky % 2)
            y = ch + (2.0 * ch - y);
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j) {
                double px = i * cw + x;
                double py = j * ch + y;
                // The wrap precedes the reflections because they depend on the column and row the
                // copy finally lands in.
                if (px > w)
                    px -= w;
                if (py > h)
                    py -= h;
                if (cw < px && px < 2 * cw)
                    px = cw + (2.0 * cw - px);
                if (3 * cw < px && px < 4 * cw)
                    px = 3 * cw + (4.0 * cw - px);
                if (ch < py && py < 2 * ch)
                    py = ch + (2.0 * ch - py);
                if (3 * ch < py && py < 4 * ch)
                    py = 3 * ch + (4.0 * ch - py);
                dab(px, py);
            }
        }
        return;
    }
    default:
        break;
    }
    dab(x, y);
}

}  // namespace paint
