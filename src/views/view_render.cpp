// The renderer: fills a rectangle of a view's render buffer with the picture
// as the view's transform shows it. It picks the composite image or one of
// its reduced copies by zoom, chooses a kernel by zoom, angle, options and
// time, tints the selection for the selection tools and draws the moving
// selection outline for the others.
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include "foundation/debug_print.h"
#include "foundation/dib.h"
#include "foundation/settings/setting_values.h"
#include "foundation/tool_kinds.h"
#include "image/bitmap/bitmap.h"
#include "image/display/dib_cache.h"
#include "image/document/pic.h"
#include "image/paper/be_bitmap.h"
#include "views/pic_view.h"

namespace paint {

namespace {

constexpr double pi = 3.141592653589793;

template <class T>
T* raw(T* p)
{
    return p;
}
template <class T>
T* raw(const std::unique_ptr<T>& p)
{
    return p.get();
}

view_image image_of(c_dib24* dib)
{
    view_image v;
    if (!dib || !dib->bits)
        return v;
    v.bits = dib->bits;
    v.stride = dib->stride;
    v.width = dib->width;
    v.height = dib->height;
    return v;
}

// The image of a level: 1 the composite, 2, 4 or 8 a reduced copy.
view_image level_image(Pic* pic, int factor)
{
    switch (factor) {
    case 1: return image_of(raw(pic->composite));
    case 2: return pic->reduced[0] ? image_of(raw(raw(pic->reduced[0])->image)) : view_image{};
    case 4: return pic->reduced[1] ? image_of(raw(raw(pic->reduced[1])->image)) : view_image{};
    default: return pic->reduced[2] ? image_of(raw(raw(pic->reduced[2])->image)) : view_image{};
    }
}

view_mask selection_storage(Pic* pic)
{
    view_mask m;
    c_bitmap_shift<unsigned char>* window = pic->selection_bitmap();
    if (!window || !window->bitmap || !window->bitmap->data)
        return m;
    m.data = window->bitmap->data;
    m.stride = window->bitmap->stride;
    m.width = int(window->bitmap->width);
    m.height = window->bitmap->height;
    return m;
}

// A position in the kernels' fixed point, rounded to the nearest step of
// it. Where a view shows picture edges on whole fixed-point steps (a zoom of
// a power of two with the picture at Home), a position computed a hair short
// of such an edge, as a quarter turn's cosine of about 1e-16 makes it, still
// lands on it: each tile of the view starts on the same grid, and no tile
// loses or repeats the row or column at the edge.
std::int64_t nearest_fixed(double v)
{
    return std::isfinite(v) ? to_fixed(std::nearbyint(v * 65536.0) / 65536.0) : to_fixed(v);
}

struct steps {
    std::int64_t xsx, xsy, ysx, ysy;
};

steps steps_for(double s, double a, bool mirror_h, bool mirror_v)
{
    steps st{to_fixed(s * std::cos(a)), to_fixed(s * std::sin(a)), to_fixed(s * std::cos(a + pi / 2)),
        to_fixed(s * std::sin(a + pi / 2))};
    if (mirror_h) {
        st.xsx = -st.xsx;
        st.xsy = -st.xsy;
    }
    if (mirror_v) {
        st.ysx = -st.ysx;
        st.ysy = -st.ysy;
    }
    return st;
}

// Clips the rectangle to the destination, moving the start along the steps
// (per destination pixel) for the part cut on the left and the top.
bool clip_job(view_job& j, int e, int f, int w, int h, std::int64_t dx_x, std::int64_t dx_y, std::int64_t dy_x,
    std::int64_t dy_y)
{
    if (e < 0) {
        j.px += std::int64_t(-e) * dx_x;
        j.py += std::int64_t(-e) * dx_y;
        w += e;
        e = 0;
    }
    if (f < 0) {
        j.px += std::int64_t(-f) * dy_x;
        j.py += std::int64_t(-f) * dy_y;
        h += f;
        f = 0;
    }
    if (e + w > j.dest.width)
        w = j.dest.width - e;
    if (f + h > j.dest.height)
        h = j.dest.height - f;
    if (w <= 0 || h <= 0)
        return false;
    j.x = e;
    j.y = f;
    j.w = w;
    j.h = h;
    return true;
}

}  // namespace

PicView::render_levels PicView::levels_for(bool smooth_pass) const
{
    render_levels l;
    const double z = zoom, a = angle;
    const bool exact = (z == 1.0 || z == 0.5 || z == 0.25 || z == 0.125) && a == 0.0;
    if (smooth_pass && !exact && !fast_draw && smooth) {
        if (z < 0.15) {
            l.g = 8, l.finer = 2, l.kind = 4;
        } else if (z < 2) {
            l.g = 4, l.finer = 1, l.kind = 4;
        } else {
            l.g = 1, l.finer = 0, l.kind = 0;
        }
    } else {
        const int kk = supersample ? 2 : 0;
        if (z < 0.15) {
            l.g = 8, l.finer = 4, l.kind = kk;
        } else if (z < 0.28) {
            l.g = 4, l.finer = 2, l.kind = kk;
        } else if (z < 0.6) {
            l.g = 2, l.finer = 1, l.kind = kk;
        } else if (z <= 2) {
            l.g = 1, l.finer = 1, l.kind = kk;
        } else {
            l.g = 1, l.finer = 0, l.kind = 0;
        }
    }
    l.s = (1.0 / z) / l.g;
    l.axis_aligned = a > -pi / 512 && a < pi / 512 && l.s == 1.0;
    // Only the supersampling kernel reads the finer level instead.
    l.read = l.axis_aligned || fast_draw || !smooth || l.kind == 0 ? l.g : l.finer;
    return l;
}

void PicView::prepare_levels()
{
    if (!pic || show_paper)
        return;
    // The level either pass reads; the 1/2 copy is never behind.
    const int level = std::max(levels_for(false).read, levels_for(true).read);
    if (level < 4)
        return;
    // A tile on each side more: a sample at the view's edge may reach a
    // pixel across a tile's edge.
    int c0, r0, c1, r1;
    visible_pic_tiles(c0, r0, c1, r1);
    pic->update_reduced_copies(level, c0 - 1, r0 - 1, c1 + 1, r1 + 1);
}

void PicView::render_rect(double x, double y, int w, int h, bool smooth_pass)
{
    if (w <= 0 || h <= 0 || !render_buffer || !render_buffer->bits || !pic)
        return;
    ++render_rect_calls;
    if (height > 10000)
        debug_print("error");
    const int e = int(std::floor(x)), f = int(std::floor(y));
    if (show_paper) {
        render_paper_rect(e, f, w, h);
    } else {
        const view_kernel_set& k = view_kernels();
        const double a = angle;
        Pos2d p = view_to_pic(e, f);
        const render_levels levels = levels_for(smooth_pass);
        const int g = levels.g, finer = levels.finer, kind = levels.kind;
        const double s = levels.s;
        const double sx = p.x / g, sy = p.y / g;
        const steps st = steps_for(s, a, mirror_h, mirror_v);

        view_job j;
        j.dest = image_of(render_buffer);
        j.weights = weight_table;
        view_mask mask;
        if (is_selection_edit_tool(tool)) {
            mask = selection_storage(pic);
            if (mask.data) {
                j.tint.mask = &mask;
                for (int c = 0; c < 3; ++c)
                    j.tint.rgb[c] = stored_color[c];
            }
        }
        j.tint.g = g;
        const view_image source = level_image(pic, g);
        if (!source.bits)
            return;

        const bool axis_aligned = levels.axis_aligned;
        if (axis_aligned) {
            j.px = std::int64_t(std::floor(sx) + 1) * 65536;
            j.py = std::int64_t(std::floor(sy) + 1) * 65536;
            j.xsx = mirror_h ? -65536 : 65536;
            j.xsy = 0;
            j.ysx = 0;
            j.ysy = mirror_v ? -65536 : 65536;
            if (clip_job(j, e, f, w, h, j.xsx, j.xsy, j.ysx, j.ysy))
                k.copy(j, source);
        } else if (fast_draw || !smooth) {
            j.px = nearest_fixed(sx + 1);
            j.py = nearest_fixed(sy + 1);
            j.xsx = st.xsx, j.xsy = st.xsy, j.ysx = st.ysx, j.ysy = st.ysy;
            if (clip_job(j, e, f, w, h, j.xsx, j.xsy, j.ysx, j.ysy))
                k.nearest(j, source);
        } else if (kind == 0) {
            // The sample sits at the destination pixel's centre, whatever the
            // turn and mirroring; level pixel i holds picture pixel i - 1,
            // whose centre is level position i, hence the half pixel on.
            const Pos2d centre = view_to_pic(e + 0.5, f + 0.5);
            j.px = nearest_fixed(centre.x / g + 0.5);
            j.py = nearest_fixed(centre.y / g + 0.5);
            j.xsx = st.xsx, j.xsy = st.xsy, j.ysx = st.ysx, j.ysy = st.ysy;
            if (clip_job(j, e, f, w, h, j.xsx, j.xsy, j.ysx, j.ysy))
                k.bilinear(j, source);
        } else {
            const int n = kind;
            const int r = finer == g ? 1 : n;
            const view_image fine = level_image(pic, finer);
            if (!fine.bits)
                return;
            view_super_job sj;
            sj.n = n;
            sj.shift = n == 2 ? 2 : n == 4 ? 4 : 6;
            // Sub-steps: the steps themselves when the finer level is n times
            // finer, half of them when both levels are the same image.
            steps sub = st;
            if (r == 1) {
                sub.xsx /= 2, sub.xsy /= 2, sub.ysx /= 2, sub.ysy /= 2;
            }
            const double back = (n - 1) / 2.0;
            sj.job = j;
            sj.job.tint.g = finer;
            sj.job.px = to_fixed(r * sx + 0.5) - std::int64_t(back * double(sub.xsx + sub.ysx));
            sj.job.py = to_fixed(r * sy + 0.5) - std::int64_t(back * double(sub.xsy + sub.ysy));
            sj.job.xsx = sub.xsx, sj.job.xsy = sub.xsy, sj.job.ysx = sub.ysx, sj.job.ysy = sub.ysy;
            if (clip_job(sj.job, e, f, w, h, n * sub.xsx, n * sub.xsy, n * sub.ysx, n * sub.ysy)) {
                // Workers rendering tiles at once each keep their own sums.
                thread_local std::vector<view_accumulator> worker_sums;
                std::vector<view_accumulator>& sums =
                    std::this_thread::get_id() == owner_thread ? accumulator : worker_sums;
                if (sums.size() < std::size_t(sj.job.w))
                    sums.resize(std::size_t(sj.job.w));
                sj.acc = sums.data();
                k.supersample(sj, fine);
            }
        }
    }
    if (shows_selection_outline())
        draw_selection_outline(render_buffer, e, f, w, h, ants_phase);
}

void PicView::render_paper_rect(int e, int f, int w, int h)
{
    be_bitmap* paper = pic->paper_bitmap();
    if (!paper || !paper->rows)
        return;
    view_paper source;
    source.rows = paper->rows;
    source.width = paper->width + 2;
    source.height = paper->height + 2;
    const double s = 1.0 / zoom;
    Pos2d p = view_to_pic(e, f);
    const steps st = steps_for(s, angle, mirror_h, mirror_v);
    view_job j;
    j.dest = image_of(render_buffer);
    j.xsx = st.xsx, j.xsy = st.xsy, j.ysx = st.ysx, j.ysy = st.ysy;
    const view_kernel_set& k = view_kernels();
    if (fast_draw || !smooth) {
        j.px = nearest_fixed(p.x + 1);
        j.py = nearest_fixed(p.y + 1);
        if (clip_job(j, e, f, w, h, j.xsx, j.xsy, j.ysx, j.ysy))
            k.paper_nearest(j, source);
    } else {
        // At the destination pixel's centre, as the composite's bilinear
        // kernel samples.
        const Pos2d centre = view_to_pic(e + 0.5, f + 0.5);
        j.px = nearest_fixed(centre.x + 0.5);
        j.py = nearest_fixed(centre.y + 0.5);
        if (clip_job(j, e, f, w, h, j.xsx, j.xsy, j.ysx, j.ysy))
            k.paper_bilinear(j, source);
    }
}

void PicView::draw_selection_outline(c_dib24_base* buffer, int e, int f, int w, int h, int phase)
{
    c_dib24* composite = raw(pic->composite);
    view_mask mask = selection_storage(pic);
    if (!composite || !mask.data || !buffer || !buffer->bits)
        return;
    // The selection's storage has a margin around the picture (cell x holds
    // picture pixel x - 1), which Select All fills too: the outline follows
    // the cells of the picture's own pixels, so it lies on the picture's
    // edge and not one pixel outside its right and bottom edges.
    mask.width = std::min(mask.width, pic->width + 1);
    mask.height = std::min(mask.height, pic->height + 1);
    const steps st = steps_for(1.0 / zoom, angle, mirror_h, mirror_v);
    Pos2d p = view_to_pic(e, f);
    view_outline_job j;
    j.dest.bits = buffer->bits;
    j.dest.stride = buffer->stride;
    j.dest.width = buffer->width;
    j.dest.height = buffer->height;
    j.xsx = st.xsx, j.xsy = st.xsy, j.ysx = st.ysx, j.ysy = st.ysy;
    j.px = nearest_fixed(p.x + 1) - st.xsx - st.ysx;
    j.py = nearest_fixed(p.y + 1) - st.xsy - st.ysy;
    // Clip to the buffer, moving the start with the cut.
    if (e < 0) {
        j.px -= std::int64_t(e) * st.xsx;
        j.py -= std::int64_t(e) * st.xsy;
        w += e;
        e = 0;
    }
    if (f < 0) {
        j.px -= std::int64_t(f) * st.ysx;
        j.py -= std::int64_t(f) * st.ysy;
        h += f;
        f = 0;
    }
    w = std::min(w, buffer->width - e);
    h = std::min(h, buffer->height - f);
    if (w <= 0 || h <= 0)
        return;
    j.x = e, j.y = f, j.w = w, j.h = h;
    j.source_width = composite->width;
    j.source_height = composite->height;
    j.mask = &mask;
    j.phase = phase;
    view_kernels().outline(j);
}

}  // namespace paint
