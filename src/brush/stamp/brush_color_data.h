// The colour buffers of a mixing brush: one colour entry per dab pixel
// (blue, green, red, alpha) that starts as the stroke colour, picks up the
// paint it passes over and lays it down again, and one sample entry per
// pixel with the cell last seen there. A dab uses the n x n window centred
// in the buffers, so entries stay attached to their place in the dab from
// one dab to the next.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "brush/kernels/dab_kernels.h"
#include "brush/kernels/dab_span.h"
#include "brush/stamp/bitmap16.h"
#include "brush/stamp/colour_entry_rows.h"
#include "brush/stamp/dab_views.h"
#include "foundation/geometry/color.h"

namespace paint {

class c_brush;

class c_brush_color_data {
public:
    // Buffers for dabs of up to s x s pixels, every entry 0. Raises
    // fp_bad_alloc.
    explicit c_brush_color_data(int s);
    virtual ~c_brush_color_data() = default;
    c_brush_color_data(const c_brush_color_data&) = delete;
    c_brush_color_data& operator=(const c_brush_color_data&) = delete;

    // Centres the n x n window (n limited to the buffers' size).
    void set_dab_size(int n);
    // The window of the remembered brush size gets the colour.
    void fill_window(const rgb16& colour);
    // Every entry of the colour buffer gets the colour.
    void fill_all(const rgb16& colour);
    // A mix-mode-2 paint begins: refills when the colour or the brush size
    // changed since the last one (the whole buffer the first time).
    void begin(const c_brush& brush, const rgb16& colour);

    // The pick-up of mix mode 5 at a stroke's first point (x, y): the window
    // of the brush's size takes the cells under it (mix S) and the colour
    // (supplement S). The cells must be ready; the document-facing pick-up
    // prepares them first.
    void pickup_cells(const paper_view& paper, double x, double y, const c_brush& brush, const rgb16& colour);

    // Mix mode 2, per dab row: the entries take up the cells under them
    // (sample_row, before the kernel) and are refilled toward the paint
    // (replenish_row). The span's colour and sample pointers point into the
    // windows, colour step 4.
    void sample_row(dab_span_context& span, const c_brush& brush) const;
    void replenish_row(dab_span_context& span, const c_brush& brush) const;
    // replenish_row with the texture colour given: with texture effect 2 and
    // a plane, the paint comes from ramp (256 colours, the other colour to
    // the selected one) by the texture value under each pixel.
    void replenish_row(dab_span_context& span, const c_brush& brush, const texture_plane_view& plane,
                       const rgb16* ramp) const;
    // What sample_row and replenish_row read of the brush, the colour
    // manager and the processor, the same for every row of a dab: taken
    // once for the dab's rows (row_setup with the colour manager's ramp), the
    // rows do the same as the calls above.
    struct row_setup {
        std::uint32_t mix_s = 0, supplement_s = 0, mix = 0, supplement = 0, strength = 0;
        bool textured = false;
        texture_plane_view plane;
        const rgb16* ramp = nullptr;
        dab_path path = dab_path::scalar;
        // The path's rows (colour_entry_rows.h), picked once for the dab.
        void (*sample)(const colour_entry_row&, std::uint32_t, std::uint32_t) = sample_entries;
        void (*replenish)(const colour_entry_row&, std::uint32_t, std::uint32_t) = replenish_entries;
    };
    static row_setup setup_rows(const c_brush& brush);
    static row_setup setup_rows(const c_brush& brush, const texture_plane_view& plane, const rgb16* ramp);
    void sample_row(dab_span_context& span, const row_setup& setup) const;
    void replenish_row(dab_span_context& span, const row_setup& setup) const;

    // While a stroke's tentative tail is drawn: every entry a window opened
    // after hold() reaches is kept as it was, and give_back() writes them
    // back.
    void hold();
    void give_back();
    // The entries stay as they are now; nothing is held any more.
    void keep_changes() { kept_size = -1; }
    // Checkpoints partway along a held tail, each in a slot of its own:
    // every entry held so far and every entry a window opened later reaches
    // is kept as it is at the hold, and restore_checkpoint() writes them
    // back (what give_back() would need is kept first). A slot's checkpoint
    // is dropped by drop_checkpoint() and by a new one in the slot.
    static constexpr int checkpoint_slots = 8;
    void hold_checkpoint(int slot);
    void restore_checkpoint(int slot);
    // The slot's entries become the buffers' own, with nothing held: the
    // entries as they were at its hold, once the tail is given back.
    void settle_at_checkpoint(int slot);
    void drop_checkpoint(int slot) { checkpoints[slot].size = -1; }

    // The entries at (column, row) of the dab window.
    std::uint16_t* color_entry(int column, int row) const
    {
        return color_window + static_cast<std::intptr_t>(row) * row_length + 4 * column;
    }
    std::uint16_t* sample_entry(int column, int row) const
    {
        return sample_window + static_cast<std::intptr_t>(row) * row_length + 4 * column;
    }

    c_bitmap<unsigned short> colors;
    c_bitmap<unsigned short> samples;
    std::uint16_t* color_window = nullptr;
    std::uint16_t* sample_window = nullptr;
    std::int32_t dab_size = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t row_length = 0;
    std::int16_t stroke_counter = 0;
    rgb16 remembered_color{1, 0, 0};  // no real colour equals it
    std::uint8_t filled = 0;
    double remembered_size = 0;

private:
    // The entries of the window of size n (the windows are centred, so a
    // larger one holds every smaller one) not kept yet.
    void keep_window(int n);
    // Copies the part of window n outside window m (m < n) between the live
    // buffers and a pair of kept ones (back: into the live ones).
    void copy_ring(int m, int n, bool back, std::uint16_t* kept_c, std::uint16_t* kept_s);
    // A checkpoint's entries of the window of size n not kept yet.
    struct checkpoint_entries;
    void keep_checkpoint_window(checkpoint_entries& checkpoint, int n);
    // Left uninitialised like a checkpoint's: only the rows of the windows
    // kept are ever written and read. (Clearing them, 6-23 MB as the
    // largest brush size sets them, made a stroke's first tail 20-150 ms
    // late on a busy machine.)
    std::unique_ptr<std::uint16_t[]> kept_colors, kept_samples;
    std::size_t kept_cells = 0;
    // The window kept so far; -1 while nothing is held.
    int kept_size = -1;
    struct checkpoint_entries {
        // Left uninitialised: only the rows of the windows a checkpoint
        // keeps are ever written and read.
        std::unique_ptr<std::uint16_t[]> colors, samples;
        std::size_t cells = 0;
        // The window kept so far; -1 while the slot holds nothing.
        int size = -1;
    };
    checkpoint_entries checkpoints[checkpoint_slots];
};

}  // namespace paint
