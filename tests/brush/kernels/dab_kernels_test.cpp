/*
 * Runs the dab kernels over short rows of paper cells and checks the alpha, colour, selection and
 * tag values they leave. row_fixture owns the cells, coverage and colour entry and exposes them as
 * a span, so a test builds a row, adjusts the span, runs a kernel and reads the cells back.
 * Expected values are written out by hand or computed by the dab_ref functions. Tests that change
 * stroke_tag or line_erase_target put the old value back, because those globals outlive a test.
 * The last test runs kernels by id over random rows between guard cells.
 */
#include "brush/kernels/dab_kernels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "brush/brush.h"
#include "brush/kernels/dab_reference.h"
#include "brush/kernels/stroke_tags.h"

namespace paint {
namespace {

// This is 255 x 256, so half of it is 32640. A cell's alpha can still go above it, up to 65535,
// and several tests below depend on that.
constexpr std::uint16_t full = 65280;  // 255 as a 16-bit value

// Value-initialising first gives the remaining fields, such as reference and inner, a fixed start;
// the tag and border tests count on finding 0 there.
paper_cell cell_of(std::uint16_t a, std::uint16_t b, std::uint16_t g, std::uint16_t r)
{
    paper_cell cell{};
    cell.a = a;
    cell.b = b;
    cell.g = g;
    cell.r = r;
    return cell;
}

paper_cell grey_cell(std::uint16_t a, std::uint16_t v) { return cell_of(a, v, v, v); }

// One row of cells under one colour entry (blue, green, red, alpha) with
// colour step 0, as the engine's stroke colour is given.
struct row_fixture {
    std::vector<paper_cell> cells;
    std::vector<std::uint16_t> coverage;
    std::uint16_t color[4] = {0, 0, 0, 65025};
    dab_span_context span;

