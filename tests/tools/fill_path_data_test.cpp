// The shape-fill rasteriser on a 128 x 128 picture: coverage of simple
// outlines with and without the antialiased edge, the even-odd rule, edges
// and hostile coordinates, and what its fill operations hand the engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "brush/params/brush_param_table.h"
#include "brush/tablet/stroke_stabiliser.h"
#include "brush/types/brush_type.h"
#include "image/fill/fill_work_bitmaps.h"
#include "image/object/image_object.h"
#include "image/path/path.h"
#include "image/path/sub_path.h"
#include "image/tiles/tile_access.h"
#include "image/tiles/tile_grid.h"
#include "image/vector/vec_object.h"
#include "foundation/settings/setting_values.h"
#include "support/setting_guard.h"
#include "tools/fill_path_data.h"
#include "tools/tools_fixture.h"

namespace paint {
namespace {

using namespace tools_fixture;

// Shared by the tests that install the recording kernel. They outlive a single test, so the
// fixture's constructor empties them.
std::vector<dab_span_context> raster_spans;
std::vector<int> raster_coverage;

// Stands in for the engine's fill kernel and writes no pixels; it just keeps what it is handed.
// The coverage values are copied during the call, so later checks do not depend on the buffer
// behind span.coverage.
void raster_recording_kernel(dab_span_context& span)
{
    raster_spans.push_back(span);
    for (int i = 0; i < span.count; ++i)
        raster_coverage.push_back(span.coverage[i]);
}

// The three positions given for a node are the same point, which makes the edges straight. The
// first point is not repeated at the end; the rasteriser treats the outline as closed. The 1.0 is
// the node's pressure, which the stroke test below relies on.
std::unique_ptr<SubPath> raster_polygon(std::initializer_list<Pos2d> points)
{
    auto path = std::make_unique<SubPath>();
    for (const Pos2d& p : points)
        path->add_item(p, p, p, 1.0, 2.0);
    return path;
}

std::unique_ptr<SubPath> raster_ellipse(double x0, double y0, double x1, double y1)
{
    auto path = std::make_unique<SubPath>();
    path->set_ellipse(x0, y0, x1, y1);
    return path;
}

class Rasteriser : public tools_test {
protected:
    Rasteriser()
    {
        // 128 x 128 pixels make two by two tiles of 64, so shapes near the middle cross tile
        // borders.
        open(128, 128);
        raster_spans.clear();
        raster_coverage.clear();
    }
    // Runs even when an assertion ends a test early, so a changed fill value does not carry over
    // into the next one.
    ~Rasteriser() override { bitmap8_new_fill_for_tests = -1; }

    std::unique_ptr<c_bitmap_shift<unsigned char>> raster(std::initializer_list<const SubPath*> paths, bool aa)
    {
        // The paths go into one set of outlines, so overlaps between them count for the even-odd
        // rule. Separate calls to raster share no outline data.
        c_fill_path_data data(view.get());
        for (const SubPath* p : paths)
            data.add_sub_path(p);
        return data.make_mask(aa, "なし");
    }
    // A fully covered pixel adds 255, so the sum divided by 255 is the covered area in pixels. The
    // border is left out.
    static long long sum(const c_bitmap_shift<unsigned char>& m)
    {
        long long s = 0;
        for (int y = 0; y < m.height; ++y)
            for (int x = 0; x < m.width; ++x)
                s += m.at(x, y);
        return s;
    }
    // Every byte of the mask's bitmap, border included.
    static std::vector<unsigned char> bytes(const c_bitmap_shift<unsigned char>& m)
    {
        return std::vector<unsigned char>(m.bitmap->data, m.bitmap->data + m.bitmap->pixel_count());
    }
};

TEST_F(Rasteriser, RectangleWithAndWithoutAntialias)
{
    auto rect = raster_polygon({{30, 30}, {90, 30}, {90, 70}, {30, 70}});
    auto hard = raster({rect.get()}, false);
    int count = 0;
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            // Without antialiasing the pixels on both edges belong to the shape: columns 30 to 90
            // and rows 30 to 70 give 61 x 41 = 2501 pixels, not 60 x 40.
            const bool in = x >= 30 && x <= 90 && y >= 30 && y <= 70;
            ASSERT_EQ(hard->at(x, y), in ? 255 : 0) << x << "," << y;
            count += in;
        }
    EXPECT_EQ(count, 61 * 41);
    auto soft = raster({rect.get()}, true);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            // Only pixels well inside must be full and those beyond the outline empty. The rows
            // and columns between the two ranges may hold partial coverage and are not checked.
            if (x >= 31 && x <= 88 && y >= 31 && y <= 68) {
                ASSERT_EQ(soft->at(x, y), 255) << x << "," << y;
            }
            if (x > 90 || y > 70 || x < 30 || y < 30) {
                ASSERT_EQ(soft->at(x, y), 0) << x << "," << y;
            }
        }
}

