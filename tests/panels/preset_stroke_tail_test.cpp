// A stabilised stroke shows its tentative tail while the pen moves and takes
// it back before the next points settle. However often the tail was drawn
// (never, at every pen event, every second or fifth), the finished stroke
// must come out with the same pixels, for every brush type and feature of
// the sample presets: the brush keeps nothing of the tail. When the stroke
// ends with the points the last tail drew (the tail drawn at the last move,
// or while the pen held still before the release), the release keeps that
// tail's pixels and state instead of laying the points again, with the same
// result.
//
// A tail may go back to a checkpoint the last tail left partway along
// instead of laying the same points again: the picture shown after every
// pen event is then the one laying the whole tail shows.
//
// The commit at each pen event stores only the cells prepared since it last
// stored a tile: the layer after every pen event is the one whole stores
// leave, tails, their take-backs and checkpoints included.
#include <algorithm>
#include <climits>
#include <memory>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "brush/color_mgr.h"
#include "brush/engine/brush_engine.h"
#include "brush/params/brush_param_table.h"
#include "brush/types/brush_random.h"
#include "brush/types/brush_type.h"
#include "brush/types/bt_other.h"
#include "image/paper/paper.h"
#include "panels/brush_presets.h"
#include "tools/pen_feed.h"
#include "views/pen_stroke_fixture.h"

namespace {

// Type 204 with a fault: its previous position is left out of the restore,
// so the tail's last dab row shapes the next settled one.
class leaky_border : public paint::c_bt_t4 {
public:
    static constexpr int id = 9204;
    leaky_border() { type_id = id; }
    void keep_stroke_state(paint::stroke_state_store& store) override
    {
        const double x = previous_x, y = previous_y;
        c_bt_t4::keep_stroke_state(store);
        if (store.restoring()) {
            previous_x = x;
            previous_y = y;
        }
    }
};

// Type 204 whose every dab takes time on the test's clock: the headless
// clock moves on by `us_per_dab` microseconds at each, as a real brush's
// work moves the desktop's clock; the stroke's first `setting_up_dabs` take
// `setting_up_us` each instead, as a real brush's first dabs set up its tip
// and buffers.
class timed_border : public paint::c_bt_t4 {
public:
    static constexpr int id = 9205;
    timed_border(platform::headless_backend& screen, std::uint32_t us_per_dab, int setting_up_dabs = 0,
                 std::uint32_t setting_up_us = 0)
        : screen(screen), us_per_dab(us_per_dab), setting_up_dabs(setting_up_dabs), setting_up_us(setting_up_us)
    {
        type_id = id;
    }
    void begin_stroke() override
    {
        dabs = 0;
        c_bt_t4::begin_stroke();
    }
    void step_dab(paint::c_brush_canvas* buffer, double x, double y, double rad, const rgb16& colour) override
    {
        screen.advance_us(dabs++ < setting_up_dabs ? setting_up_us : us_per_dab);
        c_bt_t4::step_dab(buffer, x, y, rad, colour);
    }

private:
    platform::headless_backend& screen;
    std::uint32_t us_per_dab;
    int setting_up_dabs;
    std::uint32_t setting_up_us;
    int dabs = 0;
};

// Never: the tail is drawn only by the pen's stopping, which the stroke
// never does before its release.
constexpr int never = INT_MAX;

class PresetStrokeTail : public canvas_fixture::pen_stroke_test {
protected:
    PresetStrokeTail()
    {
        colours.set_select_rgb(RGB(40, 90, 160));
        interval = paint::pen_tail_interval_ms;
        exact_budget = paint::pen_tail_exact_budget_ms;
    }
    ~PresetStrokeTail() override
    {
        paint::pen_tail_interval_ms = interval;
        paint::pen_tail_exact_budget_ms = exact_budget;
        paint::pen_tail_checkpoints = checkpoints;
        paint::pen_tail_curved_checkpoint_cost = curved_checkpoint_cost;
        close_windows();
        delete holder;
        holder = nullptr;
    }

