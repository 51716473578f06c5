/*
 * Drives the particle brush types through recording subclasses and compares the positions, counts
 * and colours of their dabs with worked values. The fixture seeds the random source, gives the
 * engine a small canvas and prepares a stroke; start() then adds a type and begins its stroke,
 * after which the tests feed positions through dabs_at or step_dab. Dabs accumulate over these
 * calls, so a test that looks at a single step clears them first. Particles outlive begin_stroke,
 * which is why several tests begin a second stroke on the same object.
 */
#include "brush/types/bt_particle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "brush/types/brush_random.h"
#include "brush_type_fixture.h"
#include "recording_type.h"

namespace paint {
namespace {

using test_support::recording;
using test_support::stamped_dab;
using test_support::test_canvas;

class ParticleBrush : public test_support::brush_type_test {
protected:
    ParticleBrush()
    {
        seed_brush_random(7);
        engine.canvas = &canvas;
        engine.prepare_stroke(nullptr, nullptr, tool_brush);
    }
    // Adds a recording type to the engine and starts its stroke; travel
    // along x puts "across" along y.
    template <class Type>
    recording<Type>* start()
    {
        auto* t = new recording<Type>;
        // The engine owns the type from here on; the returned pointer is only borrowed and must
        // not be deleted by a test.
        engine.add_brush_type(t);
        t->begin_stroke();
        // Set after begin_stroke, so the first dab sees direction 0 whatever the stroke start does
        // to it.
        t->travel_direction = 0;
        return t;
    }
    // Positions are results of floating-point arithmetic, so they match within 1e-9 instead of
    // exactly.
    static int count_at(const std::vector<stamped_dab>& dabs, double x, double y)
    {
        return static_cast<int>(std::count_if(dabs.begin(), dabs.end(), [&](const stamped_dab& d) {
            return std::fabs(d.x - x) < 1e-9 && std::fabs(d.y - y) < 1e-9;
        }));
    }