TEST_F(Rasteriser, EdgeCellsTakeTheirShareOfTheOutline)
{
    // A right edge at x = 90.4: filled on the left, above and below, empty
    // on the right, so the pixel keeps trunc(0.4 x 255).
    auto rect = raster_polygon({{30, 30}, {90.4, 30}, {90.4, 70}, {30, 70}});
    auto soft = raster({rect.get()}, true);
    // The expected value comes to 102, and the next pixel to the right gets nothing.
    EXPECT_EQ(soft->at(90, 50), int(0.4 * 255));
    EXPECT_EQ(soft->at(91, 50), 0);
}

TEST_F(Rasteriser, AntialiasedEllipseCoversItsArea)
{
    auto e = raster_ellipse(20, 20, 100, 60);
    auto soft = raster({e.get()}, true);
    // The box from (20, 20) to (100, 60) has half axes of 40 and 20, so the area is about 2513
    // pixels and the tolerance about 25.
    const double area = std::numbers::pi * 40 * 20;
    EXPECT_NEAR(double(sum(*soft)) / 255, area, area * 0.01);
}

TEST_F(Rasteriser, EvenOddLeavesTheOverlapOut)
{
    auto a = raster_ellipse(10, 10, 70, 70), b = raster_ellipse(40, 10, 100, 70);
    auto both = raster({a.get(), b.get()}, false);
    EXPECT_EQ(both->at(20, 40), 255);  // only in a
    EXPECT_EQ(both->at(90, 40), 255);  // only in b
    // Row 40 is crossed at about x = 10, 40, 70 and 100. Taken in pairs these fill 10 to 40 and 70
    // to 100, which leaves 55 empty.
    EXPECT_EQ(both->at(55, 40), 0);    // in both
    EXPECT_EQ(both->at(5, 40), 0);
}

TEST_F(Rasteriser, EdgeCasesOfTheOutline)
{
    // Partly outside: clipped, and no byte outside the picture is written.
    auto out = raster_polygon({{-20, -20}, {40, -20}, {40, 140}, {-20, 140}});
    auto clipped = raster({out.get()}, true);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
            if (x != 40) {
                ASSERT_EQ(clipped->at(x, y) != 0, x < 40) << x << "," << y;
            }
    // The mask can be read one cell beyond the picture on each side, and that border has to stay 0
    // even though the outline reaches past it.
    for (int x = -1; x <= 128; ++x) {
        ASSERT_EQ(clipped->at(x, -1), 0);
        ASSERT_EQ(clipped->at(x, 128), 0);
    }
    // A horizontal tip: the apex row holds only the touched pixels.
    auto tip = raster_polygon({{50.5, 10.5}, {70.5, 40.5}, {30.5, 40.5}});
    auto tipped = raster({tip.get()}, false);
    int apex = 0;
    for (int x = 0; x < 128; ++x) {
        // The apex at y = 10.5 lies inside row 10, so row 9 must be empty. One or two pixels are
        // allowed in row 10, as long as column 50 is among them.
        apex += tipped->at(x, 10) != 0;
        ASSERT_EQ(tipped->at(x, 9), 0);
    }
    EXPECT_GE(apex, 1);
    EXPECT_LE(apex, 2);
    EXPECT_NE(tipped->at(50, 10), 0);
}

