#include "brush/stamp/brush_color_data.h"

#include <gtest/gtest.h>

#include <vector>

#include "brush/brush.h"

namespace paint {
namespace {

rgb16 colour_of(unsigned short r, unsigned short g, unsigned short b)
{
    rgb16 c;
    c.r = r;
    c.g = g;
    c.b = b;
    return c;
}

// Counts the entries of the whole colour buffer that hold the colour.
int entries_with(const c_brush_color_data& data, const rgb16& c)
{
    int count = 0;
    for (int row = 0; row < data.height; ++row) {
        const unsigned short* e = data.colors.row(row);
        for (int column = 0; column < data.width; ++column, e += 4)
            count += e[0] == c.b && e[1] == c.g && e[2] == c.r;
    }
    return count;
}

TEST(BrushColorData, WindowIsCentred)
{
    c_brush_color_data data(10);
    data.set_dab_size(4);
    EXPECT_EQ(data.color_window, data.colors.row(3) + 4 * 3);
    EXPECT_EQ(data.sample_window, data.samples.row(3) + 4 * 3);
    data.set_dab_size(11);  // beyond the buffers: the whole buffer
    EXPECT_EQ(data.dab_size, 10);
    EXPECT_EQ(data.color_window, data.colors.row(0));
}

TEST(BrushColorData, BeginFillsOnlyWhenColourOrSizeChange)
{
    c_brush_color_data data(10);
    c_brush brush;
    brush.size = 4;
    rgb16 red = colour_of(65280, 0, 0);
    data.begin(brush, red);
    EXPECT_EQ(entries_with(data, red), 100);  // the first begin fills everything

    // The same colour and size: nothing is refilled.
    unsigned short* corner = data.color_entry(0, 0);
    corner[0] = 1;
    data.begin(brush, red);
    EXPECT_EQ(corner[0], 1);

    // Only the size changes: the new window is refilled, the rest keeps
    // the paint it carries.
    data.colors.row(0)[0] = 7;
    brush.size = 6;
    data.begin(brush, red);
    EXPECT_EQ(data.dab_size, 6);
    EXPECT_EQ(data.colors.row(0)[0], 7);
    EXPECT_EQ(data.color_entry(0, 0)[0], 0);

    rgb16 blue = colour_of(0, 0, 65280);
    data.begin(brush, blue);
    EXPECT_EQ(entries_with(data, blue), 36);
}

TEST(BrushColorData, PickupWithFullMixCopiesTheCells)
{
    c_brush_color_data data(8);
    c_brush brush;
    brush.size = 3;
    brush.slots[bp_mix_s].u = 256;
    brush.slots[bp_supplement_s].u = 0;
    std::vector<paper_cell> cells(10 * 10);
    for (int i = 0; i < 100; ++i)
        cells[static_cast<std::size_t>(i)] = paper_cell{static_cast<unsigned short>(100 * i), static_cast<unsigned short>(i),
                                                        static_cast<unsigned short>(2 * i), static_cast<unsigned short>(3 * i),
                                                        0, 0, 0, 0};
    auto rows = contiguous_paper_rows(cells.data(), 10, 10);
    paper_view paper{rows.data(), 10, 10, 10};
    data.pickup_cells(paper, 5.5, 5.5, brush, colour_of(65280, 65280, 65280));
    // Window corner (4, 4): trunc(5.5 - 1.5).
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            const paper_cell& cell = cells[static_cast<std::size_t>((4 + row) * 10 + 4 + column)];
            const unsigned short* e = data.color_entry(column, row);
            EXPECT_EQ(e[0], cell.b);
            EXPECT_EQ(e[1], cell.g);
            EXPECT_EQ(e[2], cell.r);
            EXPECT_EQ(e[3], cell.a);
        }
}

TEST(BrushColorData, PickupStaysInsideItsWindow)
{
    // Size 3.5 at x = 10.5 spans columns 8 .. 11, one more than the window of
    // 3: the extra column is not written into the neighbour entries.
    c_brush_color_data data(8);
    c_brush brush;
    brush.size = 3.5;
    brush.slots[bp_mix_s].u = 256;
    brush.slots[bp_supplement_s].u = 0;
    std::vector<paper_cell> cells(20 * 20, paper_cell{500, 500, 500, 500, 0, 0, 0, 0});
    auto rows = contiguous_paper_rows(cells.data(), 20, 20);
    paper_view paper{rows.data(), 20, 20, 20};
    data.fill_all(colour_of(0, 0, 0));
    data.pickup_cells(paper, 10.5, 10.5, brush, colour_of(0, 0, 0));
    EXPECT_EQ(data.color_entry(2, 2)[0], 500);
    EXPECT_EQ(data.color_entry(3, 0)[0], 0);
    EXPECT_EQ(data.color_entry(0, 3)[0], 0);
}

TEST(BrushColorData, SampleAndReplenishRow)
{
    c_brush_color_data data(4);
    data.stroke_counter = 3;
    data.set_dab_size(2);
    c_brush brush;
    brush.slots[bp_mix_s].u = 256;
    brush.slots[bp_supplement_s].u = 0;
    brush.slots[bp_mix].u = 256;
    brush.slots[bp_supplement].u = 256;
    paper_cell cells[2] = {{65280, 1000, 2000, 3000, 0, 0, 0, 0}, {0, 9, 9, 9, 0, 0, 0, 0}};
    unsigned short* e = data.color_entry(0, 0);
    unsigned short* q = data.sample_entry(0, 0);
    for (int i = 0; i < 8; ++i) {
        e[i] = 40000;
        q[i] = 0;
    }
    q[7] = 3;  // the second pixel was sampled in this stroke already
    dab_span_context span;
    span.cells = cells;
    span.count = 2;
    span.color = e;
    span.sample = q;
    span.color_step = 4;
    span.paint_color = colour_of(0, 0, 0);
    data.sample_row(span, brush);
    // u = (256 x 65280) >> 16 = 255: the entry takes 255/256 of the cell.
    EXPECT_EQ(e[0], (40000u * 1 + 1000u * 255) / 256);
    EXPECT_EQ(e[2], (40000u * 1 + 3000u * 255) / 256);
    EXPECT_EQ(e[4], 40000);  // already sampled: unchanged
    EXPECT_EQ(q[0], 1000);
    EXPECT_EQ(q[3], 65280);
    EXPECT_EQ(q[7], 0);  // the sample is the cell's alpha

    data.replenish_row(span, brush);
    // Supplement 256 refills to the paint (0); u = (65280 x 256) >> 16 = 255
    // then pulls back toward the sample.
    EXPECT_EQ(e[0], (0u * 1 + 1000u * 255) >> 8);
    EXPECT_EQ(e[4], 0);  // sample alpha 0: pure paint
    EXPECT_EQ(q[3], 3);
    EXPECT_EQ(q[7], 3);
}

TEST(BrushColorData, ReplenishTakesTextureColoursFromTheRamp)
{
    c_brush_color_data data(4);
    data.set_dab_size(4);
    c_brush brush;
    brush.slots[bp_supplement].u = 256;
    brush.slots[bp_texture_strength].u = 256;
    brush.slots[bp_texture_effect].i = texture_effect_colour;
    std::vector<rgb16> ramp(256);
    for (int i = 0; i < 256; ++i)
        ramp[static_cast<std::size_t>(i)] = colour_of(static_cast<unsigned short>(i * 256), 0, 0);
    std::vector<std::uint8_t> texels = {10, 20, 30};
    texture_plane_view plane{texels.data(), 3, 1, 3};
    unsigned short* e = data.color_entry(0, 0);
    unsigned short* q = data.sample_entry(0, 0);
    for (int i = 0; i < 16; ++i)
        q[i] = 0;
    dab_span_context span;
    span.count = 4;
    span.x = 4;  // texture column 1
    span.color = e;
    span.sample = q;
    span.color_step = 4;
    data.replenish_row(span, brush, plane, ramp.data());
    EXPECT_EQ(e[2], 20 * 256);
    EXPECT_EQ(e[6], 30 * 256);
    EXPECT_EQ(e[10], 10 * 256);
    EXPECT_EQ(e[14], 20 * 256);
}

}  // namespace
}  // namespace paint
