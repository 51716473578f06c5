#include "brush/kernels/dab_kernels.h"

#include <emmintrin.h>

#include <algorithm>
#include <atomic>
#include <climits>

#include "brush/brush.h"
#include "brush/kernels/inner_coverage.h"
#include "brush/kernels/stroke_tags.h"
#include "brush/kernels/wet_normal.h"
#include "foundation/geometry/color.h"
#include "image/blend/composite_kernels.h"

// All pixel arithmetic is unsigned 32-bit. Sums such as A x 65536 + c x 65536
// - A x c overflow on the way but their true value always fits, so the
// wrapping intermediate gives the exact result.

namespace paint {

namespace {

using u32 = std::uint32_t;
using u16 = std::uint16_t;

// The highest cell alpha the separable and wet formulas are made for;
// dab_normal can raise a cell to 65535, which would make their blend sums
// negative, so they cap the alpha they read.
constexpr u32 full_alpha = 65280;

u16 lo16(u32 v) { return static_cast<u16>(v); }

// The alpha after laying coverage c over alpha a (both 16-bit), as normal
// compositing does it: a + c - a c / 65536.
u32 over_alpha(u32 a, u32 c) { return (a * 65536 + c * 65536 - a * c) >> 16; }

// One channel of dab_normal's compositing: source s over cell value x with
// coverage level k and cell level m (both non-zero), w and n as derived
// from them.
u32 over_channel(u32 s, u32 x, u32 k, u32 m, u32 w, u32 n)
{
    return (k * 256 * s + x * m * 256 - x * w + 65534) / n;
}

struct over_weights {
    u32 w;
    u32 n;
};

over_weights weights_of(u32 k, u32 m)
{
    u32 w = (m * k * 257 + 128) >> 8;
    return {w, (m + k) * 256 - w};
}

// dab_normal's step 3 and 4 for one cell with coverage c (level k >= 1) and
// source colour s (blue, green, red).
void composite_normal(paper_cell& cell, u32 c, u32 k, const u16* s)
{
    u32 a = cell.a;
    u32 m = level(a);
    u32 t = a * 65536 + c * 65536 - a * c;
    if (m == 0) {
        cell.b = s[0];
        cell.g = s[1];
        cell.r = s[2];
    } else if ((t >> 16) != 0) {
        over_weights ow = weights_of(k, m);
        cell.b = lo16(over_channel(s[0], cell.b, k, m, ow.w, ow.n));
        cell.g = lo16(over_channel(s[1], cell.g, k, m, ow.w, ow.n));
        cell.r = lo16(over_channel(s[2], cell.r, k, m, ow.w, ow.n));
    }
    cell.a = lo16(t >> 16);
}

// The blend functions B(s, d) of the separable kernels.
struct blend_multiply {
    static u32 blend(u32 s, u32 d) { return (((s >> 8) * (d >> 8) * 257 + 255) >> 16) * 256; }
};
struct blend_screen {
    static u32 blend(u32 s, u32 d) { return full_alpha - div65280((full_alpha - s) * (full_alpha - d)); }
};
struct blend_linear_burn {
    static u32 blend(u32 s, u32 d) { return s + d > full_alpha ? s + d - full_alpha : 0; }
};
struct blend_add {
    static u32 blend(u32 s, u32 d) { return std::min(full_alpha, s + d); }
};
// Overlay and hard light share one pair of formulas, chosen by the cell
// value or by the source.
u32 overlay_of(u32 chooser, u32 s, u32 d)
{
    if (chooser < 32640)
        return 2 * div65280(d * s);
    return full_alpha - 2 * div65280((full_alpha - d) * (full_alpha - s));
}
struct blend_overlay {
    static u32 blend(u32 s, u32 d) { return overlay_of(d, s, d); }
};
struct blend_hard_light {
    static u32 blend(u32 s, u32 d) { return overlay_of(s, s, d); }
};
struct blend_linear_light {
    static u32 blend(u32 s, u32 d)
    {
        if (s < 32640)
            return d + 2 * s < full_alpha ? 0 : 2 * s + d - full_alpha;
        return d + 2 * s < 130560 ? 2 * s + d - full_alpha : full_alpha;
    }
};
struct blend_pin_light {
    static u32 blend(u32 s, u32 d)
    {
        if (s < 32640)
            return 2 * s < d ? 2 * s : d;
        return d + full_alpha <= 2 * s ? 2 * s - full_alpha : d;
    }
};
struct blend_darken {
    static u32 blend(u32 s, u32 d) { return std::min(s, d); }
};
struct blend_lighten {
    static u32 blend(u32 s, u32 d) { return std::max(s, d); }
};
struct blend_difference {
    static u32 blend(u32 s, u32 d) { return d > s ? d - s : s - d; }
};

// One channel of the separable kernels' step 3: the blend of source s with
// cell value d, laid over the cell by coverage c at cell alpha a.
template <class B>
u32 separable_channel(u32 s, u32 d, u32 c, u32 a, u32 q, u32 den)
{
    u32 b = B::blend(s, d);
    u32 y = div65280(b * a + s * (full_alpha - a) + full_alpha);
    return (c * y - q * d + a * d) / den;
}

// The separable kernels' new alpha.
u32 separable_alpha(u32 a, u32 c) { return div65280(a * full_alpha + c * full_alpha - a * c); }

// Step 3 for the three channels of one cell (a > 0), source s in blue,
// green, red order, result into out (blue, green, red).
template <class B>
void separable_colour(const paper_cell& cell, u32 c, u32 a, const u16* s, u32* out)
{
    u32 q = div65280(a * c);
    u32 den = c + a - q;
    out[0] = separable_channel<B>(s[0], cell.b, c, a, q, den);
    out[1] = separable_channel<B>(s[1], cell.g, c, a, q, den);
    out[2] = separable_channel<B>(s[2], cell.r, c, a, q, den);
}

template <class B>
void separable_kernel(dab_span_context& span)
{
    paper_cell* cell = span.cells;
    const u16* s = span.color;
    for (int i = 0; i < span.count; ++i, ++cell, s += span.color_step) {
        u32 c = span.coverage[i];
        if (c == 0)
            continue;
        u32 a = std::min<u32>(cell->a, full_alpha);
        u32 n = separable_alpha(a, c);
        if (a == 0) {
            cell->b = s[0];
            cell->g = s[1];
            cell->r = s[2];
        } else if (n != 0) {
            u32 out[3];
            separable_colour<B>(*cell, c, a, s, out);
            cell->b = lo16(out[0]);
            cell->g = lo16(out[1]);
            cell->r = lo16(out[2]);
        }
        cell->a = lo16(n);
    }
}

// The erased alpha of dab_erase: coverage c removes its share of what is
// left; what falls below 256 (level 0) is cleared.
u32 erased_alpha(u32 a, u32 c)
{
    u32 t = 65535 - a;
    t = (t * 65536 - t * c + c * 65536) >> 16;
    u32 result = 65535 - t;
    return result < 256 ? 0 : result;
}

// A ring of coverage building up in one flag byte: i + c (1 - i), 8-bit.
std::uint8_t accumulate_coverage(u32 i, u32 c)
{
    return static_cast<std::uint8_t>((i * 16777216u + c * 65536 - i * 256 * c) >> 24);
}

// The wet kernels' deposit and exchange for one cell once the paint p (blue,
// green, red) and the new alpha n are known. Deposit lays paint at the
// supplement e; exchange trades colour with the entry s at the mix u.
void wet_deposit_exchange(paper_cell& cell, u32 c, const u32* p, u32 n, u32 u, u32 e, u16* s, bool entry_alpha)
{
    u32 x[4];
    x[0] = (p[0] * e + cell.b * (256 - e)) >> 8;
    x[1] = (p[1] * e + cell.g * (256 - e)) >> 8;
    x[2] = (p[2] * e + cell.r * (256 - e)) >> 8;
    x[3] = (n * e + cell.a * (256 - e)) >> 8;

    u32 v = (u * c) >> 16;
    int pairs = entry_alpha ? 4 : 3;
    for (int j = 0; j < pairs; ++j) {
        u32 old_x = x[j];
        u32 old_s = s[j];
        x[j] = (old_s * v + old_x * (256 - v)) / 256;
        s[j] = lo16((old_s * (256 - v) + old_x * v) / 256);
    }
    cell.b = lo16(x[0]);
    cell.g = lo16(x[1]);
    cell.r = lo16(x[2]);
    cell.a = lo16(x[3]);
}

// Brush parameters 4 (mix) and 5 (supplement), limited to 0..256 so that
// the 256 - x weights stay non-negative.
u32 limited_param(const c_brush& brush, int id) { return std::min<u32>(brush.uparam(id), 256); }

// Whether colour entries carry a fourth value (the gradient rows do not).
bool entries_have_alpha(const dab_span_context& span) { return span.color_step != 3; }

template <class B>
void wet_separable_kernel(dab_span_context& span)
{
    if (!span.brush) {
        dab_normal_scalar(span);
        return;
    }
    u32 u = limited_param(*span.brush, bp_mix);
    u32 e = limited_param(*span.brush, bp_supplement);
    bool entry_alpha = entries_have_alpha(span);
    paper_cell* cell = span.cells;
    u16* s = span.color;
    for (int i = 0; i < span.count; ++i, ++cell, s += span.color_step) {
        u32 c = span.coverage[i];
        if (c == 0)
            continue;
        u32 a = std::min<u32>(cell->a, full_alpha);
        cell->a = lo16(a);
        u32 n = separable_alpha(a, c);
        u32 p[3];
        if (a == 0) {
            p[0] = s[0];
            p[1] = s[1];
            p[2] = s[2];
        } else {
            separable_colour<B>(*cell, c, a, s, p);
        }
        wet_deposit_exchange(*cell, c, p, n, u, e, s, entry_alpha);
    }
}

// The path of a kernel that runs now: every path writes the same values, and
// all follow the pixel kernel level setting as the composite kernels do.
template <class F>
F pick(F scalar, F sse2, F avx2, dab_path path = current_dab_path())
{
    switch (path) {
    case dab_path::avx512:
    case dab_path::avx2: return avx2;
    case dab_path::sse2: return sse2;
    case dab_path::scalar: break;
    }
    return scalar;
}

// Runs the current path of a kernel that has its paths only by identity.
void run_current(dab_kernel_id id, dab_span_context& span) { dab_kernel_on_path(id, current_dab_path())(span); }

// The scalar reference of the wet kernels: without a brush they draw as
// dab_normal's reference.
void wet_normal_scalar(dab_span_context& span);

}  // namespace

namespace {

std::atomic<dab_path> highest_dab_path{dab_path::avx512};

}  // namespace

dab_path current_dab_path()
{
    if (!simd_kernels_enabled())
        return dab_path::scalar;
    const dab_path widest = avx512_available() ? dab_path::avx512 : avx2_available() ? dab_path::avx2 : dab_path::sse2;
    return std::min(widest, highest_dab_path.load(std::memory_order_relaxed));
}

void limit_dab_path(dab_path highest) { highest_dab_path.store(highest, std::memory_order_relaxed); }

namespace {

// The normal kernel's path, the only one with an AVX-512 form.
dab_kernel normal_on_path(dab_path path)
{
    return path == dab_path::avx512 ? dab_normal_avx512 : pick(dab_normal_scalar, dab_normal_sse2, dab_normal_avx2, path);
}

}  // namespace

void dab_normal(dab_span_context& span) { normal_on_path(current_dab_path())(span); }

void dab_normal_scalar(dab_span_context& span)
{
    paper_cell* cell = span.cells;
    const u16* s = span.color;
    for (int i = 0; i < span.count; ++i, ++cell, s += span.color_step) {
        u32 c = span.coverage[i];
        u32 k = level(c);
        if (k != 0)
            composite_normal(*cell, c, k, s);
    }
}

void dab_multiply(dab_span_context& span) { run_current(dab_kernel_id::dab_multiply, span); }
void dab_screen(dab_span_context& span) { run_current(dab_kernel_id::dab_screen, span); }
void dab_linear_burn(dab_span_context& span) { run_current(dab_kernel_id::dab_linear_burn, span); }
void dab_darken(dab_span_context& span) { run_current(dab_kernel_id::dab_darken, span); }
void dab_lighten(dab_span_context& span) { run_current(dab_kernel_id::dab_lighten, span); }
void dab_difference(dab_span_context& span) { run_current(dab_kernel_id::dab_difference, span); }
void dab_linear_light(dab_span_context& span) { run_current(dab_kernel_id::dab_linear_light, span); }
void dab_add(dab_span_context& span) { run_current(dab_kernel_id::dab_add, span); }
void dab_overlay(dab_span_context& span) { run_current(dab_kernel_id::dab_overlay, span); }
void dab_hard_light(dab_span_context& span) { run_current(dab_kernel_id::dab_hard_light, span); }
void dab_pin_light(dab_span_context& span) { run_current(dab_kernel_id::dab_pin_light, span); }

void dab_hsv(dab_span_context& span)
{
    paper_cell* cell = span.cells;
    const u16* s = span.color;
    for (int i = 0; i < span.count; ++i, ++cell, s += span.color_step) {
        u32 c = span.coverage[i];
        u32 a = cell->a;
        u32 n = a - ((a * (c + 1)) >> 16) + c;
        if (n == 0)
            continue;
        c_hsv src;
        c_hsv dst;
        rgb_to_hsv(src, RGB(static_cast<BYTE>(s[2] >> 8), static_cast<BYTE>(s[1] >> 8), static_cast<BYTE>(s[0] >> 8)));
        rgb_to_hsv(dst, RGB(static_cast<BYTE>(cell->r >> 8), static_cast<BYTE>(cell->g >> 8), static_cast<BYTE>(cell->b >> 8)));
        u32 hs = static_cast<u32>(src.h);
        u32 hd = static_cast<u32>(dst.h);
        if (hs > hd + 180)
            hd += 360;
        if (hd > hs + 180)
            hs += 360;
        u32 total = a + c;
        u32 h = (c * hs + a * hd) / total;
        u32 sat = (c * src.s + a * dst.s) / total;
        u32 val = (c * src.v + a * dst.v) / total;
        while (h > 359)
            h -= 360;
        Rgb out;
        hsv_to_rgb(out, c_hsv(static_cast<int>(h), static_cast<BYTE>(sat), static_cast<BYTE>(val)));
        cell->r = static_cast<u16>(out.r * 256);
        cell->g = static_cast<u16>(out.g * 256);
        cell->b = static_cast<u16>(out.b * 256);
        cell->a = lo16(n);
    }
}

void dab_flat(dab_span_context& span)
{
    paper_cell* cell = span.cells;
    const u16* s = span.color;
    for (int i = 0; i < span.count; ++i, ++cell, s += span.color_step) {
        u32 c = span.coverage[i];
        if (level(c) == 0)
            continue;
        cell->b = s[0];
        cell->g = s[1];
        cell->r = s[2];
        cell->a = lo16(over_alpha(cell->a, c));
    }
}

void dab_alpha_add(dab_span_context& span)
{
    pick(dab_alpha_add_scalar, dab_alpha_add_sse2, dab_alpha_add_avx2)(span);
}

void dab_alpha_add_scalar(dab_span_context& span)
{
    paper_cell* cell = span.cells;
    const u16* s = span.color;
    for (int i = 0; i < span.count; ++i, ++cell, s += span.color_step) {
        u32 c = span.coverage[i];
        if (level(c) == 0)
            continue;
        cell->b = s[0];
        cell->g = s[1];
        cell->r = s[2];
        cell->a = lo16(std::min<u32>(65535, cell->a + c));
    }
}

void dab_border(dab_span_context& span) { run_current(dab_kernel_id::dab_border, span); }

namespace {

// The border brush's alpha: the dab's interior is capped below the border
// opacity b, its ring (where the outer coverage passes the inner) adds b
// for each step of difference.
u32 border_opacity(const dab_span_context& span)
{
    return span.brush ? static_cast<u32>(std::clamp(span.brush->iparam(bp_border_opacity), 0, 256)) : 140;
}

// The reference: each cell composited as dab_normal does, then its ring.
void border_scalar(dab_span_context& span)
{
    u32 b = border_opacity(span);
    u32 interior_cap = ((256 - b) * 65535) / 256;
    paper_cell* cell = span.cells;
    const u16* s = span.color;
    for (int i = 0; i < span.count; ++i, ++cell, s += span.color_step) {
        u32 c = span.coverage[i];
        u32 k = level(c);
        if (k == 0)
            continue;
        composite_normal(*cell, c, k, s);
        cell->outer = accumulate_coverage(cell->outer, c);
        u32 ring = cell->outer > cell->inner ? static_cast<u32>(cell->outer - cell->inner) : 0;
        cell->a = lo16(ring * b + std::min<u32>(interior_cap, cell->a));
    }
}

// The vector paths: the compositing touches only a cell's colour and alpha
// and each cell's ring only the cell itself, so the whole row is composited
// by the path's normal kernel and the rings follow in a second pass over
// the cells it drew (on every vector path both in one pass over each group
// where it can).
template <dab_path P>
void border_on_path(dab_span_context& span)
{
    if constexpr (P == dab_path::avx512) {
        const u32 b = border_opacity(span);
        dab_border_avx512(span, b, ((256 - b) * 65535) / 256, false);
    } else if constexpr (P == dab_path::avx2) {
        const u32 b = border_opacity(span);
        dab_border_avx2(span, b, ((256 - b) * 65535) / 256, false);
    } else {
        static_assert(P == dab_path::sse2, "the scalar path composites and rings cell by cell");
        const u32 b = border_opacity(span);
        dab_border_sse2(span, b, ((256 - b) * 65535) / 256, false);
    }
}

}  // namespace

void dab_border_tagged_avx512(dab_span_context& span)
{
    const u32 b = border_opacity(span);
    dab_border_avx512(span, b, ((256 - b) * 65535) / 256, true);
}

void dab_border_tagged_avx2(dab_span_context& span)
{
    const u32 b = border_opacity(span);
    dab_border_avx2(span, b, ((256 - b) * 65535) / 256, true);
}

void dab_border_tagged_sse2(dab_span_context& span)
{
    const u32 b = border_opacity(span);
    dab_border_sse2(span, b, ((256 - b) * 65535) / 256, true);
}

void dab_none(dab_span_context& span) { (void)span; }

void dab_erase(dab_span_context& span)
{
    pick(dab_erase_scalar, dab_erase_sse2, dab_erase_avx2)(span);
}

void dab_erase_scalar(dab_span_context& span)
{
    paper_cell* cell = span.cells;
    for (int i = 0; i < span.count; ++i, ++cell) {
        u32 c = span.coverage[i];
        if (c != 0)
            cell->a = lo16(erased_alpha(cell->a, c));
    }
}

void dab_wet_normal(dab_span_context& span) { run_current(dab_kernel_id::dab_wet_normal, span); }

namespace {

void wet_normal_scalar(dab_span_context& span)
{
    if (!span.brush) {
        dab_normal_scalar(span);
        return;
    }
    u32 u = limited_param(*span.brush, bp_mix);
    u32 e = limited_param(*span.brush, bp_supplement);
    bool entry_alpha = entries_have_alpha(span);
    paper_cell* cell = span.cells;
    u16* s = span.color;
    for (int i = 0; i < span.count; ++i, ++cell, s += span.color_step) {
        u32 c = span.coverage[i];
        u32 k = level(c);
        if (k == 0)
            continue;
        u32 a = std::min<u32>(cell->a, full_alpha);
        cell->a = lo16(a);
        u32 m = level(a);
        u32 n = over_alpha(a, c);
        u32 p[3] = {span.paint_color.b, span.paint_color.g, span.paint_color.r};
        if (m != 0 && n != 0) {
            over_weights ow = weights_of(k, m);
            p[0] = over_channel(p[0], cell->b, k, m, ow.w, ow.n);
            p[1] = over_channel(p[1], cell->g, k, m, ow.w, ow.n);
            p[2] = over_channel(p[2], cell->r, k, m, ow.w, ow.n);
        }
        wet_deposit_exchange(*cell, c, p, n, u, e, s, entry_alpha);
    }
}

}  // namespace

void dab_wet_multiply(dab_span_context& span) { run_current(dab_kernel_id::dab_wet_multiply, span); }
void dab_wet_screen(dab_span_context& span) { run_current(dab_kernel_id::dab_wet_screen, span); }

void dab_inner_coverage(dab_span_context& span)
{
    const dab_path path = current_dab_path();
    if (path >= dab_path::avx512)
        dab_inner_coverage_avx512(span);
    else if (path == dab_path::avx2)
        dab_inner_coverage_avx2(span);
    else
        dab_inner_coverage_scalar(span);
}

void dab_inner_coverage_scalar(dab_span_context& span)
{
    paper_cell* cell = span.cells;
    for (int i = 0; i < span.count; ++i, ++cell) {
        u32 c = span.coverage[i];
        if (level(c) != 0)
            cell->inner = accumulate_coverage(cell->inner, c);
    }
}

void dab_selection_add(dab_span_context& span)
{
    for (int i = 0; i < span.count; ++i) {
        u32 v = (static_cast<u32>(span.coverage[i]) >> 8) + span.selection[i];
        span.selection[i] = static_cast<std::uint8_t>(std::min<u32>(255, v));
    }
}

void dab_selection_subtract(dab_span_context& span)
{
    for (int i = 0; i < span.count; ++i) {
        u32 c = static_cast<u32>(span.coverage[i]) >> 8;
        u32 v = span.selection[i];
        span.selection[i] = static_cast<std::uint8_t>(v > c ? v - c : 0);
    }
}

namespace {

// Tags four consecutive cells (48 bytes, three 16-byte blocks) whose
// coverage is not zero: covered holds the four cells' flags as 16-bit lanes
// 0..3 (all ones where covered). The reference bytes lie at bytes 10, 22, 34
// and 46, that is byte 10 of the first block, 6 of the second, 2 and 14 of
// the third; every other byte is written back as it was.
inline void tag_four_cells(paper_cell* cell, __m128i covered, __m128i tag)
{
    const __m128i at10 = _mm_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, 0, 0, 0, 0, 0);
    const __m128i at6 = _mm_setr_epi8(0, 0, 0, 0, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m128i at2_14 = _mm_setr_epi8(0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, 0);
    __m128i masks[3] = {
        _mm_and_si128(_mm_slli_si128(covered, 10), at10),
        _mm_and_si128(_mm_slli_si128(covered, 4), at6),
        _mm_and_si128(_mm_or_si128(_mm_srli_si128(covered, 2), _mm_slli_si128(covered, 8)), at2_14),
    };
    auto* bytes = reinterpret_cast<__m128i*>(cell);
    for (int j = 0; j < 3; ++j) {
        __m128i v = _mm_loadu_si128(bytes + j);
        _mm_storeu_si128(bytes + j, _mm_or_si128(_mm_and_si128(masks[j], tag), _mm_andnot_si128(masks[j], v)));
    }
}

}  // namespace

void dab_stroke_tag(dab_span_context& span)
{
    const dab_path path = current_dab_path();
    if (path == dab_path::scalar)
        dab_stroke_tag_scalar(span);
    else if (path == dab_path::sse2)
        dab_stroke_tag_sse2(span);
    else
        dab_stroke_tag_avx2(span);
}

void dab_normal_tagged(dab_span_context& span)
{
    switch (current_dab_path()) {
    case dab_path::avx512: dab_normal_tagged_avx512(span); return;
    case dab_path::avx2: dab_normal_tagged_avx2(span); return;
    case dab_path::sse2: dab_normal_tagged_sse2(span); return;
    case dab_path::scalar: break;
    }
    dab_normal_scalar(span);
    dab_stroke_tag_scalar(span);
}

void dab_stroke_tag_scalar(dab_span_context& span)
{
    auto tag = static_cast<std::uint8_t>(stroke_tag);
    paper_cell* cell = span.cells;
    int i = 0;
    // Eight cells at a time: a group whose coverage is all zero is passed
    // over and one covered all over is tagged without a test per cell.
    const __m128i zero = _mm_setzero_si128();
    for (; i + 8 <= span.count; i += 8) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(span.coverage + i));
        const int zeros = _mm_movemask_epi8(_mm_cmpeq_epi16(c, zero));
        if (zeros == 0xFFFF)
            continue;
        for (int k = 0; k < 8; ++k)
            if (zeros == 0 || span.coverage[i + k] != 0)
                cell[i + k].reference = tag;
    }
    for (; i < span.count; ++i)
        if (span.coverage[i] != 0)
            cell[i].reference = tag;
}

