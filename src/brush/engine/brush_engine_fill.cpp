// Gradients and area fills through the engine: whole picture rows (or tile
// rows) of coverage and colour handed to one dab kernel per row.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "brush/brush.h"
#include "brush/color_mgr.h"
#include "brush/engine/area_fill.h"
#include "brush/engine/brush_engine.h"
#include "brush/kernels/dab_kernels.h"
#include "foundation/settings/setting_values.h"
#include "image/document/pic.h"
#include "image/paper/paper.h"

namespace paint {

namespace {

constexpr int colour_mode_to_transparent = 2;
constexpr int blend_multiply = 2;
constexpr int blend_screen = 3;
// 255 x 256: a full 8-bit mask value scaled up to 16-bit coverage.
constexpr int full_coverage = 65280;
// The tile side in pixels. It also sizes the coverage and colour buffers on the stack, so a run
// built in them must not be longer.
constexpr int tile = 64;
// Gradient columns and rows far outside any canvas are held here before
// they become integers: a nearly vertical gradient line puts its ramp
// columns beyond any int, and past this span the per-pixel step is 0 anyway.
constexpr double column_limit = 16777216.0;  // 2^24

// trunc(v), kept to +-2^24 (NaN counts as the lower end).
int clamped_trunc(double v)
{
    // Written as a negation because NaN fails every comparison: it leaves here and does not reach
    // the cast, which would be undefined for it.
    if (!(v > -column_limit))
        return -int(column_limit);
    if (!(v < column_limit))
        return int(column_limit);
    return int(v);
}

// Red, green, blue, alpha: each 16-bit.
struct gradient_colour {
    int channel[4] = {0, 0, 0, 0};
};

gradient_colour make_gradient_colour(const rgb16& c, int alpha)
{
    // Red comes first here, while the rows handed to the kernels hold blue first;
    // gradient_rows::set turns the order round.
    return gradient_colour{{c.r, c.g, c.b, alpha}};
}

void swap_gradient_colours(gradient_colour& a, gradient_colour& b) { std::swap(a, b); }

rgb16 fore_colour()
{
    ColorMgr* m = get_color_mgr();
    return m ? rgb_to_rgb16(m->get_select_rgb()) : rgb16{};
}

rgb16 back_colour()
{
    ColorMgr* m = get_color_mgr();
    // Without a colour manager the back colour is 255 x 256 in each channel, which is white.
    return m ? rgb_to_rgb16(m->get_back_rgb()) : rgb16{65280, 65280, 65280};
}

// The two picture-wide rows a gradient works on: blue, green, red per pixel
// and one alpha per pixel.
class gradient_rows {
public:
    explicit gradient_rows(int width)
        : width(width), colour(static_cast<std::size_t>(width) * 3), alpha(static_cast<std::size_t>(width))
    {
    }

    // [from, to), clipped to the row.
    void fill(int from, int to, const int channel[4])
    {
        // A range wholly outside the row ends up with from >= to and writes nothing, so callers
        // may pass ends that they have not clipped.
        from = std::max(0, from);
        to = std::min(to, width);
        for (int x = from; x < to; ++x)
            set(x, channel);
    }
    void set(int x, const int channel[4])
    {
        // No bounds check: x must be within 0 .. width - 1. The fill above and the loops of the
        // callers see to that.
        std::uint16_t* c = &colour[static_cast<std::size_t>(x) * 3];
        c[0] = std::uint16_t(channel[2]);
        c[1] = std::uint16_t(channel[1]);
        c[2] = std::uint16_t(channel[0]);
        alpha[static_cast<std::size_t>(x)] = std::uint16_t(channel[3]);
    }

