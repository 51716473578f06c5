/*
 * Checks the engine's parts apart from a prepared stroke: pressure tables, brush type lookup,
 * curve splitting, colour setup and the starting tip. Pressure tables are rebuilt from the curve
 * texts of stroke_brush, so those tests assign a brush and then call an update. Curve drawing goes
 * through current_type, which a recording type replaces so that the pieces handed on can be
 * compared. What depends on a global setting or on the current brush is set up before the engine
 * is constructed.
 */
#include "brush/engine/brush_engine.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "brush/brush.h"
#include "brush/brush_mgr.h"
#include "brush/types/bt_particle.h"
#include "foundation/settings/setting_values.h"
#include "support/setting_guard.h"
#include "platform/core/exception.h"

namespace paint {
namespace {

// With no brush assigned, the size, opacity and supplement tables return the pressure itself,
// while the supplement back and erase tables return 0. Pressures outside 0 to 4096 are clamped to
// the nearest end.
TEST(BrushEngine, FreshTables)
{
    BrushEngine engine;
    for (int p : {0, 1, 2048, 4095, 4096}) {
        EXPECT_EQ(engine.pressure_value(table_size, p), p);
        EXPECT_EQ(engine.pressure_value(table_opacity, p), p);
        EXPECT_EQ(engine.pressure_value(table_supplement, p), p);
        EXPECT_EQ(engine.pressure_value(table_supplement_back, p), 0);
        EXPECT_EQ(engine.pressure_value(table_erase, p), 0);
    }
    EXPECT_EQ(engine.pressure_value(table_size, 5000.0), 4096);
    EXPECT_EQ(engine.pressure_value(table_size, -3.0), 0);
    EXPECT_EQ(engine.stroke_counter, 0);
    EXPECT_EQ(engine.ruler_mode, 0);
    EXPECT_EQ(engine.dab_limit(), 600);
}

TEST(BrushEngine, BuffersFollowTheMaximumBrushSize)
{
    test::setting_guard keep{max_brush_size};
    // Must be set before the engine is constructed, as the buffers are sized then: 800 gives a
    // limit of 800 * 3 / 2 = 1200. The inner scope ends the engine before the guard restores the
    // setting.
    max_brush_size = 800;
    {
        BrushEngine engine;
        EXPECT_EQ(engine.dab_limit(), 1200);
        EXPECT_EQ(engine.color_data.width, 1200);
    }
}

TEST(BrushEngine, TablesFollowTheStrokeBrushCurves)
{
    BrushEngine engine;
    engine.update_pressure_tables();  // no stroke brush: nothing
    EXPECT_EQ(engine.pressure_value(table_size, 1000), 1000);

    c_brush brush;  // curves 201 .. 203 empty, 204 and 205 "0 0 4096 0"
    engine.stroke_brush = &brush;
    engine.update_pressure_tables();
    // An empty size curve leaves the identity table in place.
    EXPECT_EQ(engine.pressure_value(table_size, 1000), 1000);
    EXPECT_EQ(engine.pressure_value(table_erase, 4096), 0);
    EXPECT_EQ(engine.curve_texts[table_erase], "0 0 4096 0");

    // Both points have the value 4096, so the table is flat and even zero pressure gives 4096.
    brush.set_string_param(bp_curve_erase, "0 4096 4096 4096");
    brush.set_string_param(bp_curve_size, "0 0 4096 2048");
    engine.reload_pressure_curves();
    EXPECT_EQ(engine.pressure_value(table_erase, 0), 4096);
    EXPECT_EQ(engine.pressure_value(table_size, 4096), 2048);

    // A malformed curve falls back without throwing: identity for the
    // size, nothing for the erase table.
    brush.set_string_param(bp_curve_size, "0 0 x");
    brush.set_string_param(bp_curve_erase, "7");
    EXPECT_NO_THROW(engine.update_pressure_tables());
    EXPECT_EQ(engine.pressure_value(table_size, 3000), 3000);
    EXPECT_EQ(engine.pressure_value(table_erase, 3000), 0);
}

TEST(BrushEngine, TablesHaveTheirOwnCaches)
{
    BrushEngine engine;
    c_brush brush;
    brush.set_string_param(bp_curve_size, "0 0 4096 1024");
    brush.set_string_param(bp_curve_opacity, "0 0 4096 1024");
    engine.stroke_brush = &brush;
    engine.update_pressure_tables();
    // The newest entry sits at the back of each cache and is keyed by its curve text.
    EXPECT_EQ(engine.table_caches[table_size].entries.back()->key, "0 0 4096 1024");
    EXPECT_EQ(engine.table_caches[table_opacity].entries.back()->key, "0 0 4096 1024");
    // Equal texts still give two separate entries, because the addresses differ: a table is not
    // shared between caches.
    EXPECT_NE(engine.table_caches[table_size].entries.back().get(), engine.table_caches[table_opacity].entries.back().get());
    EXPECT_EQ(engine.table_caches[table_supplement].entries.back()->key, ".");  // empty text: untouched
}

// Replaces the subdivision step by a recorder, so a test sees the end points, pressures and
// parameter range of each piece. The two inner control points are not kept.
class recording_type : public c_brush_type {
public:
    struct call {
        Pos2d q0, q3;
        double pa, pb, ta, tb;
    };
    explicit recording_type(int id) { type_id = id; }
    void subdivide_bezier(const Pos2d& q0, const Pos2d&, const Pos2d&, const Pos2d& q3, double pa, double pb,
                          double ta, double tb) override
    {
        calls.push_back({q0, q3, pa, pb, ta, tb});
    }
    std::vector<call> calls;
};

TEST(BrushEngine, FindsTypesById)
{
    BrushEngine engine;
    // The built-in types come first; of two added types with a free id the
    // first is found.
    auto* normal = new recording_type(1);
    auto* added = new recording_type(7);
    engine.add_brush_type(normal);
    engine.add_brush_type(added);
    engine.add_brush_type(new recording_type(7));
    EXPECT_EQ(engine.find_brush_type(7), added);
    EXPECT_EQ(normal->engine, &engine);
    EXPECT_NE(engine.find_brush_type(1), normal);
    // The cast checks the class of the built-in type with id 10, not just that some type was
    // found.
    EXPECT_NE(dynamic_cast<c_bt_p1*>(engine.find_brush_type(10)), nullptr);
    EXPECT_EQ(engine.find_brush_type(6), nullptr);
}

TEST(BrushEngine, BezierQuartersWithFivePressures)
{
    BrushEngine engine;
    auto* type = new recording_type(1);
    engine.add_brush_type(type);
    // Set directly, so the id shared with a built-in type does not matter here.
    engine.current_type = type;
    // A straight cubic along x: the quarters end at 0, 2, 4, 6, 8.
    engine.draw_bezier_quarters(Pos2d(0, 0), Pos2d(8.0 / 3, 0), Pos2d(16.0 / 3, 0), Pos2d(8, 0), 10, 20, 30, 40, 50);
    // Stops the test on a wrong count, since the loop below indexes four calls.
    ASSERT_EQ(type->calls.size(), 4u);
    const double ends[] = {0, 2, 4, 6, 8};
    const double pressures[] = {10, 20, 30, 40, 50};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(type->calls[i].q0.x, ends[i]);
        EXPECT_DOUBLE_EQ(type->calls[i].q3.x, ends[i + 1]);
        EXPECT_EQ(type->calls[i].pa, pressures[i]);
        EXPECT_EQ(type->calls[i].pb, pressures[i + 1]);
        // Each quarter is passed on as a curve of its own, with its parameter running from 0 to 1
        // again.
        EXPECT_EQ(type->calls[i].ta, 0);
        EXPECT_EQ(type->calls[i].tb, 1);
    }
    // Without a current type the quarters are dropped, and draw_bezier likewise does nothing for a
    // null first argument, so the count stays at 4.
    engine.current_type = nullptr;
    engine.draw_bezier_quarters(Pos2d(), Pos2d(), Pos2d(), Pos2d(), 0, 0, 0, 0, 0);
    draw_bezier(nullptr, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(type->calls.size(), 4u);
}

TEST(BrushEngine, StrokeColourAndSpanContext)
{
    BrushEngine engine;
    // Set beforehand to show that set_color writes the three colour channels only.
    engine.stroke_color[3] = 65025;
    engine.set_color(RGB(1, 2, 255));
    // Channels are scaled by 256 and stored blue first: 255 becomes 65280, 2 becomes 512 and 1
    // becomes 256.
    EXPECT_EQ(engine.stroke_color[0], 65280);  // blue
    EXPECT_EQ(engine.stroke_color[1], 512);
    EXPECT_EQ(engine.stroke_color[2], 256);
    EXPECT_EQ(engine.stroke_color[3], 65025);  // untouched

    dab_span_context span;
    // A nonzero count makes the reset to 0 visible.
    span.count = 9;
    rgb16 colour;
    colour.r = 7;
    engine.setup_span_context(span, colour);
    EXPECT_EQ(span.count, 0);
    EXPECT_EQ(span.color, engine.stroke_color);
    EXPECT_EQ(span.color_step, 0);
    EXPECT_EQ(span.paint_color.r, 7);
    EXPECT_EQ(span.cells, nullptr);
}

TEST(BrushEngine, StrokeBrushFallsBackToTheCurrentBrush)
{
    BrushEngine engine;
    // With no stroke brush set, the result is whatever the global current brush is.
    EXPECT_EQ(engine.get_stroke_brush(), get_current_brush());
    c_brush brush;
    engine.stroke_brush = &brush;
    EXPECT_EQ(engine.get_stroke_brush(), &brush);
}

}  // namespace
}  // namespace paint

namespace paint {
namespace {

TEST(BrushEngine, StartsWithTheCurrentBrushTip)
{
    c_brush_mgr manager;
    manager.add_brush_bitmap_source("round", "/nowhere/round.bmp", "/");
    auto owned_tip = std::make_unique<BrushBitmap>(16);
    // Kept because ownership moves into the tip source below, while the last check needs the
    // address.
    BrushBitmap* tip = owned_tip.get();
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            tip->at(x, y) = 255;
    // The tip has to be in place before init makes a brush current, and the engine is built after
    // that because its constructor picks up the current brush's tip.
    manager.tip_sources[0]->tip = std::move(owned_tip);
    manager.init();
    ASSERT_EQ(get_current_brush()->tip, manager.tip_sources[0].get());
    BrushEngine engine;
    // Compares addresses: the factory refers to the very bitmap held by the tip source, not to a
    // copy.
    EXPECT_EQ(engine.tip_factory.current_factory()->source_tip(), tip);
    EXPECT_EQ(get_brush_engine(), &engine);
}

}  // namespace
}  // namespace paint
