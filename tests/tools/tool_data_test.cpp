// The tool data: the effective tool and the erase flag that the held
// modifiers give through the default bindings, the binding texts, the
// family eraser, the brush manager's tool brushes and the sub-modes stored
// in fp.cfg.
#include <gtest/gtest.h>

#include <string>

#include "foundation/app_globals.h"
#include "foundation/settings/config_file.h"
#include "foundation/settings/setting_values.h"
#include "foundation/settings/settings_registry.h"
#include "support/program_folder_scope.h"
#include "support/setting_guard.h"
#include "tools/tools_fixture.h"

namespace paint {
namespace {

using namespace tools_fixture;

// Drives the tool data with simulated modifier keys and checks which tool comes out as the
// effective one. Modifiers reach it in three ways: written straight into the key states and
// recomputed, sent as key events, or changed on the platform and polled. The result is read back
// through get_current_tool and alt_erase_mode, which depend on the chosen tool, its sub-mode and
// the state of the picture, so a test sets those up before it applies the keys. The remaining
// tests cover binding lookup, brush selection, mode changes and a save and reload of the
// sub-modes.
class ToolData : public tools_test {
protected:
    ToolData() { open(64, 64); }
    // Sets exactly the named modifiers and recomputes.
    void keys(const std::string& held)
    {
        // This is a substring search, which works because none of the five names looked up here
        // contains another. An empty string releases them all.
        auto has = [&](const char* w) { return std::uint8_t(held.find(w) != std::string::npos); };
        key_state[key_state_alt] = has("alt");
        key_state[key_state_shift] = has("shift");
        key_state[key_state_ctrl] = has("ctrl");
        key_state[key_state_space] = has("space");
        // Key 29 is the Muhenkan (non-convert) key. It goes into the platform's key state, while
        // the other four go into the key_state array.
        platform::set_key_state(29, has("muhenkan"));
        data->update_temporary_tool(0);
    }
    // use_line_eraser lives outside the fixture and the binding table overwrites it, hence the
    // guard.
    test::setting_guard guard{use_line_eraser};
};

TEST_F(ToolData, BindingsGiveTheEffectiveTool)
{
    // no_pic clears the application's active picture but leaves the fixture's own picture in
    // place; pending_path is any non-null command_scope.
    enum picture_state { open_pic, pending_path, stroke_layer, no_pic };
    struct row {
        const char* keys;
        short tool;
        // Ignored for tools other than the brush family, shape and lasso. On those rows the
        // sub-modes keep what earlier rows set, so moving a row can change what it tests.
        int mode;  // brush sub-mode or the family's mode
        picture_state state;
        short effective;
        // Expected alt_erase_mode. Alt leaves both the lasso and the wand as the effective tool,
        // but the lasso row expects 1 and the wand row 0.
        int erase;
    } rows[] = {
        {"space", tool_brush, 1, open_pic, tool_hand, 0},
        {"space", tool_lasso, 2, open_pic, tool_hand, 0},
        {"ctrl space", tool_brush, 1, open_pic, tool_zoom_rectangle, 0},
        {"ctrl alt space", tool_bucket, 0, open_pic, tool_zoom_out, 0},
        {"ctrl alt", tool_brush, 1, open_pic, tool_brush_size_drag, 0},
        {"muhenkan", tool_brush, 1, open_pic, tool_zoom_rectangle, 0},
        {"alt space", tool_brush, 1, open_pic, tool_rotate, 0},
        // Ctrl: the eraser on every tool but the path tool.
        {"ctrl", tool_brush, 1, open_pic, tool_eraser, 0},
        {"ctrl", tool_hand, 0, open_pic, tool_eraser, 0},
        {"ctrl", tool_shape, 5, open_pic, tool_eraser, 0},
        {"ctrl", tool_path, 0, open_pic, tool_path, 0},
        {"ctrl", tool_path, 0, pending_path, tool_path, 0},
        // ... and nothing while a path is pending in the multi-click modes.
        {"ctrl", tool_brush, 3, pending_path, tool_brush, 0},
        {"ctrl", tool_eraser, 4, pending_path, tool_eraser, 0},
        {"ctrl", tool_brush, 7, pending_path, tool_brush, 0},
        {"ctrl", tool_shape, 5, pending_path, tool_shape, 0},
        {"ctrl", tool_shape, 6, pending_path, tool_shape, 0},
        {"ctrl", tool_brush, 3, no_pic, tool_brush, 0},  // rows match without a picture
        // Alt: lasso and shape keep it and erase, except the pending shape
        // paths; the wand keeps it; the brush on a stroke layer deletes.
        {"alt", tool_lasso, 2, open_pic, tool_lasso, 1},
        {"alt", tool_shape, 3, open_pic, tool_shape, 1},
        {"alt", tool_shape, 5, pending_path, tool_shape, 0},
        {"alt", tool_shape, 8, pending_path, tool_shape, 0},
        {"alt", tool_shape, 9, pending_path, tool_shape, 1},
        {"alt", tool_magic_wand, 0, open_pic, tool_magic_wand, 0},
        {"alt", tool_brush, 1, stroke_layer, tool_delete_stroke, 0},
        {"alt", tool_brush, 1, open_pic, tool_eyedropper, 0},
        {"alt", tool_brush, 1, no_pic, tool_eyedropper, 0},
        {"alt", tool_eraser, 1, stroke_layer, tool_eyedropper, 0},
        {"alt", tool_brush, 4, pending_path, tool_brush, 0},
        // Shift: the line eraser for the brush family in freehand only.
        {"shift", tool_brush, 1, open_pic, tool_eraser, 0},
        {"shift", tool_selection_brush, 1, open_pic, tool_eraser, 0},
        {"shift ctrl", tool_brush, 1, open_pic, tool_eraser, 0},
        {"shift", tool_brush, 2, open_pic, tool_brush, 0},
        {"shift", tool_hand, 0, open_pic, tool_hand, 0},
        {"shift", tool_rotate, 0, open_pic, tool_rotate, 0},
        {"shift", tool_bucket, 0, open_pic, tool_bucket, 0},
        {"shift", tool_shape, 3, open_pic, tool_shape, 0},
        {"shift", tool_panel_guide, 0, open_pic, tool_panel_guide, 0},
        {"", tool_brush, 1, open_pic, tool_brush, 0},
    };
    // Its address alone matters, as the non-null scope of a pending path.
    c_command pending;
    for (const row& r : rows) {
        SCOPED_TRACE(std::string(r.keys) + " tool " + std::to_string(r.tool) + " mode " + std::to_string(r.mode) +
                     " state " + std::to_string(r.state));
        // Needed by the Shift rows: with the option off, Shift leaves the brush a brush, as the
        // end of this test checks.
        use_line_eraser = true;
        data->set_tool(r.tool);
        if (is_brush_tool(r.tool))
            data->brush_sub_mode = std::uint8_t(r.mode);
        else if (r.tool == tool_shape)
            shape_mode = r.mode;
        else if (r.tool == tool_lasso)
            lasso_mode = r.mode;
        app.active = r.state == no_pic ? nullptr : pic.get();
        pic->command_scope = r.state == pending_path ? &pending : nullptr;
        // Written for every row, so the flag does not carry over from a stroke-layer row to the
        // next.
        layer()->vector_flag = r.state == stroke_layer;
        // Must come after the tool, mode and picture are in place, because this call recomputes
        // the temporary tool from them.
        keys(r.keys);
        EXPECT_EQ(get_current_tool(), r.effective);
        EXPECT_EQ(alt_erase_mode, r.erase);
        // The picture belongs to the fixture and outlives the local command, so the pointer must
        // not stay behind.
        pic->command_scope = nullptr;
    }
    // With the option off, Shift lends nothing.
    use_line_eraser = false;
    // Same tool, sub-mode and key as the first Shift row, which gave the eraser; the option is
    // what differs.
    data->set_tool(tool_brush);
    data->brush_sub_mode = 1;
    keys("shift");
    EXPECT_EQ(get_current_tool(), tool_brush);
}

TEST_F(ToolData, KeyEventsAndPolling)
{
    // hold sets the platform state and then sends the key event, so no explicit recompute is
    // needed. 32 is Space, 17 Ctrl and 18 Alt.
    hold(32, true);
    EXPECT_EQ(get_current_tool(), tool_hand);
    hold(17, true);
    EXPECT_EQ(get_current_tool(), tool_zoom_rectangle);
    // Ctrl is still down, so the result falls to Ctrl's own binding, the eraser, and not straight
    // back to the brush.
    hold(32, false);
    EXPECT_EQ(get_current_tool(), tool_eraser);
    hold(17, false);
    EXPECT_EQ(get_current_tool(), tool_brush);
    // Keys that change behind the window's back are found by polling.
    platform::set_key_state(18, true);
    // No key event was sent for Alt, so the poll has to notice the change.
    data->poll_keys();
    EXPECT_EQ(get_current_tool(), tool_eyedropper);
    platform::set_key_state(18, false);
    data->poll_keys();
    EXPECT_EQ(get_current_tool(), tool_brush);
}

TEST_F(ToolData, BindingTexts)
{
    // "muhenkan" contains "henkan", so a plain substring test would set both flags. The trailing
    // underscore in "henkan_" below marks the other key.
    c_key_data* m = data->add_binding("muhenkan", 0, 0);
    EXPECT_EQ(m->muhenkan, 1);
    EXPECT_EQ(m->henkan, 0);
    c_key_data* h = data->add_binding("henkan_", 0, 0);
    EXPECT_EQ(h->muhenkan, 0);
    EXPECT_EQ(h->henkan, 1);
    c_key_data* both = data->add_binding("space ctrl shift alt", 0, 0);
    EXPECT_TRUE(both->space && both->ctrl && both->shift && both->alt && !both->muhenkan && !both->henkan);
    // The key options page finds its rows by text, tool 0 and sub-mode 0.
    c_key_data* ctrl = data->find_binding("ctrl", 0, 0);
    ASSERT_NE(ctrl, nullptr);
    EXPECT_EQ(ctrl->temp_tool, tool_eraser);
    EXPECT_EQ(data->find_binding("alt space", 0, 0)->temp_tool, tool_rotate);
    // The text was added a second time above, yet the lookup must still give the default row's
    // tool.
    EXPECT_EQ(data->find_binding("muhenkan", 0, 0)->temp_tool, tool_zoom_rectangle);
    EXPECT_EQ(data->find_binding("alt", 0, 0)->temp_tool, tool_eyedropper);
    // Shift has no row here, although it lends the eraser to the brush family in freehand.
    EXPECT_EQ(data->find_binding("shift", 0, 0), nullptr);
}

TEST_F(ToolData, FamilyEraserAndToolBrushes)
{
    data->set_tool(tool_selection_brush);
    // Set by hand, without any key. The family value is resolved against the chosen tool on
    // reading: the selection brush gives the selection eraser, the tools below the plain one. The
    // loop also relies on set_tool leaving this value alone.
    data->temporary_tool = tool_eraser_family;
    EXPECT_EQ(get_current_tool(), tool_selection_eraser);
    for (short t : {tool_brush, tool_eraser, tool_hand}) {
        data->set_tool(t);
        EXPECT_EQ(get_current_tool(), tool_eraser);
    }
    // The manager's current brush follows the lent tool only on a change.
    data->set_tool(tool_brush);
    // Recomputing with nothing held drops the value set by hand, so the brush noted next is the
    // brush tool's own.
    keys("");
    c_brush* brush_brush = brushes.current_brush();
    keys("ctrl");
    c_brush* eraser_brush = brushes.current_brush();
    EXPECT_NE(eraser_brush, brush_brush);
    // Puts the manager out of step with the lent eraser on purpose; a needless reselection on the
    // next call would bring the eraser's brush back and fail the check.
    brushes.select_tool_brush(tool_brush);
    keys("ctrl");  // unchanged: the manager is left alone
    EXPECT_EQ(brushes.current_brush(), brush_brush);
    keys("");
    EXPECT_EQ(brushes.current_brush(), brush_brush);
}

TEST_F(ToolData, ModesNotifyAndForgetTheStrokeEnd)
{
    // Planted so that the clearing by set_brush_mode can be seen.
    data->last_stroke_end.valid = 1;
    data->set_brush_mode(3);
    EXPECT_EQ(data->last_stroke_end.valid, 0);
    data->set_lasso_mode(1);
    data->set_shape_mode(4);
    data->set_vector_mode(7);
    data->set_gradation_mode(2);
    // Five setters ran but four notices are expected. The second number runs from 0 to 3 and is
    // not the mode passed, which was 3, 1, 4, 7 and 2.
    const std::vector<std::pair<short, int>> want{{tool_brush, 0}, {tool_brush, 1}, {tool_brush, 2}, {tool_brush, 3}};
    EXPECT_EQ(app.tool_changes, want);
    EXPECT_EQ(app.cursor_updates, 1);
    // The object itself stays alive in data, so the mode can be checked afterwards: it must still
    // be 3, not 5.
    tool_data = nullptr;
    select_brush_mode(5);  // nothing without tool data
    tool_data = data.get();
    EXPECT_EQ(data->brush_sub_mode, 3);
}

TEST(ToolDataFile, SubModesRoundTripThroughTheSettingsFile)
{
    test::program_folder_scope folder;
    test::setting_guard guard{lasso_mode, shape_mode, vector_mode, gradation_mode, spuit_target};
    {
        // No settings file: defaults, nothing written.
        c_tool_data plain;
        EXPECT_EQ(plain.brush_sub_mode, 1);
    }
    ::settings_registry = new c_config;
    ::settings_registry->load();
    {
        // Nothing is called on this object after the assignments, so its sub-mode reaches the
        // settings when it is destroyed at the end of the block.
        c_tool_data first;
        first.brush_sub_mode = 4;
        lasso_mode = 1;
        shape_mode = 8;
        vector_mode = 7;
        gradation_mode = 2;
        spuit_target = 4;
    }
    // Paired by index with the stored values below: brush, lasso, shape, vector, gradation, then
    // spuit_target. The fallback of -1 tells a missing key from a stored mode.
    const char* keys[] = {"n30201", "n30202", "n30203", "n30204", "n30205", "n10401"};
    const int stored[] = {4, 1, 8, 7, 2, 4};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(get_main_config()->get_int(keys[i], -1), stored[i]) << keys[i];
    // None of the stored values is 0, so the checks below can pass only if constructing the second
    // object reads them back.
    lasso_mode = shape_mode = vector_mode = gradation_mode = spuit_target = 0;
    {
        c_tool_data second;
        EXPECT_EQ(second.brush_sub_mode, 4);
        EXPECT_EQ(lasso_mode, 1);
        EXPECT_EQ(shape_mode, 8);
        EXPECT_EQ(vector_mode, 7);
        EXPECT_EQ(gradation_mode, 2);
        EXPECT_EQ(spuit_target, 4);
    }
    // Done after both objects are gone and while the folder scope still stands; the null keeps
    // later tests from seeing a deleted registry.
    delete ::settings_registry;
    ::settings_registry = nullptr;
}

}  // namespace
}  // namespace paint