    // The span points into this object's own vectors and array, so use a fixture where it was
    // built: the span of a copy would still point at the original's colour. The coverage must have
    // at least as many values as there are cells, because the count comes from the cells alone.
    row_fixture(std::vector<paper_cell> c, std::vector<std::uint16_t> cov) : cells(std::move(c)), coverage(std::move(cov))
    {
        span.cells = cells.data();
        span.coverage = coverage.data();
        span.count = static_cast<int>(cells.size());
        span.color = color;
        span.color_step = 0;
    }
    // The fourth entry, alpha, keeps its 65025. Once a test points span.color at an array of its
    // own, this no longer reaches the kernel.
    void set_color(std::uint16_t b, std::uint16_t g, std::uint16_t r)
    {
        color[0] = b;
        color[1] = g;
        color[2] = r;
    }
};

void expect_cell(const paper_cell& cell, std::uint16_t a, std::uint16_t b, std::uint16_t g, std::uint16_t r)
{
    EXPECT_EQ(cell.a, a);
    EXPECT_EQ(cell.b, b);
    EXPECT_EQ(cell.g, g);
    EXPECT_EQ(cell.r, r);
}

// Most expected values below rest on these two roundings. A level begins at 255, not at 256, so
// coverage 254 counts as none. div65280 gives 65279 for full times full, one less than the exact
// quotient, which is why the separable kernels end at alpha 65279 over an opaque cell.
TEST(DabKernels, Level_And_Div65280)
{
    EXPECT_EQ(level(254), 0u);
    EXPECT_EQ(level(255), 1u);
    EXPECT_EQ(level(65280), 255u);
    EXPECT_EQ(level(65535), 256u);  // an overfull cell counts one level more
    EXPECT_EQ(div65280(65280u * 65280u), 65279u);
    EXPECT_EQ(div65280(65280), 1u);
}

// Coverage 254 is level 0 and leaves even the colour of an empty cell alone. Coverage 255 is level
// 1: the empty cell takes the source colour unchanged and the alpha 255.
TEST(DabKernels, Normal_CoverageBelowLevelOneChangesNothing)
{
    row_fixture row({cell_of(0, 1, 2, 3), cell_of(0, 0, 0, 0)}, {254, 255});
    row.set_color(1000, 2000, 3000);
    dab_normal(row.span);
    expect_cell(row.cells[0], 0, 1, 2, 3);
    expect_cell(row.cells[1], 255, 1000, 2000, 3000);
}

TEST(DabKernels, Normal_FullCoverage)
{
    row_fixture row({cell_of(0, 7, 7, 7), grey_cell(full, 0)}, {full, full});
    row.set_color(full, full, full);
    dab_normal(row.span);
    expect_cell(row.cells[0], full, full, full, full);
    // White over opaque black: the alpha saturates at 65535 and the division
    // by n = 65281 lands exactly on 65280.
    expect_cell(row.cells[1], 65535, full, full, full);
}

TEST(DabKernels, Normal_PartialCoverageDivision)
{
    // Neither the cell nor the coverage is full here, so the colour depends on the division by the
    // combined alpha; the expected channels come from the reference function.
    row_fixture row({grey_cell(32768, 0), grey_cell(40000, 1000)}, {32768, 20000});
    row.set_color(full, full, full);
    dab_normal(row.span);
    const auto first = static_cast<std::uint16_t>(dab_ref::normal_channel(full, 0, 32768, 32768));
    expect_cell(row.cells[0], dab_ref::normal_alpha(32768, 32768), first, first, first);
    row.set_color(50000, 50000, 50000);
    // The first run has already changed this cell, so it is set again before the second run. Cell
    // 0 is drawn on twice as well, but it is no longer checked.
    row.cells[1] = grey_cell(40000, 1000);
    dab_normal(row.span);
    const auto second = static_cast<std::uint16_t>(dab_ref::normal_channel(50000, 1000, 20000, 40000));
    expect_cell(row.cells[1], dab_ref::normal_alpha(40000, 20000), second, second, second);
}

// Cell i reads its colour from entry i x step. With step 4 the second cell reads 5, 6, 7; with
// step 3 it begins one value earlier and reads 4, 5, 6. The cells start empty, so the colour
// arrives unblended.
TEST(DabKernels, ColourStepWalksTheEntries)
{
    row_fixture row({cell_of(0, 0, 0, 0), cell_of(0, 0, 0, 0)}, {full, full});
    std::uint16_t entries[] = {1, 2, 3, 4, 5, 6, 7, 8};
    row.span.color = entries;
    row.span.color_step = 4;
    dab_normal(row.span);
    expect_cell(row.cells[0], full, 1, 2, 3);
    expect_cell(row.cells[1], full, 5, 6, 7);
    row.span.color_step = 3;
    // Emptied again, so that the colour left by the first run cannot mix into the second result.
    row.cells[1] = cell_of(0, 0, 0, 0);
    dab_normal(row.span);
    expect_cell(row.cells[1], full, 4, 5, 6);
}

// One case for the parameterised test. The source s and the cell value d stand for blue, green and
// red alike, so a single reference result covers all three channels.
struct separable_case {
    const char* name;
    dab_kernel kernel;
    dab_ref::i64 (*blend)(dab_ref::i64, dab_ref::i64);  // the reference blend function
    std::uint16_t s, d;
};

class SeparableKernels : public ::testing::TestWithParam<separable_case> {};

// Compares a kernel with its reference blend on three cells: full coverage over an opaque cell,
// partial coverage over a partly opaque one, and the smallest coverage over an empty one. The
// results must match to the last unit, so a change in rounding fails here even where no eye would
// see it.
TEST_P(SeparableKernels, BlendExactly)
{
    const separable_case& t = GetParam();
    row_fixture row({grey_cell(full, t.d), grey_cell(40000, t.d), cell_of(0, 9, 9, 9)}, {full, 30000, 1});
    row.set_color(t.s, t.s, t.s);
    t.kernel(row.span);
    // Full coverage over an opaque cell gives about B(s, d); coverage 30000
    // over alpha 40000 gives the new alpha 51616.
    const auto full_result = static_cast<std::uint16_t>(dab_ref::separable_channel(t.blend, t.s, t.d, full, full));
    const auto half_result = static_cast<std::uint16_t>(dab_ref::separable_channel(t.blend, t.s, t.d, 30000, 40000));
    EXPECT_EQ(dab_ref::separable_alpha(full, full), 65279);
    // The exact union is 40000 + 30000 - 40000 x 30000 / 65280, about 51617.6; the expected 51616
    // includes the rounding loss of the integer steps.
    EXPECT_EQ(dab_ref::separable_alpha(40000, 30000), 51616);
    expect_cell(row.cells[0], 65279, full_result, full_result, full_result);
    expect_cell(row.cells[1], 51616, half_result, half_result, half_result);
    // Any non-zero coverage counts: coverage 1 over an empty cell copies the
    // source and gives the alpha f(65280) = 1.
    expect_cell(row.cells[2], 1, t.s, t.s, t.s);
}

// The name of each case becomes the suffix of its test name, so it must be unique and hold just
// letters, digits and underscores. Blends such as hard light, which switch formula on the source,
// get one source below 32640 and one above it, here 20000 and 50000.
INSTANTIATE_TEST_SUITE_P(
    DabKernels, SeparableKernels,
    ::testing::Values(separable_case{"multiply", dab_multiply, dab_ref::multiply, 50000, 30000},
                      separable_case{"screen", dab_screen, dab_ref::screen, 20000, 30000},
                      separable_case{"linear_burn", dab_linear_burn, dab_ref::linear_burn, 40000, 50000},
                      separable_case{"add", dab_add, dab_ref::add, 40000, 10000},
                      separable_case{"overlay", dab_overlay, dab_ref::overlay, 50000, 20000},
                      separable_case{"overlay_dark_cell", dab_overlay, dab_ref::overlay, 50000, 30000},
                      separable_case{"hard_light", dab_hard_light, dab_ref::hard_light, 50000, 20000},
                      separable_case{"hard_light_dark_source", dab_hard_light, dab_ref::hard_light, 20000, 50000},
                      separable_case{"linear_light", dab_linear_light, dab_ref::linear_light, 20000, 50000},
                      separable_case{"linear_light_light_source", dab_linear_light, dab_ref::linear_light, 50000, 30000},
                      separable_case{"pin_light", dab_pin_light, dab_ref::pin_light, 50000, 20000},
                      separable_case{"pin_light_dark_source", dab_pin_light, dab_ref::pin_light, 5000, 20000},
                      separable_case{"darken", dab_darken, dab_ref::darken, 10000, 20000},
                      separable_case{"lighten", dab_lighten, dab_ref::lighten, 10000, 20000},
                      separable_case{"difference", dab_difference, dab_ref::difference, 60000, 10000}),
    [](const ::testing::TestParamInfo<separable_case>& info) { return std::string(info.param.name); });

// White is the neutral source for multiply, and the grey must come back as exactly 32768 in spite
// of the rounding. The alpha still drops from 65280 to 65279.
TEST(DabKernels, Multiply_WhiteOverGreyKeepsTheGrey)
{
    row_fixture row({grey_cell(full, 32768)}, {full});
    row.set_color(full, full, full);
    dab_multiply(row.span);
    expect_cell(row.cells[0], 65279, 32768, 32768, 32768);
}

// Here the skip needs a coverage of exactly 0. Unlike dab_normal, these kernels have no level
// threshold, as the coverage of 1 in BlendExactly shows.
TEST(DabKernels, Separable_ZeroCoverageIsSkipped)
{
    row_fixture row({grey_cell(1234, 5678)}, {0});
    row.set_color(full, 0, full);
    dab_screen(row.span);
    expect_cell(row.cells[0], 1234, 5678, 5678, 5678);
}

// Runs each kernel on two rows that differ in the cell alpha alone, 65535 against 65280, and
// requires equal results. Source white over black is the case where the channels lie furthest
// apart.
TEST(DabKernels, SeparableAndWet_ReadAnOverfullAlphaAs65280)
{
    // dab_normal can leave 65535; a light source with a dark blend over such
    // a cell must give what it gives over 65280, not a wrapped sum.
    for (dab_kernel kernel : {dab_darken, dab_multiply, dab_linear_burn}) {
        row_fixture over({grey_cell(65535, 0)}, {full});
        row_fixture at({grey_cell(full, 0)}, {full});
        over.set_color(full, full, full);
        at.set_color(full, full, full);
        kernel(over.span);
        kernel(at.span);
        expect_cell(over.cells[0], at.cells[0].a, at.cells[0].b, at.cells[0].g, at.cells[0].r);
    }
    c_brush brush;
    // Mix and supplement are both set to a middle value, so that the wet kernels run with a brush
    // instead of falling back to normal drawing.
    brush.slots[bp_mix].u = 128;
    brush.slots[bp_supplement].u = 128;
    for (dab_kernel kernel : {dab_wet_normal, dab_wet_multiply, dab_wet_screen}) {
        row_fixture over({grey_cell(65535, 0)}, {full});
        row_fixture at({grey_cell(full, 0)}, {full});
        for (row_fixture* row : {&over, &at}) {
            row->set_color(full, full, full);
            row->span.paint_color = rgb16{full, full, full};
            row->span.brush = &brush;
            kernel(row->span);
        }
        expect_cell(over.cells[0], at.cells[0].a, at.cells[0].b, at.cells[0].g, at.cells[0].r);
        EXPECT_LE(over.cells[0].a, full);
    }
}

// The remaining alpha is a x (65536 - coverage) / 65536: coverage 32768 halves 65280 to 32640. For
// the first cell this gives 65535 x 256 / 65536 = 255, and a remainder that small is dropped to 0.
TEST(DabKernels, Erase)
{
    row_fixture row({grey_cell(65535, 100), grey_cell(full, 100), grey_cell(5000, 100), grey_cell(700, 100)},
                    {full, 32768, 0, 65535});
    dab_erase(row.span);
    EXPECT_EQ(row.cells[0].a, 0);      // the intermediate 255 is below 256
    EXPECT_EQ(row.cells[1].a, 32640);
    EXPECT_EQ(row.cells[2].a, 5000);   // no coverage
    EXPECT_EQ(row.cells[3].a, 0);
    EXPECT_EQ(row.cells[1].b, 100);    // colour stays
}

// Coverage alone is not enough: the cell's reference must also equal line_erase_target. The first
// cell has both and is halved, the second carries tag 8 and the third has no coverage, so those
// two keep their alpha.
TEST(DabKernels, LineErase_OnlyTheTargetTag)
{
    paper_cell tagged = grey_cell(full, 0);
    tagged.reference = 7;
    paper_cell other = tagged;
    other.reference = 8;
    row_fixture row({tagged, other, tagged}, {32768, 32768, 0});
    std::int32_t saved = line_erase_target;
    line_erase_target = 7;
    dab_line_erase(row.span);
    // Restored before the checks, since the target is global and would otherwise carry over into
    // later tests.
    line_erase_target = saved;
    EXPECT_EQ(row.cells[0].a, 32640);
    EXPECT_EQ(row.cells[1].a, full);
    EXPECT_EQ(row.cells[2].a, full);
}

TEST(DabKernels, PressureErase_SaturatesAndBlendsByStrength)
{
    // e = 4096 at full coverage asks 8 x 65280: it saturates to a full erase
    // instead of wrapping to a weak one.
    row_fixture row({grey_cell(full, 0), grey_cell(full, 0), grey_cell(full, 0)}, {full, full, 1});
    // The strength is coverage x e / 512 and is capped before use. With e = 4096 coverage 1
    // becomes 8, which takes 65280 x 8 / 65536 = 7 from the alpha and leaves 65273.
    dab_pressure_erase(row.span, 4096, 256);
    EXPECT_EQ(row.cells[0].a, 0);
    EXPECT_EQ(row.cells[1].a, 0);
    EXPECT_EQ(row.cells[2].a, 65273);  // coverage 1 erases with strength 8

    row_fixture half({grey_cell(full, 0), grey_cell(full, 0)}, {full, 100});
    // The last argument weighs the erased alpha against the old one in 256ths, so 128 keeps half
    // of each. Since e = 512 passes the coverage through unscaled, 100 takes 99 from 65280 before
    // the blend.
    dab_pressure_erase(half.span, 512, 128);
    EXPECT_EQ(half.cells[0].a, 32640);  // (65280 x 128 + 0 x 128) >> 8
    // x = 100: erased alpha 65181, blended half way.
    EXPECT_EQ(half.cells[1].a, (65280u * 128 + 65181u * 128) >> 8);

    row_fixture none({grey_cell(full, 0)}, {full});
    // With e = 0 the strength is 0, so even full coverage at full weight erases nothing.
    dab_pressure_erase(none.span, 0, 256);
    EXPECT_EQ(none.cells[0].a, full);
}

// Both kernels replace the colour outright instead of mixing it, and differ in how alpha grows.
// Flat joins the two alphas as a union and skips coverage below level 1. Alpha add sums them and
// stops at 65535, so 40000 + 65280 saturates while 100 + 300 gives 400.
TEST(DabKernels, FlatAndAlphaAdd)
{
    row_fixture flat({grey_cell(32768, 0), grey_cell(32768, 0)}, {full, 254});
    flat.set_color(10, 20, 30);
    dab_flat(flat.span);
    expect_cell(flat.cells[0], 65408, 10, 20, 30);  // 32768 + 65280 - 32768 x 65280 / 65536
    expect_cell(flat.cells[1], 32768, 0, 0, 0);

    row_fixture add({grey_cell(40000, 0), grey_cell(100, 0)}, {full, 300});
    add.set_color(10, 20, 30);
    dab_alpha_add(add.span);
    expect_cell(add.cells[0], 65535, 10, 20, 30);
    expect_cell(add.cells[1], 400, 10, 20, 30);
}

// Zero coverage is not a skip for this kernel. It still takes an opaque cell through 8-bit levels
// and back, so 0x12AB loses its low byte and becomes 0x1200.
TEST(DabKernels, Hsv_ZeroCoverageRequantisesOpaqueCells)
{
    row_fixture row({grey_cell(full, 0x12AB), cell_of(0, 5, 5, 5)}, {0, 0});
    dab_hsv(row.span);
    expect_cell(row.cells[0], full, 0x1200, 0x1200, 0x1200);
    expect_cell(row.cells[1], 0, 5, 5, 5);  // nothing when the new alpha is 0
}

TEST(DabKernels, Hsv_HueTakesTheShortWayRound)
{
    // Red (hue 0) over blue (240) at equal weight: 0 is lifted to 360 and
    // the mean is magenta (300), not green.
    row_fixture row({cell_of(full, full, 0, 0)}, {full});
    row.set_color(0, 0, full);
    dab_hsv(row.span);
    expect_cell(row.cells[0], 65535, full, 0, full);
}

// Coverage counts here in whole steps of 256: 0x1000 changes a selection byte by 16 and 0x0FFF by
// 15. Results are held within 0 and 255, so 200 + 255 stays at 255 and 5 - 15 stops at 0.
TEST(DabKernels, SelectionAddAndSubtract)
{
    std::uint8_t selection[] = {0, 200, 100, 5};
    row_fixture row({paper_cell{}, paper_cell{}, paper_cell{}, paper_cell{}}, {full, full, 0x1000, 0x0FFF});
    row.span.selection = selection;
    dab_selection_add(row.span);
    EXPECT_EQ(selection[0], 255);
    EXPECT_EQ(selection[1], 255);
    EXPECT_EQ(selection[2], 116);
    EXPECT_EQ(selection[3], 20);
    // A fresh array with the same start values, because the add has already changed the first one.
    std::uint8_t second[] = {0, 200, 100, 5};
    row.span.selection = second;
    dab_selection_subtract(row.span);
    EXPECT_EQ(second[0], 0);
    EXPECT_EQ(second[1], 0);
    EXPECT_EQ(second[2], 84);
    EXPECT_EQ(second[3], 0);
}

// Any coverage above 0 tags a cell, even the value 1 that drawing kernels with a level threshold
// ignore. The tag field holds one byte, so 0x1FE is stored as 0xFE.
TEST(DabKernels, StrokeTag_WritesTheLowByteWhereCovered)
{
    row_fixture row({paper_cell{}, paper_cell{}}, {1, 0});
    std::int32_t saved = stroke_tag;
    stroke_tag = 0x1FE;
    dab_stroke_tag(row.span);
    stroke_tag = saved;
    EXPECT_EQ(row.cells[0].reference, 0xFE);
    EXPECT_EQ(row.cells[1].reference, 0);

    // A long row: groups of eight uncovered, covered all over and mixed,
    // and a tail; other bytes of the cells stay.
    std::vector<std::uint16_t> coverage(27, 0);
    // The 27 cells form three groups of eight and a tail of three. Cells 0 to 7 are uncovered, 8
    // to 15 covered, 16 to 23 mixed, and in the tail just cell 26 is covered.
    for (int i = 8; i < 16; ++i)
        coverage[std::size_t(i)] = 300;
    for (int i : {17, 20, 23, 26})
        coverage[std::size_t(i)] = 1;
    row_fixture long_row(std::vector<paper_cell>(27, cell_of(100, 1, 2, 3)), coverage);
    stroke_tag = 7;
    dab_stroke_tag(long_row.span);
    stroke_tag = saved;
    for (int i = 0; i < 27; ++i) {
        EXPECT_EQ(long_row.cells[std::size_t(i)].reference, coverage[std::size_t(i)] ? 7 : 0) << i;
        EXPECT_EQ(long_row.cells[std::size_t(i)].a, 100) << i;
    }

    // Every pattern of covered cells in a group of eight, over cells of
    // random bytes: only the covered cells' reference bytes change.
    std::mt19937 random(7);
    for (int pattern = 0; pattern < 256; ++pattern) {
        // Row lengths run from 8 to 12, so the group of eight is followed by a tail of 0 to 4
        // cells.
        const int count = 8 + pattern % 5;
        std::vector<paper_cell> cells(static_cast<std::size_t>(count));
        for (paper_cell& cell : cells) {
            auto* bytes = reinterpret_cast<unsigned char*>(&cell);
            for (std::size_t b = 0; b < sizeof(paper_cell); ++b)
                bytes[b] = static_cast<unsigned char>(random());
        }
        // Bit j of the pattern decides whether cell j of the group is covered, and the tail is
        // drawn at random. Setting the lowest bit of a covered value keeps it from being 0 after
        // the cut to 16 bits.
        std::vector<std::uint16_t> cover(static_cast<std::size_t>(count));
        for (int j = 0; j < count; ++j)
            cover[std::size_t(j)] = (j < 8 ? (pattern >> j & 1) : random() % 2) ? static_cast<std::uint16_t>(random() | 1) : 0;
        std::vector<paper_cell> expected = cells;
        for (int j = 0; j < count; ++j)
            if (cover[std::size_t(j)])
                expected[std::size_t(j)].reference = 0x5A;
        // Both implementations are called by name on their own copy of the same row, so each is
        // held to the same expected bytes.
        for (dab_kernel path : {dab_stroke_tag_scalar, dab_stroke_tag_sse2}) {
            row_fixture patterned(cells, cover);
            stroke_tag = 0x5A;
            path(patterned.span);
            // This has to come before the assertion: a failing ASSERT returns from the test at
            // once and would leave the global changed.
            stroke_tag = saved;
            ASSERT_EQ(0, std::memcmp(expected.data(), patterned.cells.data(), expected.size() * sizeof(paper_cell)))
                << "pattern " << pattern << (path == dab_stroke_tag_sse2 ? " sse2" : " scalar");
        }
    }
}

// The border needs two passes in order: dab_inner_coverage first stores the smaller dab's level in
// each cell's inner field, then dab_border sets outer and draws where outer exceeds inner. Here
// the first cell is interior and the second is ring.
TEST(DabKernels, Border_RingAtBorderOpacityInteriorCapped)
{
    c_brush brush;
    brush.slots[bp_border_opacity].i = 256;
    // The inner dab covers the first cell fully, the second not at all.
    row_fixture row({cell_of(0, 0, 0, 0), cell_of(0, 0, 0, 0)}, {full, full});
    row.span.brush = &brush;
    row.set_color(full, full, full);
    std::vector<std::uint16_t> inner_cov = {full, 0};
    // The copied span still points at the same cells and differs just in its coverage, so the
    // second pass finds what this one stored.
    dab_span_context inner = row.span;
    inner.coverage = inner_cov.data();
    dab_inner_coverage(inner);
    EXPECT_EQ(row.cells[0].inner, 255);
    EXPECT_EQ(row.cells[1].inner, 0);
    dab_border(row.span);
    EXPECT_EQ(row.cells[0].outer, 255);
    EXPECT_EQ(row.cells[0].a, 0);          // interior: ring 0, cap 0
    EXPECT_EQ(row.cells[1].a, 255 * 256);  // ring 255 at opacity 256
    EXPECT_EQ(row.cells[1].r, full);

    // Without a brush the border opacity is 140: the interior keeps at most
    // 116/256 of full alpha.
    row_fixture plain({cell_of(0, 0, 0, 0)}, {full});
    // The inner level is set by hand in place of the first pass. The cap is 256 - 140 = 116, which
    // gives 116 x 65535 / 256 = 29695.
    plain.cells[0].inner = 255;
    plain.set_color(full, full, full);
    dab_border(plain.span);
    EXPECT_EQ(plain.cells[0].a, (116u * 65535) / 256);
}

TEST(DabKernels, InnerCoverage_Accumulates)
{
    row_fixture row({paper_cell{}, paper_cell{}}, {32768, 254});
    dab_inner_coverage(row.span);
    EXPECT_EQ(row.cells[0].inner, 128);
    EXPECT_EQ(row.cells[1].inner, 0);
    // A second pass adds to the stored level instead of replacing it, and covers just the part
    // still open. Overlapping inner dabs therefore approach full without overflowing the byte.
    dab_inner_coverage(row.span);
    EXPECT_EQ(row.cells[0].inner, 192);  // 128 + 128 x (1 - 128/256)
}

// Each cell moves toward the average by k / 256, where k is its coverage level scaled by q / 256.
// With average 0 and q = 256, the third cell has k = 128 and drops from 30000 to 15000.
TEST(DabKernels, AlphaAverage_PullsTowardTheAverageAndCollects)
{
    c_running_average record;
    record.average = 0;
    record.q = 256;
    row_fixture row({grey_cell(full, 0), grey_cell(1000, 0), grey_cell(30000, 0)}, {full, 0, 32768});
    dab_alpha_average(row.span, record);
    EXPECT_EQ(row.cells[0].a, 255);    // k = 255: 65280 x 1 / 256
    EXPECT_EQ(row.cells[1].a, 1000);   // k = 0
    EXPECT_EQ(row.cells[2].a, 15000);  // k = 128
    // The record counts uncovered cells too, and the sum takes each alpha as it was before the
    // kernel changed it.
    EXPECT_EQ(record.count, 3);
    EXPECT_EQ(record.sum, 65280 + 1000 + 30000);

    // A factor beyond 256 extrapolates; the alpha stays within 16 bits.
    c_running_average strong;
    strong.average = 65535;
    // With q = 1024 the factor k is 255 x 4 = 1020, so 60000 would move by about 22053, far past
    // the average of 65535; the result is clamped instead of wrapping.
    strong.q = 1024;
    row_fixture high({grey_cell(60000, 0)}, {full});
    dab_alpha_average(high.span, strong);
    EXPECT_EQ(high.cells[0].a, 65535);
}

// The fixture sets no brush. All three wet kernels must then match dab_normal, even multiply and
// screen, which lose their blend. Half coverage over a half-opaque cell makes both the alpha and
// the colour division count.
TEST(DabKernels, Wet_WithoutBrushDrawsAsNormal)
{
    for (dab_kernel kernel : {dab_wet_normal, dab_wet_multiply, dab_wet_screen}) {
        row_fixture wet({grey_cell(32768, 0)}, {32768});
        row_fixture normal({grey_cell(32768, 0)}, {32768});
        wet.set_color(full, full, full);
        normal.set_color(full, full, full);
        kernel(wet.span);
        dab_normal(normal.span);
        expect_cell(wet.cells[0], normal.cells[0].a, normal.cells[0].b, normal.cells[0].g, normal.cells[0].r);
    }
}

// A wet kernel works in both directions: it lays paint on the cell, then swaps part of it with the
// colour entry, so the entries are output as well as input. At exchange 255 the cell keeps 65280 x
// 1 / 256 = 255 of the white and the entry receives 65280 x 255 / 256 = 65025. Red is full on both
// sides and does not move.
TEST(DabKernels, WetNormal_DepositsPaintAndExchangesWithTheEntry)
{
    c_brush brush;
    brush.slots[bp_mix].u = 256;
    brush.slots[bp_supplement].u = 256;
    row_fixture row({cell_of(0, 0, 0, 0), cell_of(0, 0, 0, 0)}, {full, 254});
    row.span.brush = &brush;
    row.span.paint_color = rgb16{full, full, full};
    // Two entries with step 4 give each cell its own, so the second can show that a skipped cell
    // leaves its entry alone.
    std::uint16_t entries[] = {0, 0, full, 0, 11, 12, 13, 14};
    row.span.color = entries;
    row.span.color_step = 4;
    dab_wet_normal(row.span);
    // Deposit lays white at alpha 65280; exchange at v = 255 swaps almost
    // all of it with the entry (blue 0, green 0, red 65280, alpha 0).
    expect_cell(row.cells[0], 255, 255, 255, full);
    EXPECT_EQ(entries[0], 65025);
    EXPECT_EQ(entries[1], 65025);
    EXPECT_EQ(entries[2], full);
    EXPECT_EQ(entries[3], 65025);
    // Level 0 coverage: neither the cell nor its entry changes.
    expect_cell(row.cells[1], 0, 0, 0, 0);
    EXPECT_EQ(entries[4], 11);
    EXPECT_EQ(entries[7], 14);
}

// With no paint in the cell there is nothing to multiply by, so the entry colour passes through
// unchanged instead of turning black. The alpha is 65279 because of the rounding in div65280.
TEST(DabKernels, WetMultiply_OverEmptyCellTakesTheEntryColour)
{
    c_brush brush;
    brush.slots[bp_mix].u = 0;
    brush.slots[bp_supplement].u = 256;
    row_fixture row({cell_of(0, 0, 0, 0)}, {full});
    row.span.brush = &brush;
    row.set_color(100, 200, 300);
    dab_wet_multiply(row.span);
    expect_cell(row.cells[0], 65279, 100, 200, 300);
    EXPECT_EQ(row.color[0], 100);  // mix 0: no exchange
}

TEST(DabKernels, FunctionOfEveryIdentity)
{
    EXPECT_EQ(dab_kernel_function(dab_kernel_id::dab_normal), &dab_normal);
    EXPECT_EQ(dab_kernel_function(dab_kernel_id::dab_wet_screen), &dab_wet_screen);
    EXPECT_EQ(dab_kernel_function(dab_kernel_id::dab_line_erase), &dab_line_erase);
    // This kernel takes two more arguments than the span, so it has no plain function of the
    // common type. Callers must expect a null pointer for such ids and call the kernel directly.
    EXPECT_EQ(dab_kernel_function(dab_kernel_id::dab_pressure_erase), nullptr);
    EXPECT_EQ(dab_kernel_function(dab_kernel_for_name("hsv")), &dab_hsv);
    EXPECT_EQ(dab_kernel_function(dab_kernel_for_mode("ベタ", 1)), &dab_flat);
    EXPECT_EQ(dab_kernel_function(dab_kernel_for_mode("ベタ", 5)), &dab_wet_normal);
}

}  // namespace
}  // namespace paint