    // The ramp from colour a at column xa to colour b at column xb.
    void ramp(int xa, gradient_colour a, int xb, gradient_colour b)
    {
        const int left = 0, right = width;
        // The ends are put in ascending order with their colours, so a gradient drawn from right
        // to left needs no code of its own.
        if (xb < xa) {
            std::swap(xa, xb);
            swap_gradient_colours(a, b);
        }
        // Both ends in one column leave no span to divide by; the row gets a hard edge at xa
        // instead.
        if (xa == xb) {
            fill(left, xa, a.channel);
            fill(xa, right, b.channel);
            return;
        }
        if (xb <= left) {
            fill(left, right, b.channel);
            return;
        }
        if (xa >= right) {
            fill(left, right, a.channel);
            return;
        }
        // The ramp works in fixed point with 8 fraction bits. From 0 at column 0 to 65280 at
        // column 4 the step is 65280 x 256 / 4 = 4177920, and the columns get 0, 16320, 32640 and
        // 48960. The step is truncated towards zero, so the sum stays between the two end values
        // and fits the 16-bit rows, rising or falling.
        const std::int64_t d = std::int64_t(xb) - xa;
        std::int64_t step[4], acc[4];
        for (int i = 0; i < 4; ++i) {
            step[i] = (std::int64_t(b.channel[i] - a.channel[i]) * 256) / d;
            acc[i] = std::int64_t(a.channel[i]) * 256;
        }
        // The part left of the picture is skipped in one go: with xa = -10 the sums advance by ten
        // steps, so column 0 has the value it would have in an unclipped ramp.
        if (xa < left) {
            for (int i = 0; i < 4; ++i)
                acc[i] += (std::int64_t(left) - xa) * step[i];
            xa = left;
        }
        // Clipped only after the step was worked out from the full span; done earlier, this would
        // make the ramp steeper. The loop below then ends at the row's edge and the last fill is
        // empty.
        if (xb > right)
            xb = right;
        auto current = [&](int out[4]) {
            for (int i = 0; i < 4; ++i)
                out[i] = int(acc[i] / 256);
        };
        int value[4];
        current(value);
        fill(left, xa, value);
        for (int x = xa; x < xb; ++x) {
            current(value);
            set(x, value);
            for (int i = 0; i < 4; ++i)
                acc[i] += step[i];
        }
        current(value);
        fill(xb, right, value);
    }

    int width;
    std::vector<std::uint16_t> colour;
    std::vector<std::uint16_t> alpha;
};

}  // namespace

dab_kernel_id BrushEngine::gradient_kernel() const
{
    // Any other index, unknown ones included, falls through to the normal kernel.
    if (gradation_blend_index == blend_multiply)
        return dab_kernel_id::dab_multiply;
    if (gradation_blend_index == blend_screen)
        return dab_kernel_id::dab_screen;
    return dab_kernel_id::dab_normal;
}

namespace {

// What every gradient shares: the two colours, the kernel and the rows.
struct gradient_job {
    // The engine and the picture are held by reference, so a job must not outlive the fill that
    // made it.
    BrushEngine& engine;
    Pic& pic;
    int w, h;
    gradient_colour c1, c2;
    dab_kernel_id kernel;
    gradient_rows rows;

    gradient_job(BrushEngine& e, Pic& p)
        : engine(e), pic(p), w(p.width), h(p.height), kernel(e.gradient_kernel()), rows(p.width)
    {
        // An opacity of 256 gives 65280, the same as full_coverage.
        int alpha = gradation_opacity * 255;
        c1 = make_gradient_colour(fore_colour(), alpha);
        c2 = make_gradient_colour(back_colour(), alpha);
        if (gradation_color_index == colour_mode_to_transparent) {
            // The second colour is the first with alpha 0, so only the coverage fades along the
            // gradient and the back colour does not mix in.
            c2 = c1;
            c2.channel[3] = 0;
        }
    }