    // The preset at a size the test draws quickly, with the inking presets'
    // stabiliser when it has none of its own.
    void apply(int preset)
    {
        paint::get_brush_mgr()->read_brush_text(paint::brush_preset_text(preset));
        paint::c_brush& b = *brush();
        b.set_size(std::min(b.size, 10.0), false);
        if (!b.iparam(paint::bp_fubo_correct) || b.iparam(paint::bp_correct) < 4)
            inking_stabiliser(b);
        b.slots[paint::bp_correct_quality].i = 0;
    }

    // The preset with its own stabiliser, at a size the test draws quickly.
    void apply_as_it_is(int preset)
    {
        paint::get_brush_mgr()->read_brush_text(paint::brush_preset_text(preset));
        paint::c_brush& b = *brush();
        b.set_size(std::min(b.size, 10.0), false);
    }

    // 40 events across the picture.
    static constexpr canvas_fixture::pen_wave wave{40, 15, 3.2, 60, 30, 7.0, 13.0};

    // The stroke's pixels, each move handled before the next comes 20 ms
    // later, the tail drawn at most every `tail_ms`, the pen held still for
    // `hold_ms` before the release (and 60 ms after the event `pause_at`),
    // on a fresh picture.
    std::vector<paint::layer_pixel> stroke(int tail_ms, int hold_ms = 0, int pause_at = -1)
    {
        fresh_picture(tail_ms);
        wave_stroke(wave, [&](int i) {
            ui.run_pending();
            ui.screen().advance(20);
            const int still_ms = i == pause_at ? 60 : i + 1 == wave.events ? hold_ms : 0;
            for (int waited = 0; waited < still_ms; waited += 10) {
                ui.run_pending();
                ui.screen().advance(10);
            }
        });
        return pixels();
    }

    // The picture's paint cells the brush paints on, without the spare
    // byte, which nothing writes.
    std::vector<std::uint16_t> paper_cells() const
    {
        std::vector<std::uint16_t> out;
        const paint::paper_view& paper = engine->pic_canvas.paper;
        for (int y = 0; y < paper.height; ++y)
            for (int x = 0; x < paper.width; ++x) {
                const paint::paper_cell& c = paper.at(x, y);
                out.insert(out.end(), {c.a, c.b, c.g, c.r, c.inner, c.outer, c.reference});
            }
        return out;
    }

    // A fresh engine (the colour buffers of a mixing brush carry paint from
    // one stroke to the next) on a fresh picture, the tail drawn at most
    // every `tail_ms`.
    void fresh_picture(int tail_ms)
    {
        close_windows();
        delete holder;
        holder = nullptr;
        engine.reset();
        engine = std::make_unique<paint::BrushEngine>();
        engine->add_brush_type(new leaky_border);
        open(160, 120);
        view()->get_tablet();
        tool(paint::tool_brush);
        paint::pen_tail_interval_ms = tail_ms;
        paint::seed_brush_random(7);
        // Mix mode 5 takes up the paint under the stroke's start into the
        // select colour.
        colours.set_select_rgb(RGB(40, 90, 160));
    }

    // The layer's pixels.
    std::vector<paint::layer_pixel> pixels() const
    {
        std::vector<paint::layer_pixel> out;
        paint::Layer* layer = pic->layers->at(0);
        for (int y = 0; y < pic->height; ++y)
            for (int x = 0; x < pic->width; ++x)
                out.push_back(layer->pixel_at(x, y));
        return out;
    }

    // The pixels that differ between two strokes, and the largest channel
    // difference among them.
    static std::pair<int, int> difference(const std::vector<paint::layer_pixel>& a,
                                          const std::vector<paint::layer_pixel>& b)
    {
        int count = 0, worst = 0;
        for (std::size_t i = 0; i < a.size(); ++i) {
            const int d = std::max({std::abs(a[i].red - b[i].red), std::abs(a[i].green - b[i].green),
                                    std::abs(a[i].blue - b[i].blue), std::abs(a[i].alpha - b[i].alpha)});
            count += d != 0;
            worst = std::max(worst, d);
        }
        return {count, worst};
    }