TEST_F(Rasteriser, EmptyAndHostileOutlinesLeaveTheMaskEmpty)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // A single point encloses no area. In the other three, one coordinate that is not finite is
    // enough to drop the whole outline, not just the edges next to it.
    auto one = raster_polygon({{40, 40}});
    auto with_nan = raster_polygon({{10, 10}, {nan, 50}, {60, 60}});
    auto with_inf = raster_polygon({{10, 10}, {60, inf}, {60, 60}});
    auto with_minus_inf = raster_polygon({{-inf, 10}, {60, 10}, {60, 60}});
    for (const SubPath* p : {one.get(), with_nan.get(), with_inf.get(), with_minus_inf.get()}) {
        auto m = raster({p}, true);
        EXPECT_EQ(sum(*m), 0);
    }
    // Huge but finite coordinates finish and fill the visible part.
    auto huge = raster_polygon({{-1e300, 20}, {1e300, 20}, {1e300, 30}, {-1e300, 30}});
    auto band = raster({huge.get()}, true);
    EXPECT_EQ(band->at(0, 25), 255);
    EXPECT_EQ(band->at(127, 25), 255);
    EXPECT_EQ(band->at(64, 40), 0);
}

TEST_F(Rasteriser, LeftoversInNewBitmapsChangeNothing)
{
    auto rect = raster_polygon({{30.3, 30.6}, {90.2, 30.6}, {90.2, 70.7}, {30.3, 70.7}});
    auto e = raster_ellipse(20.5, 20.25, 100.75, 60.5);
    const auto rect_clean = bytes(*raster({rect.get()}, true));
    const auto ellipse_clean = bytes(*raster({e.get()}, true));
    // Set after the two reference masks are made. From here on, a byte that a new bitmap has and
    // the rasteriser does not write shows up as 255, in the border too.
    bitmap8_new_fill_for_tests = 255;
    EXPECT_EQ(bytes(*raster({rect.get()}, true)), rect_clean);
    EXPECT_EQ(bytes(*raster({e.get()}, true)), ellipse_clean);
}

// A mask made on the kept bitmap another shape's mask left is the mask
// made on a fresh one: what the last shape wrote goes wherever this one's
// rows do not write over it.
TEST_F(Rasteriser, MasksAfterOtherShapesAreThoseOfFreshBitmaps)
{
    auto rect = raster_polygon({{30.3, 30.6}, {90.2, 30.6}, {90.2, 70.7}, {30.3, 70.7}});
    auto e = raster_ellipse(20.5, 20.25, 100.75, 60.5);
    auto out = raster_polygon({{-20, -20}, {40, -20}, {40, 140}, {-20, 140}});
    auto tip = raster_polygon({{50.5, 10.5}, {70.5, 40.5}, {30.5, 40.5}});
    auto corner = raster_polygon({{100, 100}, {140, 100}, {140, 140}, {100, 140}});
    auto all = raster_polygon({{-5, -5}, {133, -5}, {133, 133}, {-5, 133}});
    // Each shape leaves a different written area: inside the picture, past one side, past the
    // lower right corner, or over everything. Pairing each with each, itself included, gives 36
    // sequences for either antialias setting.
    const std::vector<const SubPath*> shapes = {rect.get(), e.get(), out.get(), tip.get(), corner.get(), all.get()};
    for (bool aa : {false, true})
        for (std::size_t b = 0; b < shapes.size(); ++b) {
            // Dropping the kept bitmaps first makes the reference independent of earlier rounds.
            fill_bitmaps().release();
            const auto fresh = bytes(*raster({shapes[b]}, aa));
            for (std::size_t a = 0; a < shapes.size(); ++a) {
                fill_bitmaps().release();
                // The result is discarded at the end of the statement, so its bitmap can be handed
                // to the next call with this shape's values still in it.
                raster({shapes[a]}, aa);
                EXPECT_EQ(bytes(*raster({shapes[b]}, aa)), fresh)
                    << "shape " << b << " after " << a << ", antialias " << aa;
            }
        }
}

