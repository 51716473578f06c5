// The tool option controls' layouts, captions and metrics, and the tool
// option panel that shows the current tool's control.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/app_fixture.h"
#include "foundation/app_globals.h"
#include "foundation/key_state.h"
#include "foundation/settings/config_file.h"
#include "foundation/settings/setting_ids.h"
#include "foundation/settings/setting_values.h"
#include "foundation/settings/settings_registry.h"
#include "panels/tool_button.h"
#include "panels/tool_option_ctrls.h"
#include "panels/tool_option_panel.h"
#include "platform/core/keyboard_state.h"
#include "tools/tool_data.h"

namespace {

// Makes the tool option controls and the panels that host them, and compares each child's position
// and size with expected boxes. The layout tests find children by setting id, by mode or by list
// class, so they do not depend on the order in which a control creates them. Other tests change
// the metrics in the interface configuration before making a control, or change the current tool
// and run an idle pass, because panels and buttons catch up with the tool only there. The box type
// can be compared and printed as a whole, so a failed check shows all four numbers.
struct opt_box {
    int left, top, width, height;
    bool operator==(const opt_box&) const = default;
};
// The test macros use this to print a box; without it a mismatch would show as raw bytes.
std::ostream& operator<<(std::ostream& out, const opt_box& b)
{
    return out << "(" << b.left << ", " << b.top << ", " << b.width << ", " << b.height << ")";
}
opt_box opt_box_of(TControl* c) { return {c->Left(), c->Top(), c->Width(), c->Height()}; }

// What a layout row names: a child bound to a setting id, a mode button
// by its mode, or a list by its kind.
enum class opt_kind { setting, mode, pattern, target, blend, color };

// The key matters for settings and modes only. The list kinds are found by class alone, and their
// rows pass 0.
struct opt_row {
    opt_kind kind;
    int key;
    opt_box box;
};

// Looks at direct children only and returns the first match, or null when there is none, which
// expect_layout reports as a failure.
TControl* opt_find(TWinControl* parent, opt_kind kind, int key)
{
    for (int i = 0; i < parent->ControlCount(); ++i) {
        TControl* c = parent->Controls(i);
        switch (kind) {
        case opt_kind::setting:
            // Lists are skipped here even when their tag equals the key, so a row for a setting
            // cannot match a list that belongs to one of the other kinds.
            if (c->Tag == key && !dynamic_cast<sgui::TMenuList*>(c))
                return c;
            break;
        case opt_kind::mode:
            if (auto* b = dynamic_cast<TFPToolModeButton*>(c); b && b->mode == key)
                return c;
            break;
        case opt_kind::pattern:
            // The classes share one kind because a row is always looked up inside one given
            // control, which decides the list class that can turn up.
            if (dynamic_cast<TLassoPatternList*>(c) || dynamic_cast<TShapePatternList*>(c) ||
                dynamic_cast<TBucketPatternList*>(c) || dynamic_cast<TMagicWandPatternList*>(c))
                return c;
            break;
        case opt_kind::target:
            if (dynamic_cast<TBucketTargetList*>(c) || dynamic_cast<TMagicWandTargetList*>(c))
                return c;
            break;
        case opt_kind::blend:
            if (dynamic_cast<TGradBlendModeList*>(c))
                return c;
            break;
        case opt_kind::color:
            if (dynamic_cast<TGradColorList*>(c))
                return c;
            break;
        }
    }
    return nullptr;
}

class ToolOptionCtrls : public app_test::picture_app_fixture {
protected:
    // Sizing the control makes it place its children, so the bounds are set before any child is
    // looked up. The height of 300 is the same for each case, as only the width affects the
    // expected rows.
    void expect_layout(TToolOptionCtrl* control, int width, const std::vector<opt_row>& rows)
    {
        control->SetBounds(0, 0, width, 300);
        for (const opt_row& row : rows) {
            SCOPED_TRACE(testing::Message() << "kind " << int(row.kind) << " key " << row.key);
            TControl* child = opt_find(control, row.kind, row.key);
            // A missing child ends this call and skips the remaining rows, but a caller that loops
            // over controls goes on with the next one.
            ASSERT_NE(child, nullptr);
            opt_box got = opt_box_of(child);
            // A negative width or height in a row means "not checked".
            if (row.box.width < 0)
                got.width = row.box.width;
            if (row.box.height < 0)
                got.height = row.box.height;
            EXPECT_EQ(got, row.box);
        }
    }
};

using K = opt_kind;

TEST_F(ToolOptionCtrls, LayoutsAtWidth200WithoutMetrics)
{
    // Each case owns its control, so all of them exist together until the test ends.
    struct layout_case {
        const char* name;
        std::unique_ptr<TToolOptionCtrl> control;
        int width;
        std::vector<opt_row> rows;
    };
    // Buttons are 22 wide from left 2 and wrap when the next one would not fit: at width 60 a
    // third would end at 68, so the brush gets three rows of two. The first slider stands 10 below
    // the last button row, 2 + 22 + 10 = 34, or 46 + 22 + 10 = 78 when narrow, and is the
    // control's width less 4. The shape buttons break after five although a sixth would fit in
    // 200.
    layout_case cases[] = {
        {"brush", std::make_unique<TBrushOptionCtrl>(), 200,
         {{K::mode, 1, {2, 2, 22, 22}},
          {K::mode, 2, {24, 2, 22, 22}},
          {K::mode, 5, {46, 2, 22, 22}},
          {K::mode, 6, {68, 2, 22, 22}},
          {K::mode, 3, {90, 2, 22, 22}},
          {K::mode, 4, {112, 2, 22, 22}},
          {K::setting, setting::shape_pressure, {2, 34, 196, 20}},
          {K::setting, setting::rotational_symmetry, {2, 56, 196, 20}},
          {K::setting, setting::mirror_symmetry, {4, 80, 196, 18}}}},
        {"brush narrow", std::make_unique<TBrushOptionCtrl>(), 60,
         {{K::mode, 1, {2, 2, 22, 22}},
          {K::mode, 2, {24, 2, 22, 22}},
          {K::mode, 5, {2, 24, 22, 22}},
          {K::mode, 6, {24, 24, 22, 22}},
          {K::mode, 3, {2, 46, 22, 22}},
          {K::mode, 4, {24, 46, 22, 22}},
          {K::setting, setting::shape_pressure, {2, 78, 56, 20}}}},
        {"lasso", std::make_unique<TLassoOptionCtrl>(), 200,
         {{K::mode, 1, {2, 2, 22, 22}},
          {K::mode, 2, {24, 2, 22, 22}},
          {K::setting, setting::lasso_fill_opacity, {2, 34, 196, 17}},
          {K::setting, setting::lasso_erase_opacity, {2, 53, -1, -1}},
          {K::setting, setting::lasso_antialias, {2, 72, 196, 18}},
          {K::setting, setting::lasso_add_mode, {2, 92, -1, -1}},
          {K::pattern, 0, {2, 112, 196, 18}}}},
        {"bucket", std::make_unique<TBucketOptionCtrl>(), 200,
         {{K::setting, setting::bucket_use_all_layers, {4, 2, 196, 18}},
          {K::target, 0, {2, 22, 196, 18}},
          {K::setting, setting::bucket_antialias, {4, 44, 120, 18}},
          {K::setting, setting::bucket_contiguous, {120, 44, 80, 18}},
          {K::setting, setting::bucket_tolerance, {2, 64, 196, 17}},
          {K::setting, setting::bucket_expand, {2, 83, -1, -1}},
          {K::setting, setting::bucket_use_size, {4, 106, 15, 18}},
          {K::setting, setting::bucket_size, {16, 104, 178, 17}},
          {K::setting, setting::bucket_opacity, {2, 123, -1, -1}},
          {K::pattern, 0, {2, 144, 196, 18}}}},
        {"magic wand", std::make_unique<TMagicWandOptionCtrl>(), 200,
         {{K::setting, setting::wand_use_all_layers, {4, 2, 196, 18}},
          {K::target, 0, {2, 22, 196, 20}},
          {K::pattern, 0, {2, 134, 196, 20}},
          {K::setting, setting::wand_use_selection, {4, 158, 196, 18}},
          {K::setting, setting::close_gaps, {4, 178, 15, 18}},
          {K::setting, setting::close_gap_size, {16, 176, 178, 20}}}},
        {"shape", std::make_unique<TShapeOptionCtrl>(), 200,
         {{K::mode, 5, {2, 2, 22, 22}},
          {K::mode, 1, {24, 2, 22, 22}},
          {K::mode, 3, {46, 2, 22, 22}},
          {K::mode, 7, {68, 2, 22, 22}},
          {K::mode, 9, {90, 2, 22, 22}},
          {K::mode, 6, {2, 24, 22, 22}},
          {K::mode, 2, {24, 24, 22, 22}},
          {K::mode, 4, {46, 24, 22, 22}},
          {K::mode, 8, {68, 24, 22, 22}},
          {K::mode, 10, {90, 24, 22, 22}},
          {K::setting, setting::shape_opacity, {2, 56, 196, 20}},
          {K::pattern, 0, {2, 120, 196, 20}}}},
        {"gradation", std::make_unique<TGradOptionCtrl>(), 200,
         {{K::blend, 0, {2, 34, 196, 20}},
          {K::color, 0, {2, 56, 196, 20}},
          {K::setting, setting::gradation_opacity, {2, 78, 196, 20}}}},
    };
    for (layout_case& c : cases) {
        SCOPED_TRACE(c.name);
        expect_layout(c.control.get(), c.width, c.rows);
    }
}

TEST_F(ToolOptionCtrls, MetricsOfUiCfgChangeTheRows)
{
    // The metrics are set before the control is made and laid out. With buttons of 30 the second
    // starts at 2 + 30 = 32 and the first slider at 2 + 30 + 10 = 42. The next slider follows at
    // 42 + 30 + 2 = 74, and the check box at 74 + 30 + 4 = 108.
    settings_registry->ui_config->set_int("slider_height", 30);
    settings_registry->ui_config->set_int("check_box_height", 24);
    settings_registry->ui_config->set_int("button_size", 30);
    TBrushOptionCtrl brush;
    expect_layout(&brush, 200,
                  {{K::mode, 2, {32, 2, 30, 30}},
                   {K::setting, setting::shape_pressure, {2, 42, 196, 30}},
                   {K::setting, setting::rotational_symmetry, {2, 74, 196, 30}},
                   {K::setting, setting::mirror_symmetry, {4, 108, 196, 24}}});
}

TEST_F(ToolOptionCtrls, CaptionsScalesAndBoxOnlyChecks)
{
    TGradOptionCtrl grad;
    // Both opacities hold 256 at full strength, but the gradation control shows it as 100 and the
    // shape control as the plain number.
    EXPECT_EQ(grad.opacity->value, 256);
    EXPECT_EQ(std::string(grad.opacity->value_text(grad.opacity->value).c_str()), "100");
    TShapeOptionCtrl shape;
    EXPECT_EQ(std::string(shape.opacity->value_text(shape.opacity->value).c_str()), "256");
    TBrushOptionCtrl brush;
    EXPECT_EQ(std::string(brush.shape_pressure->caption.c_str()), "図形 筆圧");
    // The text is made from the number passed in, not from the slider's current value, so no value
    // has to be set first.
    EXPECT_EQ(std::string(brush.shape_pressure->value_text(50).c_str()), "50%");
    TMagicWandOptionCtrl wand;
    TBucketOptionCtrl bucket;
    EXPECT_EQ(std::string(wand.tolerance->caption.c_str()), "色の範囲");
    EXPECT_EQ(std::string(wand.use_all_layers->caption.c_str()), "すべてのﾚｲﾔｰを使用");
    // A check box without a caption is only the box, which leaves room for the slider beside it.
    // In the layouts above, such a box is 15 wide and its slider starts at 16.
    EXPECT_FALSE(wand.use_size->show_caption);
    EXPECT_FALSE(wand.close_gaps->show_caption);
    EXPECT_FALSE(bucket.use_size->show_caption);
    EXPECT_TRUE(bucket.antialias->show_caption);
}

TEST_F(ToolOptionCtrls, BrushFamilyInstancesFollowEachOther)
{
    // The four instances have no link in this test other than the settings they show, so a change
    // in one must travel through those.
    TBrushOptionCtrl a, b, c, d;
    a.shape_pressure->set_value(80);
    a.shape_pressure->on_changed();  // as a drag on it does
    a.mirror_symmetry->on_left_down(1, 1, 0);
    // The others take over the changed values in the idle pass, so checking them before it would
    // be too early.
    idle_pass();
    for (TBrushOptionCtrl* other : {&b, &c, &d}) {
        EXPECT_EQ(other->shape_pressure->value, 80);
        EXPECT_TRUE(other->mirror_symmetry->ticked);
    }
}

TEST_F(ToolOptionCtrls, PanelMakesControlsLazilyAndFollowsTheCurrentTool)
{
    TToolOptionPanel panel;
    panel.fit_width(180);
    EXPECT_EQ(opt_box_of(&panel), (opt_box{0, 0, 180, 200}));
    // Sizing the panel makes no control; an entry gets its control when its tool first becomes
    // current.
    for (paint::c_tool_option_panel* entry : panel.entries)
        EXPECT_EQ(entry->control, nullptr);

    paint::tool_data->set_tool(2);
    // Setting the tool does not touch the panel. The idle pass notices the change, makes the
    // control and shows it, so each tool change in this test is followed by one.
    idle_pass();
    // The pointer is kept to show further down that coming back to the brush gives the same
    // control and not a new one.
    TToolOptionCtrl* brush = panel.current->control;
    ASSERT_NE(dynamic_cast<TBrushOptionCtrl*>(brush), nullptr);
    EXPECT_EQ(opt_box_of(brush), (opt_box{0, 0, 180, 200}));
    EXPECT_TRUE(brush->Visible());

    // The eraser has an instance of its own.
    paint::tool_data->set_tool(3);
    idle_pass();
    // The earlier control is hidden, not deleted, when another takes its place, which is why it
    // can still be asked for its visibility.
    EXPECT_NE(panel.current->control, brush);
    EXPECT_FALSE(brush->Visible());

    // Tools without options leave the panel empty.
    for (short tool : {1, 4, 9, 10, 12, 16, 29}) {
        SCOPED_TRACE(tool);
        paint::tool_data->set_tool(tool);
        idle_pass();
        // With no current entry the controls made so far remain children of the panel, so each of
        // them must be hidden.
        EXPECT_EQ(panel.current, nullptr);
        for (int i = 0; i < panel.ControlCount(); ++i)
            EXPECT_FALSE(panel.Controls(i)->Visible());
    }
    paint::tool_data->set_tool(2);
    idle_pass();
    EXPECT_EQ(panel.current->control, brush);
    EXPECT_TRUE(brush->Visible());

    // Alt held with the brush lends the eyedropper; its release gives the
    // brush back. The keyboard holds it too, as the idle pass polls it.
    platform::set_key_state(18, true);
    paint::tool_data->key_down(18, 2);
    // Stops the test here if the tool was not lent, since the panel's current entry, used below,
    // might then not be the one expected.
    ASSERT_EQ(paint::get_current_tool(), 11);
    idle_pass();
    EXPECT_NE(dynamic_cast<TSpuitOptionCtrl*>(panel.current->control), nullptr);
    // Both records of the key are cleared before the idle pass, or the poll would still find Alt
    // held.
    platform::set_key_state(18, false);
    paint::tool_data->key_up(18);
    idle_pass();
    EXPECT_EQ(panel.current->control, brush);
}

TEST_F(ToolOptionCtrls, PanelHeightComesFromUiCfg)
{
    // Replaces the height of 200 that the panel has in the previous test, where nothing is
    // configured. The width still comes from fit_width.
    settings_registry->ui_config->set_int("tool_option_panel_height", 260);
    TToolOptionPanel panel;
    panel.fit_width(150);
    EXPECT_EQ(opt_box_of(&panel), (opt_box{0, 0, 150, 260}));
}

TEST_F(ToolOptionCtrls, ToolPanelColumnsBySize)
{
    // The configured size only chooses between two real ones: 18 and 23 both give 18, and 24 gives
    // 25. Columns stand in pairs, with 2 extra pixels after the first, third and fifth: 0, 20, 38,
    // 58. The height is two buttons plus 6, so 2 * 18 + 6 = 42 and 2 * 25 + 6 = 56.
    struct size_case {
        int button_size;
        int size;
        std::vector<int> lefts;
        int height;
    };
    const size_case cases[] = {
        {18, 18, {0, 20, 38, 58, 76, 96, 114}, 42},
        {23, 18, {0, 20, 38, 58, 76, 96, 114}, 42},
        {24, 25, {0, 27, 52, 79, 104, 131, 156}, 56},
    };
    for (const size_case& c : cases) {
        SCOPED_TRACE(c.button_size);
        // The size is set before the panel is made, and each case has a panel of its own, so no
        // layout carries over.
        settings_registry->ui_config->set_int("button_size", c.button_size);
        TToolPanel panel;
        panel.fit_width(300);
        EXPECT_EQ(opt_box_of(&panel), (opt_box{0, 0, 300, c.height}));
        // Lists the buttons as they stand on screen, left to right with the upper one first. The
        // lower button touches the upper one, so its top is exactly one button size.
        TFPToolButton* const columns[7][2] = {{panel.lasso, panel.shape},
                                              {panel.eraser, panel.brush},
                                              {panel.selection_eraser, panel.selection_brush},
                                              {panel.bucket, panel.magic_wand},
                                              {panel.gradation, panel.eyedropper},
                                              {panel.rotate, panel.move},
                                              {panel.hand, panel.zoom}};
        for (int col = 0; col < 7; ++col)
            for (int row = 0; row < 2; ++row)
                EXPECT_EQ(opt_box_of(columns[col][row]), (opt_box{c.lefts[std::size_t(col)], row * c.size, c.size, c.size}))
                    << col << " " << row;
    }
}

TEST_F(ToolOptionCtrls, ToolPanelButtonsSelectOnThePressAndFollowTheTool)
{
    // The temporary program folder has no icons: the buttons work bare.
    TToolPanel panel;
    panel.fit_width(140);
    EXPECT_EQ(panel.bucket->enabled_image, nullptr);
    const struct {
        TFPToolButton* button;
        short tool;
    } presses[] = {{panel.bucket, 8}, {panel.lasso, 13}, {panel.eyedropper, 11}, {panel.hand, 1}};
    for (const auto& p : presses) {
        SCOPED_TRACE(p.tool);
        p.button->on_left_down(3, 3, 0);
        // Checked before the release, so the tool must already have changed on the press.
        EXPECT_EQ(paint::get_current_tool(), p.tool);
        p.button->on_left_up(3, 3, 0);
        idle_pass();
        // The button latches down in the idle pass, not on the press. The brush is not among the
        // pressed tools, so its button must stay up throughout.
        EXPECT_TRUE(p.button->down);
        EXPECT_FALSE(panel.brush->down);
    }
    // Here the tool changes without a click, which shows that the buttons follow the current tool
    // and not the last press.
    paint::tool_data->set_tool(2);
    idle_pass();
    EXPECT_TRUE(panel.brush->down);
    EXPECT_FALSE(panel.hand->down);
}

}  // namespace