void dab_stroke_tag_sse2(dab_span_context& span)
{
    paper_cell* cell = span.cells;
    int i = 0;
    // Eight cells at a time: a group whose coverage is all zero is passed
    // over, the others get their reference bytes blended in as whole
    // 16-byte blocks instead of a byte store and a test per cell.
    const __m128i zero = _mm_setzero_si128();
    const __m128i tag = _mm_set1_epi8(static_cast<char>(stroke_tag));
    for (; i + 8 <= span.count; i += 8) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(span.coverage + i));
        const __m128i empty = _mm_cmpeq_epi16(c, zero);
        if (_mm_movemask_epi8(empty) == 0xFFFF)
            continue;
        const __m128i covered = _mm_xor_si128(empty, _mm_set1_epi32(-1));
        tag_four_cells(cell + i, covered, tag);
        tag_four_cells(cell + i + 4, _mm_srli_si128(covered, 8), tag);
    }
    if (i < span.count) {
        dab_span_context rest = span;
        rest.cells += i;
        rest.coverage += i;
        rest.count -= i;
        dab_stroke_tag_scalar(rest);
    }
}

void dab_line_erase(dab_span_context& span)
{
    std::int32_t target = line_erase_target;
    paper_cell* cell = span.cells;
    for (int i = 0; i < span.count; ++i, ++cell) {
        u32 c = span.coverage[i];
        if (c != 0 && cell->a != 0 && cell->reference == target)
            cell->a = lo16(erased_alpha(cell->a, c));
    }
}

