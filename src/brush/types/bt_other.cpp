#include "brush/types/bt_other.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "brush/brush.h"
#include "brush/engine/brush_engine.h"
#include "brush/params/brush_param_table.h"
#include "brush/types/brush_random.h"
#include "brush/types/stroke_geometry.h"
#include "foundation/services.h"

namespace paint {

namespace {

constexpr double pi = std::numbers::pi;

double brush_size_of(const c_brush* brush) { return brush ? brush->size : 0; }

}  // namespace

// The stamp.

c_bt_s1::~c_bt_s1()
{
    if (engine && capture_tip)
        engine->set_tip_override(nullptr, 0);
}

void c_bt_s1::begin_stroke()
{
    c_brush_type::begin_stroke();
    first_position = 1;
}

void c_bt_s1::end_stroke()
{
    if (engine)
        engine->set_tip_override(nullptr, 1);
}

void c_bt_s1::keep_stroke_state(stroke_state_store& store)
{
    c_brush_type::keep_stroke_state(store);
    store.keep(first_position);
}

void c_bt_s1::step_dab(c_brush_canvas* buffer, double x, double y, double rad, const rgb16& colour)
{
    c_brush_type::step_dab(buffer, x, y, rad, colour);
    if (!first_position)
        return;
    first_position = 0;
    capture(buffer, x, y);
}

void c_bt_s1::capture(c_brush_canvas* buffer, double x, double y)
{
    // Below one pixel (the panels allow half a pixel) the capture still
    // takes one cell: a tip of size 0 cannot be scaled.
    double size = brush_size_of(stroke_brush);
    int n = std::isfinite(size) && size >= 1 ? static_cast<int>(std::min(size, 1e5)) : 1;
    auto bitmap = std::make_unique<c_dib24>();
    if (!bitmap->create(n, n))
        return;
    bitmap->fill(0, 0, 0);
    int h = n / 2;
    auto left = static_cast<int>(std::trunc(x - h));
    auto top = static_cast<int>(std::trunc(y - h));
    auto right = static_cast<int>(std::trunc(x + h));
    auto bottom = static_cast<int>(std::trunc(y + h));
    prepare_area(left, top, right - left + 1, bottom - top + 1);
    if (buffer && buffer->paper.rows)
        for (int i = 0; i < n; ++i)
            for (int k = 0; k < n; ++k) {
                if (!buffer->inside(left + k, top + i))
                    continue;
                auto v = static_cast<BYTE>(255 - (buffer->paper.at(left + k, top + i).a >> 8));
                BYTE* p = bitmap->pixel_ptr(k, i);
                p[0] = p[1] = p[2] = v;
            }
    auto tip = std::make_unique<BrushBitmap>(*bitmap);
    // The factory may still hold the old tip: the new one replaces it
    // before the old one goes.
    if (engine)
        engine->set_tip_override(tip.get(), capture_tip_count);
    capture_tip = std::move(tip);
    capture_bitmap = std::move(bitmap);
}

// The fan of chains.

c_bt_p4::c_bt_p4() { type_id = id; }

void c_bt_p4::keep_stroke_state(stroke_state_store& store)
{
    c_brush_type::keep_stroke_state(store);
    store.keep(chains);
    store.keep(first_position);
}

void c_bt_p4::begin_stroke()
{
    first_position = 1;
    c_brush_type::begin_stroke();
}

void c_bt_p4::step_dab(c_brush_canvas* buffer, double x, double y, double rad, const rgb16& colour)
{
    if (first_position) {
        first_position = 0;
        for (int i = 0; i < chain_count; ++i)
            for (int k = 0; k < chain_nodes; ++k) {
                c_ki& node = chains[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)];
                node.x = x + node_step * i * k;
                node.y = y + node_step * k;
            }
    }
    for (auto& chain : chains)
        for (c_ki& node : chain) {
            node.radius = rad;
            dab_symmetric(buffer, node.x, node.y, node.radius, colour);
        }
}