    // The rows through the kernel over [from, to) of picture row y.
    void apply(int y, int from, int to)
    {
        // The selection is multiplied into the alpha row in place: 65280 under a mask value of 255
        // becomes 65025. Each row must therefore be filled afresh before every apply, or the
        // selection of the row before would still be in it.
        if (pic.selection_exists) {
            if (c_bitmap_shift<unsigned char>* mask = pic.selection_bitmap())
                for (int x = from; x < to; ++x) {
                    std::uint16_t& a = rows.alpha[static_cast<std::size_t>(x)];
                    a = std::uint16_t((a * mask->at(x, y)) >> 8);
                }
        }
        dab_span_context span;
        engine.setup_span_context(span, fore_colour());
        span.brush = engine.get_stroke_brush();
        // Coverage, cells and colours all start at column from, while the rows themselves are
        // indexed from the picture's left edge; the colour pointer moves three entries per pixel.
        span.coverage = &rows.alpha[static_cast<std::size_t>(from)];
        span.cells = pic.paper_bitmap()->row(y) + from;
        span.color = &rows.colour[static_cast<std::size_t>(from) * 3];
        span.color_step = 3;
        span.count = to - from;
        span.x = from;
        span.y = y;
        run_dab_kernel(kernel, span);
    }
};

bool can_fill(const Pic* pic) { return pic && pic->paper() && pic->paper_bitmap(); }

}  // namespace

void BrushEngine::fill_linear_gradient(double x1, double y1, double x2, double y2)
{
    // Two equal points give no direction, and the steps below would have nothing to divide by.
    if (!can_fill(picture) || (x1 == x2 && y1 == y2))
        return;
    gradient_job job(*this, *picture);
    const int w = job.w, h = job.h;
    // Comes before the first apply, which writes straight into the paper's rows.
    picture->prepare_paper_rect_undo(0, 0, w, h);
    if (x1 != x2 && y1 != y2) {
        // Colour is constant along lines at right angles to the drawn one. Their slope is n, and
        // b1 and b2 are the intercepts of those through the two end points. From (0, 0) to (10,
        // 10), n is -1, b1 is 0 and b2 is 20, so row 4 ramps from column -4 to column 16. Level
        // and upright lines are handled separately because m or n would divide by zero.
        double m = (y2 - y1) / (x2 - x1);
        double n = -1 / m;
        double b1 = y1 - n * x1;
        double b2 = y2 - n * x2;
        for (int y = 0; y < h; ++y) {
            job.rows.ramp(clamped_trunc((y - b1) / n), job.c1, clamped_trunc((y - b2) / n), job.c2);
            job.apply(y, 0, w);
        }
        return;
    }
    if (x1 != x2) {
        for (int y = 0; y < h; ++y) {
            // The ramp is the same on every row but is built again each time, because apply may
            // have scaled its alpha by the selection.
            job.rows.ramp(clamped_trunc(x1), job.c1, clamped_trunc(x2), job.c2);
            job.apply(y, 0, w);
        }
        return;
    }
    // Across the rows: a ramp from row ya to row yb.
    int ya = clamped_trunc(y1), yb = clamped_trunc(y2);
    // Copies, since the swap below serves only this upright case.
    gradient_colour c1 = job.c1, c2 = job.c2;
    if (yb < ya) {
        std::swap(ya, yb);
        swap_gradient_colours(c1, c2);
    }
    for (int y = 0; y < std::min(h, ya); ++y) {
        job.rows.fill(0, w, c1.channel);
        job.apply(y, 0, w);
    }
    // When both ends truncate to the same row there is no ramp: the rows above it get c1, and that
    // row and those below get c2.
    if (yb > ya) {
        std::int64_t step[4];
        for (int i = 0; i < 4; ++i)
            step[i] = (std::int64_t(c2.channel[i] - c1.channel[i]) * 256) / (std::int64_t(yb) - ya);
        for (int y = std::max(0, ya); y < std::min(h, yb); ++y) {
            int value[4];
            // Each row's value is worked out from its distance to ya, not summed up, so starting
            // at row 0 with ya above the picture needs no correction. From 0 to 65280 over 4 rows,
            // the second row gets 16320.
            for (int i = 0; i < 4; ++i)
                value[i] = int((std::int64_t(c1.channel[i]) * 256 + (std::int64_t(y) - ya) * step[i]) >> 8);
            job.rows.fill(0, w, value);
            job.apply(y, 0, w);
        }
    }
    for (int y = std::max(0, yb); y < h; ++y) {
        job.rows.fill(0, w, c2.channel);
        job.apply(y, 0, w);
    }
}

void BrushEngine::fill_radial_gradient(double x1, double y1, double x2, double y2)
{
    if (!can_fill(picture) || (x1 == x2 && y1 == y2))
        return;
    gradient_job job(*this, *picture);
    const int w = job.w, h = job.h;
    const double radius = std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
    const int top = clamped_trunc(std::floor(y1 - radius));
    const int bottom = clamped_trunc(std::ceil(y1 + radius));
    int start = 0, end = h;
    // Towards transparency nothing outside the circle changes: only its rows.
    if (job.c2.channel[3] == 0) {
        // Both bounds are held to the picture and end is never below start, so a circle wholly
        // above or below gives an empty range. Leaving out row bottom loses nothing: it lies at
        // least a radius from the centre.
        start = std::min(h, std::max(0, top));
        end = std::max(start, std::min(bottom, h));
    }
    picture->prepare_paper_rect_undo(0, start, w, end - start);
    const int centre = clamped_trunc(x1);
    // Sets one pixel inside the circle, or returns false and leaves the row alone. At distance 5
    // of radius 10, t is 0.5 and each channel is halfway between the colours, so an alpha of 65280
    // fading to 0 gives 32640. On the rim and beyond, the callers fill with the second colour.
    auto shade = [&](int x, int y) {
        double dist = std::sqrt((x - x1) * (x - x1) + (y - y1) * (y - y1));
        if (!(dist < radius))
            return false;
        double t = dist / radius;
        int value[4];
        for (int i = 0; i < 4; ++i)
            value[i] = int(job.c1.channel[i] * (1 - t) + job.c2.channel[i] * t);
        job.rows.set(x, value);
        return true;
    };
    for (int y = start; y < end; ++y) {
        // Rows that the circle cannot reach take the second colour whole, without a square root
        // per pixel.
        if (y < top || y > bottom) {
            job.rows.fill(0, w, job.c2.channel);
            job.apply(y, 0, w);
            continue;
        }
        // The square roots stop at the first pixel outside, each way.
        for (int x = std::min(w, std::max(0, centre)); x < w; ++x)
            if (!shade(x, y)) {
                job.rows.fill(x, w, job.c2.channel);
                break;
            }
        // Runs the other way and visits the centre column again, which gives the same value. The
        // fill ends at x + 1 so that the failing pixel is covered too.
        for (int x = std::max(0, std::min(w - 1, centre)); x >= 0; --x)
            if (!shade(x, y)) {
                job.rows.fill(0, x + 1, job.c2.channel);
                break;
            }
        job.apply(y, 0, w);
    }
}

void BrushEngine::fill_selection()
{
    if (!can_fill(picture))
        return;
    Pic& pic = *picture;
    c_brush* brush = get_stroke_brush();
    dab_kernel_id kernel = get_stroke_kernel();
    c_bitmap_shift<unsigned char>* mask = pic.selection_bitmap();
    bool selected = pic.selection_exists && mask;
    if (brush && selected && brush->iparam(bp_texture_effect) == texture_effect_colour) {
        texture_plane_view plane = brush_texture_plane(*brush);
        // An empty plane falls through to the plain fill below.
        if (!plane.empty()) {
            // The fill entry takes a c_bitmap, so the selection is copied row by row into one of
            // the picture's size first.
            c_bitmap<unsigned char> copy(pic.width, pic.height);
            for (int y = 0; y < pic.height; ++y)
                std::copy(mask->row(y), mask->row(y) + pic.width, copy.row(y));
            // The paint:: is needed: inside a member function the plain name would find
            // BrushEngine::fill_mask_textured, which hides the free function.
            paint::fill_mask_textured(this, copy, 0, 0, pic.width, pic.height, 255, plane);
            return;
        }
    }
    rgb16 colour = fore_colour();
    // setup_span_context points the span at stroke_color, so the foreground colour has to be put
    // there for the kernel to see it. It stays there after the fill.
    stroke_color[0] = colour.b;
    stroke_color[1] = colour.g;
    stroke_color[2] = colour.r;
    dab_span_context span;
    setup_span_context(span, colour);
    span.brush = brush;
    std::uint16_t coverage[tile];
    // Without a selection this one row of full coverage serves every run unchanged.
    std::fill(std::begin(coverage), std::end(coverage), std::uint16_t(full_coverage));
    span.coverage = coverage;
    be_bitmap* cells = pic.paper_bitmap();
    for (int r = 0; r < pic.tile_rows; ++r)
        for (int c = 0; c < pic.tile_columns; ++c) {
            if (selected && !pic.tile_has_selection(c, r))
                continue;
            pic.paper_tile(c, r);
            // Runs always cover whole tiles, also at the right and bottom edges, so the paper and
            // the selection must hold tile_columns x 64 by tile_rows x 64 pixels.
            for (int i = 0; i < tile; ++i) {
                int y = r * tile + i;
                if (selected)
                    for (int k = 0; k < tile; ++k)
                        coverage[k] = std::uint16_t(mask->at(c * tile + k, y) * 256);
                span.cells = cells->row(y) + c * tile;
                span.count = tile;
                span.x = c * tile;
                span.y = y;
                run_dab_kernel(kernel, span);
            }
        }
}

void BrushEngine::fill_mask_tile(const c_bitmap_shift<unsigned char>& mask, int left, int top, int right,
                                 int bottom, int value, const texture_plane_view& texture, dab_kernel_id kernel)
{
    if (!can_fill(picture))
        return;
    Pic& pic = *picture;
    c_brush* brush = get_stroke_brush();
    dab_span_context span;
    setup_span_context(span, fore_colour());
    span.brush = brush;
    ColorMgr* colours = get_color_mgr();
    // 256 is the neutral strength: the gradient index then equals the texture value.
    const std::int64_t strength = brush ? std::int64_t(brush->uparam(bp_texture_strength)) : 256;
    c_bitmap_shift<unsigned char>* selection = pic.selection_exists ? pic.selection_bitmap() : nullptr;

    const int x0 = std::max(0, left), y0 = std::max(0, top);
    // A mask smaller than the picture is read only where it lies.
    const int x1 = std::min({right, pic.width, mask.width}), y1 = std::min({bottom, pic.height, mask.height});
    if (x1 <= x0 || y1 <= y0)
        return;
    std::uint16_t coverage[tile];
    std::uint16_t colour_row[tile * 3];
    be_bitmap* cells = pic.paper_bitmap();
    // Tiles are counted from the one holding the first pixel, with the end rounded up. Columns 70
    // to 129 (x1 = 130) touch tiles 1 and 2, in runs of 70 to 127 and 128 to 129.
    for (int r = y0 / tile; r < (y1 + tile - 1) / tile; ++r)
        for (int c = x0 / tile; c < (x1 + tile - 1) / tile; ++c) {
            // Both tests come before paper_tile, so a tile that would get no paint is not asked
            // for.
            if (mask.tile_is_clear(c, r))
                continue;
            if (selection && !pic.tile_has_selection(c, r))
                continue;
            pic.paper_tile(c, r);
            const int from = std::max(x0, c * tile), to = std::min(x1, c * tile + tile);
            for (int y = std::max(y0, r * tile); y < std::min(y1, r * tile + tile); ++y) {
                // The texture repeats from the picture's origin, not from the rectangle's corner,
                // so its pattern runs on without a seam across tiles and neighbouring fills.
                const std::uint8_t* tex_row = texture.empty() ? nullptr : texture.row(y % texture.height);
                int tx = texture.empty() ? 0 : from % texture.width;
                for (int x = from; x < to; ++x) {
                    // Without a texture this value stays, and the index comes out as 255 at any
                    // strength.
                    int tex = 255;
                    if (tex_row) {
                        tex = tex_row[tx];
                        if (++tx == texture.width)
                            tx = 0;
                    }
                    // Any strength a brush holds stays inside the 256 entries.
                    std::int64_t idx = 255 - ((255 - tex) * strength) / 256;
                    idx = std::clamp<std::int64_t>(idx, 0, 255);
                    rgb16 g = colours ? colours->gradient[static_cast<std::size_t>(idx)] : rgb16{};
                    std::uint16_t* out = &colour_row[(x - from) * 3];
                    out[0] = g.b;
                    out[1] = g.g;
                    out[2] = g.r;
                    // The product has to fit 16 bits: with a mask value of 255, value may be at
                    // most 257. At 255 x 255 it is 65025, which a selection value of 255 lowers to
                    // 64770.
                    int m = mask.at(x, y) * value;
                    if (selection)
                        m = (m * selection->at(x, y)) >> 8;
                    // Coverage and colour are indexed from the start of the run, which is at most
                    // 64 pixels long, and the span below starts its cells at the same column.
                    coverage[x - from] = std::uint16_t(m);
                }
                span.coverage = coverage;
                span.color = colour_row;
                span.color_step = 3;
                span.cells = cells->row(y) + from;
                span.count = to - from;
                span.x = from;
                span.y = y;
                run_dab_kernel(kernel, span);
            }
        }
}

void fill_mask_textured(BrushEngine* engine, c_bitmap<unsigned char>& mask, int left, int top, int right,
                        int bottom, int value, const texture_plane_view& texture)
{
    if (!engine)
        return;
    c_bitmap_shift<unsigned char> view = whole_bitmap_view(mask);
    // The view is a local that lasts until the fill returns. The kernel is asked for on each call,
    // so it follows the engine's stroke state at that moment.
    engine->fill_mask_tile(view, left, top, right, bottom, value, texture, engine->get_stroke_kernel());
}

}  // namespace paint