// Atomically (rows of one dab run in parallel) and saturating, so a huge dab
// cannot wrap the sum.
void add_saturating(int& target, long long amount)
{
    std::atomic_ref<int> ref(target);
    int old_value = ref.load(std::memory_order_relaxed);
    for (;;) {
        long long sum = std::clamp<long long>(old_value + amount, INT_MIN, INT_MAX);
        if (ref.compare_exchange_weak(old_value, static_cast<int>(sum), std::memory_order_relaxed))
            return;
    }
}

void dab_alpha_average(dab_span_context& span, c_running_average& record)
{
    const dab_path path = current_dab_path();
    if (path == dab_path::avx512)
        dab_alpha_average_avx512(span, record);
    else
        pick(dab_alpha_average_scalar, dab_alpha_average_sse2, dab_alpha_average_avx2, path)(span, record);
}

void dab_alpha_average_scalar(dab_span_context& span, c_running_average& record)
{
    // Rows of one dab run in parallel and share the record: the row's alphas
    // are summed here and added once.
    long long sum = 0;
    long long average = record.average;
    long long factor = record.q;
    paper_cell* cell = span.cells;
    for (int i = 0; i < span.count; ++i, ++cell) {
        long long a = cell->a;
        sum += a;
        long long k = (static_cast<long long>(span.coverage[i]) * factor) >> 16;
        long long v = (a * (256 - k) + average * k) / 256;
        // A factor beyond 256 extrapolates past the average; keep the cell's
        // alpha a 16-bit value rather than letting it wrap.
        cell->a = static_cast<u16>(std::clamp<long long>(v, 0, 65535));
    }
    if (span.count > 0) {
        add_saturating(record.count, span.count);
        add_saturating(record.sum, sum);
    }
}