// The rasteriser's even-odd pass as it first was: the written area cleared,
// then each row's spans filled with 255 one after another.
void fill_rows_reference(c_fill_path_data& data, c_bitmap_shift<unsigned char>& mask)
{
    const int w = std::min(data.width, mask.width), h = std::min(data.height, mask.height);
    // The bounds are worked out in long long so that subtracting from an extreme coordinate cannot
    // overflow int. They are then held to -1 and w, which includes the border cells: a shape wider
    // than a 128 pixel mask clears columns -1 to 128.
    const int x0 = int(std::max<long long>(-1, (long long)data.min_x - 2));
    const int x1 = int(std::min<long long>(w, (long long)data.max_x - 1));
    const int y0 = int(std::max<long long>(-1, (long long)data.min_y - 2));
    const int y1 = int(std::min<long long>(h, (long long)data.max_y - 1));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            mask.at(x, y) = 0;
    for (int j = 0; j < h; ++j) {
        // Row j is entry j + 1 of the lines. The indices are copied before sorting, so the data's
        // own order stays as it was, and the stable sort keeps runs with equal first_x in that
        // order.
        std::vector<std::int32_t> order = data.lines[std::size_t(j + 1)].runs;
        std::stable_sort(order.begin(), order.end(), [&](std::int32_t a, std::int32_t b) {
            return data.runs[std::size_t(a)].first_x < data.runs[std::size_t(b)].first_x;
        });
        // Fills from "from" up to but not including "to", cut to the picture. Unlike the clearing
        // above, it leaves the border alone.
        auto span = [&](int from, int to) {
            for (int x = std::max(0, from); x < std::min(to, w); ++x)
                mask.at(x, j) = 255;
        };
        // Holds the opening crossing of a pair, or null between pairs. The next crossing fills
        // from the opening run's first column through its own last one, and a crossing left
        // without a partner fills nothing.
        const c_fill_path_points* left = nullptr;
        for (std::int32_t index : order) {
            const c_fill_path_points& run = data.runs[std::size_t(index)];
            if (!run.is_crossing())
                continue;
            if (!left) {
                left = &run;
                continue;
            }
            span(left->min_x, run.max_x + 1);
            left = nullptr;
        }
        // Runs that touch the row without crossing it take no part in the pairing, yet their
        // pixels belong to the outline. A run over columns 50 to 51 sets those two pixels even
        // where the pairs leave a gap.
        for (std::int32_t index : order)
            if (!data.runs[std::size_t(index)].is_crossing())
                span(data.runs[std::size_t(index)].min_x, data.runs[std::size_t(index)].max_x + 1);
    }
}

TEST_F(Rasteriser, RowsWrittenOnceLeaveWhatClearingThenFillingLeft)
{
    // Over a mask holding other values, so that every byte the pass leaves
    // (and every byte it does not touch) shows.
    auto rect = raster_polygon({{30.3, 30.6}, {90.2, 30.6}, {90.2, 70.7}, {30.3, 70.7}});
    auto e = raster_ellipse(20.5, 20.25, 100.75, 60.5);
    auto a = raster_ellipse(10, 10, 70, 70), b = raster_ellipse(40, 10, 100, 70);
    auto out = raster_polygon({{-20, -20}, {40, -20}, {40, 140}, {-20, 140}});
    auto tip = raster_polygon({{50.5, 10.5}, {70.5, 40.5}, {30.5, 40.5}});
    // The star crosses itself, so its middle is enclosed twice and tests the pairing within a
    // single path.
    auto star = raster_polygon({{64, 5}, {90, 120}, {10, 45}, {118, 45}, {38, 120}});
    // Two corners meet at (60, 50.5), so the shape narrows there to a single point and the
    // crossings of that row fall together.
    auto touch = raster_polygon({{20, 20}, {60, 50.5}, {100, 20}, {100, 90}, {60, 50.5}, {20, 90}});
    // Less than a pixel high: the outline runs from y = 100.1 to 100.8 and lies entirely in row
    // 100.
    auto sliver = raster_polygon({{5.2, 100.1}, {122.9, 100.4}, {5.2, 100.8}});
    const std::vector<std::vector<const SubPath*>> cases = {
        {rect.get()}, {e.get()}, {a.get(), b.get()}, {out.get()}, {tip.get()}, {star.get()},
        {touch.get()}, {sliver.get()}, {rect.get(), e.get(), tip.get()}};
    for (std::size_t i = 0; i < cases.size(); ++i)
        for (unsigned char underneath : {0, 77}) {
            c_fill_path_data data(view.get());
            for (const SubPath* p : cases[i])
                data.add_sub_path(p);
            // 130 is the 128 pixel picture plus one border cell on each side, and the shift by (1,
            // 1) puts pixel (0, 0) behind that border.
            c_bitmap<unsigned char> got_bits(130, 130), want_bits(130, 130);
            got_bits.fill(underneath);
            want_bits.fill(underneath);
            c_bitmap_shift<unsigned char> got(&got_bits, 1, 1, 128, 128, false);
            c_bitmap_shift<unsigned char> want(&want_bits, 1, 1, 128, 128, false);
            data.rasterize(got, false);
            // Both passes read the same lines and runs, so a difference can only come from the way
            // the rows are written.
            fill_rows_reference(data, want);
            EXPECT_EQ(std::vector<unsigned char>(got_bits.data, got_bits.data + got_bits.pixel_count()),
                      std::vector<unsigned char>(want_bits.data, want_bits.data + want_bits.pixel_count()))
                << "case " << i << " over " << int(underneath);
        }
}

