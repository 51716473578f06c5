/*
 * Checks how preparing a stroke carries brush, colour and tool settings into the engine, and which
 * dab kernel then follows. The cases share one fixture: a test edits brush slots, colours, key
 * state or global stroke values, calls prepare_stroke or get_stroke_kernel, and reads the result
 * from the engine or those globals. Some cases prepare several strokes in a row because colour and
 * tag carry over from one stroke to the next.
 */
#include <gtest/gtest.h>

#include "brush/brush.h"
#include "brush/brush_mgr.h"
#include "brush/color_mgr.h"
#include "brush/engine/brush_engine.h"
#include "brush/kernels/stroke_tags.h"
#include "foundation/key_state.h"
#include "foundation/settings/setting_values.h"
#include "support/program_folder_scope.h"
#include "foundation/tool_kinds.h"
#include "support/setting_guard.h"

namespace paint {
namespace {

// Stands in for a real brush type: its id lets the engine select it through the brush's type slot,
// and begun tells how often a stroke was started on it.
class counting_type : public c_brush_type {
public:
    explicit counting_type(int id) { type_id = id; }
    void begin_stroke() override { ++begun; }
    int begun = 0;
};

// An engine with a brush manager (tool brush 0 current) and a colour
// manager, and the global stroke values put back afterwards.
class BrushEngineStroke : public ::testing::Test {
protected:
    BrushEngineStroke()
    {
        // Runs after all members are built, so the engine already exists when the manager gets its
        // current brush.
        brushes.init();
    }
    ~BrushEngineStroke() override
    {
        // The setting guard does not cover the key table, so a shift key left down by one test is
        // released here.
        key_state[key_state_shift] = 0;
    }
    c_brush& brush() { return *brushes.current_brush(); }