// The spray cone.

void c_bt_a1::step_dab(c_brush_canvas* buffer, double x, double y, double rad, const rgb16& colour)
{
    (void)colour;
    double az = (engine ? engine->pen_data2 : 0) * 2 * pi / 3600;
    if (services().active_view_mirror_h())
        az = 2 * pi - az;
    az -= services().active_view_angle();
    double alt = (engine ? engine->pen_data3 : 0) * pi / 1800;
    double dx = std::cos(az + pi / 2) * std::cos(alt);
    double dy = std::sin(az + pi / 2) * std::cos(alt);
    double dz = std::sin(alt);
    if (!(rad > 1))
        return;
    // The grid has (2n)^2 cells: a radius past any brush is not sprayed.
    double n = std::min(rad / dot_radius, 1e4);
    spray_cone(buffer, x, y, rad, dx, dy, dz, dot_radius, static_cast<int>(n), rgb_to_rgb16(stroke_rgb()));
}

void c_bt_a1::spray_cone(c_brush_canvas* buffer, double x, double y, double rad, double dx, double dy, double dz,
                         double d, int n, const rgb16& colour)
{
    if (n <= 0)
        return;
    dz = std::max(dz, 0.1);
    double k = rad / dz;
    double cx = x + k * dx;
    double cy = y + k * dy;
    double l = std::sqrt(k * dx * k * dx + k * dy * k * dy);
    auto m = static_cast<long long>(rad + l + rad);
    for (int i = -n; i < n; ++i)
        for (int j = -n; j < n; ++j) {
            if (i * i + j * j >= n * n)
                continue;
            double px = i * d * 0.5 + cx + i * l / n;
            double py = j * d * 0.5 + cy + j * l / n;
            double e = std::hypot(px - x, py - y) + rad;
            long long q = m > 0 ? brush_rand31() % m : 0;
            if (e < static_cast<double>(q))
                dab_symmetric(buffer, px, py, d, colour);
        }
}

void c_bt_a1::dab_at_cone(c_brush_canvas* buffer, double x, double y, double r, double dx, double dy, double dz,
                          double radius, const rgb16& colour)
{
    double k = 3 * r / std::max(dz, 0.1);
    dab_symmetric(buffer, x + k * dx, y + k * dy, radius, colour);
}

// Random erasing dabs.

void c_bt_t1::step_dab(c_brush_canvas* buffer, double x, double y, double rad, const rgb16& colour)
{
    int m = brush_rand31() % 1000;
    double p = dab_pressure;
    if (m > p) {
        opacity_factor = (max_pressure - p) / max_pressure;
        kernel = dab_kernel_id::dab_erase;
    } else {
        opacity_factor = 1;
        if (engine)
            kernel = engine->get_stroke_kernel();
    }
    dab_symmetric(buffer, x, y, rad, colour);
}

// Parallel copies.

void c_bt_t3::step_dab(c_brush_canvas* buffer, double x, double y, double rad, const rgb16& colour)
{
    points.push_back({x, y, rad, dab_opacity});
    colour_of_stroke = colour;
    stroke_buffer = buffer;
    c_brush_type::step_dab(buffer, x, y, rad, colour);
}

void c_bt_t3::keep_stroke_state(stroke_state_store& store)
{
    c_brush_type::keep_stroke_state(store);
    store.keep(colour_of_stroke);
    store.keep(stroke_buffer);
    store.keep(points);
}