    // The stroke along `drag` laid by a timed_border whose dabs take the
    // given time on the test's clock, the pen moving 20 ms apart, with a
    // tail at every move must be the stroke with none (laid after one to
    // warm up), bit for bit. The tail counters tell of the stroke with tails.
    void expect_timed_tails_leave_the_same_stroke(const canvas_fixture::pen_wave& drag, std::uint32_t us_per_dab,
                                                  int setting_up_dabs = 0, std::uint32_t setting_up_us = 0)
    {
        const auto timed_stroke = [&](int tail_ms) {
            fresh_picture(tail_ms);
            engine->add_brush_type(new timed_border(ui.screen(), us_per_dab, setting_up_dabs, setting_up_us));
            brush()->slots[paint::bp_brush_type].i = timed_border::id;
            wave_stroke(drag, [&](int) {
                ui.run_pending();
                ui.screen().advance(20);
            });
            return pixels();
        };
        timed_stroke(never);
        const std::vector<paint::layer_pixel> untouched = timed_stroke(never);
        ASSERT_GT(painted(untouched), 0);
        const auto [count, worst] = difference(timed_stroke(0), untouched);
        EXPECT_EQ(count, 0) << "largest difference " << worst;
    }

    static int painted(const std::vector<paint::layer_pixel>& pixels)
    {
        return int(std::count_if(pixels.begin(), pixels.end(), [](const paint::layer_pixel& p) {
            return p.red != 255 || p.green != 255 || p.blue != 255;
        }));
    }