    test::program_folder_scope folder;
    c_brush_mgr brushes;
    ColorMgr colours;
    BrushEngine engine;
    // Declared last, so it is built after the engine and destroyed first, putting the globals back
    // while the other members still exist.
    test::setting_guard settings{stroke_tag, line_erase_target, stroke_tagging_flag, use_line_eraser};
};

TEST_F(BrushEngineStroke, SupplementSMixesTheNewColourIn)
{
    colours.set_select_rgb(RGB(0, 0, 0));
    engine.prepare_stroke(nullptr, nullptr, tool_brush);
    // This black stroke gives the next one a known old colour to mix with.
    EXPECT_EQ(engine.stroke_color[0], 0);
    EXPECT_EQ(engine.stroke_color[3], 65025);

    colours.set_select_rgb(RGB(255, 255, 255));
    // The weight is out of 256: white is 255 * 256 = 65280 per channel, and 65280 * 128 / 256 over
    // the old black gives 32640.
    brush().slots[bp_supplement_s].u = 128;
    engine.prepare_stroke(nullptr, nullptr, tool_brush);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(engine.stroke_color[k], 32640);

    // At 256 the new colour replaces the old one entirely, so the earlier 32640 leaves no trace.
    brush().slots[bp_supplement_s].u = 256;
    engine.prepare_stroke(nullptr, nullptr, tool_brush);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(engine.stroke_color[k], 65280);
}

TEST_F(BrushEngineStroke, PreparesBrushTypeTablesAndCounters)
{
    // An id none of the built-in types carries.
    auto* type = new counting_type(7);
    engine.add_brush_type(type);
    brush().slots[bp_brush_type].i = 7;
    engine.stroke_counter = 7;
    brush().set_string_param(bp_curve_size, "0 0 4096 2048");
    brush().slots[bp_mix_a1].i = 3;
    brush().slots[bp_mix_a2].i = 5;
    engine.prepare_stroke(nullptr, nullptr, tool_brush);
    EXPECT_EQ(engine.stroke_brush, &brush());
    EXPECT_EQ(engine.current_type, type);
    EXPECT_EQ(type->begun, 1);
    EXPECT_EQ(engine.first_segment, 1);
    EXPECT_EQ(engine.color_data.stroke_counter, 7);
    // The curve ends at 4096 -> 2048, so full pressure yields half the size value.
    EXPECT_EQ(engine.pressure_value(table_size, 4096), 2048);
    EXPECT_EQ(engine.alpha_average.p, 3);
    EXPECT_EQ(engine.alpha_average.q, 5);

    // A type id no type carries selects none; the stroke still prepares.
    brush().slots[bp_brush_type].i = 6;
    engine.prepare_stroke(nullptr, nullptr, tool_brush);
    // The earlier type must not stay selected, and begun stays at 1 because begin_stroke is not
    // called on it again.
    EXPECT_EQ(engine.current_type, nullptr);
    EXPECT_EQ(type->begun, 1);
}

TEST_F(BrushEngineStroke, StrokeTagRunsOneTo254)
{
    // 253 strokes take the tag from 1 to 254, and the next wraps to 1, so neither 0 nor 255 is
    // given out.
    stroke_tag = 1;
    for (int i = 0; i < 253; ++i)
        engine.prepare_stroke(nullptr, nullptr, tool_brush);
    EXPECT_EQ(stroke_tag, 254);
    engine.prepare_stroke(nullptr, nullptr, tool_brush);
    EXPECT_EQ(stroke_tag, 1);
    EXPECT_EQ(line_erase_target, -2);
    EXPECT_EQ(stroke_tagging_flag, 1);
    use_line_eraser = false;
    engine.prepare_stroke(nullptr, nullptr, tool_brush);
    EXPECT_EQ(stroke_tagging_flag, 0);
}

TEST_F(BrushEngineStroke, MixModeTwoFillsTheColourBuffers)
{
    colours.set_select_rgb(RGB(255, 0, 0));
    brush().set_mix_mode(mix_mode_fine, false);
    brush().set_size(4, false);
    engine.prepare_stroke(nullptr, nullptr, tool_brush);
    EXPECT_EQ(engine.color_data.filled, 1);
    // Entries are in blue, green, red order, so pure red shows at index 2 as 255 * 256 = 65280.
    EXPECT_EQ(engine.color_data.color_entry(0, 0)[2], 65280);
    EXPECT_EQ(engine.color_data.dab_size, 4);
}

TEST_F(BrushEngineStroke, EraserKernels)
{
    engine.prepare_stroke(nullptr, nullptr, tool_eraser);
    engine.tool_id = 3;
    // Shift turns erasing into line erasing, which also moves the target from the -2 set by
    // preparing to -1.
    key_state[key_state_shift] = 1;
    EXPECT_EQ(engine.get_stroke_kernel(), dab_kernel_id::dab_line_erase);
    EXPECT_EQ(line_erase_target, -1);
    EXPECT_EQ(stroke_tagging_flag, 0);

    key_state[key_state_shift] = 0;
    // Raised by hand to show that choosing the plain erase kernel clears the flag too.
    stroke_tagging_flag = 1;
    EXPECT_EQ(engine.get_stroke_kernel(), dab_kernel_id::dab_erase);
    EXPECT_EQ(stroke_tagging_flag, 0);

    // Transparent painting erases with any tool.
    engine.tool_id = 2;
    colours.set_transparent(true);
    EXPECT_EQ(engine.get_stroke_kernel(), dab_kernel_id::dab_erase);
    colours.set_transparent(false);
    EXPECT_EQ(engine.get_stroke_kernel(), dab_kernel_id::dab_normal);
}

TEST_F(BrushEngineStroke, MultiplyBelowFullStrokeOpacityPaintsNormal)
{
    engine.tool_id = 2;
    brush().set_blend_mode("乗算", false);
    EXPECT_EQ(engine.get_stroke_kernel(), dab_kernel_id::dab_multiply);
    // The opacity stays at 200 for the hsv check below, which shows that the fallback to normal
    // does not apply to that mode.
    brush().slots[bp_stroke_opacity].u = 200;
    EXPECT_EQ(engine.get_stroke_kernel(), dab_kernel_id::dab_normal);
    brush().set_blend_mode("hsv", false);
    EXPECT_EQ(engine.get_stroke_kernel(), dab_kernel_id::dab_hsv);
}

}  // namespace
}  // namespace paint