namespace paint {
namespace {

// Every kernel keeps to its row: over random cells, coverages and colour
// entries, the cells, selection bytes and entries just outside the row stay
// as they were, whatever the colour step.
TEST(DabKernels, EveryKernelKeepsToItsRow)
{
    std::uint32_t seed = 12345;
    // A small generator with a fixed seed, so a failure repeats on the next run. The unsigned
    // arithmetic wraps by definition, and the shift drops the lowest bits, which vary least in
    // this kind of generator.
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<std::uint16_t>(seed >> 8);
    };
    c_brush brush;
    brush.slots[bp_mix].u = 200;
    brush.slots[bp_supplement].u = 100;
    constexpr int count = 37;
    constexpr int guard = 2;
    // The loop relies on the ids being consecutive from 0 with dab_pressure_erase last. An id
    // added after it goes untested until this bound is moved.
    for (int id = 0; id <= static_cast<int>(dab_kernel_id::dab_pressure_erase); ++id) {
        auto kernel_id = static_cast<dab_kernel_id>(id);
        for (int step : {0, 3, 4}) {
            std::vector<paper_cell> cells(count + 2 * guard);
            std::vector<std::uint16_t> coverage(count + 2 * guard);
            std::vector<std::uint8_t> selection(count + 2 * guard);
            std::vector<std::uint16_t> entries(4 * (count + 2 * guard));
            for (auto& c : cells)
                c = cell_of(next(), next(), next(), next());
            // Coverage stays within 0 to 65280, while the cell alphas above may be any 16-bit
            // value, including overfull ones.
            for (auto& c : coverage)
                c = static_cast<std::uint16_t>(next() % 65281);
            for (auto& s : selection)
                s = static_cast<std::uint8_t>(next());
            for (auto& e : entries)
                e = next();
            auto cells_before = cells;
            auto selection_before = selection;
            auto entries_before = entries;

            dab_span_context span;
            // Each pointer starts two elements into its buffer (two entries of four values for the
            // colour), which leaves a guard on either side of the 37 cells.
            span.cells = cells.data() + guard;
            span.coverage = coverage.data() + guard;
            span.selection = selection.data() + guard;
            span.color = entries.data() + 4 * guard;
            span.color_step = step;
            span.count = count;
            span.brush = &brush;
            span.paint_color = rgb16{40000, 20000, 100};
            c_running_average record;
            record.q = 300;
            // These two kernels need arguments beyond the span, so they are called directly; the
            // rest go through run_dab_kernel.
            if (kernel_id == dab_kernel_id::dab_alpha_average)
                dab_alpha_average(span, record);
            else if (kernel_id == dab_kernel_id::dab_pressure_erase)
                dab_pressure_erase(span, 4096, 256);
            else
                run_dab_kernel(kernel_id, span);

            // The first index past the last entry a kernel may touch. Step 0 uses one entry and
            // gives 8 + 4 = 12; step 3 gives 8 + 3 x 36 + 4 = 120 and step 4 gives 156, out of 164
            // values.
            std::size_t last_entry = 4 * guard + static_cast<std::size_t>(step == 0 ? 4 : step * (count - 1) + 4);
            for (int g = 0; g < guard; ++g) {
                auto lo = static_cast<std::size_t>(g);
                // With 37 cells and a guard of 2, the low guards are elements 0 and 1 and the high
                // ones 39 and 40.
                auto hi = static_cast<std::size_t>(guard + count + g);
                EXPECT_EQ(std::memcmp(&cells[lo], &cells_before[lo], sizeof(paper_cell)), 0) << id;
                EXPECT_EQ(std::memcmp(&cells[hi], &cells_before[hi], sizeof(paper_cell)), 0) << id;
                EXPECT_EQ(selection[lo], selection_before[lo]) << id;
                EXPECT_EQ(selection[hi], selection_before[hi]) << id;
            }
            // Entries inside the row are left out of the check, since the wet kernels are meant to
            // write to them.
            for (std::size_t i = 0; i < 4 * guard; ++i)
                EXPECT_EQ(entries[i], entries_before[i]) << id << " step " << step;
            for (std::size_t i = last_entry; i < entries.size(); ++i)
                EXPECT_EQ(entries[i], entries_before[i]) << id << " step " << step;
        }
    }
}

}  // namespace
}  // namespace paint