TEST_F(Rasteriser, NothingPaintsWithAnEmptyMask)
{
    auto one = raster_polygon({{40, 40}});
    // The selected pixel lies exactly under the lone point, so a deselection that touched even
    // that one pixel would change the 200.
    pic->selection_bitmap()->at(40, 40) = 200;
    pic->selection_exists = 1;
    const std::size_t records = pic->undo_list.size();
    // Stays installed for the three operations below. The span list must still be empty after
    // them, which shows that the engine was not asked to fill anything.
    engine.fill_kernel_hook = raster_recording_kernel;
    {
        c_fill_path_data d(view.get());
        d.add_sub_path(one.get());
        d.fill_with_brush(256, true, "なし");
    }
    {
        c_fill_path_data d(view.get());
        d.add_sub_path(one.get());
        d.erase_area(256, true, "なし");
    }
    {
        c_fill_path_data d(view.get());
        d.add_sub_path(one.get());
        d.deselect_area(256, true, "なし");
    }
    EXPECT_TRUE(raster_spans.empty());
    EXPECT_EQ(pic->selection_bitmap()->at(40, 40), 200);
    EXPECT_EQ(red(40, 40), 255);
    (void)records;
}

TEST_F(Rasteriser, FillIntoTilesWritesFreshTilesWhereTheMaskHasData)
{
    auto rect = raster_polygon({{10, 10}, {50, 10}, {50, 50}, {10, 50}});
    Tiles grid(&app.mgr, 2, 2);
    // A tile the outline never reaches keeps what it held.
    ensure_tile(grid, 1, 1);
    {
        // The inner block ends the write access before the fill starts using the grid.
        t_tile_w<64, 4> w(grid.tile_at(1, 1));
        w.pixels[0] = 77;
    }
    c_fill_path_data data(view.get());
    data.add_sub_path(rect.get());
    // The square lies within the first tile, so that is the only tile the fill has to create.
    data.fill_into_tiles(grid, RGB(10, 20, 30), 128, false);
    t_tile_r<64, 4> filled(grid.tile_at(0, 0));
    ASSERT_NE(filled.pixels, nullptr);
    // Four bytes a pixel and 64 pixels a row, so pixel (20, 20) starts at byte 5200. The colour
    // bytes are stored blue first, which turns RGB(10, 20, 30) into 30, 20, 10. The last byte is
    // the alpha: 255 x 128 / 256 is 127.5, cut to 127.
    const unsigned char* p = filled.pixels + (20 * 64 + 20) * 4;
    EXPECT_EQ((std::vector<int>{p[0], p[1], p[2], p[3]}), (std::vector<int>{30, 20, 10, 127}));
    // Inside the new tile but outside the square, so the alpha there has to be 0 and not whatever
    // the memory held.
    const unsigned char* outside = filled.pixels + (60 * 64 + 60) * 4;
    EXPECT_EQ(outside[3], 0);
    EXPECT_EQ(grid.tile_at(1, 0)->data, nullptr);
    t_tile_r<64, 4> kept(grid.tile_at(1, 1));
    EXPECT_EQ(kept.pixels[0], 77);
}

