// The stroke stabiliser on packets laid down by hand: when it waits, what
// the simple and the weighted smoothing keep in place, the curve correction,
// and the settled and tentative split.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

#include "brush/brush.h"
#include "brush/params/brush_param_table.h"
#include "brush/tablet/stroke_stabiliser.h"
#include "brush/tablet/tablet_fixture.h"
#include "foundation/settings/setting_values.h"
#include "support/stabiliser_reference.h"

namespace paint {
namespace {

using test_support::tablet_test;

struct pt {
    double x, y, pressure;
};

// Builds tablets whose packets and smoothing settings are set directly, without a brush, so a test
// can pick levels outside the normal range and inspect the working values afterwards.
class Stabiliser : public tablet_test {
protected:
    // A tablet in a running stroke holding the points as packets.
    std::unique_ptr<c_tablet> stroke(const std::vector<pt>& points, int level, bool weighted = true,
                                     bool wait = true)
    {
        auto t = std::make_unique<c_tablet>(canvas);
        t->begin();
        t->level = level;
        // current_set points into the tablet itself. Returning the unique_ptr leaves the tablet at
        // its address, so the pointer stays valid.
        t->current_set = weighted ? &t->weighted_set : &t->plain_set;
        t->wait = wait ? 1 : 0;
        for (const pt& p : points) {
            c_packet* k = t->get_free_packet();
            // Working and input values start equal, so a pull towards the input has no effect
            // until a test or the smoothing separates them.
            k->x = k->input_x = p.x;
            k->y = k->input_y = p.y;
            k->pressure = k->input_pressure = p.pressure;
            t->packets.add(k);
        }
        return t;
    }
    // The points are evenly spaced on a slope of one half, so neighbours lie about 1.118 * step
    // apart: three points with step 5 make a path of about 11.2.
    static std::vector<pt> line(int n, double step, double pressure = 2000)
    {
        std::vector<pt> out;
        for (int i = 0; i < n; ++i)
            out.push_back({5 + i * step, 7 + i * step * 0.5, pressure});
        return out;
    }
    // The alternating 1.5 offset in y and the pressure cycle 1000, 1300, 1600 give every smoothing
    // pass something to change, while x stays evenly spaced.
    static std::vector<pt> wave(int n)
    {
        std::vector<pt> out;
        for (int i = 0; i < n; ++i)
            out.push_back({i * 3.0, 20 * std::sin(i * 0.4) + (i % 2 ? 1.5 : -1.5), 1000.0 + 300 * (i % 3)});
        return out;
    }
    // Copies the working values, not the input ones, so a snapshot taken before a call can be
    // compared with the state after it.
    static std::vector<pt> working(const c_tablet& t)
    {
        std::vector<pt> out;
        for (c_packet* p : t.packets.items)
            out.push_back({p->x, p->y, p->pressure});
        return out;
    }
};

TEST_F(Stabiliser, Wait_ByLevelPathAndPendingCount)
{
    struct row {
        const char* what;
        bool weighted;
        int level;
        int n;
        double step;
        bool wait_flag;
        bool waits;
    };
    // The small steps keep the path short, so that the pending count decides: 220 points with step
    // 0.01 span only about 2.4. The row with step 5 instead ends the wait by path length, with the
    // same 3 packets that wait at step 1.
    const row rows[] = {
        {"level 0 plain", false, 0, 2, 0.1, true, false},
        {"level 0 weighted", true, 0, 2, 0.1, true, false},
        {"level 1, short path, 3 pending", false, 1, 3, 1, true, true},
        {"level 1, short path, 4 pending", false, 1, 4, 1, true, false},
        {"level 1, path of 10", true, 1, 3, 5, true, false},
        {"level 14, 220 pending", true, 14, 220, 0.01, true, true},
        {"level 14, 224 pending", true, 14, 224, 0.01, true, false},
        {"level 14, wait flag off", true, 14, 5, 0.01, false, false},
        {"level 99 as 14", true, 99, 220, 0.01, true, true},
        {"level -1 as 0", true, -1, 2, 0.01, true, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        auto t = stroke(line(r.n, r.step), r.level, r.weighted, r.wait_flag);
        EXPECT_EQ(t->wait_for_more(), r.waits);
    }
    // Level 0 does not wait in the rows above, but with no packet at all there is nothing to hand
    // out.
    auto empty = stroke({}, 0);
    EXPECT_TRUE(empty->wait_for_more());
}

TEST_F(Stabiliser, FirstPacket_ComesAtOnceUnsmoothed)
{
    std::vector<pt> points = wave(6);
    auto t = stroke(points, 14);
    // The wait already holds here, yet the next call still hands over the first packet: the start
    // of a stroke is exempt from it.
    ASSERT_TRUE(t->wait_for_more());
    ASSERT_TRUE(t->next_packet());
    EXPECT_EQ(t->current.x, points[0].x);
    EXPECT_EQ(t->current.y, points[0].y);
    EXPECT_EQ(t->current.pressure, points[0].pressure);
    // Taking the first packet must not smooth the ones behind it either.
    for (std::size_t i = 0; i < points.size(); ++i)
        EXPECT_EQ(t->packets[int(i)]->y, points[i].y);
    // The second waits for more packets.
    EXPECT_FALSE(t->next_packet());
    // The refused call leaves the read position alone, so the second packet is not lost.
    EXPECT_EQ(t->read_index, 1);
}

TEST_F(Stabiliser, SimpleSmoothing_KeepsAStraightEvenStroke_AndSZeroPullsNothing)
{
    struct row {
        int s;
        double input_offset;  // the inputs lie this far from the working positions
        bool stays;
    };
    // Only S above 0 together with an offset input may move the points. The two S = 0 rows show
    // that the offset alone does nothing, and the first row that S alone does nothing.
    for (row r : {row{15, 0, true}, row{0, 0, true}, row{0, 50, true}, row{15, 50, false}}) {
        SCOPED_TRACE(r.s);
        SCOPED_TRACE(r.input_offset);
        stroke_correction_strength = r.s;
        // On an evenly spaced straight line with constant pressure, averaging symmetric neighbours
        // gives back the same point, so any movement must come from the pull towards the inputs.
        std::vector<pt> points = line(40, 2.5);
        // The wait is switched off so that the loop below can drain all 40 packets; otherwise it
        // could stop while packets are still pending.
        auto t = stroke(points, 0, true, false);
        for (c_packet* p : t->packets.items)
            p->input_y += r.input_offset;
        int handed = 0;
        while (t->next_packet())
            ++handed;
        EXPECT_EQ(handed, 40);
        // Holds the largest deviation in x, y or pressure over the whole stroke. The bound of 1e-9
        // leaves room for floating-point rounding only.
        double worst = 0;
        for (std::size_t i = 0; i < points.size(); ++i) {
            const c_packet& p = *t->packets[int(i)];
            worst = std::max({worst, std::fabs(p.x - points[i].x), std::fabs(p.y - points[i].y),
                              std::fabs(p.pressure - points[i].pressure)});
        }
        if (r.stays)
            EXPECT_LT(worst, 1e-9);
        else
            EXPECT_GT(worst, 1.0);
    }
}

TEST_F(Stabiliser, Strength_ZeroChangesOnlyPressures_NineActsAsOne)
{
    std::vector<pt> points = wave(30);
    // Each strength gets a fresh tablet with the same points, since the correction rewrites
    // working values in place and a reused stroke would start from altered ones.
    auto drain_corrected = [&](int strength) {
        auto t = stroke(points, 6);
        t->strength = strength;
        // With the wait off, next_corrected returns false only when the packets run out, so the
        // whole stroke is corrected.
        t->wait = 0;
        while (t->next_corrected()) {
        }
        return working(*t);
    };
    std::vector<pt> zero = drain_corrected(0);
    // Positions must match exactly at strength 0, while at least one pressure must differ:
    // pressure smoothing does not depend on this strength.
    bool pressure_changed = false;
    for (std::size_t i = 0; i < points.size(); ++i) {
        EXPECT_EQ(zero[i].x, points[i].x);
        EXPECT_EQ(zero[i].y, points[i].y);
        pressure_changed |= zero[i].pressure != points[i].pressure;
    }
    EXPECT_TRUE(pressure_changed);

    std::vector<pt> one = drain_corrected(1), nine = drain_corrected(9), three = drain_corrected(3);
    // Guards against an empty comparison: strength 1 must really move points and strength 3 must
    // differ from it, or nine equal to one would prove nothing.
    bool moved = false, differs = false;
    for (std::size_t i = 0; i < points.size(); ++i) {
        EXPECT_EQ(nine[i].x, one[i].x);
        EXPECT_EQ(nine[i].y, one[i].y);
        EXPECT_EQ(nine[i].pressure, one[i].pressure);
        moved |= one[i].y != points[i].y;
        differs |= three[i].y != one[i].y;
    }
    EXPECT_TRUE(moved);
    EXPECT_TRUE(differs);
}

// The input position equals the working one, so correct_curve's pull on B adds nothing unless a
// test moves the input.
c_packet packet(double x, double y)
{
    c_packet p;
    p.x = p.input_x = x;
    p.y = p.input_y = y;
    return p;
}

TEST_F(Stabiliser, CorrectCurve_ArcCornerAndCollinearFallback)
{
    constexpr double step = 5 * std::numbers::pi / 180;
    auto on_circle = [](int i, double radius) { return packet(radius * std::cos(i * step), radius * std::sin(i * step)); };

    // An arc in 5 degree steps stays on its circle; C pushed 5 % outward
    // comes back onto it with full weight.
    for (double push : {1.0, 1.05}) {
        SCOPED_TRACE(push);
        c_packet a = on_circle(0, 100), b = on_circle(1, 100), c = on_circle(2, 100 * push), d = on_circle(3, 100);
        correct_curve(a, b, c, d, 1.0);
        // C returns to radius 100 and keeps its angle of 10 degrees, so the correction acts along
        // the radius only.
        EXPECT_NEAR(std::hypot(c.x, c.y), 100, 1e-9);
        EXPECT_NEAR(std::atan2(c.y, c.x), 2 * step, 1e-9);
        EXPECT_EQ(b.x, b.input_x);
    }

    // A sharp corner is left alone.
    c_packet a = packet(0, 0), b = packet(10, 0), c = packet(10, 10), d = packet(20, 10);
    correct_curve(a, b, c, d, 1.0);
    EXPECT_EQ(c.x, 10);
    EXPECT_EQ(c.y, 10);

    // A, B and D on one line: the centre is the intersection's fallback
    // (0, 0); C moves only when R / c lies inside (2/3, 1.5).
    struct row {
        double ax;
        bool moves;
    };
    // The ratios are 50 / 70.007 = 0.714, 40 / 60.008 = 0.66657 and 30 / 50.01 = 0.600. The second
    // misses 2/3 by less than 0.0001, which pins the limit closely.
    for (row r : {row{50, true}, row{40, false}, row{30, false}}) {
        SCOPED_TRACE(r.ax);
        c_packet a2 = packet(r.ax, 0), b2 = packet(r.ax + 10, 0), c2 = packet(r.ax + 20, 1), d2 = packet(r.ax + 30, 0);
        correct_curve(a2, b2, c2, d2, 1.0);
        // A lies on the x axis, so its distance from the centre (0, 0) is ax. Scaling C by this
        // ratio puts it at that same distance.
        double ratio = r.ax / std::hypot(r.ax + 20, 1.0);
        if (r.moves) {
            EXPECT_NEAR(c2.x, (r.ax + 20) * ratio, 1e-9);
            EXPECT_NEAR(c2.y, ratio, 1e-9);
        } else {
            EXPECT_EQ(c2.x, r.ax + 20);
            EXPECT_EQ(c2.y, 1);
        }
    }

    // B is pulled toward its input position by S x 0.00002.
    stroke_correction_strength = 20;
    c_packet a3 = packet(0, 0), b3 = packet(10, 0), c3 = packet(10, 10), d3 = packet(20, 10);
    // The input lies 10 to the right of B, so B moves by 10 * 20 * 0.00002 = 0.004, to 10.004.
    b3.input_x = 20;
    correct_curve(a3, b3, c3, d3, 1.0);
    EXPECT_NEAR(b3.x, 10 + 10 * 20 * 0.00002, 1e-12);
}

TEST_F(Stabiliser, Split_ConsumesSettledOnly_AdvanceConsumesNothing)
{
    for (int level : {4, 14, 99}) {
        SCOPED_TRACE(level);
        std::vector<pt> points = wave(60);
        auto t = stroke(points, level);
        // Must come before the split: it takes one of the 60 packets, which leaves the 59 pending
        // ones counted below.
        ASSERT_TRUE(t->next_packet());  // the first packet, as the tool takes it
        t->split_stabilized_points();
        int settled = t->settled.size();
        // The stored level survives even at 99; limiting it to the supported range must not write
        // back to the field.
        EXPECT_EQ(t->level, level);
        EXPECT_EQ(t->read_index, 1 + settled);
        // Settled and tentative together are the pending packets in order.
        ASSERT_EQ(settled + t->tentative.size(), 59);
        // These compare pointers: both lists refer to the stroke's own packets and hold no copies.
        // The settled ones come first, directly after the packet already taken.
        for (int i = 0; i < settled; ++i)
            EXPECT_EQ(t->settled[i], t->packets[1 + i]);
        for (int i = 0; i < t->tentative.size(); ++i)
            EXPECT_EQ(t->tentative[i], t->packets[1 + settled + i]);
        // At the low level some of the 59 packets must settle; at the high levels some must remain
        // tentative.
        if (level == 4)
            EXPECT_GT(settled, 0);
        else
            EXPECT_GT(t->tentative.size(), 0);

        std::vector<pt> before = working(*t);
        int r = t->read_index;
        // Advancing smooths the pending packets in place, so their working values change while the
        // read position stays put.
        t->advance_stabilizer();
        EXPECT_EQ(t->read_index, r);
        EXPECT_EQ(t->level, level);
        std::vector<pt> after = working(*t);
        bool changed = false;
        for (std::size_t i = 0; i < after.size(); ++i)
            changed |= after[i].y != before[i].y;
        EXPECT_TRUE(changed);
    }
}

TEST_F(Stabiliser, BrushParameters_SetLevelStrengthAndSet)
{
    c_tablet t(canvas);
    c_brush brush;
    struct row {
        int correct;
        int index;
    };
    // The brush value counts from 1, the level from 0: 5 gives level 4. The level field keeps
    // out-of-range results, 98 for 99 and -8 for -7, and only level_index() limits them to 0 ..
    // 14.
    for (row r : {row{0, 0}, row{1, 0}, row{5, 4}, row{15, 14}, row{99, 14}, row{-7, 0}}) {
        SCOPED_TRACE(r.correct);
        brush.slots[bp_correct].i = r.correct;
        brush.slots[bp_correct_strength].i = 5;
        brush.slots[bp_fubo_correct].i = 0;
        // Cleared on every round so that the check below shows configure switching the wait back
        // on.
        t.wait = 0;
        t.configure(brush);
        EXPECT_EQ(t.level, r.correct - 1);
        EXPECT_EQ(t.level_index(), r.index);
        EXPECT_EQ(t.strength, 5);
        EXPECT_EQ(t.current_set, &t.plain_set);
        EXPECT_EQ(t.wait, 1);
    }
    brush.slots[bp_fubo_correct].i = 1;
    t.configure(brush);
    EXPECT_EQ(t.current_set, &t.weighted_set);

    // Out-of-range levels behave exactly as the nearest level.
    std::vector<pt> points = wave(40);
    // Uses a new stroke per level and returns the settled count with the working points, so both
    // the split and the smoothing are compared.
    auto run = [&](int level) {
        auto s = stroke(points, level);
        s->next_packet();
        s->split_stabilized_points();
        return std::make_pair(s->settled.size(), working(*s));
    };
    for (auto [odd, same] : {std::pair{99, 14}, std::pair{-1, 0}}) {
        auto [odd_settled, odd_points] = run(odd);
        auto [same_settled, same_points] = run(same);
        EXPECT_EQ(odd_settled, same_settled);
        for (std::size_t i = 0; i < points.size(); ++i)
            EXPECT_EQ(odd_points[i].y, same_points[i].y);
    }
}

// The split as the tablet computes it against the plain pass-by-pass
// computation: packet by packet through a whole stroke, a split or an
// advance after each, every working value and both lists equal to the bit.
TEST_F(Stabiliser, Split_EqualsThePlainComputationBitForBit)
{
    std::mt19937 random(57);
    std::uniform_real_distribution<double> unit(0, 1);
    // A handwriting-like track: speeding up and slowing down, a loop, a
    // hook, pressure rising and falling; a level horizontal run (directions
    // exactly on the x axis); a jittery random walk; sharp zigzags; a
    // run along x = 0, which every pass keeps exactly vertical, then a turn.
    std::vector<std::vector<pt>> strokes(5);
    for (int i = 0; i < 60; ++i) {
        const double t = i * 0.07;
        strokes[0].push_back({100 + 40 * t + 25 * std::cos(2.2 * t), 80 + 30 * std::sin(2.2 * t) - 4 * t * t,
                              300 + 3000 * std::sin(i * std::numbers::pi / 60)});
        strokes[1].push_back({10 + 0.5 * i, 50, 2048});
    }
    pt walk{200, 200, 2000};
    for (int i = 0; i < 60; ++i) {
        // x changes by -0.5 to 2.5 per packet, so the walk drifts right but sometimes steps back;
        // y changes by up to 2 either way. The seed is fixed, so every run sees the same track.
        walk = {walk.x + unit(random) * 3 - 0.5, walk.y + unit(random) * 4 - 2, 4096 * unit(random)};
        strokes[2].push_back(walk);
        strokes[3].push_back({i * 2.0, i % 4 < 2 ? 0.0 : 9.0, 1500});
        strokes[4].push_back({i < 40 ? 0.0 : 1.5 * (i - 40), 10 + 0.75 * i, 2500});
    }
    struct setup {
        int level;
        bool weighted;
        int strength;
        int correction;  // the global "補正S"
    };
    const setup setups[] = {{0, true, 8, 15}, {1, false, 3, 15}, {3, true, 8, 15},  {8, true, 8, 20},
                            {12, true, 8, 0}, {12, false, 5, 15}, {14, true, 8, 15}, {14, true, 0, 15},
                            {14, true, 9, 15}};
    // The correction strength is global, so it is saved here and put back after the loops. The
    // checks in between do not leave the function when they fail, so the restore is still reached.
    const int saved_correction = stroke_correction_strength;
    for (std::size_t s = 0; s < strokes.size(); ++s)
        for (const setup& c : setups) {
            SCOPED_TRACE(testing::Message() << "stroke " << s << " level " << c.level << " strength " << c.strength);
            stroke_correction_strength = c.correction;
            // Both tablets start empty and receive the same packets one by one, because the
            // results depend on the calls made after each packet as well as on the final points.
            auto fast = stroke({}, c.level, c.weighted);
            auto plain = stroke({}, c.level, c.weighted);
            for (c_tablet* t : {fast.get(), plain.get()})
                t->strength = c.strength;
            // Becomes false at the first difference and ends the loop over this stroke, so a
            // failure names the packet where the two diverged instead of every later one.
            bool same = true;
            for (std::size_t i = 0; i < strokes[s].size() && same; ++i) {
                for (c_tablet* t : {fast.get(), plain.get()}) {
                    c_packet* k = t->get_free_packet();
                    k->x = k->input_x = strokes[s][i].x;
                    k->y = k->input_y = strokes[s][i].y;
                    k->pressure = k->input_pressure = strokes[s][i].pressure;
                    t->packets.add(k);
                }
                // Packets 1, 4, 7 and so on only advance, the others split, so the two kinds of
                // call are mixed within one stroke.
                const bool collect = i % 3 != 1;
                if (i == 0) {
                    fast->next_packet();
                    plain->next_packet();
                } else if (collect) {
                    fast->split_stabilized_points();
                    test::stabiliser_reference::split(*plain, true);
                } else {
                    fast->advance_stabilizer();
                    test::stabiliser_reference::split(*plain, false);
                }
                const std::vector<pt> a = working(*fast), b = working(*plain);
                // Exact comparison is intended: a tolerance would hide a change in the order of
                // the floating-point operations.
                for (std::size_t k = 0; k < a.size(); ++k)
                    same = same && a[k].x == b[k].x && a[k].y == b[k].y && a[k].pressure == b[k].pressure;
                same = same && fast->read_index == plain->read_index && fast->level == plain->level &&
                       fast->current.x == plain->current.x && fast->current.y == plain->current.y &&
                       fast->current.pressure == plain->current.pressure;
                same = same && fast->settled.size() == plain->settled.size() &&
                       fast->tentative.size() == plain->tentative.size();
                // The tablets own separate packets, so their pointers never match. A packet is
                // identified by its position in its own stroke instead.
                auto index_of = [](const c_tablet& t, const c_packet* p) {
                    return std::find(t.packets.items.begin(), t.packets.items.end(), p) - t.packets.items.begin();
                };
                // Relies on the size check above: same is false when the lists differ in length,
                // so neither list is read past its end.
                for (int k = 0; same && k < fast->settled.size(); ++k)
                    same = index_of(*fast, fast->settled[k]) == index_of(*plain, plain->settled[k]);
                for (int k = 0; same && k < fast->tentative.size(); ++k)
                    same = index_of(*fast, fast->tentative[k]) == index_of(*plain, plain->tentative[k]);
                EXPECT_TRUE(same) << "differs after packet " << i;
            }
        }
    stroke_correction_strength = saved_correction;
}

}  // namespace
}  // namespace paint