void dab_pressure_erase(dab_span_context& span, int e, int s)
{
    const dab_path path = current_dab_path();
    if (path == dab_path::avx512)
        dab_pressure_erase_avx512(span, e, s);
    else
        pick(dab_pressure_erase_scalar, dab_pressure_erase_sse2, dab_pressure_erase_avx2, path)(span, e, s);
}

void dab_erase_then_average(dab_span_context& span, int e, int s, c_running_average& record)
{
    switch (current_dab_path()) {
    case dab_path::avx512: dab_erase_then_average_avx512(span, e, s, record); return;
    case dab_path::avx2: dab_erase_then_average_avx2(span, e, s, record); return;
    case dab_path::sse2: dab_erase_then_average_sse2(span, e, s, record); return;
    case dab_path::scalar: break;
    }
    dab_pressure_erase_scalar(span, e, s);
    dab_alpha_average_scalar(span, record);
}

void dab_pressure_erase_scalar(dab_span_context& span, int e, int s)
{
    u32 strength = static_cast<u32>(std::clamp(s, 0, 256));
    u32 amount = static_cast<u32>(std::clamp(e, 0, 4096));
    paper_cell* cell = span.cells;
    for (int i = 0; i < span.count; ++i, ++cell) {
        // Erase curve values above 512 can push the product past 16 bits; it
        // saturates at full strength.
        u32 x = std::min<u32>(65535, (static_cast<u32>(span.coverage[i]) * 8 * amount) / 4096);
        if (x == 0)
            continue;
        u32 a = cell->a;
        u32 erased = erased_alpha(a, x);
        cell->a = lo16((a * (256 - strength) + erased * strength) >> 8);
    }
}

