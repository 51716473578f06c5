// How the canvas feeds a stroke when the program keeps up with the pointer
// and when it falls behind: kept up, the stabilised stroke is the one the
// program always drew, bit for bit; behind, the waiting pen events are taken
// together and the finished stroke stays within 0.05 pixels and 4 of 4096
// pressure steps of the kept-up one; the mouse positions merged in the queue
// all reach the stroke, and so does the pen packet of a move that came with
// the press.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "brush/color_mgr.h"
#include "brush/engine/brush_engine.h"
#include "brush/params/brush_param_table.h"
#include "brush/types/bt_normal.h"
#include "views/pen_stroke_fixture.h"

namespace {

struct stroke_point {
    double x, y, pressure;
};

// The normal brush, keeping the points that become the finished stroke
// (those fed while no tentative tail is held).
class finished_points : public paint::c_bt_normal {
public:
    static constexpr int id = 9101;
    finished_points() { type_id = id; }
    void pen_move(double x, double y, double pressure, double time) override
    {
        if (!snapshot_held)
            points.push_back({x, y, pressure});
        c_bt_normal::pen_move(x, y, pressure, time);
    }
    std::vector<stroke_point> points;
};

class CanvasStrokeFeed : public canvas_fixture::pen_stroke_test {
protected:
    CanvasStrokeFeed()
    {
        colours.set_select_rgb(RGB(0, 0, 0));
        recorder = new finished_points;
        engine.add_brush_type(recorder);
        open(300, 200);
        view()->get_tablet();
        tool(paint::tool_brush);
        paint::c_brush& b = *brush();
        b.set_size(12, false);
        b.slots[paint::bp_brush_type].i = finished_points::id;
    }
    ~CanvasStrokeFeed() override
    {
        close_windows();
        delete holder;
        holder = nullptr;
    }

    void stabilised() { inking_stabiliser(*brush()); }

    // 60 events across the picture.
    static constexpr canvas_fixture::pen_wave wave{60, 20, 4.3, 100, 40, 9.0, 19.0};

    // A pen stroke whose moves reach the program in groups of `together`
    // (1: each handled before the next comes), 20 ms apart; the press is
    // handled on its own, or with the first move when `press_with_move`.
    std::vector<stroke_point> pen_stroke(int together, bool press_with_move = false)
    {
        recorder->points.clear();
        wave_stroke(wave, [&](int i) {
            ui.screen().advance(20);
            if (i % together == 0 && !(press_with_move && i == 0))
                ui.run_pending();
        });
        return recorder->points;
    }

    // The same with the mouse.
    std::vector<stroke_point> mouse_stroke(int together)
    {
        recorder->points.clear();
        POINT v = wave_at(wave, 0);
        ui.down(control(), v.x, v.y);
        ui.run_pending();
        for (int i = 1; i < wave.events; ++i) {
            v = wave_at(wave, i);
            ui.move(control(), v.x, v.y, platform::mod_lbutton);
            ui.screen().advance(20);
            if (i % together == 0)
                ui.run_pending();
        }
        ui.up(control(), v.x, v.y);
        ui.run_pending();
        EXPECT_FALSE(view()->freehand_active);
        return recorder->points;
    }

    paint::ColorMgr colours;
    paint::BrushEngine engine;
    finished_points* recorder = nullptr;
};

// FNV-1a over the points' bytes.
std::uint64_t digest(const std::vector<stroke_point>& points)
{
    std::uint64_t h = 1469598103934665603ull;
    for (const stroke_point& p : points) {
        unsigned char bytes[sizeof p];
        std::memcpy(bytes, &p, sizeof p);
        for (unsigned char c : bytes)
            h = (h ^ c) * 1099511628211ull;
    }
    return h;
}

TEST_F(CanvasStrokeFeed, KeptUpTheStabilisedStrokeIsTheOneAlwaysDrawn)
{
    stabilised();
    const std::vector<stroke_point> kept_up = pen_stroke(1);
    ASSERT_EQ(kept_up.size(), 59u);
    // The stroke as the program drew it before waiting events were taken
    // together.
    EXPECT_EQ(digest(kept_up), 12299213690751623794ull);
}

TEST_F(CanvasStrokeFeed, BehindTheWaitingPenEventsGoTogetherWithinTheTolerance)
{
    stabilised();
    const std::vector<stroke_point> kept_up = pen_stroke(1);
    for (int together : {2, 3, 5, 8}) {
        SCOPED_TRACE(together);
        const std::vector<stroke_point> behind = pen_stroke(together);
        ASSERT_EQ(behind.size(), kept_up.size());
        double worst_move = 0, worst_pressure = 0;
        for (std::size_t i = 0; i < kept_up.size(); ++i) {
            worst_move = std::max({worst_move, std::fabs(behind[i].x - kept_up[i].x), std::fabs(behind[i].y - kept_up[i].y)});
            worst_pressure = std::max(worst_pressure, std::fabs(behind[i].pressure - kept_up[i].pressure));
        }
        EXPECT_LE(worst_move, 0.05);
        EXPECT_LE(worst_pressure, 4.0);
    }
}

TEST_F(CanvasStrokeFeed, TheFirstMovesPacketSurvivesAPressHandledWithIt)
{
    for (bool stabilise : {false, true}) {
        SCOPED_TRACE(stabilise);
        if (stabilise)
            stabilised();
        const std::vector<stroke_point> kept_up = pen_stroke(1);
        ASSERT_FALSE(kept_up.empty());
        // The press reads the pen's queue before it starts the stroke's
        // packet list afresh: the first move's packet, already queued,
        // must wait for the move rather than go with the press.
        const std::vector<stroke_point> together = pen_stroke(1, true);
        ASSERT_EQ(together.size(), kept_up.size());
        for (std::size_t i = 0; i < kept_up.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(together[i].x, kept_up[i].x);
            EXPECT_EQ(together[i].y, kept_up[i].y);
            EXPECT_EQ(together[i].pressure, kept_up[i].pressure);
        }
    }
}

TEST_F(CanvasStrokeFeed, EveryMousePositionMergedInTheQueueReachesTheStroke)
{
    for (bool stabilise : {false, true}) {
        SCOPED_TRACE(stabilise);
        if (stabilise)
            stabilised();
        const std::vector<stroke_point> kept_up = mouse_stroke(1);
        for (int together : {2, 7}) {
            SCOPED_TRACE(together);
            // Merged into one move each, the positions would leave the
            // stroke a point for every `together` of them.
            const std::vector<stroke_point> behind = mouse_stroke(together);
            EXPECT_GE(behind.size(), kept_up.size());
        }
    }
}

}  // namespace