TEST_F(Rasteriser, FillPathPaintsAtOpacity255)
{
    pic->paths.push_back(std::make_unique<Path>());
    Path* path = pic->paths.back();
    path->add_sub_path(raster_polygon({{10, 10}, {30, 10}, {30, 30}, {10, 30}}));
    // The picture's path list owns the path; current_path merely points to it.
    pic->current_path = path;
    engine.fill_kernel_hook = raster_recording_kernel;
    view->fill_path();
    ASSERT_FALSE(raster_coverage.empty());
    // 65025 is 255 x 255: full mask coverage times an opacity of 255. A fill at 256 or at a lower
    // opacity would give another maximum.
    EXPECT_EQ(*std::max_element(raster_coverage.begin(), raster_coverage.end()), 65025);
}

TEST_F(Rasteriser, FinishingAPendingPathFillsSelectsOrAttachesAnObject)
{
    test::setting_guard keep(shape_mode, vector_mode, shape_opacity, shape_antialias);
    shape_opacity = 256;
    shape_antialias = true;
    // Leaves a three-node path pending under one command and then begins a different one. That
    // change of command is what finishes the path, and command 0 ends the new one again.
    auto triangle = [&] {
        pic->reset_work_path2();
        pic->new_work_subpath2();
        for (Pos2d p : {Pos2d{20, 20}, Pos2d{100, 20}, Pos2d{60, 100}})
            pic->work_subpath->add_item(p, p, p, 1.0, 2.0);
        tools->register_pending(command_curve);
        pic->begin_command(command_freehand, nullptr);
        pic->begin_command(0, nullptr);
    };
    struct shape_case {
        int mode;
        bool fills;
    };
    data->current_tool = 15;
    for (shape_case c : {shape_case{8, true}, shape_case{7, false}, shape_case{6, true}, shape_case{5, false}}) {
        shape_mode = c.mode;
        // A selection elsewhere, which a replacing selection clears.
        pic->selection_bitmap()->at(5, 5) = c.fills ? 0 : 100;
        pic->selection_exists = c.fills ? 0 : 1;
        triangle();
        // Finishing takes the work path away, whichever result the mode gives.
        EXPECT_EQ(pic->work_subpath, nullptr) << c.mode;
        if (c.fills) {
            // (60, 40) is inside the triangle and (5, 5) outside. A filling mode has to paint the
            // first and leave the selection empty, while a selecting mode leaves the pixel white
            // and replaces the old selection.
            EXPECT_EQ(red(60, 40), 0) << c.mode;
            EXPECT_EQ(red(5, 5), 255) << c.mode;
            EXPECT_EQ(pic->selection_bitmap()->at(60, 40), 0) << c.mode;
        } else {
            EXPECT_EQ(red(60, 40), 255) << c.mode;
            EXPECT_EQ(pic->selection_bitmap()->at(60, 40), 255) << c.mode;
            EXPECT_EQ(pic->selection_bitmap()->at(5, 5), 0) << c.mode;
        }
        // Takes back the paint or the selection, so the next mode again starts from a white
        // picture.
        pic->undo();
    }
    // The vector tool's mode 6: an opaque object holding a copy of the path,
    // with no undo record.
    data->current_tool = 16;
    vector_mode = 6;
    colours.set_select_rgb(RGB(10, 20, 30));
    // Counted after the undo calls above, so the comparison concerns the vector object alone.
    const std::size_t records = pic->undo_list.size();
    triangle();
    EXPECT_EQ(pic->undo_list.size(), records);
    ASSERT_EQ(layer()->image->objects.size(), 1u);
    c_vec_object* object = layer()->image->objects[0];
    ASSERT_NE(object->outline, nullptr);
    EXPECT_EQ(object->outline->items.size(), 3u);
    EXPECT_EQ(object->outline->items[1]->anchor.x, 100);
    const t_tile<64, 4>* tile = object->tile_under(60, 40);
    ASSERT_NE(tile, nullptr);
    t_tile_r<64, 4> px(tile);
    // Pixel (60, 40) is in the first tile, at byte (40 x 64 + 60) x 4 = 10480, again blue first.
    // An opacity of 256 keeps the alpha at the full 255.
    const unsigned char* p = px.pixels + (40 * 64 + 60) * 4;
    EXPECT_EQ((std::vector<int>{p[0], p[1], p[2], p[3]}), (std::vector<int>{30, 20, 10, 255}));
}