    test_canvas canvas{128, 128};
};

TEST_F(ParticleBrush, LinesBesideTheStroke_P1SixWithTwoAtCentre_P1bThreeWithDarkerCentre)
{
    auto* p1 = start<c_bt_p1>();
    p1->dabs_at(&canvas, {Pos2d(50, 60), Pos2d(54, 60)}, 4);
    ASSERT_EQ(p1->dabs.size(), 12u);
    EXPECT_EQ(count_at(p1->dabs, 54, 60), 2);
    for (double y : {56.0, 64.0, 52.0, 68.0})
        EXPECT_EQ(count_at(p1->dabs, 54, y), 1) << y;

    rgb16 colour = rgb_to_rgb16(Rgb{200, 100, 50});
    auto* p1b = start<c_bt_p1b>();
    p1b->dabs_at(&canvas, {Pos2d(50, 60)}, 4, colour);
    ASSERT_EQ(p1b->dabs.size(), 3u);
    c_hsv before, centre;
    rgb_to_hsv(before, RGB(200, 100, 50));
    const stamped_dab& middle = p1b->dabs[0];
    EXPECT_DOUBLE_EQ(middle.y, 60);
    // The channels hold 16 bits; the shift brings them back to the 8-bit range in which the
    // undarkened colour was converted.
    rgb_to_hsv(centre, RGB(middle.colour.r >> 8, middle.colour.g >> 8, middle.colour.b >> 8));
    EXPECT_EQ(centre.v, before.v - 5);
    EXPECT_EQ(centre.h, before.h);
    // The side lines lie 1.5 radii out: 60 - 6 and 60 + 6.
    EXPECT_EQ(count_at(p1b->dabs, 50, 54), 1);
    EXPECT_EQ(count_at(p1b->dabs, 50, 66), 1);
    EXPECT_EQ(p1b->dabs[1].colour.r, colour.r);
    // Black cannot get darker.
    EXPECT_EQ(darken_value(rgb16{}).r, 0);
}

TEST_F(ParticleBrush, Spray_OneMoreParticlePerDabUpToTwenty_AllBackAtThePenNextStroke)
{
    auto* p2 = start<c_bt_p2>();
    for (int i = 0; i < 24; ++i) {
        p2->dabs.clear();
        p2->step_dab(&canvas, 60, 60, 3, rgb16{});
        // The first step gives 1 dab, the twentieth 20, and the last four steps stay at 20.
        EXPECT_EQ(p2->dabs.size(), static_cast<std::size_t>(std::min(i + 1, 20))) << i;
        // Each particle flies one radius per dab and is reborn beyond 8.
        for (const stamped_dab& d : p2->dabs)
            EXPECT_LE(std::hypot(d.x - 60, d.y - 60), 8 * 3 + 1e-9);
    }
    p2->begin_stroke();
    p2->dabs.clear();
    p2->step_dab(&canvas, 20, 30, 3, rgb16{});
    ASSERT_EQ(p2->dabs.size(), 20u);
    EXPECT_EQ(count_at(p2->dabs, 20, 30), 20);
}

// A full row of reference value `reference` at y = 60 below the pen at
// (50, 50); particles step across (along y) by 2 pixels per offset.
TEST_F(ParticleBrush, HeldBackByReferenceLines)
{
    // 51 holds particles back and 50 lets them pass, so the pair pins the threshold. The second
    // round overwrites the same row.
    for (int reference : {51, 50}) {
        SCOPED_TRACE(reference);
        for (int x = 0; x < canvas.width(); ++x)
            canvas.paper.at(x, 60).reference = static_cast<std::uint8_t>(reference);
        auto* p3 = start<c_bt_p3>();
        p3->dabs_at(&canvas, {Pos2d(50, 50)}, 2);
        ASSERT_EQ(p3->dabs.size(), 20u);
        EXPECT_EQ(count_at(p3->dabs, 50, 50), 20);  // the first dab is at the pen
        // Cleared so that dabs[i] below belongs to particles[i].
        p3->dabs.clear();
        p3->dabs_at(&canvas, {Pos2d(50, 50)}, 2);
        ASSERT_EQ(p3->dabs.size(), 20u);
        for (std::size_t i = 0; i < p3->particles.size(); ++i) {
            const c_particle& p = *p3->particles[i];
            double target = 50 + p.offset * 2;
            EXPECT_DOUBLE_EQ(p3->dabs[i].x, 50);
            // The leading cell decides, not the centre: with size 2 and offset 6 the target is 62
            // and its leading cell 61, past the line, so the particle must stop with its centre
            // between 60.5 and 61.
            if (reference > 50 && target - p.size + 1 >= 60) {
                // The walk's leading cell stops in the row before the line.
                double lead = p.y - p.size + 1;
                EXPECT_LT(lead, 60) << p.offset;
                EXPECT_GE(lead, 59.5) << p.offset;
            } else {
                EXPECT_NEAR(p.y, target, 1e-9) << p.offset;
            }
        }
    }
}

TEST_F(ParticleBrush, ParticlesKeepTheirColourAfterTheForegroundChanges)
{
    rgb16 red = rgb_to_rgb16(Rgb{255, 0, 0});
    rgb16 blue = rgb_to_rgb16(Rgb{0, 0, 255});
    auto* p1 = start<c_bt_p1>();
    auto* p1b = start<c_bt_p1b>();
    auto* p3 = start<c_bt_p3>();
    for (c_bt_particle* type : {static_cast<c_bt_particle*>(p1), static_cast<c_bt_particle*>(p1b),
                                static_cast<c_bt_particle*>(p3)}) {
        // The first step fixes the particles' colour as red; the blue passed after the new stroke
        // must not replace it.
        type->step_dab(&canvas, 40, 40, 3, red);
        type->begin_stroke();
        type->step_dab(&canvas, 40, 40, 3, blue);
    }
    for (const auto* dabs : {&p1->dabs, &p1b->dabs, &p3->dabs})
        for (const stamped_dab& d : *dabs)
            EXPECT_EQ(d.kernel_red, red.r);
    // Outside a particle's dab the kernels read the engine's stroke colour.
    EXPECT_EQ(p1->stroke_color(), p1->current ? p1->current->colour : engine.stroke_color);
    p1->begin_stroke();
    EXPECT_EQ(p1->stroke_color(), engine.stroke_color);
}

TEST_F(ParticleBrush, StartColourMixesTheEngineStrokeColourByTheStrokeSupplement)
{
    // Both inputs of the mix must be set before the first step, which creates the particle and its
    // colour.
    engine.stroke_color[2] = 0;
    brush().slots[bp_supplement_s].u = 64;
    auto* p1 = start<c_bt_p1>();
    p1->step_dab(&canvas, 40, 40, 3, rgb_to_rgb16(Rgb{255, 0, 0}));
    // Red 255 is 65280 in 16 bits; 64/256 of it is 16320, and the engine's share adds nothing
    // because its component is 0.
    EXPECT_EQ(p1->particles[0]->colour[2], (65280u * 64) >> 8);
}

TEST_F(ParticleBrush, ParticleDabsPaintWithTheParticleColour)
{
    auto* p1 = start<c_bt_p1>();
    p1->draw = true;
    brush().set_size(6, false);
    // start() began the stroke before the size changed, so it is begun again with size 6, matching
    // the radius 3 passed below.
    p1->begin_stroke();
    p1->travel_direction = 0;
    p1->step_dab(&canvas, 40, 40, 3, rgb_to_rgb16(Rgb{0, 200, 0}));
    const paper_cell& cell = canvas.paper.at(40, 40);
    EXPECT_GT(cell.a, 0);
    EXPECT_EQ(cell.g >> 8, 200);
    EXPECT_EQ(cell.r >> 8, 0);
}

}  // namespace
}  // namespace paint