    paint::ColorMgr colours;
    std::unique_ptr<paint::BrushEngine> engine;
    int interval = 40;
    int exact_budget = 20;
    bool checkpoints = paint::pen_tail_checkpoints;
    double curved_checkpoint_cost = paint::pen_tail_curved_checkpoint_cost;
};

TEST_F(PresetStrokeTail, TheFinishedStrokeIsTheSameHoweverOftenTheTailWasDrawn)
{
    // Normal dabs (plain, jittered, wet, textured, blurred borders,
    // erasing), type 10 particles and type 204 dab rows, among them the
    // inking presets. (The presets of mix mode 5 are left out: their strokes
    // differ from one stroke to the next whatever the tail does.)
    const int presets[] = {0, 1, 3, 4, 6, 7, 10, 11, 12, 13, 15, 17, 18, 19, 20, 22, 26, 31, 33, 36, 38, 40, 41, 43, 51, 54, 55, 56, 57};
    for (int preset : presets) {
        SCOPED_TRACE("preset " + std::to_string(preset));
        apply(preset);
        // The first stroke after a preset comes in differs from the later
        // ones, tail or not: the comparison starts with the second.
        stroke(never);
        // A curved stroke's tail is closed on the picture and taken back
        // at once, so the release lays its points again.
        const bool keeps = !brush()->iparam(paint::bp_curve_interpolation);
        // The pen holds still 60 ms before the release: the feed's timer
        // draws the tail, which the release then keeps.
        for (int hold_ms : {0, 60}) {
            SCOPED_TRACE("held still " + std::to_string(hold_ms) + " ms");
            const std::vector<paint::layer_pixel> untouched = stroke(never, hold_ms);
            ASSERT_GT(painted(untouched), 0);
            EXPECT_FALSE(paint::pen_tail_kept());
            // Tails as costly as the inking presets' on a busy machine go
            // back to checkpoints whose points the stabiliser has moved
            // since (a budget below any cost).
            struct tails {
                int every_ms;
                int exact_budget_ms;
            };
            for (const tails t : {tails{0, 20}, tails{40, 20}, tails{100, 20}, tails{0, -1}}) {
                if (hold_ms && t.every_ms != 40)
                    continue;
                SCOPED_TRACE("tail every " + std::to_string(t.every_ms) + " ms, exact within " +
                             std::to_string(t.exact_budget_ms) + " ms");
                paint::pen_tail_exact_budget_ms = t.exact_budget_ms;
                const auto [count, worst] = difference(stroke(t.every_ms, hold_ms), untouched);
                paint::pen_tail_exact_budget_ms = exact_budget;
                EXPECT_EQ(count, 0) << "largest difference " << worst;
                // At every move the tail is drawn at the last one too, with
                // the very same points while that costs little.
                if ((t.every_ms == 0 && t.exact_budget_ms >= 0) || hold_ms) {
                    EXPECT_EQ(paint::pen_tail_kept(), keeps);
                }
            }
        }
    }
}

TEST_F(PresetStrokeTail, ThePlainStabilisersHeldPointsShowOnceThePenRestsAndTheReleaseKeepsThem)
{
    // The presets' own plain stabiliser, which holds its newest points back
    // and moves them all at every pen event: their tail is drawn only once
    // the pen rests, taken back when it moves on, and kept by a release
    // after the rest. Normal dabs, type 10 and type 204 rows, curved or not.
    const int presets[] = {1, 7, 13, 18, 22, 55, 57};
    for (int preset : presets) {
        SCOPED_TRACE("preset " + std::to_string(preset));
        apply_as_it_is(preset);
        ASSERT_FALSE(brush()->iparam(paint::bp_fubo_correct));
        stroke(never);
        struct rests {
            int hold_ms;
            int pause_at;
        };
        // Held still before the release, midway, both.
        for (const rests r : {rests{60, -1}, rests{60, wave.events / 2}, rests{0, wave.events / 2}}) {
            SCOPED_TRACE("held still " + std::to_string(r.hold_ms) + " ms, paused after " +
                         std::to_string(r.pause_at));
            const std::vector<paint::layer_pixel> untouched = stroke(never, r.hold_ms, r.pause_at);
            ASSERT_GT(painted(untouched), 0);
            const auto [count, worst] = difference(stroke(20, r.hold_ms, r.pause_at), untouched);
            EXPECT_EQ(count, 0) << "largest difference " << worst;
            EXPECT_EQ(paint::pen_tail_kept(), r.hold_ms > 0);
        }
    }
}

TEST_F(PresetStrokeTail, ATailFromTheLastTailsCheckpointShowsWhatTheWholeTailShows)
{
    // Brushes with the G-pen's stabiliser, which leaves the earlier tail
    // points where they were, so the tails go back to checkpoints. After
    // every pen event the paint cells are compared with those the whole
    // tail laid again from the settled end leaves, in the same stroke. A
    // curved stroke's tail is closed on the picture past its checkpoints
    // and taken back at once: going back to one gives the curve the points
    // before it shaped. (Curved tails hold checkpoints only when laying them
    // whole is costly; here their cost on the test's clock is nothing.)
    struct brush_case {
        int preset;
        bool curved;
    };
    // The G-pen's rows of dabs, straight and curved; curved normal dabs
    // with blurred borders, plain and mixing.
    for (const brush_case c :
         {brush_case{11, false}, brush_case{11, true}, brush_case{33, true}, brush_case{41, true}}) {
        SCOPED_TRACE("preset " + std::to_string(c.preset) + (c.curved ? ", curved" : ""));
        apply(c.preset);
        paint::pen_tail_curved_checkpoint_cost = 0;
        brush()->slots[paint::bp_correct_strength].i = 0;
        brush()->slots[paint::bp_curve_interpolation].i = c.curved;
        fresh_picture(0);
        int compared = 0, differing = 0, first = -1;
        wave_stroke(wave, [&](int i) {
            ui.run_pending();
            const std::vector<std::uint16_t> shown = paper_cells();
            paint::pen_tail_checkpoints = false;
            paint::redraw_pen_tail(*view(), engine.get());
            paint::pen_tail_checkpoints = true;
            ++compared;
            if (shown != paper_cells() && differing++ == 0)
                first = i;
            ui.screen().advance(20);
        });
        EXPECT_GT(paint::pen_tail_checkpoint_uses(), wave.events / 2);
        // Some tails find the deepest checkpoint's points moved and go back
        // to an earlier one, whose copies must cover what the later ones
        // drew.
        EXPECT_GT(paint::pen_tail_checkpoint_fallbacks(), 0);
        EXPECT_EQ(compared, wave.events);
        EXPECT_EQ(differing, 0) << "first at pen event " << first;
    }
}

TEST_F(PresetStrokeTail, EveryTailShowsWhatTheWholeTailOnTheWholeStartShows)
{
    // A tail's take-back writes back only the tiles it wrote and keeps the
    // copies of its start for the next tail (less those the settled points
    // write), which may also go back to a checkpoint: after every pen event
    // the paint cells are compared with those the whole tail laid on its
    // start put back whole leaves, in the same stroke. A brush whose tails
    // seldom go back to a checkpoint soon stops holding them; one whose
    // tails do keeps holding them.
    struct brush_case {
        int preset;
        bool goes_back;  // most tails go back to a checkpoint
    };
    // The G-pen's rows (straight), curved normal dabs with blurred borders,
    // wet textured dabs, a large textured tip.
    for (const brush_case c : {brush_case{11, true}, brush_case{40, false}, brush_case{33, false},
                               brush_case{19, false}, brush_case{51, false}}) {
        SCOPED_TRACE("preset " + std::to_string(c.preset));
        apply(c.preset);
        fresh_picture(0);
        int differing = 0, first = -1;
        wave_stroke(wave, [&](int i) {
            ui.run_pending();
            const std::vector<std::uint16_t> shown = paper_cells();
            paint::pen_tail_checkpoints = false;
            paint::c_brush_type::reuse_tail_tiles = false;
            paint::redraw_pen_tail(*view(), engine.get());
            paint::pen_tail_checkpoints = true;
            paint::c_brush_type::reuse_tail_tiles = true;
            if (shown != paper_cells() && differing++ == 0)
                first = i;
            ui.screen().advance(20);
        });
        EXPECT_EQ(differing, 0) << "first at pen event " << first;
        if (c.goes_back) {
            EXPECT_GT(paint::pen_tail_checkpoint_uses(), wave.events / 2);
        } else {
            EXPECT_LE(paint::pen_tail_checkpoint_holding_tails(), 3 * paint::pen_tail_checkpoint_uses() + 12);
        }
    }
}

TEST_F(PresetStrokeTail, ACostlyTailGoesBackToACheckpointWhosePointsTheStabiliserMoved)
{
    // The inking pen: its stabiliser moves the points it holds back by a
    // hair at every pen event, so a tail showing the very same points finds
    // no checkpoint and is laid whole, which the inking presets cannot
    // afford at every event. Past the budget the tails go back to
    // checkpoints whose points moved, as the timer's do, and the finished
    // stroke is still the one no tail touched. Now and then a held point
    // moves by more than a quarter of a pixel: the tail still goes back to
    // the deepest checkpoint, rather than to an earlier one or none.
    apply(4);
    const std::vector<paint::layer_pixel> untouched = stroke(never);
    ASSERT_GT(painted(untouched), 0);
    int uses[2] = {};
    for (const int budget : {20, -1}) {
        SCOPED_TRACE("exact within " + std::to_string(budget) + " ms");
        paint::pen_tail_exact_budget_ms = budget;
        EXPECT_EQ(difference(stroke(0), untouched).first, 0);
        uses[budget < 0] = paint::pen_tail_checkpoint_uses();
    }
    EXPECT_LT(uses[0], wave.events / 4);
    EXPECT_GT(uses[1], wave.events / 2);
    EXPECT_LT(paint::pen_tail_checkpoint_fallbacks(), uses[1] / 4);
    // A settle whose points the stabiliser moved by more than a quarter of
    // a pixel since the checkpoints were made (the wave's bends bring a few
    // a stroke) keeps them for such tails: every move's tail but the
    // stroke's first two goes back to one.
    EXPECT_GE(uses[1], wave.events - 3);
}

TEST_F(PresetStrokeTail, ASettleTakesTheCheckpointOfItsVeryPointsAndLeavesTheSameStroke)
{
    // When the settled points are the very points the held checkpoints were
    // laid with, the stroke takes the checkpoint they reach as its own and
    // the points past it wait for the next one; points the stabiliser moved
    // by a hair are laid again. Either way the finished stroke is the one
    // no tail touched: tails at every move or every second one, the pen
    // held still before the release or not, and moves that arrive three at
    // a time, whose settles come together with one tail after them.
    struct stroke_case {
        int preset;
        bool curved;
        bool strength_off;  // the stabiliser leaves the earlier tail points as they were
        int tail_ms, hold_ms, together;
        bool takes;  // some settles take a checkpoint
    };
    const stroke_case cases[] = {
        {11, false, true, 0, 0, 1, true},  {11, false, true, 40, 0, 1, true}, {11, false, true, 0, 60, 1, true},
        {11, false, true, 0, 0, 3, true},  {11, true, true, 0, 0, 1, true},   {33, true, true, 0, 0, 1, true},
        {4, false, false, 0, 0, 1, false},
    };
    // Twice the moves of the other strokes: more settles.
    constexpr canvas_fixture::pen_wave longer{80, 15, 1.6, 60, 30, 7.0, 13.0};
    for (const stroke_case& c : cases) {
        SCOPED_TRACE("preset " + std::to_string(c.preset) + (c.curved ? " curved" : "") +
                     (c.strength_off ? " strength 0" : "") + ", tail every " + std::to_string(c.tail_ms) +
                     " ms, held " + std::to_string(c.hold_ms) + " ms, moves together " +
                     std::to_string(c.together));
        apply(c.preset);
        paint::pen_tail_curved_checkpoint_cost = 0;
        if (c.strength_off)
            brush()->slots[paint::bp_correct_strength].i = 0;
        brush()->slots[paint::bp_curve_interpolation].i = c.curved;
        const auto run = [&](int tail_ms) {
            fresh_picture(tail_ms);
            wave_stroke(longer, [&](int i) {
                if ((i + 1) % c.together == 0 || i + 1 == longer.events)
                    ui.run_pending();
                ui.screen().advance(20);
                for (int waited = 0; i + 1 == longer.events && waited < c.hold_ms; waited += 10) {
                    ui.run_pending();
                    ui.screen().advance(10);
                }
            });
            return pixels();
        };
        run(never);
        const std::vector<paint::layer_pixel> untouched = run(never);
        ASSERT_GT(painted(untouched), 0);
        const auto [count, worst] = difference(run(c.tail_ms), untouched);
        EXPECT_EQ(count, 0) << "largest difference " << worst;
        // Of the stroke's ten settles with points, the moved points leave
        // all but the first (before the stabiliser moved any) to be laid.
        if (c.takes) {
            EXPECT_GE(paint::pen_tail_checkpoint_settles(), 5);
        } else {
            EXPECT_LE(paint::pen_tail_checkpoint_settles(), 1);
        }
    }
}

TEST_F(PresetStrokeTail, TailsJudgedByWhatTheyTookLeaveTheSameStroke)
{
    // The inking pen laying type 204 rows whose dabs take time on the
    // clock, as on the desktop: each tail is judged by what the last one
    // took a pixel of path, so some keep to the very same points and others
    // go back to checkpoints whose points moved, tail by tail. The finished
    // stroke is the one no tail touched, and the tails do go back.
    apply(4);
    expect_timed_tails_leave_the_same_stroke(wave, 150);
    // Tails judged as costing nothing would keep to the very same points
    // and go back to a checkpoint about one move in three.
    EXPECT_GT(paint::pen_tail_checkpoint_uses(), wave.events / 2);
}

TEST_F(PresetStrokeTail, ABrokenChainOfCheckpointsLaysTheWaitingPointsAFewAtATime)
{
    // The G-pen laying rows whose dabs take time on the clock, along a drag
    // of 150 moves with a tail at every one: the settled points wait for the
    // checkpoint past them, up to 35 of them, until a settle finds points
    // the stabiliser moved by a hair since the checkpoints were laid with
    // them. While the tails still go back to those checkpoints, the points
    // that waited are laid a couple at a time with the settles that follow,
    // rather than all in one pointer event, and the finished stroke is the
    // one no tail touched.
    apply(11);
    constexpr canvas_fixture::pen_wave drag{150, 10, 1.0, 60, 30, 12.0, 13.0};
    expect_timed_tails_leave_the_same_stroke(drag, 150);
    EXPECT_GT(paint::pen_tail_checkpoint_settles(), 5);
    // A settle's own points (up to 7 at the wave's bends) and two of those
    // that waited.
    EXPECT_LE(paint::pen_tail_most_settled_laid(), 12);
}

TEST_F(PresetStrokeTail, TheLayerAfterEveryPenEventIsTheOneWholeStoresLeave)
{
    // Normal dabs (plain, textured, wet, blurred borders, erasing,
    // scattered), type 10 particles and type 204 dab rows, the tail drawn
    // at every move, so that its take-backs and checkpoints write the paper
    // between the commits.
    const int presets[] = {0, 5, 11, 19, 27, 33, 40, 49, 50, 51, 54};
    const auto layer_after_each_event = [&](bool changed_only) {
        paint::c_paper::changed_only_stores = changed_only;
        fresh_picture(0);
        std::vector<std::vector<paint::layer_pixel>> shown;
        wave_stroke(wave, [&](int) {
            ui.run_pending();
            shown.push_back(pixels());
            ui.screen().advance(20);
        });
        shown.push_back(pixels());
        paint::c_paper::changed_only_stores = true;
        return shown;
    };
    for (int preset : presets) {
        SCOPED_TRACE("preset " + std::to_string(preset));
        apply(preset);
        stroke(never);
        const auto whole = layer_after_each_event(false);
        const auto changed = layer_after_each_event(true);
        ASSERT_EQ(changed.size(), whole.size());
        ASSERT_GT(painted(whole.back()), 0);
        for (std::size_t i = 0; i < whole.size(); ++i) {
            const auto [count, worst] = difference(changed[i], whole[i]);
            ASSERT_EQ(count, 0) << "after pen event " << i << ", largest difference " << worst;
        }
    }
}

TEST_F(PresetStrokeTail, ABrushThatKeepsPartOfItsTailIsCaught)
{
    // The G-pen's rows of dabs with the faulty type: the comparison above
    // must see the difference.
    apply(11);
    brush()->slots[paint::bp_brush_type].i = leaky_border::id;
    const std::vector<paint::layer_pixel> untouched = stroke(never);
    ASSERT_GT(painted(untouched), 0);
    EXPECT_GT(difference(stroke(0), untouched).first, 0);
}

TEST_F(PresetStrokeTail, ACurvedStrokesCostlyFirstDabsDoNotKeepItsTailsHoldingCheckpoints)
{
    // A curved stroke's tails hold checkpoints only while laying a tail
    // whole costs much a pixel of path. A stroke's first dabs set up the
    // tip and buffers and cost far more than the later ones: the first
    // tails must not lead the later ones to hold checkpoints for good, as
    // once they hold them no tail is laid whole to show what that costs.
    // Brushes whose dabs cost much all along keep holding them. Whatever
    // the tails do, the finished stroke is the one no tail touched.
    struct brush_case {
        const char* what;
        int level;  // of the stabiliser; 0: the G-pen's own
        std::uint32_t us_per_dab;
        int setting_up_dabs;
        std::uint32_t setting_up_us;
        int least_holding, most_holding;  // tails that hold checkpoints
    };
    const brush_case cases[] = {
        // The setting up spans the first tails of more than a few pixels: a
        // few tails hold checkpoints, and what those take shows that laying
        // whole costs little.
        {"the first dabs set up, the G-pen's stabiliser", 0, 2, 1000, 100, 0, 6},
        // The round brush's: the setting up falls to the first tail of a
        // path long enough to count, which the estimate leaves out.
        {"the first dabs set up, the round brush's stabiliser", 4, 2, 1000, 100, 0, 0},
        {"costly dabs", 0, 100, 0, 0, wave.events / 2 + 1, wave.events},
    };
    for (const brush_case& c : cases) {
        SCOPED_TRACE(c.what);
        apply(11);
        brush()->slots[paint::bp_correct_strength].i = 0;
        brush()->slots[paint::bp_curve_interpolation].i = 1;
        if (c.level)
            brush()->slots[paint::bp_correct].i = c.level;
        expect_timed_tails_leave_the_same_stroke(wave, c.us_per_dab, c.setting_up_dabs, c.setting_up_us);
        EXPECT_GE(paint::pen_tail_checkpoint_holding_tails(), c.least_holding);
        EXPECT_LE(paint::pen_tail_checkpoint_holding_tails(), c.most_holding);
        if (c.least_holding > 0) {
            EXPECT_GT(paint::pen_tail_checkpoint_uses(), wave.events / 2);
        }
    }
}

}  // namespace