// Records the bezier segments the engine hands its brush type.
class bezier_recorder : public c_brush_type {
public:
    // The number has to match the one the test puts into the brush type slot, since that is how
    // the engine finds this type.
    bezier_recorder() { type_id = 977; }
    void subdivide_bezier(const Pos2d& q0, const Pos2d&, const Pos2d&, const Pos2d& q3, double pa, double pb, double,
                          double) override
    {
        // Keeps the x of both ends and the two pressures, enough to tell the segments apart. The
        // handles are ignored.
        segments.push_back({q0.x, q3.x, pa, pb});
    }
    std::vector<std::array<double, 4>> segments;
};

TEST_F(Rasteriser, StrokePathDrawsEverySegmentWithTheNodePressures)
{
    auto* recorder = new bezier_recorder;
    engine.add_brush_type(recorder);
    brush().slots[bp_brush_type].i = 977;
    pic->paths.push_back(std::make_unique<Path>());
    Path* path = pic->paths.back();
    auto first = raster_polygon({{10, 10}, {30, 10}, {50, 10}});
    // The middle node is shared by two segments, so its pressure must appear as the end of the
    // first and the start of the second.
    first->items[1]->pressure = 0.5;
    path->add_sub_path(std::move(first));
    path->add_sub_path(raster_polygon({{70, 20}, {90, 20}}));
    pic->current_path = path;
    view->stroke_path();
    // Three nodes give two segments and two nodes give one. No segment may join x = 50 to x = 70,
    // where the second sub-path begins.
    ASSERT_EQ(recorder->segments.size(), 3u);
    // Node pressures are scaled by 4095 and cut to whole numbers: 1.0 gives 4095, and 0.5 gives
    // 2047.5 and so 2047.
    EXPECT_EQ(recorder->segments[0], (std::array<double, 4>{10, 30, 4095, 2047}));
    EXPECT_EQ(recorder->segments[1], (std::array<double, 4>{30, 50, 2047, 4095}));
    EXPECT_EQ(recorder->segments[2], (std::array<double, 4>{70, 90, 4095, 4095}));
}

TEST_F(Rasteriser, PenLassoSkipsPacketsWithoutPressure)
{
    test::setting_guard keep(lasso_mode, lasso_antialias, lasso_add_mode);
    lasso_mode = 2;
    lasso_antialias = false;
    lasso_add_mode = false;
    // Has the lasso take its points from the tablet's packets. It is put back to 0 after the
    // stroke is finished.
    view->pen_in_proximity = 1;
    tools->lasso_down(20, 20, 0);
    c_tablet* tablet = view->get_tablet();
    // Unsmoothed, so that the packets arrive as sent.
    tablet->in_stroke = 0;
    struct packet {
        int x, y, pressure;
    };
    // The two packets without pressure lie well inside the square that the others outline, so
    // keeping either would add a node and dent the shape. The last packet has a pressure of just 1
    // and still counts.
    for (packet p : {packet{60, 60, 0}, packet{100, 20, 3000}, packet{70, 70, 0}, packet{100, 100, 2500},
                     packet{20, 100, 1}})
        tablet->add_mouse_point(p.x + view->origin.x, p.y + view->origin.y, p.pressure);
    tools->lasso_move(20, 100, 0);
    ASSERT_NE(pic->work_subpath, nullptr);
    std::vector<Pos2d> nodes;
    for (const c_path_item* item : pic->work_subpath->items)
        nodes.push_back(item->anchor);
    // The node from lasso_down plus the three packets with pressure, in the order sent. The move's
    // own position equals the last packet and adds no fifth node.
    ASSERT_EQ(nodes.size(), 4u);
    EXPECT_EQ(nodes[1].x, 100);
    EXPECT_EQ(nodes[1].y, 20);
    EXPECT_EQ(nodes[3].x, 20);
    EXPECT_EQ(nodes[3].y, 100);
    tools->lasso_up(20, 100, 0);
    view->pen_in_proximity = 0;
    EXPECT_EQ(pic->work_subpath, nullptr);
    // The nodes enclose the square from 20 to 100, so (50, 50) is selected and (110, 50), just to
    // its right, is not.
    EXPECT_EQ(pic->selection_bitmap()->at(50, 50), 255);
    EXPECT_EQ(pic->selection_bitmap()->at(110, 50), 0);
}

}  // namespace
}  // namespace paint