dab_kernel dab_kernel_function(dab_kernel_id id)
{
    using k = dab_kernel_id;
    switch (id) {
    case k::dab_normal: return dab_normal;
    case k::dab_multiply: return dab_multiply;
    case k::dab_screen: return dab_screen;
    case k::dab_linear_burn: return dab_linear_burn;
    case k::dab_darken: return dab_darken;
    case k::dab_lighten: return dab_lighten;
    case k::dab_difference: return dab_difference;
    case k::dab_linear_light: return dab_linear_light;
    case k::dab_add: return dab_add;
    case k::dab_overlay: return dab_overlay;
    case k::dab_hard_light: return dab_hard_light;
    case k::dab_pin_light: return dab_pin_light;
    case k::dab_hsv: return dab_hsv;
    case k::dab_flat: return dab_flat;
    case k::dab_border: return dab_border;
    case k::dab_none: return dab_none;
    case k::dab_erase: return dab_erase;
    case k::dab_alpha_add: return dab_alpha_add;
    case k::dab_wet_normal: return dab_wet_normal;
    case k::dab_wet_multiply: return dab_wet_multiply;
    case k::dab_wet_screen: return dab_wet_screen;
    case k::dab_inner_coverage: return dab_inner_coverage;
    case k::dab_selection_add: return dab_selection_add;
    case k::dab_selection_subtract: return dab_selection_subtract;
    case k::dab_stroke_tag: return dab_stroke_tag;
    case k::dab_line_erase: return dab_line_erase;
    case k::dab_alpha_average:
    case k::dab_pressure_erase: return nullptr;
    }
    return nullptr;
}

