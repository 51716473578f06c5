#include "brush/types/bt_other.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>
#include <utility>

#include "brush/types/brush_random.h"
#include "brush_type_fixture.h"
#include "recording_type.h"
#include "brush/types/bt_letter.h"
#include "brush/types/bt_particle.h"

namespace paint {
namespace {

using test_support::recording;
using test_support::stamped_dab;
using test_support::test_canvas;

class OtherBrushTypes : public test_support::brush_type_test {
protected:
    OtherBrushTypes()
    {
        seed_brush_random(3);
        brush().set_size(10, false);
        engine.canvas = &canvas;
        engine.prepare_stroke(nullptr, nullptr, tool_brush);
    }
    template <class Type>
    recording<Type>* start()
    {
        auto* t = new recording<Type>;
        engine.add_brush_type(t);
        t->begin_stroke();
        return t;
    }

    test_canvas canvas{128, 128};
};

// The first dab is drawn, then the coverage around it (that dab included)
// becomes the tip: cells outside the picture count as fully covered.
TEST_F(OtherBrushTypes, StampCapturesTheCoverageAroundItsFirstDab)
{
    canvas.paper.at(3, 1).a = 0x8000;
    auto* s1 = start<c_bt_s1>();
    s1->draw = true;
    s1->dabs_at(&canvas, {Pos2d(2, 2)}, 5);
    ASSERT_TRUE(s1->capture_bitmap && s1->capture_tip);
    ASSERT_EQ(s1->capture_bitmap->width, 10);
    ASSERT_EQ(s1->capture_tip->size, 10);
    for (int i = 0; i < 10; ++i)
        for (int k = 0; k < 10; ++k) {
            int x = 2 - 5 + k, y = 2 - 5 + i;
            int expected = canvas.inside(x, y) ? 255 - (canvas.paper.at(x, y).a >> 8) : 0;
            EXPECT_EQ(s1->capture_bitmap->pixel_ptr(k, i)[1], expected) << k << "," << i;
        }
    // The first dab itself is in the capture.
    EXPECT_LT(s1->capture_bitmap->pixel_ptr(5, 5)[0], 255);
    EXPECT_EQ(s1->dabs.size(), 1u);

    // A later dab keeps the capture; a new stroke takes a new one.
    BrushBitmap* first = s1->capture_tip.get();
    s1->dabs_at(&canvas, {Pos2d(60, 60)}, 5);
    EXPECT_EQ(s1->capture_tip.get(), first);
    s1->end_stroke();
    s1->begin_stroke();
    s1->dabs_at(&canvas, {Pos2d(60, 60)}, 5);
    EXPECT_NE(s1->capture_tip.get(), first);
    s1->end_stroke();
}

TEST_F(OtherBrushTypes, StampBelowOnePixelCapturesOneCellAndPaints)
{
    brush().set_size(0.5, false);
    auto* s1 = start<c_bt_s1>();
    s1->draw = true;
    s1->dabs_at(&canvas, {Pos2d(30, 30), Pos2d(31, 30), Pos2d(32, 30)}, 0.25);
    ASSERT_TRUE(s1->capture_tip);
    EXPECT_EQ(s1->capture_bitmap->width, 1);
    EXPECT_EQ(s1->capture_tip->size, 1);
    EXPECT_EQ(s1->dabs.size(), 3u);
    s1->end_stroke();
}

TEST_F(OtherBrushTypes, FanRedrawsTheSame55PositionsOnEveryDab)
{
    auto* p4 = start<c_bt_p4>();
    p4->dabs_at(&canvas, {Pos2d(10, 5)}, 3);
    std::vector<stamped_dab> first = p4->dabs;
    p4->dabs.clear();
    p4->dabs_at(&canvas, {Pos2d(40, 40)}, 3);
    ASSERT_EQ(first.size(), 55u);
    ASSERT_EQ(p4->dabs.size(), 55u);
    std::set<std::pair<double, double>> positions;
    for (std::size_t i = 0; i < 55; ++i) {
        EXPECT_EQ(first[i].x, p4->dabs[i].x);
        EXPECT_EQ(first[i].y, p4->dabs[i].y);
        EXPECT_EQ(p4->dabs[i].rad, 3);
        positions.insert({first[i].x, first[i].y});
    }
    // Chain 4's last node: 40 sideways per 10 down.
    EXPECT_TRUE(positions.count({10 + 400, 5 + 100}));
    EXPECT_EQ(positions.size(), 51u);  // the five heads coincide
    p4->begin_stroke();
    p4->dabs.clear();
    p4->dabs_at(&canvas, {Pos2d(40, 40)}, 3);
    EXPECT_EQ(p4->dabs[0].x, 40);
}

TEST_F(OtherBrushTypes, RowsAndRingStartOnlyAtTheSecondPosition)
{
    auto* t4 = start<c_bt_t4>();
    auto* t5 = start<c_bt_t5>();
    t4->dabs_at(&canvas, {Pos2d(50, 50)}, 4);
    t5->dabs_at(&canvas, {Pos2d(50, 50)}, 4);
    EXPECT_TRUE(t4->dabs.empty());
    EXPECT_TRUE(t5->dabs.empty());

    // Moving along x: t4's 13 positions lie across (along y), 1.6 apart,
    // each drawn twice.
    t4->dabs_at(&canvas, {Pos2d(60, 50)}, 4);
    ASSERT_EQ(t4->dabs.size(), 26u);
    for (int k = -6; k <= 6; ++k) {
        const stamped_dab& d = t4->dabs[static_cast<std::size_t>(k + 6)];
        EXPECT_NEAR(d.x, 60, 1e-9);
        EXPECT_NEAR(d.y, 50 - 1.6 * k, 1e-9);
        EXPECT_NEAR(t4->dabs[static_cast<std::size_t>(19 - k)].y, d.y, 1e-9);
    }
    t4->dabs.clear();
    t4->dabs_at(&canvas, {Pos2d(60, 50), Pos2d(60, 50)}, 4);
    EXPECT_TRUE(t4->dabs.empty());

    // t5: 13 dabs of the brush size on a circle of the brush size, the
    // first toward where the pen came from.
    t5->dabs_at(&canvas, {Pos2d(60, 50)}, 4);
    ASSERT_EQ(t5->dabs.size(), 13u);
    EXPECT_NEAR(t5->dabs[0].x, 50, 1e-9);
    EXPECT_NEAR(t5->dabs[0].y, 50, 1e-9);
    for (const stamped_dab& d : t5->dabs) {
        EXPECT_NEAR(std::hypot(d.x - 60, d.y - 50), 10, 1e-9);
        EXPECT_EQ(d.rad, 10);
    }

    // A new stroke starts again without dabs.
    t4->begin_stroke();
    t5->begin_stroke();
    t4->dabs.clear();
    t5->dabs.clear();
    t4->dabs_at(&canvas, {Pos2d(90, 90)}, 4);
    t5->dabs_at(&canvas, {Pos2d(90, 90)}, 4);
    EXPECT_TRUE(t4->dabs.empty());
    EXPECT_TRUE(t5->dabs.empty());
}

TEST_F(OtherBrushTypes, ParallelCopiesAtTheStrokeEnd)
{
    auto* t3 = start<c_bt_t3>();
    t3->dab_opacity = 100;
    t3->dabs_at(&canvas, {Pos2d(20, 50), Pos2d(30, 50), Pos2d(40, 50)}, 3);
    ASSERT_EQ(t3->dabs.size(), 3u);
    t3->end_stroke();
    ASSERT_EQ(t3->dabs.size(), 3u + 18u);
    for (int i : {-3, -2, -1, 1, 2, 3})
        for (double x : {20.0, 30.0, 40.0})
            EXPECT_EQ(std::count_if(t3->dabs.begin(), t3->dabs.end(),
                                    [&](const stamped_dab& d) {
                                        return std::fabs(d.x - x) < 1e-9 && std::fabs(d.y - (50 + i * 7)) < 1e-9;
                                    }),
                      1)
                << i << " " << x;
    EXPECT_TRUE(t3->points.empty());

    // A closed loop draws no copies, and the next stroke starts empty.
    t3->dabs.clear();
    t3->begin_stroke();
    t3->dabs_at(&canvas, {Pos2d(20, 50), Pos2d(30, 60), Pos2d(20, 50)}, 3);
    t3->end_stroke();
    EXPECT_EQ(t3->dabs.size(), 3u);
    EXPECT_TRUE(t3->points.empty());
    t3->end_stroke();
    EXPECT_EQ(t3->dabs.size(), 3u);
}

TEST_F(OtherBrushTypes, SprayConeFromThePenTilt)
{
    auto* a1 = start<c_bt_a1>();
    engine.pen_data2 = 0;
    engine.pen_data3 = 900;  // upright
    a1->dabs_at(&canvas, {Pos2d(60, 60)}, 1);
    EXPECT_TRUE(a1->dabs.empty());
    a1->dabs_at(&canvas, {Pos2d(60, 60)}, 12);
    ASSERT_FALSE(a1->dabs.empty());
    double sx = 0, sy = 0;
    for (const stamped_dab& d : a1->dabs) {
        EXPECT_LE(std::hypot(d.x - 60, d.y - 60), 0.6 * 10 * std::sqrt(2.0) + 1e-9);
        EXPECT_DOUBLE_EQ(d.rad, 1.2);
        sx += d.x;
        sy += d.y;
    }
    auto n = static_cast<double>(a1->dabs.size());
    EXPECT_NEAR(sx / n, 60, 1);
    EXPECT_NEAR(sy / n, 60, 1);

    // Tilted (azimuth 0, altitude 45 degrees): the spot moves down, along
    // +y; a mirrored view keeps it there, a view turned by 90 degrees
    // moves it along +x.
    auto centre = [&](unsigned char mirror, double angle) {
        view.mirror_h = mirror;
        view.angle = angle;
        seed_brush_random(3);
        a1->dabs.clear();
        engine.pen_data3 = 450;
        a1->dabs_at(&canvas, {Pos2d(60, 60)}, 12);
        double cx = 0, cy = 0;
        for (const stamped_dab& d : a1->dabs) {
            cx += d.x;
            cy += d.y;
        }
        double k = static_cast<double>(a1->dabs.size());
        return Pos2d(cx / k - 60, cy / k - 60);
    };
    Pos2d plain = centre(0, 0);
    EXPECT_GT(plain.y, 3);
    EXPECT_NEAR(plain.x, 0, 1.5);
    Pos2d mirrored = centre(1, 0);
    EXPECT_NEAR(mirrored.x, plain.x, 1e-6);
    EXPECT_NEAR(mirrored.y, plain.y, 1e-6);
    Pos2d turned = centre(0, std::numbers::pi / 2);
    EXPECT_GT(turned.x, 3);
    EXPECT_NEAR(turned.y, 0, 1.5);
}

TEST_F(OtherBrushTypes, RandomEraserNeverErasesFromPressure999)
{
    auto* t1 = start<c_bt_t1>();
    struct {
        double pressure;
        int min_erasing, max_erasing;
    } cases[] = {{999, 0, 0}, {4096, 0, 0}, {0, 190, 200}, {500, 80, 120}};
    for (const auto& c : cases) {
        t1->dabs.clear();
        t1->dab_pressure = c.pressure;
        for (int i = 0; i < 200; ++i)
            t1->step_dab(&canvas, 40, 40, 3, rgb16{});
        int erasing = 0;
        for (const stamped_dab& d : t1->dabs)
            if (d.kernel == dab_kernel_id::dab_erase) {
                ++erasing;
                EXPECT_DOUBLE_EQ(d.opacity_factor, (4096 - c.pressure) / 4096);
            } else {
                EXPECT_EQ(d.kernel, engine.get_stroke_kernel());
                EXPECT_EQ(d.opacity_factor, 1);
            }
        EXPECT_GE(erasing, c.min_erasing) << c.pressure;
        EXPECT_LE(erasing, c.max_erasing) << c.pressure;
    }
}

// Radius 10: a 20 x 20 grid of step 1 around the pen; the dab goes to the
// empty cell nearest the pen inside the radius, with radius 2.
TEST_F(OtherBrushTypes, LeastCoveredSpot)
{
    auto* t6 = start<c_bt_t6>();
    for (int y = 20; y < 80; ++y)
        for (int x = 20; x < 80; ++x)
            canvas.paper.at(x, y).a = 0xFF00;
    canvas.paper.at(55, 43).a = 0;  // (5, -7) from the pen: inside the radius
    canvas.paper.at(41, 50).a = 0;  // (-9, 0): farther
    canvas.paper.at(50, 60).a = 0;  // (0, 10): outside the grid
    t6->dabs_at(&canvas, {Pos2d(50, 50)}, 10);
    ASSERT_EQ(t6->dabs.size(), 1u);
    EXPECT_EQ(t6->dabs[0].x, 55);
    EXPECT_EQ(t6->dabs[0].y, 43);
    EXPECT_EQ(t6->dabs[0].rad, 2);

    // On empty paper the dab stays at the pen; below radius 5 it is 0.
    t6->dabs.clear();
    t6->dabs_at(&canvas, {Pos2d(100, 100)}, 4);
    EXPECT_EQ(t6->dabs[0].x, 100);
    EXPECT_EQ(t6->dabs[0].rad, 0);
}

// Every type of the table is chosen by its id and paints a stroke through
// the ordinary stroke calls.
TEST_F(OtherBrushTypes, EveryTypeOfTheTablePaintsAStroke)
{
    engine.pen_data3 = 900;
    for (int id : {c_bt_normal::id, c_bt_p1::id, c_bt_p1b::id, c_bt_p2::id, c_bt_p3::id, c_bt_p4::id, c_bt_a1::id,
                   c_bt_t1::id, c_bt_t3::id, c_bt_t4::id, c_bt_t5::id, c_bt_t6::id, c_bt_letter::id, c_bt_s1::id}) {
        SCOPED_TRACE(id);
        test_canvas paper(128, 128);
        engine.canvas = &paper;
        brush().slots[bp_brush_type].i = id;
        straight_brush(id == c_bt_p4::id ? 4 : 10);
        engine.prepare_stroke(nullptr, nullptr, tool_brush);
        c_brush_type* type = engine.current_type;
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->type_id, id);
        EXPECT_EQ(type->engine, &engine);
        type->begin_stroke();
        type->pen_down(30, 40, 4096, 0);
        type->pen_move(60, 40, 4096, 10);
        type->pen_move(90, 45, 4096, 20);
        type->pen_up(90, 45, 4096, 30);
        type->end_stroke();
        long ink = 0;
        for (const paper_cell& cell : paper.cells)
            ink += cell.a;
        EXPECT_GT(ink, 0);
    }
}

}  // namespace
}  // namespace paint
