/*
 * Mixes a brush's paint with the picture beneath it, in two buffers of four 16-bit values per dab
 * pixel that carry over from dab to dab. set_dab_size comes first, because it centres the window
 * and saves entries about to be exposed to writes. Then sample_row must precede replenish_row on a
 * row: it leaves the cell's alpha in the fourth sample value, which the refill reads and replaces
 * with the stroke counter. The hold and checkpoint methods keep copies that grow outward ring by
 * ring through copy_ring.
 */
#include "brush/stamp/brush_color_data.h"

#include <algorithm>
#include <cmath>

#include "brush/brush.h"
#include "brush/color_mgr.h"
#include "brush/kernels/dab_kernels.h"
#include "brush/stamp/colour_entry_rows.h"

namespace paint {

namespace {

using u32 = std::uint32_t;
using u16 = std::uint16_t;

// The cap keeps 256 - weight from wrapping below zero in the unsigned blends.
u32 weight(const c_brush& brush, int id) { return std::min<u32>(brush.uparam(id), 256); }

bool same(const rgb16& a, const rgb16& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

int truncated(double v)
{
    if (!std::isfinite(v))
        return 0;
    // The clamp keeps the cast defined for huge values; fractions drop toward zero, so 2.9 gives 2
    // and -2.9 gives -2.
    return static_cast<int>(std::clamp(v, -1e9, 1e9));
}

}  // namespace

// The buffers start cleared: entries are read before anything writes them
// (the colour entries' alpha, which no fill sets, the sample entries' marks,
// and under the pick-up every entry of the window the picked-up area leaves
// out), and the paint they lay down must not depend on what the memory held.
c_brush_color_data::c_brush_color_data(int s)
    : colors(4 * s, s, true), samples(4 * s, s, true), width(s), height(s), row_length(4 * s)
{
    color_window = colors.row(0);
    sample_window = samples.row(0);
}

void c_brush_color_data::set_dab_size(int n)
{
    n = std::clamp(n, 0, std::min(width, height));
    // Saving comes before the caller can write through the new window. A window no larger than the
    // kept one needs nothing, as its old values are already stored.
    if (kept_size >= 0 && n > kept_size)
        keep_window(n);
    for (checkpoint_entries& checkpoint : checkpoints)
        if (checkpoint.size >= 0 && n > checkpoint.size)
            keep_checkpoint_window(checkpoint, n);
    dab_size = n;
    int r = (height - n) / 2;
    int c = (width - n) / 2;
    color_window = colors.row(r) + 4 * c;
    sample_window = samples.row(r) + 4 * c;
}

void c_brush_color_data::hold()
{
    const std::size_t cells = std::size_t(row_length) * std::size_t(height);
    if (kept_cells != cells) {
        kept_colors.reset(new std::uint16_t[cells]);
        kept_samples.reset(new std::uint16_t[cells]);
        kept_cells = cells;
    }
    // Zero means held with nothing stored yet: the copies start at the next set_dab_size, so that
    // call has to come before any entry changes.
    kept_size = 0;
}

void c_brush_color_data::give_back()
{
    if (kept_size < 0)
        return;
    copy_ring(0, kept_size, true, kept_colors.get(), kept_samples.get());
    kept_size = -1;
}

void c_brush_color_data::keep_window(int n)
{
    // Just the ring beyond kept_size is taken: the inner part may have been painted over since,
    // and copying it again would lose the original values.
    copy_ring(kept_size, n, false, kept_colors.get(), kept_samples.get());
    kept_size = n;
}

void c_brush_color_data::hold_checkpoint(int slot)
{
    checkpoint_entries& checkpoint = checkpoints[slot];
    checkpoint.size = -1;
    if (kept_size < 0)
        return;
    const std::size_t cells = std::size_t(row_length) * std::size_t(height);
    if (checkpoint.cells != cells) {
        checkpoint.colors.reset(new std::uint16_t[cells]);
        checkpoint.samples.reset(new std::uint16_t[cells]);
        checkpoint.cells = cells;
    }
    // Only the held window can differ from the tail's start; the rest is
    // taken as windows reach it.
    checkpoint.size = 0;
    keep_checkpoint_window(checkpoint, std::max(kept_size, dab_size));
}

void c_brush_color_data::keep_checkpoint_window(checkpoint_entries& checkpoint, int n)
{
    copy_ring(checkpoint.size, n, false, checkpoint.colors.get(), checkpoint.samples.get());
    checkpoint.size = n;
}

void c_brush_color_data::restore_checkpoint(int slot)
{
    const checkpoint_entries& checkpoint = checkpoints[slot];
    if (checkpoint.size < 0 || kept_size < 0)
        return;
    // Writing back touches the checkpoint's whole window. With kept_size 20 and a checkpoint of
    // 30, the ring between them is stored first, or give_back could not restore it.
    if (checkpoint.size > kept_size)
        keep_window(checkpoint.size);
    copy_ring(0, checkpoint.size, true, checkpoint.colors.get(), checkpoint.samples.get());
}

void c_brush_color_data::settle_at_checkpoint(int slot)
{
    const checkpoint_entries& checkpoint = checkpoints[slot];
    // Unlike restore_checkpoint this needs no hold, so it works after give_back. An empty slot
    // leaves the live entries as they are.
    if (checkpoint.size >= 0)
        copy_ring(0, checkpoint.size, true, checkpoint.colors.get(), checkpoint.samples.get());
    kept_size = -1;
}

void c_brush_color_data::copy_ring(int m, int n, bool back, std::uint16_t* kept_c, std::uint16_t* kept_s)
{
    const int rn = (height - n) / 2, cn = (width - n) / 2;
    const int rm = (height - m) / 2, cm = (width - m) / 2;
    auto copy = [&](int row, int c0, int c1) {
        if (c1 <= c0)
            return;
        // The kept arrays use row_length values a row, so an entry has the same place whatever
        // window it was saved under and successive rings fit together.
        const std::size_t at = std::size_t(row) * std::size_t(row_length) + 4 * std::size_t(c0);
        const std::size_t count = 4 * std::size_t(c1 - c0);
        u16* live_colors = colors.row(row) + 4 * c0;
        u16* live_samples = samples.row(row) + 4 * c0;
        if (back) {
            std::copy_n(kept_c + at, count, live_colors);
            std::copy_n(kept_s + at, count, live_samples);
        } else {
            std::copy_n(live_colors, count, kept_c + at);
            std::copy_n(live_samples, count, kept_s + at);
        }
    };
    // With height and width 10, n 6 and m 2, rows 2, 3, 6 and 7 are copied over columns 2 to 7,
    // while rows 4 and 5 skip columns 4 and 5. An m of 0 copies the whole window.
    for (int row = rn; row < rn + n; ++row) {
        if (m <= 0 || row < rm || row >= rm + m) {
            copy(row, cn, cn + n);
        } else {
            copy(row, cn, cm);
            copy(row, cm + m, cn + n);
        }
    }
}

void c_brush_color_data::fill_window(const rgb16& colour)
{
    remembered_color = colour;
    set_dab_size(truncated(remembered_size));
    for (int row = 0; row < dab_size; ++row)
        for (int column = 0; column < dab_size; ++column) {
            u16* e = color_entry(column, row);
            e[0] = colour.b;
            e[1] = colour.g;
            e[2] = colour.r;
        }
}

void c_brush_color_data::fill_all(const rgb16& colour)
{
    for (int row = 0; row < colors.height; ++row) {
        u16* e = colors.row(row);
        for (int column = 0; column < width; ++column, e += 4) {
            e[0] = colour.b;
            e[1] = colour.g;
            e[2] = colour.r;
        }
    }
}

void c_brush_color_data::begin(const c_brush& brush, const rgb16& colour)
{
    if (same(colour, remembered_color) && brush.size == remembered_size)
        return;
    if (filled == 0) {
        filled = 1;
        fill_all(colour);
    }
    remembered_color = colour;
    remembered_size = brush.size;
    fill_window(colour);
}

void c_brush_color_data::pickup_cells(const paper_view& paper, double x, double y, const c_brush& brush,
                                      const rgb16& colour)
{
    double s = brush.size;
    u32 a = weight(brush, bp_mix_s);
    u32 b = weight(brush, bp_supplement_s);
    set_dab_size(truncated(s));
    int x0 = truncated(x - s / 2);
    int y0 = truncated(y - s / 2);
    // The area is cut to the window as well: with a fractional size and
    // centre it can reach one cell beyond the n x n window.
    int left = std::max(0, x0);
    int top = std::max(0, y0);
    // Size 3.5 at x 10.5 gives x0 8 and an uncut right edge of 12, four columns for a window of 3;
    // the x0 + dab_size bound cuts it to 11.
    int right = std::min({truncated(x + s / 2), paper.width, x0 + dab_size});
    int bottom = std::min({truncated(y + s / 2), paper.height, y0 + dab_size});
    const u32 paint[3] = {colour.b, colour.g, colour.r};
    for (int row = top; row < bottom; ++row)
        for (int column = left; column < right; ++column) {
            const paper_cell& cell = paper.at(column, row);
            // Indexing from x0 rather than left keeps entries in place when the picture's edge
            // cuts the dab: with x0 -3, picture column 0 goes to entry column 3.
            u16* e = color_entry(column - x0, row - y0);
            const u32 under[4] = {cell.b, cell.g, cell.r, cell.a};
            for (int k = 0; k < 4; ++k)
                e[k] = static_cast<u16>((under[k] * a + e[k] * (256 - a)) / 256);
            // The paint is blended over the result of the pick-up, so the order matters: an entry
            // of 0 over a cell of 40000 with a 128 becomes 20000, then 30000 with paint 60000 and
            // b 64.
            for (int k = 0; k < 3; ++k)
                e[k] = static_cast<u16>((paint[k] * b + e[k] * (256 - b)) / 256);
            e[3] = static_cast<u16>((65280 * b + e[3] * (256 - b)) / 256);
        }
}

void sample_entries(const colour_entry_row& row, u32 a, u32 b)
{
    const paper_cell* cell = row.cells;
    u16* e = row.entries;
    u16* q = row.samples;
    for (int i = 0; i < row.count; ++i, ++cell, e += 4, q += 4) {
        const u32 under[3] = {cell->b, cell->g, cell->r};
        // The counter in the fourth value marks an entry that replenish_entries has refilled under
        // the same counter; it is not mixed again here, though its sample is still refreshed
        // below.
        if (q[3] != row.counter) {
            // The cell's alpha scales the weight: a 256 with alpha 32768 gives u 128, so the entry
            // moves halfway to the cell's colour, and alpha 0 adds nothing of the cell.
            u32 u = (a * cell->a) >> 16;
            for (int k = 0; k < 3; ++k) {
                u32 v = (e[k] * (256 - b) + row.paint[k] * b) / 256;
                e[k] = static_cast<u16>((v * (256 - u) + under[k] * u) / 256);
            }
        }
        q[0] = cell->b;
        q[1] = cell->g;
        q[2] = cell->r;
        // Alpha overwrites the mark, because the refill needs it to weigh these colours, taken
        // from the cell before the kernel paints over it.
        q[3] = cell->a;
    }
}

void replenish_entries(const colour_entry_row& row, u32 m, u32 e)
{
    u16* entry = row.entries;
    u16* q = row.samples;
    for (int i = 0; i < row.count; ++i, entry += 4, q += 4) {
        // Here q[3] must still be the alpha from sample_entries. Alpha 32768 and m 64 give u 32;
        // an entry of 10000 with paint 30000 and e 128 makes v 20000, and a sampled value of 0
        // brings it to 17500.
        u32 u = (static_cast<u32>(q[3]) * m) >> 16;
        for (int k = 0; k < 3; ++k) {
            u32 v = (entry[k] * (256 - e) + row.paint[k] * e) / 256;
            entry[k] = static_cast<u16>((v * (256 - u) + q[k] * u) >> 8);
        }
        q[3] = row.counter;
    }
}

namespace {

colour_entry_row entry_row_of(const dab_span_context& span, std::uint16_t counter)
{
    colour_entry_row row;
    row.cells = span.cells;
    row.entries = span.color;
    row.samples = span.sample;
    row.count = span.count;
    row.paint[0] = span.paint_color.b;
    row.paint[1] = span.paint_color.g;
    row.paint[2] = span.paint_color.r;
    row.counter = counter;
    return row;
}

// The refill with the texture's colours: each entry's paint from the ramp
// at its texture value.
[[gnu::noinline]] void replenish_textured_row(dab_span_context& span, const c_brush_color_data::row_setup& setup,
                                              u16 counter)
{
    const u32 m = setup.mix;
    const u32 e = setup.supplement;
    const texture_plane_view& plane = setup.plane;
    const rgb16* ramp = setup.ramp;
    const u32 strength = setup.strength;
    const std::uint8_t* tex_row = plane.row(((span.y % plane.height) + plane.height) % plane.height);
    int tex_column = span.x % plane.width;
    if (tex_column < 0)
        tex_column = 0;
    u32 paint[3];
    u16* entry = span.color;
    u16* q = span.sample;
    for (int i = 0; i < span.count; ++i, entry += 4, q += 4) {
        u32 u = (static_cast<u32>(q[3]) * m) >> 16;
        u32 tex = tex_row[tex_column];
        if (++tex_column == plane.width)
            tex_column = 0;
        // The index stays within 0..255, so the ramp needs 256 colours. Strength 256 picks the
        // colour at tex itself, strength 0 the last one, and tex 55 at strength 128 gives 255 -
        // 100 = 155.
        const rgb16& p = ramp[255 - ((255 - tex) * strength) / 256];
        paint[0] = p.b;
        paint[1] = p.g;
        paint[2] = p.r;
        for (int k = 0; k < 3; ++k) {
            u32 v = (entry[k] * (256 - e) + paint[k] * e) / 256;
            entry[k] = static_cast<u16>((v * (256 - u) + q[k] * u) >> 8);
        }
        q[3] = counter;
    }
}

}  // namespace

c_brush_color_data::row_setup c_brush_color_data::setup_rows(const c_brush& brush)
{
    ColorMgr* colours = get_color_mgr();
    // Without a colour manager the ramp is null, which turns the texture's colours off in the
    // setup.
    return setup_rows(brush, brush_texture_plane(brush), colours ? colours->gradient.data() : nullptr);
}

c_brush_color_data::row_setup c_brush_color_data::setup_rows(const c_brush& brush, const texture_plane_view& plane,
                                                             const rgb16* ramp)
{
    row_setup setup;
    setup.mix_s = weight(brush, bp_mix_s);
    setup.supplement_s = weight(brush, bp_supplement_s);
    setup.mix = weight(brush, bp_mix);
    setup.supplement = weight(brush, bp_supplement);
    setup.strength = weight(brush, bp_texture_strength);
    // All three must hold, since the textured loop divides by the plane's size and reads the ramp
    // unchecked; otherwise the refill uses the span's single paint colour.
    setup.textured = brush.iparam(bp_texture_effect) == texture_effect_colour && !plane.empty() && ramp;
    setup.plane = plane;
    setup.ramp = ramp;
    // The path asked once: each question asks the processor's sets again,
    // and on SSE2 three of them a row cost a tenth of an inking stroke.
    setup.path = current_dab_path();
    switch (setup.path) {
    case dab_path::avx512:
        setup.sample = sample_entries_avx512;
        setup.replenish = replenish_entries_avx512;
        break;
    case dab_path::avx2:
        setup.sample = sample_entries_avx2;
        setup.replenish = replenish_entries_avx2;
        break;
    case dab_path::sse2:
        setup.sample = sample_entries_sse2;
        setup.replenish = replenish_entries_sse2;
        break;
    case dab_path::scalar: break;
    }
    return setup;
}

void c_brush_color_data::sample_row(dab_span_context& span, const c_brush& brush) const
{
    sample_row(span, setup_rows(brush));
}

void c_brush_color_data::sample_row(dab_span_context& span, const row_setup& setup) const
{
    // The mark is compared as an unsigned 16-bit value, so a negative stroke_counter such as -1
    // becomes 65535 both here and in the refill that writes it.
    setup.sample(entry_row_of(span, static_cast<u16>(stroke_counter)), setup.mix_s, setup.supplement_s);
}

void c_brush_color_data::replenish_row(dab_span_context& span, const c_brush& brush) const
{
    replenish_row(span, setup_rows(brush));
}

void c_brush_color_data::replenish_row(dab_span_context& span, const c_brush& brush, const texture_plane_view& plane,
                                       const rgb16* ramp) const
{
    replenish_row(span, setup_rows(brush, plane, ramp));
}

void c_brush_color_data::replenish_row(dab_span_context& span, const row_setup& setup) const
{
    // The plain rows call straight through: with the texture's loop in the
    // same function, each row's call saved and restored the registers the
    // loop takes (a fifth of the refill's instructions on a small dab).
    const auto counter = static_cast<u16>(stroke_counter);
    if (setup.textured)
        replenish_textured_row(span, setup, counter);
    else
        setup.replenish(entry_row_of(span, counter), setup.mix, setup.supplement);
}

}  // namespace paint