dab_kernel dab_kernel_on_path(dab_kernel_id id, dab_path path)
{
    using k = dab_kernel_id;
    if (path == dab_path::avx512) {
        if (id == k::dab_wet_normal)
            return dab_wet_normal_avx512;
        if (dab_kernel wide = dab_blend_kernel_avx512(id))
            return wide;
    }
    if (path != dab_path::scalar) {
        dab_kernel vector = path >= dab_path::avx2 ? dab_blend_kernel_avx2(id) : dab_blend_kernel_sse2(id);
        if (vector)
            return vector;
    }
    switch (id) {
    case k::dab_normal: return normal_on_path(path);
    case k::dab_erase: return pick(dab_erase_scalar, dab_erase_sse2, dab_erase_avx2, path);
    case k::dab_alpha_add: return pick(dab_alpha_add_scalar, dab_alpha_add_sse2, dab_alpha_add_avx2, path);
    case k::dab_multiply: return separable_kernel<blend_multiply>;
    case k::dab_screen: return separable_kernel<blend_screen>;
    case k::dab_linear_burn: return separable_kernel<blend_linear_burn>;
    case k::dab_darken: return separable_kernel<blend_darken>;
    case k::dab_lighten: return separable_kernel<blend_lighten>;
    case k::dab_difference: return separable_kernel<blend_difference>;
    case k::dab_linear_light: return separable_kernel<blend_linear_light>;
    case k::dab_add: return separable_kernel<blend_add>;
    case k::dab_overlay: return separable_kernel<blend_overlay>;
    case k::dab_hard_light: return separable_kernel<blend_hard_light>;
    case k::dab_pin_light: return separable_kernel<blend_pin_light>;
    case k::dab_wet_normal: return wet_normal_scalar;
    case k::dab_border:
        return path == dab_path::avx512 ? border_on_path<dab_path::avx512>
             : path == dab_path::avx2   ? border_on_path<dab_path::avx2>
             : path == dab_path::sse2   ? border_on_path<dab_path::sse2>
                                        : border_scalar;
    case k::dab_wet_multiply: return wet_separable_kernel<blend_multiply>;
    case k::dab_wet_screen: return wet_separable_kernel<blend_screen>;
    default: return dab_kernel_function(id);
    }
}

void run_dab_kernel(dab_kernel_id id, dab_span_context& span)
{
    if (dab_kernel fn = dab_kernel_function(id))
        fn(span);
}

}  // namespace paint