void c_bt_t3::end_stroke()
{
    std::vector<c_bt_point> drawn;
    drawn.swap(points);
    if (drawn.empty())
        return;
    double dx = drawn.back().x - drawn.front().x;
    double dy = drawn.back().y - drawn.front().y;
    if (dx == 0 && dy == 0)
        return;
    double a = std::atan2(dy, dx) + pi / 2;
    double spacing = brush_size_of(stroke_brush) * copy_spacing;
    double ox = std::cos(a) * spacing;
    double oy = std::sin(a) * spacing;
    for (int i = -copies_per_side; i <= copies_per_side; ++i) {
        if (i == 0)
            continue;
        for (const c_bt_point& p : drawn) {
            dab_opacity = p.opacity;
            c_brush_type::step_dab(stroke_buffer, p.x + i * ox, p.y + i * oy, p.radius, colour_of_stroke);
        }
    }
}

// Rows across the stroke.

void c_bt_t4::keep_stroke_state(stroke_state_store& store)
{
    c_brush_type::keep_stroke_state(store);
    store.keep(first_position);
    store.keep(previous_x);
    store.keep(previous_y);
}

void c_bt_t4::begin_stroke()
{
    first_position = 1;
    c_brush_type::begin_stroke();
}

void c_bt_t4::step_dab(c_brush_canvas* buffer, double x, double y, double rad, const rgb16& colour)
{
    if (first_position) {
        first_position = 0;
        previous_x = x;
        previous_y = y;
        return;
    }
    double dx = previous_x - x;
    double dy = previous_y - y;
    if (dx == 0 && dy == 0)
        return;
    double a = std::atan2(dy, dx) + pi / 2;
    double fx = row_spacing * rad * std::cos(a);
    double fy = row_spacing * rad * std::sin(a);
    for (int k = -row_half; k <= row_half; ++k)
        c_brush_type::step_dab(buffer, x + k * fx, y + k * fy, rad, colour);
    for (int k = row_half; k >= -row_half; --k)
        c_brush_type::step_dab(buffer, x + k * fx, y + k * fy, rad, colour);
    previous_x = x;
    previous_y = y;
}

// A ring of dabs.

void c_bt_t5::keep_stroke_state(stroke_state_store& store)
{
    c_brush_type::keep_stroke_state(store);
    store.keep(first_position);
    store.keep(previous_x);
    store.keep(previous_y);
}

void c_bt_t5::begin_stroke()
{
    c_brush_type::begin_stroke();
    first_position = 1;
}

void c_bt_t5::step_dab(c_brush_canvas* buffer, double x, double y, double rad, const rgb16& colour)
{
    (void)rad;
    if (first_position) {
        first_position = 0;
    } else {
        double a = std::atan2(previous_y - y, previous_x - x);
        double s = brush_size_of(stroke_brush);
        for (int k = 0; k < ring_dabs; ++k) {
            double theta = a + k * pi / 6;
            c_brush_type::step_dab(buffer, x + s * std::cos(theta), y + s * std::sin(theta), s, colour);
        }
    }
    previous_x = x;
    previous_y = y;
}

// The least covered spot.

void c_bt_t6::step_dab(c_brush_canvas* buffer, double x, double y, double rad, const rgb16& colour)
{
    // The search grid never holds more than about 400 x 400 cells.
    double r = std::isfinite(rad) ? std::clamp(rad, 0.0, 1e5) : 0;
    auto l = static_cast<int>(r);
    auto g = static_cast<int>(std::max(1.0, r / 10));
    auto o = static_cast<long long>(r * r);
    long long best = 100000000;
    double tx = x, ty = y;
    bool cells = buffer && buffer->paper.rows;
    for (int w = -l; cells && w < l; w += g)
        for (int v = -l; v < l; v += g) {
            auto cx = static_cast<int>(x + v);
            auto cy = static_cast<int>(y + w);
            if (!buffer->inside(cx, cy))
                continue;
            long long d = static_cast<long long>(v) * v + static_cast<long long>(w) * w;
            long long c = d + buffer->paper.at(cx, cy).a;
            if (c < best && d < o) {
                best = c;
                tx = cx;
                ty = cy;
            }
        }
    c_brush_type::step_dab(buffer, tx, ty, (2 * l) / 10, colour);
}

}  // namespace paint
