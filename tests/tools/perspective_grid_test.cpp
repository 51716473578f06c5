// The perspective grid: its line families and divisions, custom ratio
// lists, and the hover that makes the nearest line the ruler.
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/settings/setting_values.h"
#include "image/path/path.h"
#include "platform/core/exception.h"
#include "support/setting_guard.h"
#include "tools/perspective_grid.h"
#include "tools/tools_fixture.h"

namespace paint {
namespace {

using namespace tools_fixture;

const Pos2d grid_v{128, 20}, grid_a{40, 220}, grid_b{216, 220}, grid_d{0, 150};

class PerspectiveGrid : public tools_test {
protected:
    PerspectiveGrid()
        : keep_(perspective_divisions1, perspective_divisions2, grid_custom_ratios, ruler_type, grid_ratio_text1,
                grid_ratio_text2)
    {
    }
    static int count(const Grid& g, int family) { return int(g.families[std::size_t(family)]->lines.size()); }
    static const c_grid_sline& line(const Grid& g, int family, int i)
    {
        return static_cast<const c_grid_sline&>(*g.families[std::size_t(family)]->lines[std::size_t(i)]);
    }
    // Where a line crosses the front edge, as a fraction of A..B.
    static double fraction_on_front_edge(const c_grid_sline& l)
    {
        const Pos2d p = line_intersection(line_through_points(l.a.x, l.a.y, l.b.x, l.b.y),
                                          line_through_points(grid_a.x, grid_a.y, grid_b.x, grid_b.y));
        return (p.x - grid_a.x) / (grid_b.x - grid_a.x);
    }

private:
    test::setting_guard keep_;
};

TEST_F(PerspectiveGrid, DivisionCountsGiveTheLines)
{
    struct Case {
        int divisions, lines;
    } cases[] = {{4, 5}, {1, 2}, {2, 3}};
    for (const Case& c : cases) {
        perspective_divisions1 = perspective_divisions2 = c.divisions;
        const auto g = make_one_point_grid(grid_v, grid_a, grid_b, grid_d);
        EXPECT_EQ(count(*g, 0), c.lines) << c.divisions;
        EXPECT_EQ(count(*g, 1), c.lines) << c.divisions;
        EXPECT_EQ(int(g->drawn_lines->sub_paths.size()), 2 * c.lines);
        const auto two = make_two_point_grid({40, 120}, {128, 200}, {216, 110}, {128, 40});
        EXPECT_EQ(count(*two, 0), c.lines);
        EXPECT_EQ(count(*two, 1), c.lines);
    }
}

TEST_F(PerspectiveGrid, OnePointLinesMeetTheVanishingPointAtTheirFractions)
{
    grid_custom_ratios = true;
    grid_ratio_text1 = "2 3 2";
    grid_ratio_text2 = "4 4 4 4";
    const auto g = make_one_point_grid(grid_v, grid_a, grid_b, grid_d);
    ASSERT_EQ(count(*g, 0), 4);
    EXPECT_EQ(count(*g, 1), 5);
    for (int i = 0; i < count(*g, 0); ++i)
        EXPECT_LT(line(*g, 0, i).distance(grid_v), 1e-9) << i;
    const double length = grid_b.x - grid_a.x;
    EXPECT_NEAR(fraction_on_front_edge(line(*g, 0, 2)) * length, 2.0 / 7 * length, 1e-4 * length);
    EXPECT_NEAR(fraction_on_front_edge(line(*g, 0, 3)) * length, 5.0 / 7 * length, 1e-4 * length);

    // With two divisions each family's middle line runs through the
    // crossing of the diagonals.
    grid_custom_ratios = false;
    perspective_divisions1 = perspective_divisions2 = 2;
    const auto h = make_one_point_grid(grid_v, grid_a, grid_b, grid_d);
    const Pos2d centre = line_intersection(
        line_through_points(h->quad[0].x, h->quad[0].y, h->quad[2].x, h->quad[2].y),
        line_through_points(h->quad[1].x, h->quad[1].y, h->quad[3].x, h->quad[3].y));
    EXPECT_LT(line(*h, 0, 2).distance(centre), 1e-6);
    EXPECT_LT(line(*h, 1, 2).distance(centre), 1e-6);
}

TEST_F(PerspectiveGrid, RatioListsThatGiveNoLine)
{
    grid_custom_ratios = true;
    grid_ratio_text2 = "1";
    struct Case {
        const char* text;
        int family0_lines;
    } cases[] = {
        {"0 0", 2},       // sums to 0
        {"-3 1", 2},      // sums below 0
        {"-1 3", 2},      // a fraction below 0
        {"5 -4 1", 3},    // 2.5 adds nothing, 0.5 a line
        {"nan", 2},       // no total
        {"1 nan 1", 2},   // no total either
        {"  1\t 1 ", 3},  // blanks and tabs around items
    };
    for (const Case& c : cases) {
        grid_ratio_text1 = c.text;
        const auto g = make_one_point_grid(grid_v, grid_a, grid_b, grid_d);
        EXPECT_EQ(count(*g, 0), c.family0_lines) << c.text;
    }
    grid_ratio_text1 = "1 x 2";
    EXPECT_THROW(make_one_point_grid(grid_v, grid_a, grid_b, grid_d), EConvertError);
    grid_ratio_text1 = "1";
    // A fraction outside the grid, straight to the bisection, adds nothing.
    const auto g = make_one_point_grid(grid_v, grid_a, grid_b, grid_d);
    g->add_first_family_line(2.5);
    g->add_first_family_line(-0.5);
    g->add_first_family_line(std::nan(""));
    EXPECT_EQ(count(*g, 1), 2);
}

TEST_F(PerspectiveGrid, HoverMakesTheNearestLineTheRuler)
{
    open();
    perspective_divisions1 = perspective_divisions2 = 4;
    auto owned = make_one_point_grid(grid_v, grid_a, grid_b, grid_d);
    Grid* g = owned.get();
    pic->grid = std::move(owned);
    struct Case {
        Pos2d pointer;
        int family, line;
    } cases[] = {
        {{40, 200}, 0, 0},      // near the left edge
        {{215, 210}, 0, 1},     // near the right edge
        {{1100, 2220}, 0, 1},   // far outside: the nearest extension
        {{128, 219}, 1, 0},     // the front edge
    };
    for (const Case& c : cases) {
        g->selected_family = c.family;
        g->snap_to_nearest_line(pic.get(), view.get(), &engine, c.pointer);
        const c_grid_sline& want = line(*g, c.family, c.line);
        EXPECT_EQ(engine.ruler_mode, 1);
        EXPECT_EQ(engine.ruler_x1, want.a.x);
        EXPECT_EQ(engine.ruler_y1, want.a.y);
        EXPECT_EQ(engine.ruler_x2, want.b.x);
        EXPECT_EQ(engine.ruler_y2, want.b.y);
        ASSERT_NE(pic->guide_subpath, nullptr);
        ASSERT_EQ(pic->guide_subpath->items.size(), 2);
        EXPECT_EQ(pic->guide_subpath->items[1]->anchor.x, want.b.x);
        EXPECT_EQ(pic->guide_path->sub_paths.size(), 1);  // the previous one is gone
        ASSERT_NE(view->overlay_path, nullptr);
        EXPECT_EQ(view->overlay_path->sub_paths.size(), 1);
    }
    // The same line again keeps what is there; switching the ruler off and
    // hovering applies it again.
    const SubPath* kept = pic->guide_subpath;
    g->snap_to_nearest_line(pic.get(), view.get(), &engine, {128, 219});
    EXPECT_EQ(pic->guide_subpath, kept);
    // Once another tool has dropped the overlay, the line is shown again.
    view->clear_path_overlay();
    g->snap_to_nearest_line(pic.get(), view.get(), &engine, {128, 219});
    ASSERT_NE(view->overlay_path, nullptr);
    EXPECT_EQ(view->overlay_path->sub_paths.size(), 1);
    set_ruler_type(0);
    EXPECT_EQ(engine.ruler_mode, 0);
    EXPECT_EQ(ruler_type, 0);
    g->snap_to_nearest_line(pic.get(), view.get(), &engine, {128, 219});
    EXPECT_EQ(engine.ruler_mode, 1);
    set_ruler_type(7);
    EXPECT_EQ(ruler_type, 7);
    EXPECT_EQ(engine.ruler_mode, 1);
}

}  // namespace
}  // namespace paint
