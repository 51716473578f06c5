// The bezier-node and trace-bezier brush modes. Bezier nodes: each click adds
// a node to the picture's stroke sub path and a drag pulls its handles
// symmetrically. Trace bezier: the user's nodes live in the tool set's
// working sub path; the picture shows a copy whose segments' handles are
// fitted to the dark lines under them, and Enter strokes it with pressures
// read from the darkness under the brush.
#include "tools/trace_bezier.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "brush/brush.h"
#include "brush/brush_mgr.h"
#include "foundation/key_state.h"
#include "foundation/settings/setting_values.h"
#include "image/document/pic.h"
#include "image/paper/be_bitmap.h"
#include "image/path/path.h"
#include "image/path/sub_path.h"
#include "tools/canvas_ui.h"
#include "tools/ctools.h"

namespace paint {

namespace {

constexpr int vk_return = 13;
// Handle steps of the trace fit along the chord, and the scoring depth.
constexpr int trace_handle_steps = 40;
// Depth 5 means 32 samples per candidate. A first segment has 196 candidates, so 6272 samples on
// every drag move; each further level doubles that.
constexpr int trace_score_depth = 5;

// The limits are tested before the cast because converting an out-of-range double to an integer is
// undefined; the negated comparison also sends NaN to the lower limit. 1.5 becomes 384.
std::int32_t to_256(double v)
{
    const double f = v * 256.0;
    if (!(f > -2e9))
        return -2000000000;
    return f > 2e9 ? 2000000000 : static_cast<std::int32_t>(f);
}

double dist(const Pos2d& a, const Pos2d& b) { return std::hypot(b.x - a.x, b.y - a.y); }

// The weights add up to 256, so pure white gives exactly 255 and a darkness of exactly 0, the case
// pixel_darkness tests for.
int luminance_of(const std::uint8_t rgb[3]) { return (77 * rgb[0] + 150 * rgb[1] + 29 * rgb[2]) >> 8; }

int pixel_darkness(Pic& pic, int x, int y)
{
    if (x < 0 || x >= pic.width || y < 0 || y >= pic.height)
        return 0;
    if (pic.secondary_layer()) {
        const int s = pic.reference_value(x, y);
        return s == 0 ? -1 : std::min(s, 50);
    }
    std::uint8_t rgb[3];
    pic.composite_color_at(x, y, rgb);
    const int s = 255 - luminance_of(rgb);
    return s == 0 ? -51 : std::min(s, 100);
}

// Darkness summed over a box without the caps of the scoring: the reference
// bytes, or 255 - luminance.
int raw_darkness(Pic& pic, int x, int y)
{
    // Nothing checks the bounds here: the caller must clip x and y to the picture first, as
    // trace_pressure_at does.
    if (pic.secondary_layer())
        return pic.reference_value(x, y);
    std::uint8_t rgb[3];
    pic.composite_color_at(x, y, rgb);
    return 255 - luminance_of(rgb);
}

// Halves the cubic by de Casteljau's midpoint averaging until the depth runs out, then reads the
// pixel under each piece's first point. The far end of the whole curve is therefore never sampled.
int darkness(const std::int32_t* x, const std::int32_t* y, Pic& pic, int depth)
{
    if (depth <= 0)
        return pixel_darkness(pic, x[0] / 256, y[0] / 256);
    auto mid = [](std::int32_t a, std::int32_t b) {
        return static_cast<std::int32_t>((static_cast<std::int64_t>(a) + b) / 2);
    };
    std::int32_t hx[7], hy[7];
    const std::int32_t* src[2] = {x, y};
    std::int32_t* dst[2] = {hx, hy};
    for (int k = 0; k < 2; ++k) {
        const std::int32_t* v = src[k];
        const std::int32_t ab = mid(v[0], v[1]), bc = mid(v[1], v[2]), cd = mid(v[2], v[3]);
        const std::int32_t abc = mid(ab, bc), bcd = mid(bc, cd);
        const std::int32_t out[7] = {v[0], ab, abc, mid(abc, bcd), bcd, cd, v[3]};
        std::copy(out, out + 7, dst[k]);
    }
    int s = darkness(hx, hy, pic, depth - 1) + darkness(hx + 3, hy + 3, pic, depth - 1);
    // Long white stretches cost more than their length.
    if (s < -200)
        s -= 200;
    // Both tests can apply: -250 becomes -450 and then -550, while -150 becomes -250. The penalty
    // is repeated at each level: two white pixels make -102, hence -202, and two such pairs make
    // -404, hence -704.
    if (s < -100)
        s -= 100;
    return s;
}

Pos2d mirror_through(const Pos2d& anchor, const Pos2d& p) { return {2 * anchor.x - p.x, 2 * anchor.y - p.y}; }

}  // namespace

m_bezier::m_bezier(const Pos2d& p0, const Pos2d& p1, const Pos2d& p2, const Pos2d& p3)
    : p0(p0), p1(p1), p2(p2), p3(p3), scoring(new m_bezier_i)
{
    const Pos2d* p[4] = {&this->p0, &this->p1, &this->p2, &this->p3};
    for (int k = 0; k < 4; ++k) {
        scoring->x[k] = to_256(p[k]->x);
        scoring->y[k] = to_256(p[k]->y);
    }
}

m_bezier::~m_bezier() { delete scoring; }

int bezier_darkness(m_bezier_i& q, Pic& pic, int depth)
{
    // This sets the score of the scoring object, not that of the m_bezier owning it.
    // best_scored_bezier reads the latter, so the caller copies the result across.
    q.score = darkness(q.x, q.y, pic, depth);
    return q.score;
}

m_bezier* best_scored_bezier(const ptrvector<m_bezier>& list)
{
    m_bezier* best = nullptr;
    for (m_bezier* b : list)
        if (!best || b->score > best->score)
            best = b;
    return best;
}

// ---- bezier nodes ----

void c_ctools::bezier_down(int x, int y, int)
{
    if (!pic)
        return;
    if (key_state[key_state_ctrl]) {
        command.finish();
        return;
    }
    SubPath* sub = open_stroke_sub_path(command_bezier);
    const Pos2d p = view->view_to_pic(x, y);
    sub->add_item(p, p, p, 1.0, 2.0);
    notify_last_segment(sub, 2, 1);
}

void c_ctools::bezier_move(int x, int y, int)
{
    SubPath* sub = pic ? pic->work_subpath : nullptr;
    if (!sub || sub->items.empty())
        return;
    // The segment is announced with its old handles before they change and again afterwards, since
    // a drag can move the curve away from where it was.
    notify_last_segment(sub, -2, 0);
    c_path_item* last = sub->items.back();
    last->out = view->view_to_pic(x, y);
    last->in = mirror_through(last->anchor, last->out);
    notify_last_segment(sub, 2, 1);
}

void c_ctools::bezier_up(int, int, int) {}

// ---- trace bezier ----

const Pos2d* c_ctools::nearest_trace_point(const Pos2d& p) const
{
    const Pos2d* best = nullptr;
    double best_distance = 1e11;
    for (const Pos2d* q : trace_bezier_clicks) {
        const double d = dist(*q, p);
        if (d < best_distance) {
            best_distance = d;
            best = q;
        }
    }
    return best;
}

// Keeps b's handle and tries other out handles for a: each whole degree within range of its
// direction, at 1/40 to 39/40 of the chord. A chord of 80 gives lengths 2 to 78. Range 2 makes 5 x
// 39 + 1 = 196 candidates, range 0 makes 40. The results stay untouched unless the winner scores
// above 0.
void c_ctools::fit_trace_segment(const c_path_item& a, const c_path_item& b, c_path_item& result_a,
    c_path_item& result_b, int range)
{
    if (!pic)
        return;
    const double d1 = dist(a.anchor, b.anchor), d2 = dist(a.out, a.anchor), d3 = dist(b.in, b.anchor);
    // A node that was clicked and not dragged keeps the segment as it is.
    if (d1 == 0 || d2 == 0 || d3 == 0)
        return;
    const double theta = std::atan2(a.out.y - a.anchor.y, a.out.x - a.anchor.x) * 180 / std::numbers::pi;
    owned_ptrvector<m_bezier> candidates;
    // The user's own handles go in first, so they win a tie.
    candidates.push_back(std::make_unique<m_bezier>(a.anchor, a.out, b.in, b.anchor));
    for (int offset = -range; offset <= range; ++offset) {
        const double angle = (theta + offset) * std::numbers::pi / 180;
        const Pos2d dir{std::cos(angle), std::sin(angle)};
        for (int k = 1; k < trace_handle_steps; ++k) {
            const double len = k * (d1 / trace_handle_steps);
            const Pos2d out{a.anchor.x + len * dir.x, a.anchor.y + len * dir.y};
            candidates.push_back(std::make_unique<m_bezier>(a.anchor, out, b.in, b.anchor));
        }
    }
    for (m_bezier* c : candidates)
        c->score = bezier_darkness(*c->scoring, *pic, trace_score_depth);
    const m_bezier* best = best_scored_bezier(candidates);
    if (best && best->score > 0) {
        result_a.out = best->p1;
        result_b.in = best->p2;
    }
}

// Segments are measured on the working path and written to the copy, so no fit influences the next
// one and each refit starts again from the user's handles.
std::unique_ptr<SubPath> c_ctools::fit_trace_path(const SubPath& working)
{
    std::unique_ptr<SubPath> copy = working.clone();
    const int n = working.items.size();
    for (int i = 0; i + 1 < n; ++i)
        // Only the first segment may turn; the others keep their directions.
        fit_trace_segment(*working.items[i], *working.items[i + 1], *copy->items[i], *copy->items[i + 1],
            i == 0 ? 2 : 0);
    return copy;
}

void c_ctools::show_trace_path(std::unique_ptr<SubPath> sub_path)
{
    if (!pic || !sub_path)
        return;
    // The old path is announced while it is still the work path; after the reset there would be
    // nothing to report.
    if (pic->work_subpath) {
        pic->notify_subpath(pic->work_subpath, -2, 0);
        pic->reset_work_path2();
    }
    // Taken before the move empties sub_path; from then on the picture's work path owns the object
    // and this pointer only refers to it.
    SubPath* shown = sub_path.get();
    pic->work_path->sub_paths.push_back(std::move(sub_path));
    pic->work_subpath = shown;
    pic->notify_subpath(shown, 2, 1);
}

double c_ctools::trace_pressure_at(double x, double y) const
{
    if (!pic)
        return 1.0;
    c_brush* brush = get_current_brush();
    const double r = (brush ? brush->size : 0.0) * 0.5;
    const int x0 = static_cast<int>(std::max(0.0, x - r)), x1 = std::min(static_cast<int>(x + r), pic->width - 1);
    const int y0 = static_cast<int>(std::max(0.0, y - r)), y1 = std::min(static_cast<int>(y + r), pic->height - 1);
    long long sum = 0, n = 0;
    for (int row = y0; row <= y1; ++row)
        for (int column = x0; column <= x1; ++column) {
            sum += raw_darkness(*pic, column, row);
            ++n;
        }
    // A box wholly outside the picture has no pixels; returning here avoids a division by zero.
    if (n == 0)
        return 1.0;
    // A mean of 31.5 gives 0.5, which a shape_pressure of 80 scales to 0.4. The scaling follows
    // the lower limit, so the result itself can be less than 0.4.
    const double mean = static_cast<double>(sum) / static_cast<double>(n);
    // A mean darkness of 63 or more presses fully; light areas never go
    // below 0.4.
    return std::min(1.0, std::max(0.4, mean * (1.0 / 63))) * shape_pressure * 0.01;
}

void c_ctools::trace_bezier_down(int x, int y, int)
{
    if (!pic)
        return;
    if (key_state_matches("ctrl")) {
        trace_bezier_key_down(vk_return);
        return;
    }
    register_pending(command_bezier);
    if (!trace_bezier_path)
        trace_bezier_path = std::make_unique<SubPath>();
    Pos2d p = view->view_to_pic(x, y);
    const Pos2d* near = nearest_trace_point(p);
    // The snap distance is converted to picture units, so it feels the same at any zoom. A click
    // that snaps takes the earlier point's exact position and is not stored again.
    if (!near || dist(p, *near) >= view->to_pic_length(trace_snap_distance))
        trace_bezier_clicks.push_back(std::make_unique<Pos2d>(p));
    else
        p = *near;
    trace_bezier_path->add_item(p, p, p, 1.0, 2.0);
    show_trace_path(fit_trace_path(*trace_bezier_path));
}

void c_ctools::trace_bezier_move(int x, int y, int)
{
    if (!pic || !trace_bezier_path || trace_bezier_path->items.empty())
        return;
    c_path_item* last = trace_bezier_path->items.back();
    last->out = view->view_to_pic(x, y);
    last->in = mirror_through(last->anchor, last->out);
    std::unique_ptr<SubPath> fitted = fit_trace_path(*trace_bezier_path);
    SubPath* shown = fitted.get();
    show_trace_path(std::move(fitted));
    view->clear_path_overlay();
    // The shown pointer is still valid because show_trace_path moved the path into the picture.
    // The overlay gets a separate clone, handed over as a raw pointer.
    view->add_path_overlay(shown->clone().release());
    view->redraw_all();
}

void c_ctools::trace_bezier_key_down(int key)
{
    if (key != vk_return || !trace_bezier_path || !pic)
        return;
    const std::unique_ptr<SubPath> fitted = fit_trace_path(*trace_bezier_path);
    // Pressure is stored per node, so the path is divided before sampling to follow the darkness
    // between the clicked nodes too.
    std::unique_ptr<SubPath> fine = fitted->subdivide(4);
    const int n = fine->items.size();
    for (c_path_item* node : fine->items)
        node->pressure = trace_pressure_at(node->anchor.x, node->anchor.y);
    // Halving the end pressures thins the stroke at both tips. A single node is both first and
    // last and drops to a quarter.
    if (n > 0) {
        fine->items[0]->pressure *= 0.5;
        fine->items[n - 1]->pressure *= 0.5;
    }
    // Each pass blends 1% of either neighbour into a node: 1.0 between 0.5 and 1.0 becomes 0.995.
    // The weights add up to 1, so even pressure stays even, and the end nodes are left out, so
    // their halved values hold while the taper spreads inward.
    for (int pass = 0; pass < 100; ++pass)
        for (int j = 1; j <= n - 2; ++j) {
            c_path_item& node = *fine->items[j];
            node.pressure = 0.98 * node.pressure + 0.01 * fine->items[j - 1]->pressure
                + 0.01 * fine->items[j + 1]->pressure;
        }
    // The path with pressures must be in the picture before the command finishes. Dropping the
    // working path last makes the next click start a new one.
    show_trace_path(std::move(fine));
    command.finish();
    trace_bezier_path.reset();
}

}  // namespace paint
